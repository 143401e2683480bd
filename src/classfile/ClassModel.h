#pragma once
// The loaded class as the list shows it and edits change it: the rows on show, replace, undo, the
// split of shared strings and the one-pass batch. The model never asks: a refusal comes back as a
// value and is told on the status line; the command flows that ask sit above it (ClassSession).

#include "classfile/ClassReader.h"
#include "classfile/LoadRepoint.h"
#include "classfile/LoadedClass.h"
#include "common/Result.h"
#include "common/UserPort.h"
#include "text/VisibleText.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace orvane
{

enum class SaveCaller {
    SaveButton,     // "保存Class"
    UnsavedQuestion // the Yes of "数据已修改，是否保存？"
};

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
    NoEntry,     // the class has no string of that number: nothing changed, nothing told
    // The code uses the string only to find something by it (reflection, an annotation naming code, a
    // translation key, a resource): a language text never replaces it. Decided by the pack, not by
    // ReplaceEntry, which a translator's typed text still reaches after a question.
    GuardedUse,
    // The display loads could not get a constant of their own (the code could not be moved).
    OwnConstant,
    // An earlier run gave the display loads their translation through a constant of their own; what
    // is left of the text is only what the code needs as it is. Decided by the pack.
    DisplayDone,
};

// The outcome of the checks a replacement passes before anything is changed.
struct ReplaceCheck {
    ReplaceRefusal refusal = ReplaceRefusal::None;
    QString message; // the status line of a refusal
    bool ok() const { return refusal == ReplaceRefusal::None; }
};

// A replacement made, or why not, with the words the status line gave.
using Replaced = Result<void, ReplaceCheck>;

// None for a replacement made.
inline ReplaceRefusal RefusalOf(const Replaced &replaced)
{
    return replaced ? ReplaceRefusal::None : replaced.failure().refusal;
}

// Whether a language text that matched one string and met this refusal was not applied for a fault of
// its own: the strings the pack keeps on purpose (GuardedUse) or has translated already (DisplayDone)
// are no failure.
inline bool FailedRefusal(ReplaceRefusal refusal)
{
    return refusal != ReplaceRefusal::None && refusal != ReplaceRefusal::GuardedUse &&
           refusal != ReplaceRefusal::DisplayDone && refusal != ReplaceRefusal::NoEntry;
}

// DataModified reads as a bool anywhere, but only the model assigns it: whether the class holds
// changes not yet saved is decided by its own operations, never by a caller.
class ModifiedFlag
{
  public:
    operator bool() const { return value_; }

  private:
    friend class ClassModel;
    ModifiedFlag &operator=(bool value)
    {
        value_ = value;
        return *this;
    }
    bool value_ = false;
};

// Scans a class's strings into its entries and gives them their kinds, uses and recipe rows, from the
// class's structure; a class whose structure cannot be read keeps every row Unknown.
void ClassifyLoadedClass(LoadedClass &loaded);

class ClassModel : public QObject
{
    Q_OBJECT
  public:
    // `port` gets the status lines; the model asks it nothing.
    explicit ClassModel(UserPort &port, QObject *parent = nullptr);

  private:
    LoadedClass loaded_; // first: the names below refer into it

  public:
    // The loaded class under the names the window and the language pack read it by.
    HexImage &ClassHexText = loaded_.image;
    QString &ClassFileName = loaded_.path; // empty until the first open
    QList<StringEntry> &StringEntries = loaded_.entries;
    qsizetype &HexLengthBefore = loaded_.hexLengthBefore;
    qsizetype &HexLengthAfter = loaded_.hexLengthAfter;
    ModifiedFlag DataModified;
    QString SearchKeyword;
    int SearchNextIndex = 0;

    // The rows the class list shows: entry indexes in table order (all, or only those that pass the
    // filters below).
    QList<int> ShownRows;
    bool ShowReplacedOnly = false;
    bool ShowTextsOnly = false;   // only rows whose kind ShownAsText() takes
    bool ShowDisplayOnly = false; // only rows ShownAsDisplay() takes

    const LoadedClass &loaded() const { return loaded_; }

    // Last path component of ClassFileName; empty when no class is loaded.
    QString ClassName() const;
    // Entry index of a shown row, or -1 when the row does not exist.
    int EntryOfRow(int row) const;
    // Shown row of an entry, or -1 when it is not on show.
    int RowOfEntry(int entry) const;

