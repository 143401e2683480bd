#pragma once
// The loaded class and every operation on it: open, save, replace, undo, replaced-only view, search.

#include "classfile/ClassLocation.h"
#include "classfile/ClassReader.h"
#include "classfile/HexImage.h"
#include "classfile/StringScan.h"
#include "common/FileWrite.h"
#include "common/UserPort.h"
#include "text/VisibleText.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <utility>

namespace orvane
{

class JarArchive;

enum class OpenOutcome {
    Loaded,    // the file was a class and is now the loaded class
    NotAClass, // missing, empty or without CA FE BA BE: nothing changed, nothing reported
    Failed,    // exists but could not be read (or is too big or a folder): error box shown, nothing changed
};

enum class SaveOutcome {
    Saved,
    Failed,      // the backup or the write failed: error box shown, nothing of the loaded class changed
    KeptChanged, // the file changed since it was opened and the user kept it: nothing written
};

enum class SaveCaller {
    SaveButton,     // "保存Class"
    UnsavedQuestion // the Yes of "数据已修改，是否保存？"
};

// The biggest file that is read as a class. The JVM's constant pool holds at most 65,535 entries,
// so real classes stay far below it; beyond it a file is refused with an error naming it.
constexpr qint64 MaxClassFileSize = 16 * 1024 * 1024;

// The longest replacement the two-byte length of a class string can hold.
constexpr int MaxStringBytes = 65535;

// The most constant_pool_count can say: a pool of 65,534 entries has no room for one more.
constexpr int MaxPoolCount = 65535;

// Why a string did not take a replacement.
enum class ReplaceRefusal {
    None,
    TooLong,     // more bytes than a class string can hold
    Stray,       // bytes inside code or other data, not a pool string
    RecipeMarks, // a concatenation recipe whose text lost or gained argument marks
    PoolFull,    // a shared string needs a new pool entry, and the pool holds 65,535 already
    Unreadable,  // a shared string needs the class's structure, which cannot be read now
};

// The outcome of the checks a replacement passes before anything is changed.
struct ReplaceCheck {
    ReplaceRefusal refusal = ReplaceRefusal::None;
    QString message; // the status line of a refusal
    bool ok() const { return refusal == ReplaceRefusal::None; }
};

// DataModified reads as a bool anywhere, but only the session assigns it: whether the class holds
// changes not yet saved is decided by the session's own operations, never by a caller.
class ModifiedFlag
{
  public:
    operator bool() const { return value_; }

  private:
    friend class ClassSession;
    ModifiedFlag &operator=(bool value)
    {
        value_ = value;
        return *this;
    }
    bool value_ = false;
};

class ClassSession : public QObject
{
    Q_OBJECT
  public:
    explicit ClassSession(UserPort &port, QObject *parent = nullptr);

    // Program-wide state of the loaded class.
    HexImage ClassHexText;
    QString ClassFileName; // full path (of a class in a jar, "<jar>!/<entry>"); empty until the first open
    QList<StringEntry> StringEntries;
    ModifiedFlag DataModified;
    qsizetype HexLengthBefore = 0;
    qsizetype HexLengthAfter = 0;
    QString SearchKeyword;
    int SearchNextIndex = 0;

    // The rows the class list shows: entry indexes in table order (all, or only those that pass the
    // filters below).
    QList<int> ShownRows;
    bool ShowReplacedOnly = false;
    bool ShowTextsOnly = false; // only rows whose kind ShownAsText() takes

    // Last path component of ClassFileName; empty when no class is loaded.
    QString ClassName() const;
    // Entry index of a shown row, or -1 when the row does not exist.
    int EntryOfRow(int row) const;
    // Shown row of an entry, or -1 when it is not on show.
    int RowOfEntry(int entry) const;

    // Reads a file into its hex image. A missing file gives the empty image; a file that exists but
    // cannot be read (a folder, too big, unreadable) gives false and the error text naming it.
    static bool ReadClassHexText(const QString &path, HexImage &image, QString &error);

