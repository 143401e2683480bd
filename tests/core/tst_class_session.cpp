// The loaded class: opening and its refusals, saving with a backup, dropped files, the open dialog,
// and the commands of the string list (replace, undo, replaced-only view, display-only view, search).

#include "ClassBytes.h"
#include "OrdinaryUser.h"
#include "RecordingPort.h"
#include "TestSupport.h"
#include "classfile/StringCodec.h"
#include "session/ClassSession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/fsuid.h>
#endif

using namespace orvane;
using namespace orvane::test;

namespace
{

// The class most cases load: entry numbers 1 to 5 stand for these texts.
const QList<QByteArray> kTexts = {"Hello", "Start", "Iron Sword", "Open the gate", "Caf\xC3\xA9"};

// What an operation must leave alone when it refuses.
struct Snapshot {
    // The file's bytes as the session holds them in its hex text, so any splice, restore or reset
    // of the loaded class shows up in this field.
    QByteArray bytes;
    QString fileName;
    QStringList texts, replacements;
    QList<bool> replaced;
    QList<int> lengths;
    QList<qsizetype> positions;
    // Which entries the list shows, by entry number; the replaced-only view and the other filters
    // change it, so a refused command must leave it as it was.
    QList<int> shownRows;
    bool showReplacedOnly = false;
    bool modified = false;
};

// Copies every piece of session state an operation could touch. The aggregate initializer follows
// the field order of Snapshot, so the five per-entry lists start empty in their places and the
// loop fills them, one element per entry in entry order.
Snapshot snapshot(const ClassSession &s)
{
    Snapshot shot{s.ClassHexText.bytes(), s.ClassFileName, {}, {}, {}, {}, {}, s.ShownRows,
                  s.ShowReplacedOnly,     s.DataModified};
    for (const StringEntry &e : s.StringEntries) {
        shot.texts.append(e.Text);
        shot.replacements.append(e.Replacement);
        shot.replaced.append(e.Replaced);
        shot.lengths.append(e.Length);
        shot.positions.append(e.Position);
    }
    return shot;
}

// Compares field by field so a failure names the part that changed. QCOMPARE returns only from
// this helper on failure, which is why callers go through COMPARE_SNAPSHOT rather than calling it
// bare.
void compareSnapshots(const Snapshot &now, const Snapshot &before)
{
    QCOMPARE(now.bytes, before.bytes);
    QCOMPARE(now.fileName, before.fileName);
    QCOMPARE(now.texts, before.texts);
    QCOMPARE(now.replacements, before.replacements);
    QCOMPARE(now.replaced, before.replaced);
    QCOMPARE(now.lengths, before.lengths);
    QCOMPARE(now.positions, before.positions);
    QCOMPARE(now.shownRows, before.shownRows);
    QCOMPARE(now.showReplacedOnly, before.showReplacedOnly);
    QCOMPARE(now.modified, before.modified);
}

// A failed QCOMPARE inside compareSnapshots leaves only that function. This checks the failure
// flag afterwards and returns from the calling test, so its later checks do not run on a state
// already known to be wrong. The do-while makes the macro a single statement, safe after an if.
#define COMPARE_SNAPSHOT(now, before)                                                                        \
    do {                                                                                                     \
        compareSnapshots(now, before);                                                                       \
        if (QTest::currentTestFailed())                                                                      \
            return;                                                                                          \
    } while (false)

// Lists hidden and system entries as well, sorted by name, so a save that leaves a temporary or
// stray file beside the class fails the equality checks that use this listing.
QStringList entriesOf(const QDir &dir)
{
    return dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Each value is built by one case of the switch in openRefusalsLeaveTheLoadedClass; its data rows
// pair it with the outcome OpenClassFile must give.
enum class BadFile {
    Missing,
    Empty,
    OneByte,
    TextFile,
    MagicAsText,
    CutMagic,
    Folder,
    Huge,
    Unreadable,
    Fifo,
    UnderAPlainFile,
};

// What stands where the backup goes, or what keeps the class from being read for it.
enum class BackupBlock { Folder, LinkToFile, DanglingLink, Fifo, UnreadableClass };

// How another program changed the class after it was opened.
enum class Change { Grown, SameSizeOtherTime, RenamedOverSameSizeAndTime, Deleted };

// One click of the search button in searchCommand. The expect text is parsed there: "row N" gives
// the row the selection signal must carry, anything else is the status line a miss must show.
struct SearchClick {
    QString keyword;
    bool caseSensitive = false;
    QString expect; // "row N" for a hit, otherwise the status line
};

} // namespace

// These let QTest columns, QFETCH and QVariant-carried signal arguments hold the enums and structs
// below, for example the SaveCaller read back from the classSaved spy with value<SaveCaller>().
Q_DECLARE_METATYPE(BadFile)
Q_DECLARE_METATYPE(BackupBlock)
Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(SearchClick)
Q_DECLARE_METATYPE(QList<SearchClick>)
Q_DECLARE_METATYPE(orvane::Answer)
Q_DECLARE_METATYPE(orvane::OpenOutcome)
Q_DECLARE_METATYPE(orvane::SaveCaller)

class TestClassSession : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    // Qt Test runs init before and cleanup after each test function, and for data-driven ones
    // before and after each data row, so every row starts with a fresh folder, port and session.
    void init();
    void cleanup();

    // Each _data slot adds the columns and rows that the slot of the same name without the suffix
    // reads back with QFETCH, one run per row.
    void openRefusalsLeaveTheLoadedClass_data();
    void openRefusalsLeaveTheLoadedClass();
    void openSizeLimit_data();
    void openSizeLimit();
    void openFindsMagicAnywhereAndResetsState();

    void saveKeepsTheFileJustBeforeAsBackup();
    void saveReplacesTheFileAndKeepsPermissions();
    void failedSaveChangesNothing_data();
    void failedSaveChangesNothing();
    void failedSaveOnTheQuestionKeepsTheClass();
    void saveStopsWhenNoBackupCanBeMade_data();
    void saveStopsWhenNoBackupCanBeMade();
    void saveInAFolderThatTakesNoNewFile_data();
    void saveInAFolderThatTakesNoNewFile();
    void saveHandsOnPermissionsAndOwner_data();
    void saveHandsOnPermissionsAndOwner();
    void saveThroughALinkedClass();
    void saveNoticesAnotherProgramsChange_data();
    void saveNoticesAnotherProgramsChange();
    void saveByButtonOnEmptyList_data();
    void saveByButtonOnEmptyList();

    void dropNameTest_data();
    void dropNameTest();
    void openDroppedFiles_data();
    void openDroppedFiles();
    void openClassByDialog_data();
    void openClassByDialog();
    void openJarByDialog_data();
    void openJarByDialog();

    void replaceCommand_data();
    void replaceCommand();
    void replaceSplicesLengthAndBytes_data();
    void replaceSplicesLengthAndBytes();
    void replaceUndoSaveGivesTheOpenedFile_data();
    void replaceUndoSaveGivesTheOpenedFile();
    void undoRowCommand_data();
    void undoRowCommand();
    void undoAllCommand_data();
    void undoAllCommand();

    void replacedOnlyCommand();
    void replacedOnlyViewActsOnTheEntryTheRowShows();
    void shownAsDisplay_data();
    void shownAsDisplay();
    void displayOnlyWithTheOtherFilters_data();
    void displayOnlyWithTheOtherFilters();

    void searchCommand_data();
    void searchCommand();
    void searchWalksOnlyShownRows();

  private:
    // Writes the bytes at a path under the test folder, creating missing folders first. It warns
    // instead of failing because QVERIFY expands to a bare return and so cannot be used in a
    // function that returns a value.
    QString put(const QString &name, const QByteArray &bytes);
    // Opens a class of the given texts as `name` in the test folder.
    QString load(const QString &name, const QList<QByteArray> &texts = kTexts);

    // Temporary folder holding every file a test writes; it and its contents go in cleanup.
    std::unique_ptr<QTemporaryDir> dir_;
    // Records what the session says to the user (statuses, errors, questions, informs, dialog
    // filters) and hands out the answers and open choices a test queues on it.
    std::unique_ptr<RecordingPort> port_;
    // The object under test, built on *port_ in init.
    std::unique_ptr<ClassSession> session_;
};

void TestClassSession::init()
{
    // A new folder for each run, so names such as Mod.class or Mod.class.bak never meet files left
    // by an earlier row.
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    port_ = std::make_unique<RecordingPort>();
    // The session is given the port by reference, so the port is made first.
    session_ = std::make_unique<ClassSession>(*port_);
}

void TestClassSession::cleanup()
{
    // Reset in reverse order of creation, so the port outlives the session it was handed to and
    // the folder with all written files is removed last.
    session_.reset();
    port_.reset();
    dir_.reset();
}

QString TestClassSession::put(const QString &name, const QByteArray &bytes)
{
    // filePath joins relative names, so a name such as "mods/Mod.class" lands in a subfolder that
    // mkpath then creates.
    const QString path = dir_->filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!writeFile(path, bytes))
        qWarning("cannot write %s", qPrintable(path));
    return path;
}

QString TestClassSession::load(const QString &name, const QList<QByteArray> &texts)
{
    // Builds a class whose entries hold the given texts and opens it; a failed load only warns
    // here and is caught by the later checks of the test, since this helper cannot stop it.
    const QString path = put(name, makeClassBytes(texts));
    if (session_->OpenClassFile(path) != OpenOutcome::Loaded)
        qWarning("cannot load %s", qPrintable(path));
    return path;
}

// ---- open ----

void TestClassSession::openRefusalsLeaveTheLoadedClass_data()
{
    // NotAClass rows are files that hold no class, or no file at all, and show no error; Failed
    // rows are a folder, a file over the size limit, an unreadable file or a pipe, and show one
    // error naming the file.
    QTest::addColumn<BadFile>("bad");
    QTest::addColumn<OpenOutcome>("outcome");

    QTest::newRow("missing") << BadFile::Missing << OpenOutcome::NotAClass;
    QTest::newRow("empty") << BadFile::Empty << OpenOutcome::NotAClass;
    QTest::newRow("one byte") << BadFile::OneByte << OpenOutcome::NotAClass;
    QTest::newRow("text file named .class") << BadFile::TextFile << OpenOutcome::NotAClass;
    QTest::newRow("CAFEBABE spelt as text") << BadFile::MagicAsText << OpenOutcome::NotAClass;
    QTest::newRow("magic cut after three bytes") << BadFile::CutMagic << OpenOutcome::NotAClass;
    QTest::newRow("path through a plain file") << BadFile::UnderAPlainFile << OpenOutcome::NotAClass;
    QTest::newRow("folder") << BadFile::Folder << OpenOutcome::Failed;
    QTest::newRow("200 MiB") << BadFile::Huge << OpenOutcome::Failed;
#ifdef Q_OS_LINUX
    QTest::newRow("unreadable") << BadFile::Unreadable << OpenOutcome::Failed;
#endif
#ifdef Q_OS_UNIX
    QTest::newRow("named pipe") << BadFile::Fifo << OpenOutcome::Failed;
#endif
}

