#pragma once
// The whole mod at work: every surveyed class with its rows, one list of the rows of all of them under
// the view's filters, a translation offered to the other rows of the same text, the progress, and one
// save of every class that changed (a jar written once with its backup). The class open in the string
// list is one of these classes, not a copy: while the window's session holds it, its state is the
// session's, and it comes back here when the session opens another class.

#include "classfile/ClassModel.h"
#include "classfile/ClassStore.h"
#include "common/Result.h"
#include "common/UserPort.h"
#include "langpack/IniFile.h"
#include "modwork/ModSurvey.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace orvane
{

class ModWork : public QObject
{
    Q_OBJECT

  public:
    // `port` gets the status lines of the replacements and undos made here; it is asked nothing.
    explicit ModWork(UserPort &port, QObject *parent = nullptr);
    ~ModWork() override;

    // Takes the classes of a survey that kept them: those with at least one row, the classes with
    // display rows first (most first), then the others in the mod's order. Work on an earlier mod is
    // dropped; a session attached keeps its own class, which becomes one of the mod's when it is one.
    void load(const ModSurveyResult &survey);
    const ModSource &source() const { return source_; }

    int classCount() const { return int(classes_.size()); }
    ClassLocation location(int cls) const;
    QString classPath(int cls) const;
    // The class at `where`, or -1.
    int classAt(const ClassLocation &where) const;
    // The rows of a class as they are now (the session's while it holds the class).
    const QList<StringEntry> &entries(int cls) const;
    // The class's bytes as they were opened (before any replacement of this work).
    const QByteArray &openedBytes(int cls) const;
    // The model that edits class `cls`: the session while it holds it, else one of the work's own.
    ClassModel &edit(int cls);

    // The window's session: its class, when it is one of the mod's, is that class's state.
    void attach(ClassModel *session);
    // The class the session holds, or -1.
    int heldClass() const { return held_; }
    // Whether the work keeps the class at `where`: the session need not ask about its changes when it
    // opens another class, because they stay here.
    bool keeps(const ClassLocation &where) const { return classAt(where) >= 0; }
    // Before the session loads another class: its class comes back to the work, changes and all.
    void takeBackFromSession();
    // The session adopts the class at `where` as the work holds it; false when the work has no such
    // class (the session then opens it from disk).
    bool handOutToSession(const ClassLocation &where);

    // One row of the mod-wide list.
    struct Row {
        int cls = -1;
        int entry = -1;
        friend bool operator==(const Row &, const Row &) = default;
    };
    // The filters of the string list, applied to every class.
    void setFilters(bool replacedOnly, bool textsOnly, bool displayOnly);
    const QList<Row> &rows() const { return rows_; }
    const StringEntry &entryOf(const Row &row) const { return entries(row.cls)[row.entry]; }
    // The row on show of an entry, or -1.
    int rowOf(int cls, int entry) const;
    // Rebuilds the rows under the filters (rowsRebuilt).
    void refill();

    // How many of the rows on show have a translation.
    int translatedRows() const;
    // The next row after `row` (wrapping round) without a translation, of a string a translation may
    // reach (translatable); -1 when none.
    int nextUntranslatedRow(int row) const;

    // After class `cls`'s entry took a translation (typed or from the dictionary): the entry is no
    // longer one filled from another row, and every row on show of the same text still without one
    // that a translation may reach (no name, no string only code reads) is filled with it and marked
    // so. Returns the rows filled.
    QList<Row> offerToSameTexts(int cls, int entry);
    // Whether an entry's translation was filled from another row.
    bool filledFromOther(int cls, int entry) const { return filled_.contains(key(cls, entry)); }
    // Undoes one entry's translation (a filled one too, on its own).
    Outcome undo(int cls, int entry);

    // Whether any class holds changes not yet saved.
    bool modified() const;
    // The classes with changes not yet saved.
    QList<int> modifiedClasses() const;

    // What a save wrote, and what it could not.
    struct SaveReport {
        int classesWritten = 0;
        QStringList failures;           // one line each, naming the file
        QStringList kept;               // files another program changed that the user kept
        QHash<QString, FileState> jars; // every jar written, as it was written
        // The jars written without their signature files: a class the signature vouched for changed.
        QStringList signatureRemoved;
    };
    // Other files of a jar to write with its classes: each entry of that name gets the bytes, else it
    // is added. `known` is the jar as they were read from it, for a jar none of the work's classes
    // knows.
    struct JarFiles {
        FileState known;
        QList<std::pair<QString, QByteArray>> entries;
    };
    // Writes every class that changed: the classes of a jar into the jar in one write with its backup,
    // with the jar's `jarFiles` if it has any, and each class file with its own. `overwriteChanged` is
    // asked about a file another program changed since it was read (true: write over it).
    SaveReport saveAll(const std::function<bool(const QString &file)> &overwriteChanged,
                       const QHash<QString, JarFiles> &jarFiles = {});
    // The jar as the work's classes of it know it now, when the work holds one of its classes.
    std::optional<FileState> jarState(const QString &jar) const;

    // The replaced rows of every class as a language pack: a section per class (its file name), each
    // row text=translation, in the list's order (NewIniBytes makes sections of one name one).
    QList<IniSection> packSections() const;

  Q_SIGNALS:
    void rowsRebuilt();
    // Rows of a class may show other texts now (a replacement, an undo, the session's work).
    void classChanged(int cls);

  private:
    struct WorkClass {
        QString path;
        LoadedClass loaded;                // until a model of its own takes it
        std::unique_ptr<ClassModel> model; // made on the first edit
        ClassLocation where;
    };
    // Whether a translation may reach the string without a question: no name, no bytes that are no
    // pool string, no string only code reads.
    static bool translatable(const StringEntry &e);
    static qint64 key(int cls, int entry) { return (qint64(cls) << 32) | quint32(entry); }
    bool shown(const StringEntry &e) const;
    ClassModel &ownModel(int cls);
    void watch(ClassModel &model, int cls);
    // The jar was written with the classes `written` as they are now; the others of the jar kept theirs.
    void markJarWritten(const QString &jar, const QList<int> &written, const FileState &state);

    UserPort &port_;
    ModSource source_;
    std::vector<WorkClass> classes_;
    QHash<QString, int> byPath_;
    ClassModel *session_ = nullptr;
    int held_ = -1;
    QList<Row> rows_;
    QSet<qint64> filled_;
    bool replacedOnly_ = false;
    bool textsOnly_ = false;
    bool displayOnly_ = false;
};

} // namespace orvane