    // Loads the file as the class being edited if it is a class file (resets search and splice state,
    // reports "打开【name】文件成功！", clears DataModified, emits classOpened).
    OpenOutcome OpenClassFile(const QString &path);
    // OpenClassFile for a class where it lives: a file of its own, or an entry read from its jar as the
    // jar is now. A jar that cannot be opened is Failed with the archive's error.
    OpenOutcome OpenClassAt(const ClassLocation &where);
    // Loads an entry of a jar that is already open, so that a run reads many classes from one open. A
    // later save compares the jar on disk with the jar as it was opened. An entry the jar does not hold
    // is NotAClass, as a missing file is; one the archive cannot read is Failed with its error. The
    // entry is read under MaxClassFileSize, as a file is. A run that changed the entry already passes
    // its bytes as `changedBytes`, which are opened in place of the archive's.
    OpenOutcome OpenJarClass(const JarArchive &jar, const QString &entry,
                             const QByteArray &changedBytes = {});
    // Where the loaded class lives.
    const ClassLocation &location() const { return location_; }
    // Whether the class's bytes differ from those it was opened with.
    bool ChangedSinceOpen() const { return ClassHexText.bytes() != openedBytes_; }
    // The class's jar, which is `jarState` now, holds the class's bytes as they are (a run wrote them,
    // or they never changed): the class counts as saved, and the next save compares the jar with that.
    void MarkSavedInJar(const FileState &jarState);
    // The class's bytes are those it was opened with, which its file still holds: replacements that
    // gave a string its own bytes back leave nothing to save.
    void MarkUnchanged() { DataModified = false; }

    // Writes the loaded class back after copying the file as it is now to path + ".bak". When the file
    // changed since it was opened (or last saved), asks whether to overwrite it first. The write goes
    // to a temporary file beside the class that is then renamed over it; where the folder takes no
    // new file, the class is written in place (the backup holds the old bytes). A backup that cannot
    // be made stops the save. Returns false when nothing was saved (lastSaveOutcome() tells why);
    // nothing of the loaded class changes then. A class in a jar is written into the jar, as WriteJar
    // writes a jar with its backup "<jar>.bak"; the question then asks about the jar.
    bool SaveClassFile(SaveCaller caller);
    SaveOutcome lastSaveOutcome() const { return lastSaveOutcome_; }

    // Rebuilds ShownRows (every entry, or those that pass the replaced-only view and ShowTextsOnly)
    // and emits listFilled.
    void FillClassList(bool replacedOnly);
    // Whether a row of this kind is shown while ShowTextsOnly. Unknown is: a class that could not be
    // read has only Unknown rows, and the filter must not empty its list.
    static bool ShownAsText(StringKind kind);
    // How the list, the replacement box and the search show an entry's texts: a recipe with its tokens.
    static VisibleTextMode VisibleModeOf(const StringEntry &entry);

    // The rows the scan found come first; from this index on, the concatenation recipes follow.
    int scannedRowCount() const { return scannedRows_; }

    // Splices a new text into the class for entry `index`; refuses (status line, false, lastRefusal)
    // what checkReplacement refuses, and a shared string the pool has no room to split. A shared string
    // is split the first time: its text gets a new pool entry and the names keep the old one. The
    // empty text is a replacement like any other: the entry counts as Replaced.
    bool ReplaceEntry(int index, const QString &replacement);
    ReplaceRefusal lastRefusal() const { return lastRefusal_; }
    // The refusals that depend on the string and the text alone: a stray row, a recipe whose marks do
    // not add up, a text of more than MaxStringBytes encoded bytes.
    ReplaceCheck checkReplacement(int index, const QString &replacement) const;
    // What replacing a name may do, and the question asked before a typed text replaces one.
    static QString NameWarning();
    static QString NameQuestion();
    // Why a text the user typed cannot replace a string, or the empty text when it can. An empty
    // text is taken for a slip rather than a wish to erase the string ("请输入替换内容"); only a
    // language text may empty a string.
    static QString TypedTextRefusal(const QString &text);
    // Writes back exactly the bytes the string had when the class was opened and clears Replaced; a
    // split shared string loses its own entry again. DataModified is set when that changed the
    // class's bytes. False (status line) when the split could not be undone.
    bool RestoreEntry(int index);

    // The same as ReplaceEntry on each (entry, text) in order — same bytes, fields, positions, splice
    // lengths, DataModified and final status line — but the class is rebuilt in one pass, so thousands
    // of replacements cost about one copy of the class. Returns, per item, whether it was accepted, and
    // in `refusals` (when given) why not.
    QList<bool> ReplaceEntries(const QList<std::pair<int, QString>> &sequence,
                               QList<ReplaceRefusal> *refusals = nullptr);

    // "数据已修改，是否保存？" when DataModified; Yes saves for the question caller first.
    // Answers Yes without asking when nothing is modified, and Cancel when the Yes save failed.
    Answer AskUnsavedChanges();