void TestClassSession::openRefusalsLeaveTheLoadedClass()
{
    QFETCH(BadFile, bad);
    QFETCH(OpenOutcome, outcome);

    // Builds a state worth keeping before the bad open: a replacement (so the data is modified),
    // the replaced-only view and an active search, so the snapshot covers every part a refused
    // open might reset.
    load(QStringLiteral("Loaded.class"));
    QVERIFY(session_->ReplaceEntry(1, QStringLiteral("开始")));
    QVERIFY(session_->ReplacedOnlyCommand(true));
    session_->SearchCommand(QStringLiteral("Start"), false);
    const Snapshot before = snapshot(*session_);
    // The statuses are copied so the test can prove the refused open added none.
    const QStringList statuses = port_->statuses;

    // The path every case opens; only UnderAPlainFile points it elsewhere.
    QString path = dir_->filePath(QStringLiteral("Bad.class"));
    switch (bad) {
    // Nothing is written, so the path names no file at all.
    case BadFile::Missing:
        break;
    case BadFile::Empty:
        put(QStringLiteral("Bad.class"), {});
        break;
    case BadFile::OneByte:
        // A single byte, shorter than any magic.
        put(QStringLiteral("Bad.class"), QByteArray("\xCA", 1));
        break;
    case BadFile::TextFile:
        // A text file of key=value lines under a class name.
        put(QStringLiteral("Bad.class"),
            "Start=\xE5\xBC\x80\xE5\xA7\x8B\nIron Sword=\xE9\x93\x81\xE5\x89\x91\n");
        break;
    case BadFile::MagicAsText:
        // The magic written out as readable hex digits, which are text and not the magic bytes
        // themselves.
        put(QStringLiteral("Bad.class"), "CA FE BA BE CAFEBABE\n");
        break;
    case BadFile::CutMagic:
        // Some bytes followed by three of the four magic bytes, as the row name says; the explicit
        // size of 11 is needed because the literal holds a zero byte that would otherwise end it.
        put(QStringLiteral("Bad.class"), QByteArray("\x01\x00\x05Hello\xCA\xFE\xBA", 11));
        break;
    case BadFile::UnderAPlainFile:
        // A plain file called "plain", then a path that treats it as a folder, so nothing can be
        // opened under it.
        put(QStringLiteral("plain"), "a file, not a folder");
        path = dir_->filePath(QStringLiteral("plain/Bad.class"));
        break;
    case BadFile::Folder:
        // A folder standing where the class file would be.
        QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("Bad.class")));
        break;
    case BadFile::Huge: {
        QFile huge(path);
        QVERIFY(huge.open(QIODevice::WriteOnly));
        // The start is a real class, so only the size makes this file refused.
        QVERIFY(huge.write(makeClassBytes(kTexts)) > 0);
        QVERIFY(huge.resize(200LL * 1024 * 1024)); // sparse: costs no disk
        break;
    }
    case BadFile::Unreadable:
#ifdef Q_OS_UNIX
        if (::geteuid() == 0) {
            // Permissions stop nothing for root; the process's own memory file cannot be read at 0.
            QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), path));
        } else {
            // As an ordinary user, a class with every permission bit cleared cannot be opened for
            // reading.
            put(QStringLiteral("Bad.class"), makeClassBytes(kTexts));
            QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
        }
#endif
        break;
    case BadFile::Fifo:
#ifdef Q_OS_UNIX
        // 0600 gives the owner read and write; nothing writes into the pipe.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
#endif
        break;
    }

    // A refused open must not announce a class, so the spy must stay at zero.
    QSignalSpy opened(session_.get(), &ClassSession::classOpened);
    QCOMPARE(session_->OpenClassFile(path), outcome);

    // Every part of the loaded state is unchanged; the search keyword is checked next because the
    // snapshot does not hold it.
    COMPARE_SNAPSHOT(snapshot(*session_), before);
    QCOMPARE(session_->SearchKeyword, QStringLiteral("Start"));
    QCOMPARE(port_->statuses, statuses);
    QCOMPARE(opened.count(), 0);
    // Only a Failed outcome reports an error, and it must name the file; NotAClass refusals stay
    // silent.
    if (outcome == OpenOutcome::Failed) {
        QCOMPARE(port_->errors.size(), 1);
        QVERIFY2(port_->errors.first().contains(QStringLiteral("Bad.class")),
                 qPrintable(port_->errors.first()));
    } else {
        QCOMPARE(port_->errors, QStringList());
    }
}

void TestClassSession::openSizeLimit_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<OpenOutcome>("outcome");
    // Resizing pads the class with zero bytes; MaxClassFileSize itself is accepted and one byte
    // more is refused, so the limit is inclusive.
    QTest::newRow("at the limit") << MaxClassFileSize << OpenOutcome::Loaded;
    QTest::newRow("one byte over") << MaxClassFileSize + 1 << OpenOutcome::Failed;
}

void TestClassSession::openSizeLimit()
{
    QFETCH(qint64, size);
    QFETCH(OpenOutcome, outcome);
    const QString path = put(QStringLiteral("Big.class"), makeClassBytes(kTexts));
    // QFile::resize extends with zero bytes, so the entries at the start stay readable.
    QVERIFY(QFile::resize(path, size));

    QCOMPARE(session_->OpenClassFile(path), outcome);
    if (outcome == OpenOutcome::Loaded) {
        // The whole padded file is loaded, yet the trailing zeros add no entries.
        QCOMPARE(session_->ClassHexText.bytes().size(), size);
        QCOMPARE(session_->StringEntries.size(), kTexts.size());
        QCOMPARE(port_->errors, QStringList());
    } else {
        // Nothing was loaded before, so a refusal leaves the file name empty.
        QVERIFY(session_->ClassFileName.isEmpty());
        QCOMPARE(port_->errors.size(), 1);
        QVERIFY(port_->errors.first().contains(QStringLiteral("Big.class")));
    }
}

void TestClassSession::openFindsMagicAnywhereAndResetsState()
{
    // Gives the first class a replacement, the replaced-only view and a search, so the second open
    // has state to reset.
    load(QStringLiteral("First.class"));
    QVERIFY(session_->ReplaceEntry(0, QStringLiteral("你好")));
    QVERIFY(session_->ReplacedOnlyCommand(true));
    session_->SearchCommand(QStringLiteral("Hello"), false);
    // A hit on row 0 leaves the search to continue from index 1.
    QCOMPARE(session_->SearchNextIndex, 1);

    // An archive-like prefix before the magic: the bytes count, not where they stand.
    const QByteArray file = QByteArray("PK\x03\x04junk", 8) + makeClassBytes({"Iron Sword", "Start"});
    // "sub/" puts the class in a subfolder, so ClassName must give the bare file name while
    // ClassFileName keeps the full path.
    const QString path = put(QStringLiteral("sub/Second.class"), file);
    QSignalSpy opened(session_.get(), &ClassSession::classOpened);
    QCOMPARE(session_->OpenClassFile(path), OpenOutcome::Loaded);

    QCOMPARE(opened.count(), 1);
    QCOMPARE(session_->ClassFileName, path);
    QCOMPARE(session_->ClassName(), QStringLiteral("Second.class"));
    // The whole file, prefix included, is kept, so a save writes the prefix back unchanged.
    QCOMPARE(session_->ClassHexText.bytes(), file);
    QCOMPARE(session_->StringEntries.size(), 2);
    QCOMPARE(session_->StringEntries[0].Text, QStringLiteral("Iron Sword"));
    // Positions count characters of the hex text, three per byte as the HexLength checks elsewhere
    // show, so the eight prefix bytes alone move the entry by 24 characters.
    QCOMPARE(session_->StringEntries[0].Position, qsizetype((8 + 8 + 2) * 3 + 1));
    // The view is back to every row: entries 0 and 1.
    QCOMPARE(session_->ShownRows, QList<int>({0, 1}));
    QVERIFY(!session_->ShowReplacedOnly);
    QVERIFY(!session_->DataModified);
    QCOMPARE(session_->SearchKeyword, QString());
    QCOMPARE(session_->SearchNextIndex, 0);
    // Both hex lengths go back to zero on a fresh open.
    QCOMPARE(session_->HexLengthBefore, 0);
    QCOMPARE(session_->HexLengthAfter, 0);
    QCOMPARE(port_->status(), QStringLiteral("打开【Second.class】文件成功！"));
    QCOMPARE(port_->questions, QStringList());
}

// ---- save ----

void TestClassSession::saveKeepsTheFileJustBeforeAsBackup()
{
    // load returns the path; the class sits in the root of the test folder.
    const QString path = load(QStringLiteral("Mod.class"));
    const QString backup = path + QStringLiteral(".bak");
    // Read before any save so the backup can be compared with the file as opened.
    const QByteArray original = readFile(path);
    QSignalSpy saved(session_.get(), &ClassSession::classSaved);

    // Open, replace, save: the backup is created and holds the file as opened.
    QVERIFY(session_->ReplaceEntry(0, QStringLiteral("你好")));
    // SaveClassFile returns a value that tests true on success; the caller passed in is echoed by
    // classSaved.
    QVERIFY(session_->SaveClassFile(SaveCaller::SaveButton));
    const QByteArray afterFirst = readFile(path);
    // The file on disk now holds exactly the session's bytes.
    QCOMPARE(afterFirst, session_->ClassHexText.bytes());
    QCOMPARE(readFile(backup), original);
    QCOMPARE(port_->status(), QStringLiteral("保存【Mod.class】文件成功！"));
    QVERIFY(!session_->DataModified);
    QCOMPARE(saved.count(), 1);
    QCOMPARE(saved.first().first().value<SaveCaller>(), SaveCaller::SaveButton);

    // Replace another, save again: the backup is replaced by the file of the first save.
    QVERIFY(session_->ReplaceEntry(2, QStringLiteral("铁剑")));
    // A different caller this time, to check the signal carries whichever one saved.
    QVERIFY(session_->SaveClassFile(SaveCaller::UnsavedQuestion));
    QCOMPARE(readFile(backup), afterFirst);
    QCOMPARE(saved.last().first().value<SaveCaller>(), SaveCaller::UnsavedQuestion);
    // Only the class and its backup remain: no temporary file is left behind.
    QCOMPARE(entriesOf(QDir(dir_->path())),
             QStringList({QStringLiteral("Mod.class"), QStringLiteral("Mod.class.bak")}));

    // The class holds both replacements, and the loaded state still works on them.
    QCOMPARE(session_->StringEntries[0].Replacement, QStringLiteral("你好"));
    // A second session with its own port reads the saved file afresh, proving the replacements
    // were written to disk and not merely kept in memory.
    RecordingPort otherPort;
    ClassSession reopened(otherPort);
    QCOMPARE(reopened.OpenClassFile(path), OpenOutcome::Loaded);
    QStringList texts;
    for (const StringEntry &e : reopened.StringEntries)
        texts.append(e.Text);
    QCOMPARE(texts, QStringList({QStringLiteral("你好"), QStringLiteral("Start"), QStringLiteral("铁剑"),
                                 QStringLiteral("Open the gate"), QStringLiteral("Café")}));
    // The second save wrote over the session's own first one: no question about another program.
    QCOMPARE(port_->questions, QStringList());
}

void TestClassSession::saveReplacesTheFileAndKeepsPermissions()
{
#ifndef Q_OS_UNIX
    QSKIP("needs hard links and POSIX permissions");
#else
    const QString path = load(QStringLiteral("Mod.class"));
    const QByteArray original = readFile(path);
    // Execute and group-read bits are included, so a save that gave the new file default bits
    // would be caught.
    const auto permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                             QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser |
                             QFileDevice::ReadGroup;
    QVERIFY(QFile::setPermissions(path, permissions));
    // An earlier backup, which the save must replace with the file as opened.
    put(QStringLiteral("Mod.class.bak"), "an old backup");
    // A second name for the file as it is: writing in place would change what it shows.
    const QString keep = dir_->filePath(QStringLiteral("keep"));
    // A hard link makes keep the same file as Mod.class; had the save written into the existing
    // file, keep would show the new bytes too.
    QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(keep).constData()), 0);

    QVERIFY(session_->ReplaceEntry(1, QStringLiteral("开始")));
    QVERIFY(session_->SaveClassFile(SaveCaller::SaveButton));

    // keep still holds the original, so the class was replaced by a new file under its name rather
    // than rewritten.
    QCOMPARE(readFile(keep), original);
    QCOMPARE(readFile(path), session_->ClassHexText.bytes());
    QCOMPARE(readFile(path + QStringLiteral(".bak")), original);
    // The new file carries the old file's permission bits.
    QCOMPARE(QFileInfo(path).permissions(), permissions);
    QCOMPARE(
        entriesOf(QDir(dir_->path())),
        QStringList({QStringLiteral("Mod.class"), QStringLiteral("Mod.class.bak"), QStringLiteral("keep")}));
#endif
}

void TestClassSession::failedSaveChangesNothing_data()
{
    // true: the class's folder is swapped for a plain file before saving; false: a file size limit
    // cuts writes short.
    QTest::addColumn<bool>("folderBecomesFile");
    QTest::addColumn<int>("reason"); // errno of the failure, for the system's wording

#ifdef Q_OS_UNIX
    QTest::newRow("folder is a plain file") << true << int(ENOTDIR);
#endif
#ifdef Q_OS_LINUX
    QTest::newRow("file size limit") << false << int(EFBIG);
#endif
}

