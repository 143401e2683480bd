#pragma once
// The loaded class with the commands of the string list: open, save, the question about unsaved
// changes, the name question, the overwrite question, replace, undo, the views and the search. The
// window and orvane-cli use it alike; it asks through their UserPort, and the model below it never asks.

#include "classfile/ClassModel.h"
#include "classfile/ClassStore.h"
#include "common/UserPort.h"
#include "modwork/ModWork.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace orvane
{

class JarArchive;

enum class OpenOutcome {
    Loaded,    // the file was a class and is now the loaded class
    NotAClass, // missing, empty or without CA FE BA BE: nothing changed, nothing reported
    Failed,    // exists but could not be read (or is too big or a folder): error box shown, nothing changed
};

// Why a save wrote nothing; nothing of the loaded class changed then.
enum class SaveStop {
    Failed,      // the backup or the write failed: error box shown
    KeptChanged, // the file changed since it was opened and the user kept it
};

using Saved = Result<void, SaveStop>;

// A text the user typed for entry `entry` of `model`: refused when empty, asked about when it would
// replace a name or a string only code reads (No keeps it), replaced, and warned about where it differs
// from the original in format marks or codes. The model's port is asked and told. Whether it replaced.
bool ReplaceTyped(ClassModel &model, int entry, const QString &text);

class ClassSession : public ClassModel
{
    Q_OBJECT
  public:
    explicit ClassSession(UserPort &port, QObject *parent = nullptr);

    // Loads the file as the class being edited if it is a class file (see ClassModel::loadClass); a
    // file that cannot be read shows its error box.
    OpenOutcome OpenClassFile(const QString &path);
    // OpenClassFile for a class where it lives: a file of its own, or an entry read from its jar as the
    // jar is now. A jar that cannot be opened is Failed with the archive's error.
    OpenOutcome OpenClassAt(const ClassLocation &where);
    // Loads an entry of a jar that is already open, so that a run reads many classes from one open. A
    // later save compares the jar on disk with the jar as it was opened. An entry the jar does not hold
    // is NotAClass, as a missing file is; one the archive cannot read is Failed with its error. A run
    // that changed the entry already passes its bytes as `changedBytes`.
    OpenOutcome OpenJarClass(const JarArchive &jar, const QString &entry,
                             const QByteArray &changedBytes = {});

    // Writes the loaded class back where it lives, with its backup (SaveLoadedClass). When the file
    // (or jar) changed since it was opened (or last saved), asks whether to overwrite it first. A jar
    // written without the signature that vouched for the class gets SignatureRemovedLine in the log.
    Saved SaveClassFile(SaveCaller caller);

    // "数据已修改，是否保存？" when DataModified; Yes saves for the question caller first.
    // Answers Yes without asking when nothing is modified, and Cancel when the Yes save failed.
    Answer AskUnsavedChanges();

    // Where a jar (or zip) chosen in "打开Class" goes: whoever lists a mod's classes opens it as a mod.
    // Without one, the file is opened as a class would be.
    using JarOpener = std::function<void(const QString &jar)>;
    void setJarOpener(JarOpener opener) { jarOpener_ = std::move(opener); }

    // The commands of the string list. `row` is the selected shown row, or -1 for none.
    void OpenClassByDialog(); // 打开Class: a class file, or a mod's jar (setJarOpener)
    void SaveByButton();      // 保存Class
    void OpenDroppedFiles(const QStringList &paths);
    void ReplaceCommand(int row, const QString &text); // 替换
    void UndoRowCommand(int row);                      // 撤销该行汉化
    void UndoAllCommand(int row);                      // 撤销全部汉化
    // 只显示替换项目 changed to `ticked`; returns the state the box must end in. It stays ticked only
    // when a replaced row is among the rows the other filters show.
    bool ReplacedOnlyCommand(bool ticked);
    // 只显示文本 changed to `ticked`; returns the state 只显示替换项目 must end in: the replaced-only view
    // is left, as its own box would leave it, when it would show no row any more.
    bool TextsOnlyCommand(bool ticked);
    // 只显示界面文本 changed to `ticked`; returns the state 只显示替换项目 must end in, as TextsOnlyCommand.
    bool DisplayOnlyCommand(bool ticked);
    // 搜索: walks the shown rows for the keyword in the found texts as the list shows them, marks and all.
    void SearchCommand(const QString &keyword, bool caseSensitive);

    // The mod at work, whose classes this session takes from it and hands back to it; none by default.
    void setModWork(ModWork *work) { modWork_ = work; }

    // The name test of a dropped file: the last five characters, A-Z folded, are "class".
    static bool DropNameTest(const QString &path);

  private:
    ModWork *modWork_ = nullptr;
    // Rebuilds the list under the filters as they are now; returns the state 只显示替换项目 must end in.
    bool refillFiltered();
    // Loads what the store opened; shows its error box when it could not read it.
    OpenOutcome load(OpenedClass &&opened);

    JarOpener jarOpener_;
};

// The line of a jar written without its signature files (a changed class was one the signature
// vouched for), by the jar's file name.
QString SignatureRemovedLine(const QString &jarName);

} // namespace orvane
