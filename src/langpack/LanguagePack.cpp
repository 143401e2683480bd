#include "langpack/LanguagePack.h"

#include "common/AsciiText.h"
#include "text/TranslationCheck.h"

#include <QFileInfo>
#include <QHash>

#include <optional>

namespace orvane
{
namespace
{

QString leftTrimmed(const QString &s)
{
    return s.mid(leadingBlanks(s));
}
QString rightTrimmed(const QString &s)
{
    return s.left(s.size() - trailingBlanks(s));
}
QString bothTrimmed(const QString &s)
{
    return rightTrimmed(leftTrimmed(s));
}

const QString kLoadedMarker = LanguagePack::LoadedMarker();
const QString kAppliedMarker = LanguagePack::AppliedMarker();
const QString kNotFoundMarker = LanguagePack::NotFoundMarker();

} // namespace

LanguagePack::LanguagePack(ClassSession &session, UserPort &port, QObject *parent)
    : QObject(parent), session_(session), port_(port)
{
    connect(&session_, &ClassSession::classOpened, this, &LanguagePack::MatchLanguageSection);
}

bool LanguagePack::IsClassSection(const QString &name)
{
    return foldAsciiCase(name).contains(u".class");
}

std::optional<IniFile> LanguagePack::readPack(const QString &path)
{
    IniReadResult read = IniFile::read(path);
    // A pack that is not there reads as one without sections, as the Windows profile functions read it;
    // one that is there but cannot be read is never taken for an empty one.
    if (!read.ok() && read.error != ReadError::Missing) {
        port_.showError(read.errorText);
        return std::nullopt;
    }
    return std::move(read.file);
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
    const QString path = port_.chooseOpenFile(QStringLiteral("语言包文件(*.ini)|*.ini"), QString());
    if (!path.isEmpty())
        ImportLanguagePackFile(path);
}

bool LanguagePack::ImportLanguagePackFile(const QString &path)
{
    // Taken before the read: a change while it reads then shows at the next look.
    const FileState state = FileState::of(path);
    std::optional<IniFile> file = readPack(path);
    if (!file)
        return false;
    LanguagePackFileName = path;
    file_ = std::move(*file);
    fileState_ = state;
    LanguageSections.clear();
    const QString className = session_.ClassName();
    int matching = -1;
    for (const QString &name : file_.sectionNames()) {
        if (!IsClassSection(name))
            continue;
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
    setMatched(false);
    const QString className = session_.ClassName();
    // With several sections of that name the last one is left on show.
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
    Q_EMIT sectionsChanged();
    Q_EMIT rowsChanged();
    Q_EMIT modListCleared();
    Q_EMIT packCleared();
    port_.setStatus(QStringLiteral("语言包及语言文本列表已清空！"));
}

namespace
{

// A language text never replaces a name, which would break the class, nor bytes that are no pool string.
bool takesLanguageTexts(StringKind kind)
{
    return kind != StringKind::Name && kind != StringKind::Stray;
}

} // namespace

RowMatch LanguagePack::MatchLanguageRow(const QString &original) const
{
    using Trim = QString (*)(const QString &);
    static const Trim rules[] = {
        [](const QString &s) { return s; },
        leftTrimmed,
        rightTrimmed,
        bothTrimmed,
    };
    RowMatch match;
    for (int rule = 0; rule < 4 && match.Entries.isEmpty(); ++rule) {
        for (const int entry : session_.ShownRows) {
            const StringEntry &e = session_.StringEntries[entry];
            if (takesLanguageTexts(e.Kind) && rules[rule](e.Text) == original)
                match.Entries.append(entry);
        }
        if (!match.Entries.isEmpty())
            match.Rule = rule + 1;
    }
    for (int rule = 0; rule < 4 && match.Entries.isEmpty() && !match.OnlyNames; ++rule) {
        for (const int entry : session_.ShownRows) {
            const StringEntry &e = session_.StringEntries[entry];
            if (e.Kind == StringKind::Name && rules[rule](e.Text) == original) {
                match.OnlyNames = true;
                break;
            }
        }
    }
    return match;
}

QString LanguagePack::ReplacementFor(int rule, const QString &candidate, const QString &translation)
{
    // What was trimmed comes back as spaces, whatever blanks they were.
    switch (rule) {
    case 2:
        return QString(leadingBlanks(candidate), u' ') + translation;
    case 3:
        return translation + QString(trailingBlanks(candidate), u' ');
    case 4:
        return u' ' + translation + u' ';
    default:
        return translation;
    }
}

QString LanguagePack::sectionLogPrefix() const
{
    return QStringLiteral("【") + LanguageTextSection + QStringLiteral("】");
}

void LanguagePack::markRow(LanguageTextRow &row, int matched, bool applied, bool onlyNames,
                           ReplaceRefusal refusal)
{
    if (applied) {
        row.Marker = kAppliedMarker;
    } else if (matched == 1) {
        // The one string found could not take the translation.
        row.Marker = kNotFoundMarker;
        QString why;
        switch (refusal) {
        case ReplaceRefusal::RecipeMarks:
            why = QStringLiteral("拼接模板的参数标记数量不一致，未汉化 ");
            break;
        case ReplaceRefusal::PoolFull:
            why = QStringLiteral("常量池已满，未汉化 ");
            break;
        case ReplaceRefusal::Unreadable:
            why = QStringLiteral("共用字符串无法拆分，未汉化 ");
            break;
        default: // more than a class string can hold
            why = QStringLiteral("汉化文本过长 ");
            break;
        }
        port_.appendLog(sectionLogPrefix() + why + row.Original);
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
    const RowMatch match = MatchLanguageRow(r.Original);
    bool applied = false;
    if (match.Entries.size() == 1) {
        const int entry = match.Entries.first();
        const QString replacement =
            ReplacementFor(match.Rule, session_.StringEntries[entry].Text, r.Translation);
        applied = session_.ReplaceEntry(entry, replacement);
        if (applied) {
            logFindings(r, session_.StringEntries[entry].Text, replacement);
            session_.requestRowSelection(session_.RowOfEntry(entry));
            if (allRows && match.Rule == 1)
                Q_EMIT textRowSelectionRequested(row);
        }
    }
    markRow(r, int(match.Entries.size()), applied, match.OnlyNames, session_.lastRefusal());
    Q_EMIT markersChanged();
    return applied;
}

ApplyCounts LanguagePack::ApplyAllRows()
{
    // The candidates and their texts cannot change while the rows are applied, so one walk over the
    // candidates, looking up each one's four forms among the rows' texts, finds every row's outcome;
    // the replacements are then spliced into the class in one pass. The index holds the section's
    // texts, not the class's, and its keys are views: the walk allocates nothing per string.
    struct Found {
        int count[4] = {0, 0, 0, 0};
        int entry[4] = {-1, -1, -1, -1}; // the candidate a rule matched, when it matched only one
        bool name = false;               // a name matched by some rule
    };
    const QList<LanguageTextRow> &rows = std::as_const(LanguageTextRows);
    const QList<StringEntry> &entries = std::as_const(session_.StringEntries);
    QHash<QStringView, int> textIndex; // rows naming the same text share one Found
    textIndex.reserve(rows.size());
    QList<Found> found;
    QList<int> foundOfRow(rows.size());
    for (int row = 0; row < rows.size(); ++row) {
        const QStringView original(rows[row].Original);
        auto it = textIndex.constFind(original);
        if (it == textIndex.constEnd()) {
            it = textIndex.insert(original, int(found.size()));
            found.append(Found());
        }
        foundOfRow[row] = *it;
    }
    bool names = false;
    auto note = [&](int rule, QStringView form, int entry) {
        const auto it = textIndex.constFind(form);
        if (it == textIndex.constEnd())
            return;
        Found &f = found[*it];
        if (names)
            f.name = true;
        else if (f.count[rule]++ == 0)
            f.entry[rule] = entry;
    };
    for (const int entry : session_.ShownRows) {
        if (!takesLanguageTexts(entries[entry].Kind) && entries[entry].Kind != StringKind::Name)
            continue;
        names = entries[entry].Kind == StringKind::Name;
        const QStringView text(entries[entry].Text);
        note(0, text, entry);
        const qsizetype lead = leadingBlanks(entries[entry].Text);
        const qsizetype trail = lead == text.size() ? 0 : trailingBlanks(entries[entry].Text);
        // A trimmed form equal to the text itself could only match where the exact rule already did.
        if (lead > 0)
            note(1, text.sliced(lead), entry);
        if (trail > 0)
            note(2, text.first(text.size() - trail), entry);
        if (lead > 0 || trail > 0)
            note(3, text.sliced(lead, text.size() - lead - trail), entry);
    }

    struct Outcome {
        int rule = 0;
        int count = 0;
        int item = -1; // index into the replacement sequence
    };
    QList<Outcome> outcomes(rows.size());
    QList<bool> onlyNames(rows.size(), false);
    QList<std::pair<int, QString>> sequence;
    for (int row = 0; row < rows.size(); ++row) {
        const Found &f = found[foundOfRow[row]];
        Outcome &o = outcomes[row];
        for (int rule = 0; rule < 4; ++rule) {
            if (f.count[rule] == 0)
                continue;
            o.rule = rule + 1;
            o.count = f.count[rule];
            if (o.count == 1) {
                const int entry = f.entry[rule];
                o.item = int(sequence.size());
                sequence.append({entry, ReplacementFor(o.rule, entries[entry].Text, rows[row].Translation)});
            }
            break;
        }
        onlyNames[row] = o.count == 0 && f.name;
    }
    textIndex.clear(); // its keys view the rows, whose markers change below

    QList<ReplaceRefusal> refusals;
    const QList<bool> accepted = session_.ReplaceEntries(sequence, &refusals);

    ApplyCounts counts;
    int lastReplaced = -1;
    int lastExactRow = -1;
    for (int row = 0; row < LanguageTextRows.size(); ++row) {
        LanguageTextRow &r = LanguageTextRows[row];
        const Outcome &o = outcomes[row];
        ++counts.Rows;
        const bool applied = o.count == 1 && accepted[o.item];
        markRow(r, o.count, applied, onlyNames[row], o.count == 1 ? refusals[o.item] : ReplaceRefusal::None);
        if (applied) {
            ++counts.Localised;
            logFindings(r, entries[sequence[o.item].first].Text, sequence[o.item].second);
            lastReplaced = o.item;
            if (o.rule == 1)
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
    QString path =
        port_.chooseSaveFile(QStringLiteral("语言包文件(*.ini)|*.ini"), QStringLiteral("ini"), offered);
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".ini");
    if (QFileInfo::exists(path) &&
        port_.ask(QStringLiteral("该文件已存在，是否覆盖？"), QuestionKind::YesNo) != Answer::Yes) {
        port_.setStatus(QStringLiteral("保存语言包失败"));
        return;
    }
    QString error;
    if (!WriteIniValues(path, session_.ClassName(), pairs, error)) {
        port_.showError(error);
        return;
    }
    port_.setStatus(QStringLiteral("语言包保存成功"));
}

} // namespace orvane