void TestClassSession::failedSaveChangesNothing()
{
#ifndef Q_OS_UNIX
    QSKIP("makes writes fail through POSIX means");
#else
    QFETCH(bool, folderBecomesFile);
    QFETCH(int, reason);

    // The class sits in a subfolder so that folder can later be replaced by a plain file.
    const QString path = load(QStringLiteral("mods/Mod.class"));
    // A backup from before, which a failed save must leave as it was.
    put(QStringLiteral("mods/Mod.class.bak"), "the backup before");
    QVERIFY(session_->ReplaceEntry(0, QStringLiteral("你好")));
    const Snapshot before = snapshot(*session_);
    const QStringList statuses = port_->statuses;
    // The class on disk before the save, for the size-limit row where it must survive.
    const QByteArray onDisk = readFile(path);
    QSignalSpy saved(session_.get(), &ClassSession::classSaved);

    Saved saveResult;
    if (folderBecomesFile) {
        // The folder and the loaded class go and a plain file takes the folder's name, so every
        // path under mods now fails with ENOTDIR.
        QVERIFY(QDir(dir_->filePath(QStringLiteral("mods"))).removeRecursively());
        put(QStringLiteral("mods"), "now a plain file");
        saveResult = session_->SaveClassFile(SaveCaller::SaveButton);
    } else {
        // Root writes anywhere; a file size limit still stops the write half-way.
        rlimit old{};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &old), 0);
        rlimit tight = old;
        // Sixteen bytes is far below the size of any class here, so the first write that passes it
        // fails.
        tight.rlim_cur = 16;
        // Ignored, SIGXFSZ no longer ends the process, and a write past the limit fails with EFBIG
        // instead.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &tight), 0);
        // The limit and the handler are put back straight after the save, so the test's own reads
        // and writes that follow are not limited.
        saveResult = session_->SaveClassFile(SaveCaller::SaveButton);
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
    }

    QVERIFY(!saveResult);
    // A failed save leaves the session as it was and still marked modified, so the replacement can
    // be saved later.
    COMPARE_SNAPSHOT(snapshot(*session_), before);
    QVERIFY(session_->DataModified);
    QCOMPARE(port_->statuses, statuses);
    QCOMPARE(saved.count(), 0);
    QCOMPARE(port_->errors.size(), 1);
    const QString error = port_->errors.first();
    QVERIFY2(error.contains(QStringLiteral("Mod.class")), qPrintable(error));
    // The error carries the system's own message for the errno of the row, as strerror words it.
    QVERIFY2(error.contains(QString::fromLocal8Bit(std::strerror(reason))), qPrintable(error));
    if (folderBecomesFile) {
        // The plain file that took the folder's name is untouched.
        QCOMPARE(readFile(dir_->filePath(QStringLiteral("mods"))), QByteArray("now a plain file"));
    } else {
        // Under the limit nothing reached the class, the old backup keeps its text, and no
        // temporary file is left in mods.
        QCOMPARE(readFile(path), onDisk);
        QCOMPARE(readFile(path + QStringLiteral(".bak")), QByteArray("the backup before"));
        QCOMPARE(entriesOf(QDir(dir_->filePath(QStringLiteral("mods")))),
                 QStringList({QStringLiteral("Mod.class"), QStringLiteral("Mod.class.bak")}));
    }
#endif
}

void TestClassSession::failedSaveOnTheQuestionKeepsTheClass()
{
    // The class is in mods so the folder can be made a plain file, making any save of it fail.
    load(QStringLiteral("mods/Mod.class"));
    // A second class to try to open once the save has failed.
    const QString other = put(QStringLiteral("Other.class"), makeClassBytes({"Other"}));
    QVERIFY(session_->ReplaceEntry(0, QStringLiteral("你好")));
    const Snapshot before = snapshot(*session_);
    QVERIFY(QDir(dir_->filePath(QStringLiteral("mods"))).removeRecursively());
    put(QStringLiteral("mods"), "now a plain file");

    // Yes to "save first" fails: the replacements would be lost if the other class opened now.
    port_->answers = {Answer::Yes, Answer::Yes};
    // Dropping the other class gives one error, and the snapshot proves the other class was not
    // opened in place of the unsaved one.
    session_->OpenDroppedFiles({other});
    QCOMPARE(port_->errors.size(), 1);
    COMPARE_SNAPSHOT(snapshot(*session_), before);

    port_->openChoices = {other};
    // The dialog route gives a second error, and openFilters stays empty, so the open dialog was
    // never shown after the failed save.
    session_->OpenClassByDialog();
    QCOMPARE(port_->errors.size(), 2);
    QCOMPARE(port_->openFilters, QStringList());
    COMPARE_SNAPSHOT(snapshot(*session_), before);
}

void TestClassSession::saveStopsWhenNoBackupCanBeMade_data()
{
    QTest::addColumn<BackupBlock>("block");

    // A folder named Mod.class.bak, with a file in it that must survive.
    QTest::newRow("folder named like the backup") << BackupBlock::Folder;
#ifdef Q_OS_UNIX
    QTest::newRow("link to another file") << BackupBlock::LinkToFile;
    QTest::newRow("link to nothing") << BackupBlock::DanglingLink;
    QTest::newRow("named pipe") << BackupBlock::Fifo;
    // Added only where the process can act as another user, since the class must be writable but
    // unreadable to the one saving.
    if (AccessAsNobody::possible())
        QTest::newRow("class cannot be read") << BackupBlock::UnreadableClass;
#endif
}

void TestClassSession::saveStopsWhenNoBackupCanBeMade()
{
    QFETCH(BackupBlock, block);

    const QString path = load(QStringLiteral("Mod.class"));
    const QString backup = path + QStringLiteral(".bak");
    const QByteArray onDisk = readFile(path);
    // A file a link may point to; a save writing through the link would change it.
    const QString victim = put(QStringLiteral("victim.txt"), "another program's file");
    // Target of the dangling link; the save must not create it.
    const QString nowhere = dir_->filePath(QStringLiteral("nowhere.txt"));
    // The path the error must name: the backup path, or the class itself when the class cannot be
    // read.
    QString named = backup;
    switch (block) {
    case BackupBlock::Folder:
        QVERIFY(QDir().mkdir(backup));
        put(QStringLiteral("Mod.class.bak/inside"), "kept");
        break;
    case BackupBlock::LinkToFile:
        // The backup name is a link to another program's file.
        QVERIFY(QFile::link(victim, backup));
        break;
    case BackupBlock::DanglingLink:
        // The backup name is a link to a file that does not exist.
        QVERIFY(QFile::link(nowhere, backup));
        break;
    case BackupBlock::Fifo:
#ifdef Q_OS_UNIX
        // A named pipe stands under the backup name.
        QCOMPARE(::mkfifo(QFile::encodeName(backup).constData(), 0644), 0);
#endif
        break;
    case BackupBlock::UnreadableClass:
        named = path;
        break;
    }
    QVERIFY(session_->ReplaceEntry(0, QStringLiteral("你好")));
    const Snapshot before = snapshot(*session_);
    const QStringList statuses = port_->statuses;
    // The folder listing before the save, to prove no file is added or removed by it.
    const QStringList entries = entriesOf(QDir(dir_->path()));
    QSignalSpy saved(session_.get(), &ClassSession::classSaved);

    Saved result;
    if (block == BackupBlock::UnreadableClass) {
#ifdef Q_OS_UNIX
        // The folder and the class are the user's, the class writable but not readable: only the read
        // for the backup fails.
        QVERIFY(AccessAsNobody::own(dir_->path()));
        QVERIFY(AccessAsNobody::own(path));
        // Write bits only: the other user may write the class but not read it, so only the read
        // that makes the backup fails.
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner | QFileDevice::WriteUser));
        {
            // AccessAsNobody acts as the other user while in scope; the braces end that before the
            // permissions are changed back.
            const AccessAsNobody user;
            result = session_->SaveClassFile(SaveCaller::SaveButton);
        }
        // Read is given back so readFile below can check the class.
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
#endif
    } else {
        result = session_->SaveClassFile(SaveCaller::SaveButton);
    }

    QVERIFY(!result);
    // A save stopped before writing reports SaveStop::Failed, unlike KeptChanged, which marks a
    // user's choice to keep another program's change.
    QCOMPARE(result.failure(), SaveStop::Failed);
    QCOMPARE(port_->errors.size(), 1);
    QVERIFY2(port_->errors.first().contains(named), qPrintable(port_->errors.first()));
    // The unreadable class reports the system's permission-denied message.
    if (block == BackupBlock::UnreadableClass)
        QVERIFY2(port_->errors.first().contains(QString::fromLocal8Bit(std::strerror(EACCES))),
                 qPrintable(port_->errors.first()));
    COMPARE_SNAPSHOT(snapshot(*session_), before);
    QCOMPARE(port_->statuses, statuses);
    QCOMPARE(saved.count(), 0);
    QCOMPARE(readFile(path), onDisk);
    // The linked file and the dangling link's target are untouched: the save wrote through neither
    // link.
    QCOMPARE(readFile(victim), QByteArray("another program's file"));
    QVERIFY(!QFileInfo::exists(nowhere));
    QCOMPARE(entriesOf(QDir(dir_->path())), entries);
    // The links are still links, not replaced by real files.
    if (block == BackupBlock::LinkToFile || block == BackupBlock::DanglingLink)
        QVERIFY(QFileInfo(backup).isSymLink());
    if (block == BackupBlock::Folder)
        QCOMPARE(readFile(backup + QStringLiteral("/inside")), QByteArray("kept"));
}

void TestClassSession::saveInAFolderThatTakesNoNewFile_data()
{
    QTest::addColumn<bool>("backupThere"); // an old backup the user may write
    QTest::addColumn<bool>("cutShort");    // the class's own write stops at its old size
    QTest::addColumn<bool>("saved");

    // Without a backup file a new one would be needed in a folder that takes none, so nothing is
    // saved; with one the user may write, both files are written in place.
    QTest::newRow("no backup yet: nothing is written") << false << false << false;
    QTest::newRow("old backup: both written in place") << true << false << true;
#ifdef Q_OS_LINUX
    QTest::newRow("old backup, class write cut short") << true << true << false;
#endif
}