    // The commands of the string list. `row` is the selected shown row, or -1 for none.
    void OpenClassByDialog(); // 打开Class
    void SaveByButton();      // 保存Class
    void OpenDroppedFiles(const QStringList &paths);
    void ReplaceCommand(int row, const QString &text); // 替换
    void UndoRowCommand(int row);                      // 撤销该行汉化
    void UndoAllCommand(int row);                      // 撤销全部汉化
    // 只显示替换项目 changed to `ticked`; returns the state the box must end in. It stays ticked only
    // when a replaced row is among the rows the text filter shows.
    bool ReplacedOnlyCommand(bool ticked);
    // 只显示文本 changed to `ticked`; returns the state 只显示替换项目 must end in: the replaced-only view
    // is left, as its own box would leave it, when it would show no row any more.
    bool TextsOnlyCommand(bool ticked);
    // 搜索: walks the shown rows for the keyword in the found texts as the list shows them, marks and all.
    void SearchCommand(const QString &keyword, bool caseSensitive);

    // Asks the window to select, focus and show a shown row (rowSelectionRequested).
    void requestRowSelection(int row);

    // The name test of a dropped file: the last five characters, A-Z folded, are "class".
    static bool DropNameTest(const QString &path);

    UserPort &port() { return port_; }

    // Takes over the class another session has loaded, as that session's run left it (replacements,
    // saved or not), as if it had been opened and worked on here: the list is rebuilt and the signals
    // of the open, of a replacement and of the save follow. `from` is left without a class.
    void AdoptClass(ClassSession &from);

  Q_SIGNALS:
    void classOpened();           // a class was loaded (state and list rebuilt)
    void listFilled();            // ShownRows was rebuilt
    void entryChanged(int index); // Replaced, Replacement or Length of one entry changed
    void entriesChanged();        // any entry's fields may have changed (a batch replacement)
    // Position of entries after this one may have changed, of none before it or it itself.
    void positionsShifted(int afterIndex);
    void entryReplaced(int index); // a replacement was made (enables the save buttons)
    void entryRestored(int index); // an undo was made (the replacement box shows Text again)
    void classSaved(orvane::SaveCaller caller);
    void rowSelectionRequested(int row); // select, focus and show this shown row

  private:
    // A shared string whose text has its own pool entry now.
    struct SplitEntry {
        int newIndex = 0;           // the pool entry the text references name
        int oldIndex = 0;           // the entry the names keep
        qsizetype homePosition = 0; // where the entry's string stands, as Position counts
        int homeLength = 0;
        int references = 0; // the text references the split pointed at the new entry
    };

    // Kinds and recipe rows from the class's structure, after the scan.
    void classifyEntries();
    ReplaceCheck checkReplacement(int index, const QString &replacement, qsizetype encodedSize) const;
    bool needsSplit(int index) const;
    // Why shared entry `index` cannot be split in a class of this structure after `addedEntries` more
    // splits; ok when it can.
    ReplaceCheck splitRefusal(const ClassStructure &structure, int index, int addedEntries) const;
    // Gives shared entry `index` its own pool entry holding `bytes`; the refusal when it cannot.
    ReplaceCheck splitEntry(int index, const QByteArray &bytes);
    bool joinEntry(int index);
    // Moves every listed string (and the home of every split one) whose length byte stands at or after
    // byte `from` by `shift` bytes, and tells the window.
    void shiftPositions(qsizetype from, qsizetype shift, int changedIndex);
    // The status line of a replacement of entry `index` by `replacement`.
    QString replacedStatus(int index, const QString &replacement) const;
    // Writes the two length bytes (newBytes' count, or declaredLength when given) and newBytes.
    // Returns whether the class's bytes changed.
    bool splice(int index, QByteArrayView newBytes, int declaredLength = -1);
    // Copies the class file as it is now (`now`) to `backup`; the error text when it cannot.
    QString backUpClassFile(const FileState &now, const QString &backup);
    // What every open does once it has a class's bytes.
    void loadClass(HexImage &&image, const FileState &state, const ClassLocation &where);
    // SaveClassFile of a class in a jar.
    bool saveIntoJar(SaveCaller caller);
    // What a save that wrote the file (as `written` now is) tells and keeps.
    bool saved(const FileState &written, SaveCaller caller);

    UserPort &port_;
    ClassLocation location_;
    QByteArray openedBytes_; // the file as opened, for byte-exact undo
    int scannedRows_ = 0;
    QList<bool> recipeRows_;        // per entry: its pool entry is a concatenation recipe
    QHash<int, SplitEntry> splits_; // by entry index
    ReplaceRefusal lastRefusal_ = ReplaceRefusal::None;
    FileState knownState_; // the file (or jar) as opened or last saved, to notice another program's change
    SaveOutcome lastSaveOutcome_ = SaveOutcome::Saved;
};

} // namespace orvane