    // Makes a class the store read the class being edited: scans its strings, resets search and
    // splice state, reports "打开【name】文件成功！", clears DataModified, emits classOpened.
    void loadClass(LoadedClass &&opened);
    // The same for a class ClassifyLoadedClass has scanned and classified already (the survey of a mod
    // classifies its classes on several threads); the status line only when `tellOpened`.
    void loadClassified(LoadedClass &&classified, bool tellOpened = false);
    // Where the loaded class lives.
    const ClassLocation &location() const { return loaded_.location; }
    // Whether the class's bytes differ from those it was opened with.
    bool ChangedSinceOpen() const { return ClassHexText.bytes() != loaded_.openedBytes; }
    // The class's jar, which is `jarState` now, holds the class's bytes as they are (a run wrote them,
    // or they never changed): the class counts as saved, and the next save compares the jar with that.
    void MarkSavedInJar(const FileState &jarState);
    // Another save wrote the class's jar, which is `jarState` now, and kept this class's entry as it
    // was: changes not yet saved stay so, and the next save compares the jar with that.
    void JarWrittenElsewhere(const FileState &jarState);
    // The class's bytes are those it was opened with, which its file still holds: replacements that
    // gave a string its own bytes back leave nothing to save.
    void MarkUnchanged() { DataModified = false; }
    // The class was written where it lives, which is `written` now: "保存【name】文件成功！", DataModified
    // cleared, classSaved.
    void markSaved(const FileState &written, SaveCaller caller);

    // Rebuilds ShownRows (every entry, or those that pass the replaced-only view, ShowTextsOnly and
    // ShowDisplayOnly) and emits listFilled.
    void FillClassList(bool replacedOnly);
    // Whether a row of this kind is shown while ShowTextsOnly. Unknown is: a class that could not be
    // read has only Unknown rows, and the filter must not empty its list.
    static bool ShownAsText(StringKind kind);
    // Whether a row is shown while ShowDisplayOnly: the player reads it (its uses include UseDisplay or
    // UseConfig), or nothing told what it is for (UseUnknown) and it reads like a sentence. A class
    // that could not be read has rows of no use and no kind, and keeps those that read like a sentence.
    static bool ShownAsDisplay(const StringEntry &entry);
    // How the list, the replacement box and the search show an entry's texts: a recipe with its tokens.
    static VisibleTextMode VisibleModeOf(const StringEntry &entry);

    // The rows the scan found come first; from this index on, the concatenation recipes follow.
    int scannedRowCount() const { return loaded_.scannedRows; }

    // Splices a new text into the class for entry `index`; refuses (status line and the refusal) what
    // checkReplacement refuses, and a shared string the pool has no room to split. A shared string
    // is split the first time: its text gets a new pool entry and the names keep the old one. The
    // empty text is a replacement like any other: the entry counts as Replaced.
    // With `method` (a module's row limited to the method of that name), only the loads of the text in
    // that method that a player reads take the replacement: when the text is loaded anywhere else
    // too, those loads get a String constant of their own and the others keep the text as it is.
    Replaced ReplaceEntry(int index, const QString &replacement, const QString &method = QString());
    // The refusals that depend on the string and the text alone: a stray row, a recipe whose marks do
    // not add up, a text of more than MaxStringBytes encoded bytes.
    ReplaceCheck checkReplacement(int index, const QString &replacement) const;
    // What replacing a name may do, and the question asked before a typed text replaces one.
    static QString NameWarning();
    static QString NameQuestion();
    // The same for a string the code uses only to find something by it (OnlyGuardedUses).
    static QString GuardedUseWarning();
    static QString GuardedUseQuestion();
    // Whether entry `index` is such a string.
    bool isGuarded(int index) const
    {
        return index >= 0 && index < StringEntries.size() && OnlyGuardedUses(StringEntries[index].Uses);
    }
    // Why a text the user typed cannot replace a string, or the empty text when it can. An empty
    // text is taken for a slip rather than a wish to erase the string ("请输入替换内容"); only a
    // language text may empty a string.
    static QString TypedTextRefusal(const QString &text);
    // The status line of a replacement of entry `index` by `replacement`.
    QString replacedStatus(int index, const QString &replacement) const;
    // Writes back exactly the bytes the string had when the class was opened and clears Replaced; a
    // split shared string loses its own entry again. DataModified is set when that changed the
    // class's bytes. A split that could not be undone is said on the status line and is the failure.
    Outcome RestoreEntry(int index);
    // Whether entry `index` is a shared string that has its own pool entry now.
    bool isSplit(int index) const { return loaded_.splits.contains(index); }
    // Whether entry `index` is loaded both where a player reads it and where the code needs it as it
    // is: its translation goes to the display loads only, through a constant of its own.
    bool needsOwnConstant(int index) const;
    // What giving the display loads of entry `index` a constant of their own for `replacement` would
    // run into (the code cannot be moved: a jump or a method grown past what the class format holds,
    // texts loaded through several constants, a full pool), as ReplaceEntry would meet it; nothing is
    // changed. An entry that needs no such constant, or the text it holds, meets nothing.
    ReplaceCheck ownConstantRefusal(int index, const QString &replacement) const;
    // Whether entry `index` has such a constant now.
    bool hasOwnConstant(int index) const { return loaded_.repoints.contains(index); }
    // Whether entry `index` is left with loads the code needs as it is only, while another string of
    // the class already reads `translation`: the display loads got it through a constant of their own
    // in an earlier run, and a pack applied again must not change what is left.
    bool displayAlreadyTranslated(int index, const QString &translation) const;