void TestClassSession::saveInAFolderThatTakesNoNewFile()
{
#ifndef Q_OS_UNIX
    QSKIP("makes a folder refuse new files through POSIX means");
#else
    QFETCH(bool, backupThere);
    QFETCH(bool, cutShort);
    QFETCH(bool, saved);
    // The save must run as a user the folder refuses; the superuser would be let in regardless.
    if (!AccessAsNobody::possible())
        QSKIP("root writes into any folder, and this system cannot act as another user");

    const QString path = load(QStringLiteral("mods/Mod.class"));
    const QString backup = path + QStringLiteral(".bak");
    const QString mods = dir_->filePath(QStringLiteral("mods"));
    const QByteArray original = readFile(path);
    if (backupThere)
        put(QStringLiteral("mods/Mod.class.bak"), "the backup before");
    // Lets the other user reach into the test folder.
    QVERIFY(AccessAsNobody::openToOthers(dir_->path()));
    // The class and any backup are handed to the other user so it may write them in place.
    QVERIFY(AccessAsNobody::own(path));
    QVERIFY(!backupThere || AccessAsNobody::own(backup));
    // Read and enter for owner and others, no write: no file can be created, renamed or removed in
    // mods.
    QVERIFY(QFile::setPermissions(mods, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                            QFileDevice::ReadOther | QFileDevice::ExeOther));
    // One byte longer than the file on disk, so a size limit at the old size lets the backup through.
    QVERIFY(session_->ReplaceEntry(0, QStringLiteral("Hello!")));
    const Snapshot before = snapshot(*session_);
    // The inode before the save, to show afterwards that the class was written in place and not
    // replaced by a new file.
    struct stat was {
    };
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &was), 0);

    // Starts as a failure so the check below could not pass on a save that never ran.
    Saved result = SaveStop::Failed;
    {
        const AccessAsNobody user;
        rlimit old{};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &old), 0);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        // When cut short, the limit is the old size: the backup, holding the old bytes, fits
        // exactly, while the class, one byte longer, stops one byte short of its end.
        if (cutShort) {
            rlimit tight = old;
            tight.rlim_cur = rlim_t(original.size());
            QCOMPARE(::setrlimit(RLIMIT_FSIZE, &tight), 0);
        }
        // The limit and the handler are put back right after the save, still as the other user,
        // before anything else writes.
        result = session_->SaveClassFile(SaveCaller::SaveButton);
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
    }
    // Write is given back to the owner so cleanup can remove the folder's contents.
    QVERIFY(QFile::setPermissions(mods,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));

    QCOMPARE(result.ok(), saved);
    // Nothing new in mods: no temporary file, and no backup where none was before.
    QCOMPARE(QDir(mods).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             backupThere ? QStringList({QStringLiteral("Mod.class"), QStringLiteral("Mod.class.bak")})
                         : QStringList({QStringLiteral("Mod.class")}));
    struct stat now {
    };
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &now), 0);
    // Same inode: the class was rewritten in place, the only way left in a folder that takes no
    // new file.
    QCOMPARE(now.st_ino, was.st_ino);
    if (saved) {
        QCOMPARE(readFile(path), session_->ClassHexText.bytes());
        QCOMPARE(readFile(backup), original);
        QCOMPARE(port_->status(), QStringLiteral("保存【Mod.class】文件成功！"));
        QCOMPARE(port_->errors, QStringList());
        QVERIFY(!session_->DataModified);
        return;
    }
    COMPARE_SNAPSHOT(snapshot(*session_), before);
    QCOMPARE(port_->errors.size(), 1);
    const QString error = port_->errors.first();
    // Without an old backup the backup step fails first, so the class is never opened for writing.
    if (!backupThere) {
        // The backup is the step that fails, so the class is not touched.
        QVERIFY2(error.contains(backup), qPrintable(error));
        QVERIFY2(error.contains(QString::fromLocal8Bit(std::strerror(EACCES))), qPrintable(error));
        QCOMPARE(readFile(path), original);
    } else {
        // Written in place, the class is cut off at the limit; the error says where the old one is.
        QVERIFY2(error.contains(QStringLiteral("无法保存【%1】").arg(path)), qPrintable(error));
        QVERIFY2(error.contains(QString::fromLocal8Bit(std::strerror(EFBIG))), qPrintable(error));
        QVERIFY2(error.contains(backup), qPrintable(error));
        QCOMPARE(readFile(backup), original);
        // The class holds the first bytes of the new content up to the old size, where the limit
        // cut it; with an original of N bytes, exactly N new bytes got through.
        QCOMPARE(readFile(path), session_->ClassHexText.bytes().left(original.size()));
    }
#endif
}

void TestClassSession::saveHandsOnPermissionsAndOwner_data()
{
    QTest::addColumn<bool>("backupThere"); // an old backup open to everyone

    QTest::newRow("new backup") << false;
    QTest::newRow("old backup of other bits") << true;
}

void TestClassSession::saveHandsOnPermissionsAndOwner()
{
#ifndef Q_OS_UNIX
    QSKIP("owners and permission bits are POSIX");
#else
    QFETCH(bool, backupThere);

    const QString path = load(QStringLiteral("Mod.class"));
    const QString backup = path + QStringLiteral(".bak");
    // Read and write for the owner alone, so any wider bits on the result would be caught.
    const auto privateBits =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
    QVERIFY(QFile::setPermissions(path, privateBits));
    // Only the superuser can give a file away; as anyone else both files are simply ours.
    const bool root = ::geteuid() == 0;
    // As root the class is given to the nobody user and group, so a save that left the new file
    // owned by root would be caught.
    const uint owner = root ? AccessAsNobody::kNobody : ::geteuid();
    const uint group = root ? AccessAsNobody::kNobody : ::getegid();
    QCOMPARE(::chown(QFile::encodeName(path).constData(), owner, group), 0);
    if (backupThere) {
        put(QStringLiteral("Mod.class.bak"), "an old backup");
        // The old backup is also readable by group and others; after the save it must carry the
        // class's narrower bits instead.
        QVERIFY(QFile::setPermissions(backup, privateBits | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    }

    QVERIFY(session_->ReplaceEntry(1, QStringLiteral("开始")));
    QVERIFY(session_->SaveClassFile(SaveCaller::SaveButton));

    // Both the class and its backup end with the class's bits, owner and group.
    for (const QString &file : {path, backup}) {
        const QFileInfo info(file);
        QCOMPARE(info.permissions(), privateBits);
        QCOMPARE(info.ownerId(), owner);
        QCOMPARE(info.groupId(), group);
    }
#endif
}

void TestClassSession::saveThroughALinkedClass()
{
#ifndef Q_OS_UNIX
    QSKIP("needs symbolic links");
#else
    // The real class, in a folder of its own.
    const QString target = put(QStringLiteral("real/Mod.class"), makeClassBytes(kTexts));
    QDir().mkpath(dir_->filePath(QStringLiteral("mods")));
    const QString link = dir_->filePath(QStringLiteral("mods/Mod.class"));
    // A relative link, resolved from mods, so mods/Mod.class reaches real/Mod.class.
    QCOMPARE(::symlink("../real/Mod.class", QFile::encodeName(link).constData()), 0);
    const QByteArray original = readFile(target);
    // The session opens the link's path, not the target.
    QCOMPARE(session_->OpenClassFile(link), OpenOutcome::Loaded);

    QVERIFY(session_->ReplaceEntry(1, QStringLiteral("开始")));
    QVERIFY(session_->SaveClassFile(SaveCaller::SaveButton));

    // The link stays a link, its target holds the class, and the backup is beside the link.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(QFileInfo(link).symLinkTarget(), QFileInfo(target).absoluteFilePath());
    QCOMPARE(readFile(target), session_->ClassHexText.bytes());
    QCOMPARE(readFile(link + QStringLiteral(".bak")), original);
    // The backup is a plain file holding the bytes as opened, not another link.
    QVERIFY(!QFileInfo(link + QStringLiteral(".bak")).isSymLink());
    // Nothing is added beside the target: the save left no temporary file in real.
    QCOMPARE(entriesOf(QDir(dir_->filePath(QStringLiteral("real")))),
             QStringList({QStringLiteral("Mod.class")}));
    QCOMPARE(entriesOf(QDir(dir_->filePath(QStringLiteral("mods")))),
             QStringList({QStringLiteral("Mod.class"), QStringLiteral("Mod.class.bak")}));
#endif
}

void TestClassSession::saveNoticesAnotherProgramsChange_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("asked");

    // asked is whether the save asks before overwriting; the answer matters only when it does, and
    // a deleted class is written without asking.
    QTest::newRow("grown, kept") << Change::Grown << Answer::No << true;
    QTest::newRow("grown, overwritten") << Change::Grown << Answer::Yes << true;
    QTest::newRow("same size, other time, kept") << Change::SameSizeOtherTime << Answer::No << true;
#ifdef Q_OS_UNIX
    // The renamed case needs stat, utimensat and rename, so it runs only on Unix.
    QTest::newRow("renamed over with the same size and time, kept")
        << Change::RenamedOverSameSizeAndTime << Answer::No << true;
#endif
    QTest::newRow("deleted: written anew without a question") << Change::Deleted << Answer::No << false;
}

void TestClassSession::saveNoticesAnotherProgramsChange()
{
    QFETCH(Change, change);
    QFETCH(Answer, answer);
    QFETCH(bool, asked);

    const QString path = load(QStringLiteral("Mod.class"));
    const QString backup = path + QStringLiteral(".bak");
    const QByteArray original = readFile(path);
    // An old backup, to see whether the save replaced it.
    put(QStringLiteral("Mod.class.bak"), "the backup before");
    QVERIFY(session_->ReplaceEntry(0, QStringLiteral("你好")));
    const Snapshot before = snapshot(*session_);
    const QStringList statuses = port_->statuses;
    QSignalSpy saved(session_.get(), &ClassSession::classSaved);

    QByteArray theirs = original;
    // The same bytes with the last one changed: same size, other content, for the cases that keep
    // the size; Grown overwrites it.
    theirs[theirs.size() - 1] = 'X';
    switch (change) {
    case Change::Grown:
        // Four bytes longer than the class as opened.
        theirs = original + "more";
        QVERIFY(writeFile(path, theirs));
        break;
    case Change::SameSizeOtherTime: {
        QVERIFY(writeFile(path, theirs));
        // The system's clock may not have moved on since the open: the time is set apart.
        QFile touched(path);
        QVERIFY(touched.open(QIODevice::ReadWrite));
        // Five seconds past the time just written, so the size matches but the time does not.
        QVERIFY(touched.setFileTime(QFileInfo(path).lastModified().addSecs(5),
                                    QFileDevice::FileModificationTime));
        break;
    }
    case Change::RenamedOverSameSizeAndTime: {
#ifdef Q_OS_UNIX
        struct stat was {
        };
        // The class's times before the change, copied onto a new file.
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &was), 0);
        const QString fresh = put(QStringLiteral("fresh"), theirs);
        // st_atim and st_mtim are the access and modification times; giving them to the new file
        // makes its size and times match the old ones, so only the file itself differs.
        const timespec times[2] = {was.st_atim, was.st_mtim};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(fresh).constData(), times, 0), 0);
        // rename puts the new file in under the class's name.
        QCOMPARE(::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()), 0);
#endif
        break;
    }
    case Change::Deleted:
        QVERIFY(QFile::remove(path));
        break;
    }
    // One answer queued for the overwrite question.
    port_->answers = {answer};

    const Saved result = session_->SaveClassFile(SaveCaller::SaveButton);

    // The class is written unless the question was asked and answered No.
    const bool written = !asked || answer == Answer::Yes;
    QCOMPARE(result.ok(), written);
    QCOMPARE(port_->questions,
             asked ? QStringList({QStringLiteral("【Mod.class】在打开后已被其他程序修改，是否覆盖？")})
                   : QStringList());
    QCOMPARE(port_->errors, QStringList());
    if (!written) {
        // KeptChanged marks the user's choice to keep the other program's file; it gives a status
        // line rather than an error.
        QCOMPARE(result.failure(), SaveStop::KeptChanged);
        QCOMPARE(readFile(path), theirs);
        QCOMPARE(readFile(backup), QByteArray("the backup before"));
        COMPARE_SNAPSHOT(snapshot(*session_), before);
        QCOMPARE(port_->statuses,
                 statuses + QStringList({QStringLiteral("未保存【Mod.class】：文件已被其他程序修改")}));
        QCOMPARE(saved.count(), 0);
        return;
    }
    QVERIFY(result.ok());
    QCOMPARE(readFile(path), session_->ClassHexText.bytes());
    // The backup is the file as it was just before the save; a deleted file has none.
    QCOMPARE(readFile(backup), change == Change::Deleted ? QByteArray("the backup before") : theirs);
    QCOMPARE(port_->status(), QStringLiteral("保存【Mod.class】文件成功！"));
    QCOMPARE(saved.count(), 1);
    QVERIFY(!session_->DataModified);

    // From now on the file as written is the one the session knows.
    QVERIFY(session_->ReplaceEntry(1, QStringLiteral("开始")));
    QVERIFY(session_->SaveClassFile(SaveCaller::SaveButton));
    // Only the first save's question, if any, is in the list.
    QCOMPARE(port_->questions.size(), asked ? 1 : 0);
}

void TestClassSession::saveByButtonOnEmptyList_data()
{
    QTest::addColumn<bool>("loaded");
    QTest::newRow("nothing loaded") << false;
    QTest::newRow("class without strings") << true;
}

void TestClassSession::saveByButtonOnEmptyList()
{
    QFETCH(bool, loaded);
    QString path;
    // Strings like these make a class in which the session finds no entries, as the size check
    // below confirms.
    if (loaded)
        path = load(QStringLiteral("Empty.class"), {"()V", "x"});
    QCOMPARE(session_->StringEntries.size(), 0);
    const QStringList statuses = port_->statuses;

    // SaveByButton checks the list before saving: an empty list gives only an inform message and
    // no status.
    session_->SaveByButton();

    QCOMPARE(port_->informs, QStringList({QStringLiteral("没有内容，请不要点击保存噢！")}));
    QCOMPARE(port_->statuses, statuses);
    if (loaded) {
        QCOMPARE(readFile(path), makeClassBytes({"()V", "x"}));
        // Nothing was written, so no backup exists either.
        QVERIFY(!QFile::exists(path + QStringLiteral(".bak")));
    }
}

