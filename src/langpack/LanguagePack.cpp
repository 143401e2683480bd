#include "langpack/LanguagePack.h"

#include "common/AsciiText.h"
#include "text/TranslationCheck.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <optional>

namespace orvane
{
namespace
{

const QString kLoadedMarker = LanguagePack::LoadedMarker();
const QString kAppliedMarker = LanguagePack::AppliedMarker();
const QString kNotFoundMarker = LanguagePack::NotFoundMarker();

} // namespace

LanguagePack::LanguagePack(ClassModel &session, UserPort &port, QObject *parent)
    : QObject(parent), session_(session), port_(port)
{
    connect(&session_, &ClassModel::classOpened, this, &LanguagePack::MatchLanguageSection);
}

bool LanguagePack::IsClassSection(const QString &name)
{
    return foldAsciiCase(name).contains(u".class");
}

std::optional<IniFile> LanguagePack::readPack(const QString &path)
{
    Result<IniFile, ReadFailure> read = IniFile::read(path);
    if (read)
        return std::move(read).value();
    // A pack that is not there reads as one without sections, as the Windows profile functions read it;
    // one that is there but cannot be read is never taken for an empty one.
    if (read.failure().kind == ReadError::Missing)
        return IniFile();
    port_.showError(read.reason());
    return std::nullopt;
}

bool LanguagePack::warnOfMixedEncoding(const IniFile &file, const QString &path)
{
    const EncodingDecision &decision = file.encodingDecision();
    if (file.encoding() != IniEncoding::Gb18030 || !decision.mostlyUtf8)
        return false;
    port_.appendLog(
        QStringLiteral("语言包【%1】不是有效的UTF-8：第%2行不是UTF-8编码，整个文件已按GB18030读取，"
                       "请检查该文件的编码")
            .arg(QFileInfo(path).fileName())
            .arg(decision.firstNonUtf8Line));
    return true;
}

const IniFile *LanguagePack::PackFile()
{
    // Every read sees the file as it is now; it is parsed again only when it changed on disk. A run
    // asks for every class it opens, so the check is one stat of the file.
    const FileState state = FileState::of(LanguagePackFileName);
    if (!state.exists || !state.sameVersion(fileState_)) {
        std::optional<IniFile> file = readPack(LanguagePackFileName);
        if (!file)
            return nullptr;
        file_ = std::move(*file);
        fileState_ = state;
        warnOfMixedEncoding(file_, LanguagePackFileName);
    }
    return &file_;
}

void LanguagePack::setMatched(bool matched)
{
    LanguageTextMatched = matched;
    Q_EMIT matchedChanged(matched);
}

bool LanguagePack::LoadLanguageText(const QString &section)
{
    if (module_) {
        // A section of a module stands for the classes of that file name it selects: their rows, each
        // row once.
        LanguageTextRows.clear();
        QSet<QStringList> known;
        for (const QString &className : moduleClasses_.value(section)) {
            for (const ModuleRow &m : ModuleRowsFor(*module_, className)) {
                const QStringList key{m.original, m.translation, m.method,
                                      m.partial ? QStringLiteral("@") : QString()};
                if (known.contains(key))
                    continue;
                known.insert(key);
                LanguageTextRows.append({kLoadedMarker, m.original, m.translation, m.method, m.partial});
            }
        }
        LanguageTextSection = section;
        Q_EMIT rowsChanged();
        return true;
    }
    const IniFile *file = PackFile();
    if (!file) {
        // The rows on show stay, but no longer count as the class's: nothing is applied from a pack
        // that cannot be read as it is now.
        setMatched(false);
        return false;
    }
    LanguageTextRows.clear();
    const IniPairs pairs = file->pairs(section);
    LanguageTextRows.reserve(pairs.size());
    for (const auto &[key, value] : pairs)
        LanguageTextRows.append({kLoadedMarker, key, value});
    LanguageTextSection = section;
    Q_EMIT rowsChanged();
    return true;
}

void LanguagePack::ImportLanguagePack()
{
    const QString path = port_.chooseOpenFile(PackOpenFilter(), QString());
    if (!path.isEmpty())
        ImportLanguagePackFile(path);
}

bool LanguagePack::ImportLanguagePackFile(const QString &path)
{
    if (IsModuleFileName(path))
        return importModule(path);
    // Taken before the read: a change while it reads then shows at the next look.
    const FileState state = FileState::of(path);
    std::optional<IniFile> file = readPack(path);
    if (!file)
        return false;
    LanguagePackFileName = path;
    file_ = std::move(*file);
    fileState_ = state;
    module_.reset();
    moduleClasses_.clear();
    LanguageSections.clear();
    const QString className = session_.ClassName();
    int matching = -1;
    // Sections of one name are read as one: the name is listed once, at its first place.
    QSet<QString> listed;
    for (const QString &name : file_.sectionNames()) {
        if (!IsClassSection(name) || listed.contains(name))
            continue;
        listed.insert(name);
        LanguageSections.append(name);
        if (!className.isEmpty() && name == className)
            matching = int(LanguageSections.size()) - 1;
    }
    indexSections();
    Q_EMIT sectionsChanged();
    Q_EMIT packImported();
    const QString packName = QFileInfo(path).fileName();
    // Told after the log is cleared, and in the status line in place of the success, which would
    // hide that every text of the pack may be garbled.
    const QString mixedStatus = QStringLiteral("语言包【%1】已按GB18030编码读取").arg(packName);
    if (LanguageSections.isEmpty()) {
        if (warnOfMixedEncoding(file_, path))
            port_.setStatus(mixedStatus);
        return true;
    }

    Q_EMIT modListCleared();
    port_.clearLog();
    const int chosen = matching >= 0 ? matching : 0;
    // Selecting the row runs the selection command, which loads the section's rows.
    SelectLanguageSection(chosen);
    Q_EMIT sectionRowSelectionRequested(chosen);
    setMatched(matching >= 0);
    if (warnOfMixedEncoding(file_, path))
        port_.setStatus(mixedStatus);
    else if (matching >= 0)
        port_.setStatus(QStringLiteral("打开【") + packName + QStringLiteral("】语言包成功，自动选择【") +
                        className + QStringLiteral("】语言文本"));
    else
        port_.setStatus(QStringLiteral("打开【") + packName + QStringLiteral("】语言包成功"));
    return true;
}

void LanguagePack::indexSections()
{
    lastSection_.clear();
    lastSection_.reserve(LanguageSections.size());
    for (int row = 0; row < LanguageSections.size(); ++row)
        lastSection_.insert(LanguageSections[row], row);
}

int LanguagePack::lastSectionIndex(const QString &name) const
{
    return lastSection_.value(name, -1);
}

void LanguagePack::SelectLanguageSection(int row)
{
    if (row < 0 || row >= LanguageSections.size())
        return;
    const QString name = LanguageSections[row];
    if (!LoadLanguageText(name))
        return;
    const QString className = session_.ClassName();
    setMatched(!className.isEmpty() && name == className);
    port_.setStatus(QStringLiteral("【") + name + QStringLiteral("】语言文本已选择"));
}

void LanguagePack::MatchLanguageSection()
{
    if (module_) {
        matchModuleClass();
        return;
    }
    setMatched(false);
    const QString className = session_.ClassName();
    const int last = className.isEmpty() ? -1 : lastSectionIndex(className);
    if (last < 0)
        return;
    if (!LoadLanguageText(LanguageSections[last]))
        return;
    Q_EMIT sectionRowSelectionRequested(last);
    setMatched(true);
    port_.setStatus(QStringLiteral("打开【") + className + QStringLiteral("】文件成功！【") +
                    LanguageSections[last] + QStringLiteral("】语言文本已选择"));
}

void LanguagePack::ClearLanguagePack()
{
    if (LanguageSections.isEmpty())
        return;
    if (port_.ask(QStringLiteral("列表里有内容，是否清空？"), QuestionKind::YesNo) != Answer::Yes)
        return;
    LanguageSections.clear();
    indexSections();
    LanguageTextRows.clear();
    module_.reset();
    moduleClasses_.clear();
    Q_EMIT sectionsChanged();
    Q_EMIT rowsChanged();
    Q_EMIT modListCleared();
    Q_EMIT packCleared();
    port_.setStatus(QStringLiteral("语言包及语言文本列表已清空！"));
}

RowMatch LanguagePack::MatchLanguageRow(const QString &original) const
{
    return MatchLanguageText(original, session_.StringEntries, session_.ShownRows);
}

QString LanguagePack::sectionLogPrefix() const
{
    return QStringLiteral("【") + LanguageTextSection + QStringLiteral("】");
}

bool LanguagePack::markRow(LanguageTextRow &row, int matched, bool applied, bool onlyNames,
                           const ReplaceCheck &refusal)
{
    if (applied) {
        row.Marker = kAppliedMarker;
    } else if (matched == 1) {
        // The one string found could not take the translation.
        row.Marker = kNotFoundMarker;
        QString why;
        switch (refusal.refusal) {
        case ReplaceRefusal::RecipeMarks:
            why = QStringLiteral("拼接模板的参数标记数量不一致，未汉化 ");
            break;
        case ReplaceRefusal::PoolFull:
            why = QStringLiteral("常量池已满，未汉化 ");
            break;
        case ReplaceRefusal::Unreadable:
            why = QStringLiteral("共用字符串无法拆分，未汉化 ");
            break;
        case ReplaceRefusal::DisplayDone:
            why = QStringLiteral("显示处已是译文，其余只用于代码，未改动 ");
            break;
        case ReplaceRefusal::OwnConstant: {
            // Why the code could not be moved is the translator's to know: a method too big to grow
            // needs a shorter text, or the row left to the runtime module.
            QString reason = refusal.message;
            if (reason.endsWith(QStringLiteral("，未替换")))
                reason.chop(4);
            why = (reason.isEmpty() ? QStringLiteral("无法只替换显示处的文本") : reason) +
                  QStringLiteral("，未汉化 ");
            break;
        }
        case ReplaceRefusal::GuardedUse:
            why = QStringLiteral("只用于反射/注解/键名/资源/代码，未汉化 ");
            break;
        default: // more than a class string can hold
            why = QStringLiteral("汉化文本过长 ");
            break;
        }
        port_.appendLog(sectionLogPrefix() + why + row.Original);
        return FailedRefusal(refusal.refusal);
    } else if (matched > 1) {
        row.Marker = QString::number(matched);
        port_.appendLog(sectionLogPrefix() + QStringLiteral("有") + row.Marker + QStringLiteral("处 ") +
                        row.Original);
    } else if (onlyNames) {
        row.Marker = kNotFoundMarker;
        port_.appendLog(sectionLogPrefix() + QStringLiteral("只在名称中找到，未汉化 ") + row.Original);
    } else {
        row.Marker = kNotFoundMarker;
        port_.appendLog(sectionLogPrefix() + QStringLiteral("未找到 ") + row.Original);
    }
    return false;
}

void LanguagePack::logFindings(const LanguageTextRow &row, const QString &text, const QString &replacement)
{
    // What a trimming rule put back is checked too: it may not be the blanks the string had.
    const QString findings = FindingsText(CheckTranslation(text, replacement));
    if (!findings.isEmpty())
        port_.appendLog(sectionLogPrefix() + QStringLiteral("译文与原文不一致 ") + row.Original + u'：' +
                        findings);
}

bool LanguagePack::ApplyLanguageRow(int row, bool allRows)
{
    if (row < 0 || row >= LanguageTextRows.size())
        return false;
    LanguageTextRow &r = LanguageTextRows[row];
    const RowMatch match = MatchLanguageRow(r);
    if (r.Partial) {
        // Every display string that holds the text takes the replacement inside it.
        int changed = 0;
        ReplaceCheck refusal;
        for (const int entry : match.Entries) {
            const StringEntry &e = session_.StringEntries[entry];
            const QString before = e.Replaced ? e.Replacement : e.Text;
            const QString after = PartialReplacement(r, before);
            if (after == before)
                continue;
            if (session_.displayAlreadyTranslated(entry, after)) {
                refusal = {ReplaceRefusal::DisplayDone, {}};
                continue;
            }
            if (const Replaced replaced = session_.ReplaceEntry(entry, after, r.Method); !replaced) {
                refusal = replaced.failure();
                continue;
            }
            ++changed;
            logPartial(r, before, after);
            session_.requestRowSelection(session_.RowOfEntry(entry));
        }
        // Found but refused everywhere, the row is marked with the last refusal.
        markRow(r, changed > 0 || !refusal.ok() ? 1 : 0, changed > 0, false, refusal);
        Q_EMIT markersChanged();
        return changed > 0;
    }
    bool applied = false;
    ReplaceCheck refusal;
    if (match.Entries.size() == 1) {
        const int entry = match.Entries.first();
        const QString replacement =
            ReplacementFor(match.Rule, session_.StringEntries[entry].Text, r.Translation);
        if (session_.displayAlreadyTranslated(entry, replacement)) {
            refusal = {ReplaceRefusal::DisplayDone, {}};
        } else if (session_.isGuarded(entry)) {
            refusal = {ReplaceRefusal::GuardedUse, {}};
        } else if (const Replaced replaced = session_.ReplaceEntry(entry, replacement, r.Method); !replaced) {
            refusal = replaced.failure();
        }
        applied = refusal.ok();
        if (applied) {
            logFindings(r, session_.StringEntries[entry].Text, replacement);
            session_.requestRowSelection(session_.RowOfEntry(entry));
            if (allRows && match.Rule == 1)
                Q_EMIT textRowSelectionRequested(row);
        }
    }
    markRow(r, int(match.Entries.size()), applied, match.OnlyNames, refusal);
    Q_EMIT markersChanged();
    return applied;
}

ApplyCounts LanguagePack::ApplyAllRows()
{
    // The candidates and their texts cannot change while the rows are applied, so one walk over the
    // candidates finds every row's outcome; the replacements are then spliced into the class in one pass.
    const QList<StringEntry> &entries = std::as_const(session_.StringEntries);
    const QList<LanguageTextRow> &rows = std::as_const(LanguageTextRows);
    // The whole-string rows of one method (of none: every row of an INI pack) share their candidates
    // and are matched in one walk over them.
    QList<TextMatch> matches(rows.size());
    QStringList methods;
    QHash<QString, QList<int>> rowsOfMethod;
    for (int row = 0; row < rows.size(); ++row) {
        if (rows[row].Partial)
            continue;
        if (!rowsOfMethod.contains(rows[row].Method))
            methods.append(rows[row].Method);
        rowsOfMethod[rows[row].Method].append(row);
    }
    for (const QString &method : std::as_const(methods)) {
        const QList<int> &group = rowsOfMethod[method];
        QStringList originals;
        originals.reserve(group.size());
        for (const int row : group)
            originals.append(rows[row].Original);
        const QList<TextMatch> found =
            MatchLanguageTexts(originals, entries, candidatesOf(rows[group.first()]));
        for (qsizetype k = 0; k < group.size(); ++k)
            matches[group[k]] = found[k];
    }

    QList<int> items(matches.size(), -1); // a row's index into the replacement sequence
    QList<ReplaceRefusal> kept(matches.size(), ReplaceRefusal::None); // rows the pack itself keeps
    QList<std::pair<int, QString>> sequence;
    QStringList methodOf; // of each item of the sequence: the method its row is limited to
    for (int row = 0; row < matches.size(); ++row) {
        const TextMatch &match = matches[row];
        if (match.Count != 1)
            continue;
        const QString replacement = ReplacementFor(match.Rule, entries[match.First].Text,
                                                   std::as_const(LanguageTextRows)[row].Translation);
        if (session_.displayAlreadyTranslated(match.First, replacement)) {
            kept[row] = ReplaceRefusal::DisplayDone;
            continue;
        }
        if (session_.isGuarded(match.First)) {
            kept[row] = ReplaceRefusal::GuardedUse;
            continue;
        }
        items[row] = int(sequence.size());
        sequence.append({match.First, replacement});
        methodOf.append(rows[row].Method);
    }
    // Partial rows after the whole strings, each inside the text the rows before it left.
    QHash<int, QString> pending; // entry -> its text once the sequence so far is applied
    for (const auto &[entry, text] : std::as_const(sequence))
        pending.insert(entry, text);
    QHash<int, QList<int>> partialItems; // row -> its items in the sequence
    QHash<int, QString> partialBefore;   // item -> the text it changed
    QHash<int, ReplaceRefusal> partialKept;
    for (int row = 0; row < rows.size(); ++row) {
        const LanguageTextRow &r = rows[row];
        if (!r.Partial)
            continue;
        for (const int entry : partialEntries(r, candidatesOf(r), pending)) {
            const StringEntry &e = entries[entry];
            const QString before = pending.value(entry, e.Replaced ? e.Replacement : e.Text);
            const QString after = PartialReplacement(r, before);
            if (after == before)
                continue;
            if (session_.displayAlreadyTranslated(entry, after)) {
                partialKept.insert(row, ReplaceRefusal::DisplayDone);
                continue;
            }
            partialItems[row].append(int(sequence.size()));
            partialBefore.insert(int(sequence.size()), before);
            sequence.append({entry, after});
            methodOf.append(r.Method);
            pending.insert(entry, after);
        }
    }

    const QList<Replaced> outcomes = session_.ReplaceEntries(sequence, methodOf);

    ApplyCounts counts;
    int lastReplaced = -1;
    int lastExactRow = -1;
    for (int row = 0; row < LanguageTextRows.size(); ++row) {
        LanguageTextRow &r = LanguageTextRows[row];
        const TextMatch &match = matches[row];
        const int item = items[row];
        ++counts.Rows;
        if (r.Partial) {
            int changed = 0;
            ReplaceCheck refusal{partialKept.value(row, ReplaceRefusal::None), {}};
            for (const int partial : partialItems.value(row)) {
                if (!outcomes[partial].ok()) {
                    refusal = outcomes[partial].failure();
                    continue;
                }
                ++changed;
                logPartial(r, partialBefore.value(partial), sequence[partial].second);
                lastReplaced = partial;
            }
            if (markRow(r, changed > 0 || !refusal.ok() ? 1 : 0, changed > 0, false, refusal) && changed == 0)
                ++counts.Refused;
            if (changed > 0)
                ++counts.Localised;
            continue;
        }
        const bool applied = item >= 0 && outcomes[item].ok();
        const ReplaceCheck refusal =
            kept[row] != ReplaceRefusal::None
                ? ReplaceCheck{kept[row], {}}
                : (item >= 0 && !outcomes[item] ? outcomes[item].failure() : ReplaceCheck{});
        if (markRow(r, match.Count, applied, match.OnlyNames, refusal))
            ++counts.Refused;
        if (applied) {
            ++counts.Localised;
            logFindings(r, entries[sequence[item].first].Text, sequence[item].second);
            lastReplaced = item;
            if (match.Rule == 1)
                lastExactRow = row;
        }
    }
    Q_EMIT markersChanged();
    // The selections the row-by-row run would have ended with.
    if (lastReplaced >= 0)
        session_.requestRowSelection(session_.RowOfEntry(sequence[lastReplaced].first));
    if (lastExactRow >= 0)
        Q_EMIT textRowSelectionRequested(lastExactRow);
    return counts;
}

bool LanguagePack::ApplyPreconditionsHold(int selectedRow)
{
    const bool hold = selectedRow >= 0 && selectedRow < LanguageTextRows.size() &&
                      !session_.ShownRows.isEmpty() && !LanguageTextRows[selectedRow].Translation.isEmpty() &&
                      LanguageTextMatched;
    if (!hold)
        port_.setStatus(
            QStringLiteral("Class或语言包文件未打开 或 语言文本与Class文件未匹配 或 汉化文本内容为空"));
    return hold;
}

void LanguagePack::ApplyRowCommand(int selectedRow)
{
    if (ApplyPreconditionsHold(selectedRow))
        ApplyLanguageRow(selectedRow, false);
}

void LanguagePack::ApplyAllCommand(int selectedRow)
{
    if (ApplyPreconditionsHold(selectedRow))
        ApplyAllRows();
}

void LanguagePack::SaveLanguagePack()
{
    if (session_.ShownRows.isEmpty()) {
        port_.setStatus(QStringLiteral("本次打开本进行替换操作"));
        return;
    }
    IniPairs pairs;
    // A string replaced by the empty text is saved as "key=", so the pack erases it again.
    for (const StringEntry &e : std::as_const(session_.StringEntries)) {
        if (e.Replaced)
            pairs.append({e.Text, e.Replacement});
    }
    if (pairs.isEmpty())
        return;
    // The section usually goes back into the pack on show; without one (none imported, or cleared), a
    // pack of its own named after the class.
    const QString offered = LanguageSections.isEmpty()
                                ? QFileInfo(session_.ClassName()).completeBaseName() + QStringLiteral(".ini")
                                : LanguagePackFileName;
    QString path = port_.chooseSaveFile(PackSaveFilter(), QStringLiteral("ini"), offered);
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".ini");
    if (QFileInfo::exists(path) &&
        port_.ask(QStringLiteral("该文件已存在，是否覆盖？"), QuestionKind::YesNo) != Answer::Yes) {
        port_.setStatus(QStringLiteral("保存语言包失败"));
        return;
    }
    if (IsModuleFileName(path)) {
        saveModule(path, pairs);
        return;
    }
    if (const Outcome written = WriteIniValues(path, session_.ClassName(), pairs); !written) {
        port_.showError(written.reason());
        return;
    }
    port_.setStatus(QStringLiteral("语言包保存成功"));
}

} // namespace orvane
