#pragma once
// The imported language pack: its class sections, the rows of the section on show, the matched
// state, and applying and saving language texts.

#include "classfile/ClassModel.h"
#include "langpack/IniFile.h"
#include "langpack/PackMatching.h"
#include "langpack/PatchModule.h"

#include <QHash>
#include <QObject>

#include <memory>
#include <optional>

namespace orvane
{

struct LanguageTextRow {
    QString Marker;      // "－" loaded, "√" applied, "×" not found, or a count of several strings found
    QString Original;    // the text as found in the class
    QString Translation; // its translation; may be empty
    // A row of a module: the method whose loads alone it reaches (empty for all), and whether it
    // replaces every occurrence of Original inside the display strings rather than a whole string.
    QString Method = QString();
    bool Partial = false;
};

// Outcome counts of applying a section to a class.
struct ApplyCounts {
    int Rows = 0;      // rows processed
    int Localised = 0; // rows that replaced a string
    int Refused = 0;   // rows whose one string could not take the translation (FailedRefusal)
};

class LanguagePack : public QObject
{
    Q_OBJECT
  public:
    LanguagePack(ClassModel &session, UserPort &port, QObject *parent = nullptr);

    QString LanguagePackFileName;
    QStringList LanguageSections;
    QString LanguageTextSection;
    QList<LanguageTextRow> LanguageTextRows;
    bool LanguageTextMatched = false;

    // LanguageTextRow::Marker besides a count.
    static QString LoadedMarker() { return QStringLiteral("－"); }
    static QString AppliedMarker() { return QStringLiteral("√"); }
    static QString NotFoundMarker() { return QStringLiteral("×"); }

    // A section is taken up when its name holds ".class", A-Z folded.
    static bool IsClassSection(const QString &name);
    // The row of the section of that name in LanguageSections; -1 when there is none. A run asks
    // for every class, so it is a look-up, not a walk over a mod's thousands of sections.
    int lastSectionIndex(const QString &name) const;

    // 导入: the file dialog, then ImportLanguagePackFile.
    void ImportLanguagePack();
    // False when the file is there but cannot be read: the error box is shown and the pack on show
    // stays as it was. A file that is not there imports as a pack without sections.
    bool ImportLanguagePackFile(const QString &path);
    // A row of the section list became selected.
    void SelectLanguageSection(int row);
    // Runs after every successful class open.
    void MatchLanguageSection();
    // 清空, after its question.
    void ClearLanguagePack();
    // False when the pack cannot be read again: the error box is shown, and the rows on show no longer
    // count as matched.
    bool LoadLanguageText(const QString &section);

    // The four rules (MatchLanguageText) over the candidates: the rows the class list shows, but for names
    // and stray bytes. When only names match, OnlyNames tells so.
    RowMatch MatchLanguageRow(const QString &original) const;
    // The same for a row of the section on show, with a module row's limits: only the strings loaded in
    // its method; and for a partial row every display string that holds its text (rule 1).
    RowMatch MatchLanguageRow(const LanguageTextRow &row) const;
    // The text a partial row makes of `text`: every occurrence of its Original replaced.
    static QString PartialReplacement(const LanguageTextRow &row, const QString &text);

    // Whether the pack on show is a runtime patch module (a *.json file) rather than an INI pack.
    bool isModule() const { return module_ != nullptr; }
    // The module on show; null for an INI pack.
    const PatchModule *module() const { return module_.get(); }
    // Applies one row, as 汉化该行 does, or as one step of 汉化全部 when `allRows`.
    // Returns true when the row replaced a string.
    bool ApplyLanguageRow(int row, bool allRows);
    // Every row in order with the results of ApplyLanguageRow(row, true) on each, in one pass over the class.
    ApplyCounts ApplyAllRows();

    // The preconditions of both apply commands, on the selected row of the language texts (-1 for none).
    bool ApplyPreconditionsHold(int selectedRow);
    void ApplyRowCommand(int selectedRow); // 汉化该行 (also a double click on a row)
    void ApplyAllCommand(int selectedRow); // 汉化全部

    // 保存语言包: the class's replacements as its section of a pack chosen in the save dialog, which
    // offers the pack on show, or else a pack named after the class ("Foo.class" offers "Foo.ini").
    // A pack named *.json is a module: its name, description and authors are asked, and the class's
    // translations replace those the module held for the class.
    void SaveLanguagePack();