// ---- drop and dialog ----

void TestClassSession::dropNameTest_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("passes");
    // The rows agree with a name passing when its last five characters are "class" in any ASCII
    // letter case: no dot is needed, while ".bak", a trailing blank or a non-ASCII capital fails.
    QTest::newRow("lower case") << QStringLiteral("/mods/Foo.class") << true;
    QTest::newRow("upper case") << QStringLiteral("/mods/Foo.CLASS") << true;
    QTest::newRow("mixed case") << QStringLiteral("Foo.ClAsS") << true;
    QTest::newRow("backup") << QStringLiteral("/mods/Foo.class.bak") << false;
    QTest::newRow("no dot") << QStringLiteral("fooclass") << true;
    QTest::newRow("just the word") << QStringLiteral("class") << true;
    QTest::newRow("too short") << QStringLiteral("lass") << false;
    QTest::newRow("trailing blank") << QStringLiteral("Foo.class ") << false;
    QTest::newRow("non-ASCII capital is not folded") << QStringLiteral("Foo.CLAŚS") << false;
    QTest::newRow("empty") << QString() << false;
}

void TestClassSession::dropNameTest()
{
    QFETCH(QString, path);
    QFETCH(bool, passes);
    // DropNameTest is static, so it is called on the class without a session.
    QCOMPARE(ClassSession::DropNameTest(path), passes);
}

void TestClassSession::openDroppedFiles_data()
{
    QTest::addColumn<QStringList>(
        "dropped"); // names in the test folder; "<N chars>" is a path of N characters
    QTest::addColumn<bool>("modified");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("loadedAfter");
    QTest::addColumn<QStringList>("newStatuses");
    QTest::addColumn<bool>("savedFirst");

    const QString b = QStringLiteral("B.class");
    const QString refusal = QStringLiteral("您拖拽的文件不是class格式文件");
    const QString openedB = QStringLiteral("打开【B.class】文件成功！");
    const QString savedLoaded = QStringLiteral("保存【Loaded.class】文件成功！");
    const QString loaded = QStringLiteral("Loaded.class");
    const QStringList none;

    // Only the first dropped file is tried; C.class and D.class are never opened.
    QTest::newRow("first of three") << QStringList({b, QStringLiteral("C.class"), QStringLiteral("D.class")})
                                    << false << Answer::No << b << QStringList({openedB}) << false;
    QTest::newRow("upper-case extension")
        << QStringList({QStringLiteral("Upper.CLASS")}) << false << Answer::No
        << QStringLiteral("Upper.CLASS") << QStringList({QStringLiteral("打开【Upper.CLASS】文件成功！")})
        << false;
    // The backup name comes first and is refused with a status, though B.class follows it.
    QTest::newRow("backup name refused") << QStringList({QStringLiteral("B.class.bak"), b}) << false
                                         << Answer::No << loaded << QStringList({refusal}) << false;
    // A class name with text inside is refused as NotAClass, which shows no status and no error.
    QTest::newRow("class name, text inside")
        << QStringList({QStringLiteral("notes.class")}) << false << Answer::No << loaded << none << false;
    // Paths of 253, 254 and 278 characters each open their class like any other.
    QTest::newRow("path of 253 characters")
        << QStringList({QStringLiteral("<253 chars>")}) << false << Answer::No << QStringLiteral("Deep.class")
        << QStringList({QStringLiteral("打开【Deep.class】文件成功！")}) << false;
    QTest::newRow("path of 254 characters")
        << QStringList({QStringLiteral("<254 chars>")}) << false << Answer::No << QStringLiteral("Deep.class")
        << QStringList({QStringLiteral("打开【Deep.class】文件成功！")}) << false;
    QTest::newRow("path of 278 characters")
        << QStringList({QStringLiteral("<278 chars>")}) << false << Answer::No << QStringLiteral("Deep.class")
        << QStringList({QStringLiteral("打开【Deep.class】文件成功！")}) << false;
    QTest::newRow("nothing dropped") << QStringList() << false << Answer::No << loaded << none << false;

    // With changes the save question comes first: Yes saves Loaded.class and then opens B, No
    // opens B and drops the changes, Cancel does nothing.
    QTest::newRow("modified, class, Yes")
        << QStringList({b}) << true << Answer::Yes << b << QStringList({savedLoaded, openedB}) << true;
    QTest::newRow("modified, class, No")
        << QStringList({b}) << true << Answer::No << b << QStringList({openedB}) << false;
    QTest::newRow("modified, class, Cancel")
        << QStringList({b}) << true << Answer::Cancel << loaded << none << false;
    // The save question comes before the name test, so Yes saves even though the dropped name is
    // refused, and that refusal then adds no status.
    QTest::newRow("modified, not a class name, Yes")
        << QStringList({QStringLiteral("B.class.bak")}) << true << Answer::Yes << loaded
        << QStringList({savedLoaded}) << true;
    QTest::newRow("modified, not a class name, No")
        << QStringList({QStringLiteral("B.class.bak")}) << true << Answer::No << loaded
        << QStringList({refusal}) << false;
    QTest::newRow("modified, not a class name, Cancel")
        << QStringList({QStringLiteral("B.class.bak")}) << true << Answer::Cancel << loaded << none << false;
}

void TestClassSession::openDroppedFiles()
{
    QFETCH(QStringList, dropped);
    QFETCH(bool, modified);
    QFETCH(Answer, answer);
    QFETCH(QString, loadedAfter);
    QFETCH(QStringList, newStatuses);
    QFETCH(bool, savedFirst);

    // Each file holds a class whose one string is its own name.
    for (const char *name : {"B.class", "C.class", "D.class", "Upper.CLASS", "B.class.bak"})
        put(QString::fromLatin1(name), makeClassBytes({name}));
    // A text file named as a class.
    put(QStringLiteral("notes.class"), "Start=开始\n");
    const QString loadedPath = load(QStringLiteral("Loaded.class"));
    const QByteArray loadedBytes = readFile(loadedPath);
    if (modified)
        QVERIFY(session_->ReplaceEntry(0, QStringLiteral("你好")));
    const QStringList statuses = port_->statuses;
    port_->answers = {answer};

    QStringList paths;
    for (const QString &name : dropped) {
        // Names not starting with '<' are files already in the test folder.
        if (!name.startsWith(u'<')) {
            paths.append(dir_->filePath(name));
            continue;
        }
        // A real class at a path of exactly N characters: folders pad the path to length.
        const int length = name.mid(1, 3).toInt();
        QString folder = dir_->path();
        const QString file = QStringLiteral("/Deep.class");
        // need counts the characters of padding folders to add between the test folder and
        // "/Deep.class".
        int need = length - int(folder.size() + file.size());
        // Each padding folder adds at least two characters, a slash and one letter, so a need of
        // one cannot be met; a negative need adds nothing and fails the length check below.
        QVERIFY(need != 1);
        while (need > 0) {
            // Each step adds a slash and part-1 letters, part characters in all, with names capped
            // at 100 letters. For need 102: 101 would leave 1, so part drops to 100, then the last
            // step adds "/d", 102 in all.
            int part = std::min(need, 101);
            if (need - part == 1)
                --part; // leave room for a last folder of one character
            folder += u'/' + QString(part - 1, u'd');
            need -= part;
        }
        QCOMPARE(folder.size() + file.size(), length);
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(writeFile(folder + file, makeClassBytes({"Deep"})));
        paths.append(folder + file);
    }

    session_->OpenDroppedFiles(paths);

    // The save question is asked exactly once, and only when the class was modified.
    QCOMPARE(port_->questions.size(), modified ? 1 : 0);
    if (modified)
        QCOMPARE(port_->questions.first(), QStringLiteral("数据已修改，是否保存？"));
    QCOMPARE(session_->ClassName(), loadedAfter);
    // Only the statuses added by the drop are compared.
    QCOMPARE(port_->statuses.mid(statuses.size()), newStatuses);
    // A save before the open both changes Loaded.class on disk and creates its backup; without
    // one, neither happens.
    QCOMPARE(readFile(loadedPath) != loadedBytes, savedFirst);
    QCOMPARE(QFile::exists(loadedPath + QStringLiteral(".bak")), savedFirst);
    // No row shows an error: refusals come as statuses.
    QCOMPARE(port_->errors, QStringList());
    if (loadedAfter == QStringLiteral("Loaded.class")) {
        // Still the same class, with its replacement unless it was saved.
        QCOMPARE(session_->StringEntries[0].Replacement, modified ? QStringLiteral("你好") : QString());
        QCOMPARE(session_->DataModified, modified && !savedFirst);
    } else {
        QVERIFY(!session_->DataModified);
    }
}

void TestClassSession::openClassByDialog_data()
{
    QTest::addColumn<bool>("modified");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("choose"); // choose B.class, or cancel the dialog
    QTest::addColumn<bool>("dialogShown");
    QTest::addColumn<bool>("savedFirst");

    QTest::newRow("unmodified, chosen") << false << Answer::No << true << true << false;
    QTest::newRow("unmodified, cancelled") << false << Answer::No << false << true << false;
    QTest::newRow("Yes, chosen") << true << Answer::Yes << true << true << true;
    QTest::newRow("No, chosen") << true << Answer::No << true << true << false;
    QTest::newRow("No, dialog cancelled") << true << Answer::No << false << true << false;
    // Cancel to the save question stops before the dialog is shown.
    QTest::newRow("Cancel") << true << Answer::Cancel << true << false << false;
}

void TestClassSession::openClassByDialog()
{
    QFETCH(bool, modified);
    QFETCH(Answer, answer);
    QFETCH(bool, choose);
    QFETCH(bool, dialogShown);
    QFETCH(bool, savedFirst);

    // B.class is what the dialog hands back when a row chooses.
    const QString other = put(QStringLiteral("B.class"), makeClassBytes({"Other"}));
    const QString loadedPath = load(QStringLiteral("Loaded.class"));
    const QByteArray loadedBytes = readFile(loadedPath);
    if (modified)
        QVERIFY(session_->ReplaceEntry(0, QStringLiteral("你好")));
    port_->answers = {answer};
    // Without a queued choice, the dialog acts as cancelled.
    if (choose)
        port_->openChoices = {other};

    session_->OpenClassByDialog();

    QCOMPARE(port_->questions,
             modified ? QStringList({QStringLiteral("数据已修改，是否保存？")}) : QStringList());
    // The filter string is recorded when the dialog is shown, so its presence tells whether it
    // was.
    QCOMPARE(port_->openFilters,
             dialogShown ? QStringList({QStringLiteral("class或jar格式文件(*.class *.jar)|*.class;*.jar")})
                         : QStringList());
    QCOMPARE(readFile(loadedPath) != loadedBytes, savedFirst);
    // A class opens only when the dialog was shown and a file chosen.
    const bool opened = dialogShown && choose;
    QCOMPARE(session_->ClassFileName, opened ? other : loadedPath);
    if (opened) {
        QCOMPARE(port_->status(), QStringLiteral("打开【B.class】文件成功！"));
        QVERIFY(!session_->DataModified);
    } else {
        QCOMPARE(session_->DataModified, modified && !savedFirst);
        QCOMPARE(session_->StringEntries[0].Replacement, modified ? QStringLiteral("你好") : QString());
    }
}