    // The same as ReplaceEntry on each (entry, text) in order — same bytes, fields, positions, splice
    // lengths, DataModified and final status line — but the class is rebuilt in one pass, so thousands
    // of replacements cost about one copy of the class. Returns, per item, the replacement made or why
    // not. `methods`, when given, holds the method each item is limited to (empty for none), as
    // ReplaceEntry takes it.
    QList<Replaced> ReplaceEntries(const QList<std::pair<int, QString>> &sequence,
                                   const QStringList &methods = QStringList());

    // Asks the window to select, focus and show a shown row (rowSelectionRequested).
    void requestRowSelection(int row);

    UserPort &port() { return port_; }

    // Takes over the class another model has loaded, as that model's run left it (replacements,
    // saved or not), as if it had been opened and worked on here: the list is rebuilt and the signals
    // of the open, of a replacement and of the save follow. `from` is left without a class.
    void AdoptClass(ClassModel &from);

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

  protected:
    UserPort &port_;

  private:
    ReplaceCheck checkReplacement(int index, const QString &replacement, qsizetype encodedSize) const;
    bool needsSplit(int index) const;
    // The bytes entry `index` holds in the class now (fewer than Length when the file cuts it off).
    QByteArrayView bytesNow(int index) const;
    // Why shared entry `index` cannot be split in a class of this structure after `addedEntries` more
    // splits; ok when it can.
    ReplaceCheck splitRefusal(const ClassStructure &structure, int index, int addedEntries) const;
    // Gives shared entry `index` its own pool entry holding `bytes`; the refusal when it cannot.
    ReplaceCheck splitEntry(int index, const QByteArray &bytes);
    Outcome joinEntry(int index);
    // Gives entry `index`'s display loads (with `method`, those of that method alone) a String constant
    // of their own holding `bytes`; the refusal when it cannot. And the inverse.
    // Nothing when the class, read again, needs no such constant for it.
    std::optional<ReplaceCheck> repointEntry(int index, const QByteArray &bytes,
                                             const QString &method = QString());
    // The code edit repointEntry makes on the class as it is now, with the constant the display loads
    // had: none when the loads need none, else the edit or why it cannot be made.
    using RepointPlan = Result<std::pair<RepointedLoads, int>, ReplaceCheck>;
    std::optional<RepointPlan> repointPlan(int index, const QByteArray &bytes,
                                           const QString &method = QString()) const;
    // Whether a replacement of entry `index` limited to `method` may need a constant of its own, as
    // the class was opened: its text is loaded elsewhere too, or it has its own entry already. The
    // names of the class's methods by index are `methodNames`.
    bool mayNeedMethodConstant(int index, const QString &method, const QStringList &methodNames) const;
    Outcome restoreLoadsOf(int index);
    // The class is `bytes` now, after an edit that rebuilt it (a split, a join, display loads pointed
    // at their own constant and back); the hex lengths before and after are kept.
    void takeClassBytes(QByteArray &&bytes);
    // Lowers the pool indexes kept for splits and repoints above `removed` by `count`, after a join or
    // a restore took `count` entries out of the pool there.
    void renumberAfterRemoval(int removed, int count);
    // Moves every listed string (and the home of every split one) whose length byte stands at or after
    // byte `from` by `shift` bytes, and tells the window.
    void shiftPositions(qsizetype from, qsizetype shift, int changedIndex);
    // Writes the two length bytes (newBytes' count, or declaredLength when given) and newBytes.
    // Returns whether the class's bytes changed.
    bool splice(int index, QByteArrayView newBytes, int declaredLength = -1);
};

} // namespace orvane