    // The filters of the pack dialogs: a pack to import, an INI pack or a module; a pack to save as
    // either.
    static QString PackOpenFilter() { return QStringLiteral("语言包文件(*.ini *.json)|*.ini;*.json"); }
    static QString PackSaveFilter()
    {
        return QStringLiteral("语言包文件(*.ini)|*.ini|模块文件(*.json)|*.json");
    }

    // The pack file as it is on disk now (read again whenever the file changed); a pack that is gone
    // reads without sections. Null when the file is there but cannot be read: the error box is shown.
    const IniFile *PackFile();

    // Takes the pack another LanguagePack has imported (file name, sections and the file as read),
    // without reading the file again.
    void SharePackOf(const LanguagePack &other);
    // Of a module: adds the sections of the classes it selects (file name and fully qualified name of
    // each class of the mod the list shows), with one sectionsChanged; the section on show stays
    // selected. Nothing for an INI pack or a class it does not select.
    void AddModuleClasses(const QList<std::pair<QString, QString>> &classes);
    // Takes over the section on show with its rows and markers, as another pack's run on the same
    // class left them.
    void AdoptLanguageText(const LanguagePack &other);

  Q_SIGNALS:
    void sectionsChanged();                     // LanguageSections rebuilt
    void rowsChanged();                         // LanguageTextRows rebuilt
    void markersChanged();                      // some Marker changed
    void matchedChanged(bool matched);          // whether the section on show is the open class's
    void sectionRowSelectionRequested(int row); // show this row of the section list as selected
    void textRowSelectionRequested(int row);    // select, focus and show this row of the language texts
    void packImported();                        // enables 清空
    void packCleared();                         // disables it
    void modListCleared();                      // the mod's class list must be emptied

  private:
    // The pack at `path`; nothing, after the error box, when it is there but cannot be read.
    std::optional<IniFile> readPack(const QString &path);
    // Logs a pack read as GB18030 whole although most of its lines are UTF-8; true when it did.
    bool warnOfMixedEncoding(const IniFile &file, const QString &path);
    void setMatched(bool matched);
    // Rebuilds the index lastSectionIndex looks in; called wherever LanguageSections is rebuilt.
    void indexSections();
    QString sectionLogPrefix() const;
    // Sets a row's Marker from its outcome and logs the rows that were not applied, a refused one with
    // the refusal's reason. True for a row whose one string refused it for a fault (FailedRefusal).
    bool markRow(LanguageTextRow &row, int matched, bool applied, bool onlyNames,
                 const ReplaceCheck &refusal);
    // Logs how the replacement of a string whose text is `text` differs from it, if it does.
    void logFindings(const LanguageTextRow &row, const QString &text, const QString &replacement);

    // 保存语言包 into a module at `path` (an existing one after the overwrite question).
    void saveModule(const QString &path, const IniPairs &pairs);
    // A module's import: its section list starts empty and gains a section for each class it selects
    // as the class is opened or listed.
    bool importModule(const QString &path);
    // The rows of the open class, from the module, as the section of its file name.
    void matchModuleClass();
    // Registers a class the module selects under its file's name; true when the name is a new section.
    bool addModuleSection(const QString &fileName, const QString &className);
    // The candidates of a row: the rows on show, only those loaded in its method when it has one.
    QList<int> candidatesOf(const LanguageTextRow &row) const;
    // The entries a partial row changes among `candidates`: the display strings holding its text, as
    // they stand or, in a batch, as `pending` holds them once the items before are made.
    QList<int> partialEntries(const LanguageTextRow &row, const QList<int> &candidates,
                              const QHash<int, QString> &pending = {}) const;
    // Logs one change a partial row made.
    void logPartial(const LanguageTextRow &row, const QString &before, const QString &after);

    ClassModel &session_;
    UserPort &port_;
    std::shared_ptr<const PatchModule> module_;
    // Of a module: the classes (fully qualified) each section stands for, and the names of the open
    // class's methods, by index, for the rows limited to one.
    QHash<QString, QStringList> moduleClasses_;
    QStringList methodNames_;
    IniFile file_;
    FileState fileState_; // the pack file when file_ was read
    QHash<QString, int> lastSection_;
};

} // namespace orvane