void TestClassSession::openJarByDialog_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("opener"); // whether a jar opener is set
    QTest::addColumn<bool>("handed"); // the chosen file went to the opener
    QTest::addColumn<QString>("loadedAfter");
    QTest::addColumn<QString>("status");

    const QString noClass = QStringLiteral("所选文件不是class文件，未打开");
    // Jar and zip names in any letter case go to the opener when one is set, and the loaded class
    // stays, so the last status is still the one from its load.
    QTest::newRow("a jar goes to the opener")
        << QStringLiteral("mod.jar") << true << true << QStringLiteral("Loaded.class")
        << QStringLiteral("打开【Loaded.class】文件成功！");
    QTest::newRow("a zip too, in any letter case")
        << QStringLiteral("Mod.ZIP") << true << true << QStringLiteral("Loaded.class")
        << QStringLiteral("打开【Loaded.class】文件成功！");
    QTest::newRow("a class is opened")
        << QStringLiteral("B.class") << true << false << QStringLiteral("B.class")
        << QStringLiteral("打开【B.class】文件成功！");
    // A file that is no class is said so: the dialog closing with nothing said looks like a fault.
    QTest::newRow("without an opener a jar is no class")
        << QStringLiteral("mod.jar") << false << false << QStringLiteral("Loaded.class") << noClass;
    // Without an opener, or for a name that is neither class nor archive, the status says the file
    // is no class.
    QTest::newRow("a text file is no class")
        << QStringLiteral("notes.txt") << true << false << QStringLiteral("Loaded.class") << noClass;
}

// A jar chosen in the class dialog is a mod: the session hands it on and keeps its class.
void TestClassSession::openJarByDialog()
{
    QFETCH(QString, chosen);
    QFETCH(bool, opener);
    QFETCH(bool, handed);
    QFETCH(QString, loadedAfter);
    QFETCH(QString, status);

    load(QStringLiteral("Loaded.class"));
    // Any name not ending in lower-case ".class" gets the same 22 bytes, so the path the session
    // takes rests on the name alone.
    const QString path = put(chosen, chosen.endsWith(QStringLiteral(".class"))
                                         ? makeClassBytes({"Other"})
                                         : QByteArray("PK\x05\x06", 4) + QByteArray(18, 0));
    QStringList jars;
    // The opener records every path handed to it.
    if (opener)
        session_->setJarOpener([&jars](const QString &jar) { jars.append(jar); });
    // The dialog will answer with this path.
    port_->openChoices = {path};

    session_->OpenClassByDialog();

    QCOMPARE(jars, handed ? QStringList{path} : QStringList());
    QCOMPARE(session_->ClassName(), loadedAfter);
    QCOMPARE(port_->errors, QStringList());
    QCOMPARE(port_->status(), status);
}

// ---- replace and undo ----

void TestClassSession::replaceCommand_data()
{
    QTest::addColumn<int>("strings"); // -1: nothing loaded; otherwise a class of the first N texts
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("status");

    QTest::newRow("nothing loaded") << -1 << 0 << QStringLiteral("你好")
                                    << QStringLiteral("请先打开Class文件");
    QTest::newRow("class without strings")
        << 0 << 0 << QStringLiteral("你好") << QStringLiteral("请先打开Class文件");
    // A row of -1 and a row past the last entry both count as no row selected.
    QTest::newRow("no row selected") << 5 << -1 << QStringLiteral("你好")
                                     << QStringLiteral("还未选择需要替换的项目");
    QTest::newRow("row past the end")
        << 5 << 5 << QStringLiteral("你好") << QStringLiteral("还未选择需要替换的项目");
    // An empty text is refused by the command, though ReplaceEntry accepts it and empties the
    // string, as replaceSplicesLengthAndBytes shows.
    QTest::newRow("empty text") << 5 << 0 << QString() << QStringLiteral("请输入替换内容");
    // Blanks alone are content and replace the text.
    QTest::newRow("blanks are content")
        << 5 << 1 << QStringLiteral("  ") << QStringLiteral("【Start】 替换为 【  】");
    QTest::newRow("Chinese") << 5 << 0 << QStringLiteral("你好")
                             << QStringLiteral("【Hello】 替换为 【你好】");
    // A difference from the original is made all the same, with a warning.
    QTest::newRow("specifier added")
        << 5 << 0 << QStringLiteral("你好 %s")
        << QStringLiteral("【Hello】 替换为 【你好 %s】（警告：格式符不一致：原文 无，译文 %s）");
    // A leading blank not in the original is warned about too, with the replacement still made.
    QTest::newRow("blank added")
        << 5 << 1 << QStringLiteral(" 开始")
        << QStringLiteral(
               "【Start】 替换为 【 开始】（警告：首尾空白不一致：原文开头没有空白，译文有1个空格）");
}

void TestClassSession::replaceCommand()
{
    QFETCH(int, strings);
    QFETCH(int, row);
    QFETCH(QString, text);
    QFETCH(QString, status);

    if (strings >= 0)
        load(QStringLiteral("Mod.class"), strings == 0 ? QList<QByteArray>({"()V"}) : kTexts.mid(0, strings));
    const Snapshot before = snapshot(*session_);
    QSignalSpy replaced(session_.get(), &ClassSession::entryReplaced);

    session_->ReplaceCommand(row, text);

    QCOMPARE(port_->status(), status);
    // The status of each done replacement opens with the bracket before the original text;
    // refusals start otherwise.
    const bool done = status.startsWith(u'【');
    QCOMPARE(replaced.count(), done ? 1 : 0);
    QCOMPARE(session_->DataModified, done);
    if (done) {
        QCOMPARE(session_->StringEntries[row].Replacement, text);
        QVERIFY(session_->StringEntries[row].Replaced);
        // The class bytes at the entry now hold the UTF-8 text behind its length.
        QCOMPARE(stringBytesAt(*session_, row), withLength(text.toUtf8()));
    } else {
        // A refused command changes nothing.
        COMPARE_SNAPSHOT(snapshot(*session_), before);
    }
}

void TestClassSession::replaceSplicesLengthAndBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>(
        "written"); // length bytes and text as they stand in the class; empty: refused

    QTest::newRow("Chinese, one byte longer")
        << QStringLiteral("你好") << QByteArray::fromHex("0006E4BDA0E5A5BD");
    QTest::newRow("shorter") << QStringLiteral("Hi") << QByteArray::fromHex("00024869");
    QTest::newRow("empty text empties the string") << QString() << QByteArray::fromHex("0000");
    QTest::newRow("emoji as two surrogates")
        << QString::fromUtf8("\xF0\x9F\x98\x80") << QByteArray::fromHex("0006EDA0BDEDB880");
    QTest::newRow("U+0000 as C0 80") << QString(QChar(0)) << QByteArray::fromHex("0002C080");
    // 255 and 256 bytes straddle what one length byte holds; 65535 is the most the length field
    // can hold.
    QTest::newRow("255 bytes") << QString(255, u'a') << withLength(QByteArray(255, 'a'));
    QTest::newRow("256 bytes use the high length byte")
        << QString(256, u'a') << withLength(QByteArray(256, 'a'));
    QTest::newRow("65535 bytes") << QString(65535, u'a') << withLength(QByteArray(65535, 'a'));
    // 65536 ASCII bytes are one over the limit.
    QTest::newRow("65536 bytes refused") << QString(65536, u'a') << QByteArray();
    // Each of these characters takes three bytes, so 21846 of them take 65538, over the limit;
    // 21845 would take 65535 and fit.
    QTest::newRow("21846 Chinese characters refused") << QString(21846, QChar(0x4E2D)) << QByteArray();
}

void TestClassSession::replaceSplicesLengthAndBytes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, written);

    load(QStringLiteral("Mod.class"));
    const Snapshot before = snapshot(*session_);
    const QStringList statuses = port_->statuses;

    // ReplaceEntry returns a result whose ok() tells whether the text was accepted.
    const bool accepted = session_->ReplaceEntry(0, text).ok();

    QCOMPARE(accepted, !written.isEmpty());
    if (!accepted) {
        COMPARE_SNAPSHOT(snapshot(*session_), before);
        QCOMPARE(port_->statuses.size(), statuses.size() + 1);
        // The refusal status names the encoded size, for example 65538 for the 21846 characters.
        QVERIFY(port_->status().contains(QString::number(EncodeModifiedUtf8(text).size())));
        return;
    }
    // The change in hex-text length, three characters per byte. written holds the two length
    // bytes, so for 255 letters it has 257 bytes and the shift is (257 - 2 - 5) * 3 = 750.
    const qsizetype shift = (written.size() - 2 - 5) * 3; // Hello had 5 bytes
    QVERIFY(session_->StringEntries[0].Replaced);
    QVERIFY(session_->DataModified);
    QCOMPARE(stringBytesAt(*session_, 0), written);
    // The entry's Length is the byte count of the new text, without the length bytes.
    QCOMPARE(session_->StringEntries[0].Length, int(written.size() - 2));
    // The replaced entry keeps its start; only the entries after it move.
    QCOMPARE(session_->StringEntries[0].Position, before.positions[0]);
    // HexLengthBefore and HexLengthAfter hold the hex text's length around the last splice.
    QCOMPARE(session_->HexLengthBefore, before.bytes.size() * 3);
    QCOMPARE(session_->HexLengthAfter - session_->HexLengthBefore, shift);
    QCOMPARE(session_->ClassHexText.length(), before.bytes.size() * 3 + shift);
    for (int i = 1; i < kTexts.size(); ++i) {
        // Every later entry moves by the same shift and keeps its own bytes.
        QCOMPARE(session_->StringEntries[i].Position, before.positions[i] + shift);
        QCOMPARE(stringBytesAt(*session_, i), withLength(kTexts[i]));
    }
    QCOMPARE(port_->status(), QStringLiteral("【Hello】 替换为 【") + text + QStringLiteral("】"));
}

void TestClassSession::replaceUndoSaveGivesTheOpenedFile_data()
{
    QTest::addColumn<QByteArray>("file");

    const QByteArray magic("\xCA\xFE\xBA\xBE", 4);
    QTest::newRow("valid text") << makeClassBytes(kTexts);
    // Texts with bytes a UTF-8 decoder cannot read; the undo must still give back these bytes
    // exactly.
    QTest::newRow("bytes that are not UTF-8") << makeClassBytes({"ab\xFF\xFE", "Start"});
    QTest::newRow("an obsolete 5-byte sequence") << makeClassBytes({"x\xF8\x88\x80\x80\x80\x80", "Start"});
    // The literal is split after "\x10" because a hex escape takes every hex digit that follows,
    // so "\x10AB" would be one escape; the size 5 keeps the zero byte inside.
    QTest::newRow("string cut off by the end of the file") << magic + QByteArray("\x01\x00\x10"
                                                                                 "AB",
                                                                                 5);
}

void TestClassSession::replaceUndoSaveGivesTheOpenedFile()
{
    QFETCH(QByteArray, file);
    const QString path = put(QStringLiteral("Mod.class"), file);
    QCOMPARE(session_->OpenClassFile(path), OpenOutcome::Loaded);
    QVERIFY(!session_->StringEntries.isEmpty());

    // Two replacements in a row: the undo must go back to the bytes as opened, not to the first
    // replacement.
    QVERIFY(session_->ReplaceEntry(0, QStringLiteral("你好")));
    QVERIFY(session_->ReplaceEntry(0, QStringLiteral("Hi")));
    session_->UndoRowCommand(0);
    QCOMPARE(session_->ClassHexText.bytes(), file);
    QCOMPARE(session_->StringEntries[0].Replacement, QString());
    // The save writes the file back identical to what was opened.
    QVERIFY(session_->SaveClassFile(SaveCaller::SaveButton));
    QCOMPARE(readFile(path), file);

    // The restored string can be replaced and undone again.
    QVERIFY(session_->ReplaceEntry(0, QString(300, u'长')));
    session_->UndoRowCommand(0);
    QCOMPARE(session_->ClassHexText.bytes(), file);
}

void TestClassSession::undoRowCommand_data()
{
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("replaceFirst"); // entry 5 replaced by `replacement`, then saved
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("modifiedAfter");

    const QString restored = QStringLiteral("该行已还原为【Café】");
    QTest::newRow("nothing loaded") << false << 0 << false << QString() << QStringLiteral("class文件未打开")
                                    << false;
    // A row of -1 gives the same status as an unloaded class, even with a replacement made.
    QTest::newRow("no row selected") << true << -1 << true << QStringLiteral("咖啡馆")
                                     << QStringLiteral("class文件未打开") << false;
    // A row never replaced in this opening has nothing to undo.
    QTest::newRow("row not replaced")
        << true << 1 << false << QString() << QStringLiteral("本次打开，该行未汉化") << false;
    // The saved file holds the replacement: the undo is a change to save.
    QTest::newRow("replaced row") << true << 4 << true << QStringLiteral("咖啡馆") << restored << true;
    QTest::newRow("row emptied") << true << 4 << true << QString() << restored << true;
    // Nothing comes back that the saved file does not already hold.
    QTest::newRow("row replaced by its own text")
        << true << 4 << true << QStringLiteral("Café") << restored << false;
}

