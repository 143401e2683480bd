// A runtime patch module imported as the language pack: the rows of each class it selects, found by
// the name the class gives itself, and the limits of its rows (one method, a text inside a string).

#include "langpack/LanguagePack.h"

#include "classfile/StringUses.h"

#include <QDir>
#include <QFileInfo>

namespace orvane
{

// Reads the module at path and, only when it reads, takes it as the pack on show: the INI content,
// section index, class map and rows of the previous pack are dropped, the views are told, and the
// open class is matched at once, so a pack whose module selects that class opens with its rows
// shown.
bool LanguagePack::importModule(const QString &path)
{
    Result<PatchModule> read = ReadPatchModule(path);
    if (!read) {
        // Nothing of a module that cannot be read is taken: the pack on show stays.
        port_.showError(read.reason());
        return false;
    }
    LanguagePackFileName = path;
    module_ = std::make_shared<const PatchModule>(std::move(read).value());
    // An empty IniFile replaces any earlier INI pack's text, and fileState_ records the module
    // file as it stands now.
    file_ = IniFile();
    fileState_ = FileState::of(path);
    moduleClasses_.clear();
    LanguageSections.clear();
    LanguageTextRows.clear();
    // Rebuilt after the clear so that lastSectionIndex finds none of the previous pack's sections.
    indexSections();
    Q_EMIT sectionsChanged();
    Q_EMIT rowsChanged();
    Q_EMIT packImported();
    // A module's section list only grows from classes as they are listed or opened, so the mod's
    // list is emptied for AddModuleClasses to fill again.
    Q_EMIT modListCleared();
    port_.clearLog();
    const QString packName = QFileInfo(path).fileName();
    // Runs after the emptying signals so that the section and rows it adds are what the views end
    // on; its result picks which status text follows.
    matchModuleClass();
    if (LanguageTextMatched)
        port_.setStatus(QStringLiteral("打开【") + packName + QStringLiteral("】语言包成功，自动选择【") +
                        session_.ClassName() + QStringLiteral("】语言文本"));
    else
        port_.setStatus(QStringLiteral("打开【") + packName + QStringLiteral("】语言包成功"));
    return true;
}

// Two classes with the same file name in different folders share one section: for "Foo.class" of
// a.Foo and b.Foo, the section is added once and moduleClasses_ holds both names.
bool LanguagePack::addModuleSection(const QString &fileName, const QString &className)
{
    QStringList &classes = moduleClasses_[fileName];
    if (!classes.contains(className))
        classes.append(className);
    if (LanguageSections.contains(fileName))
        return false;
    LanguageSections.append(fileName);
    indexSections();
    return true;
}

void LanguagePack::AddModuleClasses(const QList<std::pair<QString, QString>> &classes)
{
    if (!module_)
        return;
    bool added = false;
    // addModuleSection is called before the `||` so that every selected class is registered;
    // written the other way round, short-circuiting would skip it once `added` is true.
    for (const auto &[fileName, className] : classes) {
        if (ModuleSelects(*module_, className))
            added = addModuleSection(fileName, className) || added;
    }
    if (!added)
        return;
    Q_EMIT sectionsChanged();
    // The section on show is selected again in the rebuilt list, but only when it is still one of
    // its rows.
    if (const qsizetype shown = LanguageSections.indexOf(LanguageTextSection); shown >= 0)
        Q_EMIT sectionRowSelectionRequested(int(shown));
}

void LanguagePack::matchModuleClass()
{
    // Starts unmatched, with no method names, so an early return leaves no row resolving its
    // method against the previous class.
    setMatched(false);
    methodNames_.clear();
    const QString fileName = session_.ClassName();
    if (fileName.isEmpty())
        return;
    // The class is named by itself, not by its path: a class moved to another folder keeps its rows.
    const QByteArray &bytes = session_.loaded().openedBytes;
    // The structure is read once and serves both the qualified name and the method names.
    const ClassStructure structure = ReadClassStructure(bytes);
    const QString className = QualifiedClassName(bytes, structure);
    const QList<ModuleRow> found = ModuleRowsFor(*module_, className);
    if (found.isEmpty())
        return;
    methodNames_ = MethodNames(bytes, structure);
    if (addModuleSection(fileName, className))
        Q_EMIT sectionsChanged();
    // The rows are rebuilt from the module, each starting as loaded; the section is registered
    // first so that the selection request below finds its row.
    LanguageTextRows.clear();
    for (const ModuleRow &m : found)
        LanguageTextRows.append({LoadedMarker(), m.original, m.translation, m.method, m.partial});
    LanguageTextSection = fileName;
    Q_EMIT rowsChanged();
    Q_EMIT sectionRowSelectionRequested(int(LanguageSections.indexOf(fileName)));
    setMatched(true);
    port_.setStatus(QStringLiteral("打开【") + fileName + QStringLiteral("】文件成功！【") + fileName +
                    QStringLiteral("】语言文本已选择"));
}

QList<int> LanguagePack::candidatesOf(const LanguageTextRow &row) const
{
    // Method names are compared, not indexes, so every method sharing the row's name counts. A use
    // site whose index lies outside methodNames_ never matches, and `break` adds an entry at most
    // once.
    if (row.Method.isEmpty())
        return session_.ShownRows;
    QList<int> candidates;
    for (const int entry : session_.ShownRows) {
        for (const UseSite &site : session_.StringEntries[entry].UseSites) {
            if (site.method >= 0 && site.method < methodNames_.size() &&
                methodNames_[site.method] == row.Method) {
                candidates.append(entry);
                break;
            }
        }
    }
    return candidates;
}

QList<int> LanguagePack::partialEntries(const LanguageTextRow &row, const QList<int> &candidates,
                                        const QHash<int, QString> &pending) const
{
    QList<int> found;
    for (const int entry : candidates) {
        const StringEntry &e = session_.StringEntries[entry];
        // The text tested is, in order, the batch's pending text, the applied replacement, or the
        // original. So a later partial row in the same batch sees what the earlier ones made.
        if (TakesLanguageTexts(e.Kind) && ClassModel::ShownAsDisplay(e) &&
            pending.value(entry, e.Replaced ? e.Replacement : e.Text).contains(row.Original))
            found.append(entry);
    }
    return found;
}

QString LanguagePack::PartialReplacement(const LanguageTextRow &row, const QString &text)
{
    // Every occurrence is replaced: for text "ab ab", Original "ab" and Translation "x", the
    // result is "x x".
    return QString(text).replace(row.Original, row.Translation);
}

RowMatch LanguagePack::MatchLanguageRow(const LanguageTextRow &row) const
{
    // A whole-string row goes through the four rules over its candidates. A partial row has rule 1
    // when any display string holds its text, and rule 0 when none does.
    if (!row.Partial)
        return MatchLanguageText(row.Original, session_.StringEntries, candidatesOf(row));
    RowMatch match;
    match.Entries = partialEntries(row, candidatesOf(row));
    match.Rule = match.Entries.isEmpty() ? 0 : 1;
    return match;
}

void LanguagePack::logPartial(const LanguageTextRow &row, const QString &before, const QString &after)
{
    port_.appendLog(sectionLogPrefix() + QStringLiteral("部分替换【%1】：").arg(row.Original) + before +
                    QStringLiteral(" → ") + after);
}

void LanguagePack::saveModule(const QString &path, const IniPairs &pairs)
{
    const QByteArray &bytes = session_.loaded().openedBytes;
    const QString className = QualifiedClassName(bytes);
    // Without the class name, its translations cannot be placed in the module, so nothing is
    // written.
    if (className.isEmpty()) {
        port_.showError(
            QStringLiteral("【%1】的结构无法读取，不知道它的类名，模块未保存").arg(session_.ClassName()));
        return;
    }
    // A module already there keeps its information (offered again) and the translations of other
    // classes; one that cannot be read is not written over. A class of a jar names its mod by the
    // jar's file name.
    const ClassLocation &where = session_.location();
    Result<PatchModule> into =
        ModuleToSaveInto(path, where.inJar() ? QFileInfo(where.File).completeBaseName() : QString());
    if (!into) {
        port_.showError(into.reason());
        return;
    }
    PatchModule module = std::move(into).value();
    // When the questions are not answered, the status tells of the failure and the file is left as
    // it was.
    if (!AskModuleInfo(module.info, port_)) {
        port_.setStatus(QStringLiteral("保存语言包失败"));
        return;
    }
    QStringList unplaced, unwritable;
    const QList<ModuleTranslation> translations =
        ClassModuleTranslations(bytes, session_.StringEntries, pairs, &unplaced, &unwritable);
    for (const QString &note : std::as_const(unwritable))
        port_.appendLog(QStringLiteral("【%1】").arg(session_.ClassName()) + note);
    // Only this class's earlier translations are replaced; those of other classes stay in the
    // module.
    module.translations.removeIf([&](const ModuleTranslation &t) { return t.className == className; });
    module.translations.append(translations);
    if (const Outcome written = WriteModule(path, module); !written) {
        port_.showError(written.reason());
        return;
    }
    port_.setStatus(QStringLiteral("语言包保存成功"));
}

} // namespace orvane