void TestClassSession::undoRowCommand()
{
    QFETCH(bool, loaded);
    QFETCH(int, row);
    QFETCH(bool, replaceFirst);
    QFETCH(QString, replacement);
    QFETCH(QString, status);
    QFETCH(bool, modifiedAfter);

    QByteArray original;
    if (loaded) {
        // load returns the path; the file as first written is the original every undo must
        // restore.
        original = readFile(load(QStringLiteral("Mod.class")));
        if (replaceFirst) {
            QVERIFY(session_->ReplaceEntry(4, replacement));
            // Saved at once, so the file on disk holds the replacement and DataModified starts
            // false.
            QVERIFY(session_->SaveClassFile(SaveCaller::SaveButton));
            QVERIFY(!session_->DataModified);
        }
    }
    const Snapshot before = snapshot(*session_);
    QSignalSpy restored(session_.get(), &ClassSession::entryRestored);

    session_->UndoRowCommand(row);

    QCOMPARE(port_->status(), status);
    // Only a done undo gives a status starting with this phrase.
    const bool undone = status.startsWith(QStringLiteral("该行"));
    QCOMPARE(restored.count(), undone ? 1 : 0);
    if (!undone) {
        COMPARE_SNAPSHOT(snapshot(*session_), before);
        return;
    }
    // entryRestored carries the entry number.
    QCOMPARE(restored.first().first().toInt(), row);
    QCOMPARE(session_->StringEntries[row].Replacement, QString());
    QVERIFY(!session_->StringEntries[row].Replaced);
    QCOMPARE(session_->ClassHexText.bytes(), original);
    // Modified only when the restored bytes differ from the saved file: replacing Café by Café
    // wrote the same bytes, so that undo leaves nothing to save.
    QCOMPARE(session_->DataModified, modifiedAfter);
}

void TestClassSession::undoAllCommand_data()
{
    QTest::addColumn<QList<int>>("replace");
    QTest::addColumn<QString>("text"); // what the entries are replaced by
    QTest::addColumn<bool>("saveFirst");
    QTest::addColumn<bool>("replacedOnlyView");
    QTest::addColumn<int>("row");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("status"); // empty: no status line
    QTest::addColumn<QList<int>>("selectedRows");

    const QString text = QStringLiteral("译文");
    const QString done = QStringLiteral("撤销全部汉化完成");
    QTest::newRow("middle rows, Yes")
        << QList<int>({1, 3}) << text << false << false << 0 << Answer::Yes << done << QList<int>({1, 3});
    // In the replaced-only view rows are view rows, so entries 2 and 4 are selected as rows 0 and
    // 1.
    QTest::newRow("replaced-only view, Yes")
        << QList<int>({2, 4}) << text << false << true << 1 << Answer::Yes << done << QList<int>({0, 1});
    QTest::newRow("emptied rows, Yes") << QList<int>({0, 2}) << QString() << false << false << 4
                                       << Answer::Yes << done << QList<int>({0, 2});
    QTest::newRow("emptied rows in the replaced-only view, Yes")
        << QList<int>({2, 4}) << QString() << false << true << 0 << Answer::Yes << done << QList<int>({0, 1});
    QTest::newRow("after a save, Yes")
        << QList<int>({1, 3}) << text << true << false << 0 << Answer::Yes << done << QList<int>({1, 3});
    // With nothing replaced the user is still asked, then told there is nothing to undo.
    QTest::newRow("none replaced, Yes") << QList<int>() << text << false << false << 2 << Answer::Yes
                                        << QStringLiteral("本次打开，还未进行过汉化操作") << QList<int>();
    // No leaves the status line alone and selects nothing.
    QTest::newRow("No") << QList<int>({1, 3}) << text << false << false << 0 << Answer::No << QString()
                        << QList<int>();
    // Row -1 asks no question and gives only the not-open status.
    QTest::newRow("no row selected") << QList<int>({1}) << text << false << false << -1 << Answer::Yes
                                     << QStringLiteral("class文件未打开") << QList<int>();
}

void TestClassSession::undoAllCommand()
{
    QFETCH(QList<int>, replace);
    QFETCH(QString, text);
    QFETCH(bool, saveFirst);
    QFETCH(bool, replacedOnlyView);
    QFETCH(int, row);
    QFETCH(Answer, answer);
    QFETCH(QString, status);
    QFETCH(QList<int>, selectedRows);

    const QByteArray original = readFile(load(QStringLiteral("Mod.class")));
    for (const int entry : replace)
        QVERIFY(session_->ReplaceEntry(entry, text));
    if (saveFirst)
        QVERIFY(session_->SaveClassFile(SaveCaller::SaveButton));
    if (replacedOnlyView)
        QVERIFY(session_->ReplacedOnlyCommand(true));
    const Snapshot before = snapshot(*session_);
    const QStringList statuses = port_->statuses;
    port_->answers = {answer};
    // UndoAllCommand asks the view to select each restored row, one signal per row.
    QSignalSpy selected(session_.get(), &ClassSession::rowSelectionRequested);

    session_->UndoAllCommand(row);

    // The question is asked for any row from 0 on, whatever was replaced.
    const bool asked = row >= 0;
    QCOMPARE(port_->questions,
             asked ? QStringList({QStringLiteral("确定撤销本class文件的全部汉化操作？")}) : QStringList());
    QCOMPARE(port_->statuses.mid(statuses.size()), status.isEmpty() ? QStringList() : QStringList({status}));
    QList<int> rows;
    for (const QList<QVariant> &args : selected)
        rows.append(args.first().toInt());
    QCOMPARE(rows, selectedRows);
    // Where nothing was selected nothing was undone, so the whole state must be as before.
    if (selectedRows.isEmpty()) {
        COMPARE_SNAPSHOT(snapshot(*session_), before);
        return;
    }
    QCOMPARE(session_->ClassHexText.bytes(), original);
    for (const StringEntry &e : session_->StringEntries) {
        QCOMPARE(e.Replacement, QString());
        QVERIFY(!e.Replaced);
    }
    QCOMPARE(session_->ShownRows, before.shownRows); // undo does not refill the list
    // Also after a save: the class now differs from the file, which holds the replacements.
    QVERIFY(session_->DataModified);
}

// ---- replaced-only view ----

void TestClassSession::replacedOnlyCommand()
{
    // listFilled fires each time the list is rebuilt.
    QSignalSpy filled(session_.get(), &ClassSession::listFilled);
    // ReplacedOnlyCommand returns the state the box should show; without a class it stays
    // unticked.
    QVERIFY(!session_->ReplacedOnlyCommand(true)); // nothing loaded
    QCOMPARE(port_->status(), QStringLiteral("没有替换过的项目"));

    load(QStringLiteral("Mod.class"));
    // Clears the load status and the fills so far, so only this command's are counted.
    port_->statuses.clear();
    filled.clear();
    QVERIFY(!session_->ReplacedOnlyCommand(true));
    QCOMPARE(port_->statuses, QStringList({QStringLiteral("没有替换过的项目")}));
    QCOMPARE(session_->ShownRows, QList<int>({0, 1, 2, 3, 4}));
    QVERIFY(!session_->ShowReplacedOnly);
    QCOMPARE(filled.count(), 2); // filtered to nothing, then all rows again

    QVERIFY(session_->ReplaceEntry(1, QStringLiteral("开始")));
    QVERIFY(session_->ReplaceEntry(3, QStringLiteral("开门")));
    port_->statuses.clear();
    // With replacements the view turns on without a status.
    QVERIFY(session_->ReplacedOnlyCommand(true));
    QCOMPARE(port_->statuses, QStringList());
    QCOMPARE(session_->ShownRows, QList<int>({1, 3}));
    // Rows keep their entries' numbers.
    QCOMPARE(session_->EntryOfRow(0), 1);
    QCOMPARE(session_->EntryOfRow(1), 3);
    // A row past the view maps to -1, as does a hidden entry in RowOfEntry.
    QCOMPARE(session_->EntryOfRow(2), -1);
    QCOMPARE(session_->RowOfEntry(3), 1);
    QCOMPARE(session_->RowOfEntry(2), -1);

    // Turning the view off returns false and shows every row again.
    QVERIFY(!session_->ReplacedOnlyCommand(false));
    QCOMPARE(session_->ShownRows, QList<int>({0, 1, 2, 3, 4}));
    QCOMPARE(session_->RowOfEntry(2), 2);
}

void TestClassSession::replacedOnlyViewActsOnTheEntryTheRowShows()
{
    load(QStringLiteral("Mod.class"));
    QVERIFY(session_->ReplaceEntry(1, QStringLiteral("开始")));
    QVERIFY(session_->ReplaceEntry(3, QStringLiteral("开门")));
    QVERIFY(session_->ReplacedOnlyCommand(true));
    const Snapshot before = snapshot(*session_);

    // Row 0 shows entry 2 (number 2); entry 3, hidden, still moves.
    session_->ReplaceCommand(0, QStringLiteral("出发吧"));
    QCOMPARE(session_->StringEntries[1].Replacement, QStringLiteral("出发吧"));
    QCOMPARE(session_->StringEntries[0].Replacement, QString());
    // Entry 0, before the spliced one, stays where it was.
    QCOMPARE(session_->StringEntries[0].Position, before.positions[0]);
    for (int i = 2; i < 5; ++i)
        QCOMPARE(session_->StringEntries[i].Position, before.positions[i] + 3 * 3);
    // Hidden entries keep their own bytes at their new places.
    QCOMPARE(stringBytesAt(*session_, 2), withLength("Iron Sword"));
    QCOMPARE(stringBytesAt(*session_, 4), withLength("Caf\xC3\xA9"));

    // Row 1 shows entry 4: undo restores it, and the row stays on show until the view changes.
    session_->UndoRowCommand(1);
    QCOMPARE(port_->status(), QStringLiteral("该行已还原为【Open the gate】"));
    QCOMPARE(session_->StringEntries[3].Replacement, QString());
    QCOMPARE(stringBytesAt(*session_, 3), withLength("Open the gate"));
    QCOMPARE(stringBytesAt(*session_, 4), withLength("Caf\xC3\xA9"));
    // The view is not refilled, so the restored entry keeps its row until the view changes.
    QCOMPARE(session_->ShownRows, QList<int>({1, 3}));
}

// ---- display-only view ----

void TestClassSession::shownAsDisplay_data()
{
    QTest::addColumn<int>("uses");
    QTest::addColumn<StringKind>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("shown");

    const QString sentence = QStringLiteral("Hello there");
    const QString id = QStringLiteral("modid");
    // Known uses decide: display and configuration show, log, exception, reflection, resource and
    // key hide; only unknown uses or an unread kind fall back to the text, showing a sentence and
    // hiding an identifier.
    QTest::newRow("shown to the player") << int(UseDisplay) << StringKind::Text << id << true;
    QTest::newRow("a configuration comment") << int(UseConfig) << StringKind::Text << id << true;
    QTest::newRow("shown and logged") << int(UseDisplay | UseLog) << StringKind::Shared << id << true;
    QTest::newRow("a log line") << int(UseLog) << StringKind::Text << sentence << false;
    QTest::newRow("an exception's message") << int(UseException) << StringKind::Text << sentence << false;
    QTest::newRow("reflection") << int(UseReflection) << StringKind::Text << QStringLiteral("run") << false;
    QTest::newRow("unknown, a sentence") << int(UseUnknown) << StringKind::Text << sentence << true;
    QTest::newRow("unknown, an identifier") << int(UseUnknown) << StringKind::Text << id << false;
    // An unknown use among known ones still lets a sentence through.
    QTest::newRow("unknown among others, a sentence")
        << int(UseUnknown | UseLog) << StringKind::Text << sentence << true;
    QTest::newRow("a key, a sentence") << int(UseKey) << StringKind::Text << sentence << false;
    // Unused, name and stray kinds hide whatever the text.
    QTest::newRow("unused") << 0 << StringKind::Unused << sentence << false;
    QTest::newRow("a name") << 0 << StringKind::Name << sentence << false;
    QTest::newRow("bytes") << 0 << StringKind::Stray << sentence << false;
    QTest::newRow("unread class, a sentence") << 0 << StringKind::Unknown << sentence << true;
    QTest::newRow("unread class, an identifier") << 0 << StringKind::Unknown << id << false;
}

void TestClassSession::shownAsDisplay()
{
    QFETCH(int, uses);
    QFETCH(StringKind, kind);
    QFETCH(QString, text);
    QFETCH(bool, shown);

    // ShownAsDisplay is static, so a bare entry with the three fields the rows vary is enough.
    StringEntry e;
    e.Text = text;
    e.Kind = kind;
    // The column holds int because the flags are combined with |; StringUses(uses) turns it back.
    e.Uses = StringUses(uses);
    QCOMPARE(ClassSession::ShownAsDisplay(e), shown);
}

void TestClassSession::displayOnlyWithTheOtherFilters_data()
{
    QTest::addColumn<QList<int>>("replaced"); // entries replaced before any box is ticked
    QTest::addColumn<QStringList>("clicks");  // "display", "texts" or "replaced": the box ticked or unticked
    QTest::addColumn<QList<int>>("shown");    // ShownRows afterwards
    QTest::addColumn<bool>("replacedOnly");   // the state 只显示替换项目 ends in
    QTest::addColumn<QString>("status");      // the status line afterwards ("" for none)

    // The entries (see the test): 0 界面, 1 an unknown mod id, 2 unknown and logged but a sentence,
    // 3 a resource, 4 配置, 5 a name the filters disagree on.
    const QString none;
    const QString noReplaced = QStringLiteral("没有替换过的项目");
    // Entry 1 (unknown id) and entry 3 (resource) are hidden; entry 5, a name with a display use,
    // passes this filter.
    QTest::newRow("display only") << QList<int>() << QStringList{u"display"_qs} << QList<int>{0, 2, 4, 5}
                                  << false << none;
    QTest::newRow("ticked and unticked again") << QList<int>() << QStringList{u"display"_qs, u"display"_qs}
                                               << QList<int>{0, 1, 2, 3, 4, 5} << false << none;
    // Texts only further hides entry 5, the name, so both filters must pass.
    QTest::newRow("with texts only: both must pass")
        << QList<int>() << QStringList{u"display"_qs, u"texts"_qs} << QList<int>{0, 2, 4} << false << none;
    QTest::newRow("texts only unticked keeps display only")
        << QList<int>() << QStringList{u"texts"_qs, u"display"_qs, u"texts"_qs} << QList<int>{0, 2, 4, 5}
        << false << none;
    // Replaced entries 0, 1 and 3, less those display only hides, leave entry 0.
    QTest::newRow("with replaced only: the replaced texts for the player")
        << QList<int>{0, 1, 3} << QStringList{u"replaced"_qs, u"display"_qs} << QList<int>{0} << true << none;
    QTest::newRow("replaced only after display only")
        << QList<int>{0, 1, 3} << QStringList{u"display"_qs, u"replaced"_qs} << QList<int>{0} << true << none;
    // Both replaced entries are ones display only hides, so the replaced-only view has no rows
    // left, turns off and says so.
    QTest::newRow("display only hides every replaced row")
        << QList<int>{1, 3} << QStringList{u"replaced"_qs, u"display"_qs} << QList<int>{0, 2, 4, 5} << false
        << noReplaced;
    QTest::newRow("replaced only refused under display only")
        << QList<int>{1, 3} << QStringList{u"display"_qs, u"replaced"_qs} << QList<int>{0, 2, 4, 5} << false
        << noReplaced;
    // Display only off again brings entry 1 back inside the replaced-only view.
    QTest::newRow("unticking display only keeps the replaced-only view")
        << QList<int>{0, 1} << QStringList{u"replaced"_qs, u"display"_qs, u"display"_qs} << QList<int>{0, 1}
        << true << none;
    // Entry 5 is a name and drops under texts only, leaving 0 and 4.
    QTest::newRow("all three") << QList<int>{0, 4, 5}
                               << QStringList{u"replaced"_qs, u"texts"_qs, u"display"_qs} << QList<int>{0, 4}
                               << true << none;
}

void TestClassSession::displayOnlyWithTheOtherFilters()
{
    QFETCH(QList<int>, replaced);
    QFETCH(QStringList, clicks);
    QFETCH(QList<int>, shown);
    QFETCH(bool, replacedOnly);
    QFETCH(QString, status);

    // Six texts, one per entry described in the data function.
    load(QStringLiteral("Uses.class"),
         {"Click to open", "modid", "Hello there", "minecraft:stone", "Energy: %d RF", "Open the gate"});
    // Replaced while every kind is unknown, as a class of strings only is read; then the kinds and uses
    // are set by hand, so that each filter hides a row another one shows.
    for (const int entry : replaced)
        QVERIFY(session_->ReplaceEntry(entry, QStringLiteral("译文")));
    // Each pair sets the kind and uses of the entry of the same number.
    const QList<std::pair<StringKind, StringUses>> kindsAndUses = {{StringKind::Text, UseDisplay},
                                                                   {StringKind::Text, UseUnknown},
                                                                   {StringKind::Shared, UseUnknown | UseLog},
                                                                   {StringKind::Text, UseResource},
                                                                   {StringKind::Text, UseConfig},
                                                                   {StringKind::Name, UseDisplay}};
    QCOMPARE(session_->StringEntries.size(), kindsAndUses.size());
    for (int i = 0; i < kindsAndUses.size(); ++i) {
        session_->StringEntries[i].Kind = kindsAndUses[i].first;
        session_->StringEntries[i].Uses = kindsAndUses[i].second;
    }
    // Rebuilds the rows from the hand-set kinds and uses; the statuses are then cleared so only
    // the clicks' are seen.
    session_->FillClassList(false);
    port_->statuses.clear();

    // The ticked state of each box as the user would see it; texts and display flip on each click.
    bool texts = false, display = false, replacedBox = false;
    for (const QString &click : clicks) {
        if (click == u"texts") {
            texts = !texts;
            // Every command returns the state of the replaced-only box, which another filter can
            // untick.
            replacedBox = session_->TextsOnlyCommand(texts);
        } else if (click == u"display") {
            display = !display;
            replacedBox = session_->DisplayOnlyCommand(display);
        } else {
            // The replaced box is clicked from its last shown state, so a view turned off by
            // another filter is turned on again by the next click.
            replacedBox = session_->ReplacedOnlyCommand(!replacedBox);
        }
    }
    QCOMPARE(session_->ShowDisplayOnly, display);
    QCOMPARE(session_->ShowTextsOnly, texts);
    QCOMPARE(session_->ShownRows, shown);
    QCOMPARE(replacedBox, replacedOnly);
    QCOMPARE(session_->ShowReplacedOnly, replacedOnly);
    QCOMPARE(port_->status(), status);
}

// ---- search ----

void TestClassSession::searchCommand_data()
{
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QList<SearchClick>>("clicks");

    // The class: rows 0 to 4 are Start, abc def, Iron Sword, ABC, Café.
    const QString last = QStringLiteral("已经搜索到最后一行");
    const QString notFound = QStringLiteral("未找到关键词");
    const QString abc = QStringLiteral("ABC");

    // Letters A to Z match either case; after the last hit the status says the end was reached and
    // the next click starts again from the top.
    QTest::newRow("A-Z folded, continued, wraps to the top")
        << true
        << QList<SearchClick>({{abc, false, QStringLiteral("row 1")},
                               {abc, false, QStringLiteral("row 3")},
                               {abc, false, last},
                               {abc, false, QStringLiteral("row 1")}});
    // Case-sensitive, only row 3 holds "ABC".
    QTest::newRow("case-sensitive") << true
                                    << QList<SearchClick>(
                                           {{abc, true, QStringLiteral("row 3")}, {abc, true, last}});
    // É is not folded to é, so only the keyword with a lower-case é finds Café.
    QTest::newRow("only A-Z are folded")
        << true
        << QList<SearchClick>({{QStringLiteral("CAFÉ"), false, notFound},
                               {QStringLiteral("CAFé"), false, QStringLiteral("row 4")}});
    // A miss puts the search back at the top, and the same keyword searched again misses again.
    QTest::newRow("not found searches anew")
        << true
        << QList<SearchClick>({{QStringLiteral("Sword"), false, QStringLiteral("row 2")},
                               {QStringLiteral("xyz"), false, notFound},
                               {QStringLiteral("xyz"), false, notFound}});
    // A new keyword restarts from row 0 rather than after the last hit.
    QTest::newRow("a new keyword starts at the top")
        << true
        << QList<SearchClick>({{QStringLiteral("abc"), false, QStringLiteral("row 1")},
                               {QStringLiteral("START"), false, QStringLiteral("row 0")}});
    // Changing only the case box continues after row 1, where case-sensitive "abc" has no later
    // hit.
    QTest::newRow("the case box does not restart a search")
        << true
        << QList<SearchClick>({{QStringLiteral("abc"), false, QStringLiteral("row 1")},
                               {QStringLiteral("abc"), true, last}});
    QTest::newRow("empty keyword") << true
                                   << QList<SearchClick>(
                                          {{QString(), false, QStringLiteral("请输入关键词")}});
    QTest::newRow("nothing loaded") << false
                                    << QList<SearchClick>({{QStringLiteral("Start"), false,
                                                            QStringLiteral("请先打开Class文件")}});
}

void TestClassSession::searchCommand()
{
    QFETCH(bool, loaded);
    QFETCH(QList<SearchClick>, clicks);

    if (loaded)
        load(QStringLiteral("Mod.class"), {"Start", "abc def", "Iron Sword", "ABC", "Caf\xC3\xA9"});
    QSignalSpy selected(session_.get(), &ClassSession::rowSelectionRequested);

    for (const SearchClick &click : clicks) {
        // The statuses before this click, to check a hit adds none.
        const QStringList statuses = port_->statuses;
        // Only this click's selection is counted.
        selected.clear();
        session_->SearchCommand(click.keyword, click.caseSensitive);
        // Names the click in failure messages.
        const QString what = click.keyword + QStringLiteral(" → ") + click.expect;
        if (click.expect.startsWith(QStringLiteral("row "))) {
            // "row 3" gives 3.
            const int row = click.expect.mid(4).toInt();
            QVERIFY2(selected.count() == 1, qPrintable(what));
            QCOMPARE(selected.first().first().toInt(), row);
            // The next search starts after the hit.
            QCOMPARE(session_->SearchNextIndex, row + 1);
            QCOMPARE(session_->SearchKeyword, click.keyword);
            QCOMPARE(port_->statuses, statuses); // a hit leaves the status line alone
        } else {
            QVERIFY2(selected.isEmpty(), qPrintable(what));
            QCOMPARE(port_->status(), click.expect);
            // A miss, the end of the rows or a refusal puts the search back at the top.
            QCOMPARE(session_->SearchNextIndex, 0);
        }
    }
}

void TestClassSession::searchWalksOnlyShownRows()
{
    load(QStringLiteral("Mod.class"));
    // Only entries 2 and 4 are replaced, so the view shows them as rows 0 and 1.
    QVERIFY(session_->ReplaceEntry(2, QStringLiteral("铁剑")));
    QVERIFY(session_->ReplaceEntry(4, QStringLiteral("咖啡馆")));
    QVERIFY(session_->ReplacedOnlyCommand(true));
    QSignalSpy selected(session_.get(), &ClassSession::rowSelectionRequested);

    // Start is entry 1, hidden by the view, so it is not found.
    session_->SearchCommand(QStringLiteral("Start"), false);
    QCOMPARE(port_->status(), QStringLiteral("未找到关键词"));
    // The search reads the found text, not the replacement, and gives the row in the view.
    session_->SearchCommand(QStringLiteral("caf"), false);
    QCOMPARE(selected.size(), 1);
    // Café, entry 4, is row 1 in the view; the next search would start at 2.
    QCOMPARE(selected.first().first().toInt(), 1);
    QCOMPARE(session_->SearchNextIndex, 2);
}

// Builds main with a QCoreApplication, since no widget is used, and runs every private slot; the
// moc include after it is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestClassSession)
#include "tst_class_session.moc"
