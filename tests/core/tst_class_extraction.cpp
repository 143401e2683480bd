// Extracting classes into Temp: the folder each pack's name gives and what its clearing may touch,
// links inside the folder and a folder that is itself a link, copies that fail, the selected row and
// the emptiness test; and showing a file in the file manager.

#include "RecordingDesktop.h"
#include "RecordingPort.h"
#include "TestSupport.h"
#include "ZipBuilder.h"
#include "modfolder/ClassExtraction.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <algorithm>

using namespace orvane;
using namespace orvane::test;

// Each test gets a fresh temporary tree from init() and loses it in cleanup().
class TestClassExtraction : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void init();
    void cleanup();

    void stems_data();
    void stems();
    void linksInsideAreRemovedAsLinks();
    void folderThatIsALinkIsNotCleared();
    void failuresAreCounted();
    void sameNamesAreAllKept_data();
    void sameNamesAreAllKept();
    void selectedRowOnly();
    void isFolderEmpty_data();
    void isFolderEmpty();
    void reveal_data();
    void reveal();

  private:
    // Every path in the tests is relative to the temporary folder.
    QString at(const QString &relative) const { return dir_->filePath(relative); }
    // The program folder whose Temp subfolder receives the extractions.
    QString program() const { return at(u"program"_qs); }
    // Hidden and system entries are included so that leftovers such as ".hidden" count; the dot
    // entries are left out.
    QStringList entries(const QString &relative) const
    {
        return QDir(at(relative))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }
    // In code-point order, whatever the collation of the locale.
    QStringList sortedEntries(const QString &relative) const
    {
        // std::sort compares QStrings by UTF-16 code units, so the expected lists do not depend on
        // the locale.
        QStringList names = entries(relative);
        std::sort(names.begin(), names.end());
        return names;
    }

    // Held by pointer so cleanup() can remove the tree between tests.
    std::unique_ptr<QTemporaryDir> dir_;
    // Three rows, two of which share the file name Foo.class from different folders.
    QList<ModClassEntry> rows_;
};

void TestClassExtraction::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    // Temp/Foo is given old content, a subfolder and a hidden file, so clearing it can be seen;
    // Temp/other stands for another pack's folder, and program/keep.txt lies outside Temp.
    for (const char16_t *folder : {u"mod/a", u"mod/b", u"program/Temp/Foo/sub", u"program/Temp/other"})
        QVERIFY(QDir().mkpath(at(QString::fromUtf16(folder))));
    QVERIFY(writeFile(at(u"mod/a/A.class"_qs), "A"));
    QVERIFY(writeFile(at(u"mod/a/Foo.class"_qs), "first Foo"));
    QVERIFY(writeFile(at(u"mod/b/Foo.class"_qs), "second Foo"));
    QVERIFY(writeFile(at(u"program/keep.txt"_qs), "the program's own"));
    QVERIFY(writeFile(at(u"program/Temp/Foo/sub/old.class"_qs), "from before"));
    QVERIFY(writeFile(at(u"program/Temp/Foo/.hidden"_qs), "from before"));
    QVERIFY(writeFile(at(u"program/Temp/other/keep.txt"_qs), "another pack's"));
    // The second Foo row, from mod/b, is the one expected to be numbered.
    rows_ = {{u"A.class"_qs, at(u"mod/a/A.class"_qs)},
             {u"Foo.class"_qs, at(u"mod/a/Foo.class"_qs)},
             {u"Foo.class"_qs, at(u"mod/b/Foo.class"_qs)}};
}

void TestClassExtraction::cleanup()
{
    dir_.reset();
}

// PackStem drops the folder and the last extension; "noext" gives an empty stem, meaning Temp
// itself, which is cleared along with Temp/other; the stems ".", ".." and any stem holding
// separators are refused.
void TestClassExtraction::stems_data()
{
    QTest::addColumn<QString>("packName");
    QTest::addColumn<QString>("stem");
    QTest::addColumn<QString>("folder"); // under program/, as the status names it; empty when refused
    QTest::addColumn<bool>("otherKept"); // Temp/other survives

    QTest::newRow("Foo.ini") << u"Foo.ini"_qs << u"Foo"_qs << u"Temp/Foo"_qs << true;
    QTest::newRow("my.pack.ini") << u"my.pack.ini"_qs << u"my.pack"_qs << u"Temp/my.pack"_qs << true;
    QTest::newRow("noext: Temp itself, cleared whole") << u"noext"_qs << QString() << u"Temp/"_qs << false;
    QTest::newRow("a.ini") << u"a.ini"_qs << u"a"_qs << u"Temp/a"_qs << true;
    QTest::newRow("..ini would clear Temp") << u"..ini"_qs << u"."_qs << QString() << true;
    QTest::newRow("...ini would clear the program's folder") << u"...ini"_qs << u".."_qs << QString() << true;
    QTest::newRow("a separator in the name")
        << u"x\\..\\..\\y.ini"_qs << u"x\\..\\..\\y"_qs << QString() << true;
}

void TestClassExtraction::stems()
{
    QFETCH(QString, packName);
    QFETCH(QString, stem);
    QFETCH(QString, folder);
    QFETCH(bool, otherKept);

    // PackStem is checked on its own before the extraction uses it.
    QCOMPARE(PackStem(u"/somewhere/packs/"_qs + packName), stem);
    RecordingPort port;
    RecordingDesktop desktop;
    const ExtractionResult result =
        ExtractAllClasses(rows_, 0, u"/somewhere/packs/"_qs + packName, program(), port, desktop);

    // The program's own file survives every case, refused or not.
    QCOMPARE(readFile(at(u"program/keep.txt"_qs)), QByteArray("the program's own"));
    QCOMPARE(QFileInfo::exists(at(u"program/Temp/other/keep.txt"_qs)), otherKept);
    // A refusal reports one status that names the stem, copies nothing, leaves Temp/Foo as it was
    // and opens no folder.
    if (folder.isEmpty()) {
        QVERIFY(!result.Ran);
        QCOMPARE(port.statuses.size(), 1);
        QVERIFY2(port.status().contains(stem) && port.status().endsWith(u"未提取"_qs),
                 qPrintable(port.status()));
        QCOMPARE(entries(u"program/Temp/Foo"_qs), (QStringList{u".hidden"_qs, u"sub"_qs}));
        QVERIFY(desktop.openedFolders.isEmpty());
        return;
    }
    QVERIFY(result.Ran);
    // For "noext" the folder is "Temp/", so the reported Folder ends with a slash.
    QCOMPARE(result.Folder, program() + u'/' + folder);
    QCOMPARE(port.statuses, QStringList{u"已经全部提取到程序目录下的Temp文件夹里的【"_qs + stem +
                                        u"】文件夹内，其中1个同名的class加了编号，见记录"_qs});
    QCOMPARE(desktop.openedFolders, QStringList{program() + u'/' + folder});
    // Flat, cleared first, and of two rows with one name the later is numbered.
    QCOMPARE(sortedEntries(u"program/"_qs + folder),
             (QStringList{u"A.class"_qs, u"Foo (2).class"_qs, u"Foo.class"_qs}));
    QCOMPARE(readFile(at(u"program/"_qs + folder + u"/Foo.class"_qs)), QByteArray("first Foo"));
    QCOMPARE(readFile(at(u"program/"_qs + folder + u"/Foo (2).class"_qs)), QByteArray("second Foo"));
    // With any other stem Temp/Foo keeps its old content; with the empty stem Temp was cleared
    // whole, so Temp/Foo has no entries.
    if (stem != u"Foo")
        QCOMPARE(entries(u"program/Temp/Foo"_qs).isEmpty(), stem.isEmpty());
}

// Temp/Foo gets a link to an outside folder, a link to an outside file inside sub, and a dangling
// link.
void TestClassExtraction::linksInsideAreRemovedAsLinks()
{
    QVERIFY(QDir().mkpath(at(u"outside/folder"_qs)));
    QVERIFY(writeFile(at(u"outside/folder/precious.txt"_qs), "keep me"));
    QVERIFY(writeFile(at(u"outside/A.class"_qs), "keep me too"));
    QVERIFY(QFile::link(at(u"outside/folder"_qs), at(u"program/Temp/Foo/linked-folder"_qs)));
    QVERIFY(QFile::link(at(u"outside/A.class"_qs), at(u"program/Temp/Foo/sub/A.class"_qs)));
    QVERIFY(QFile::link(at(u"outside/gone"_qs), at(u"program/Temp/Foo/dangling"_qs)));

    RecordingPort port;
    RecordingDesktop desktop;
    // Extracting all rows leaves only the three classes, while the outside targets keep their
    // content, so the links were removed and never followed.
    ExtractAllClasses(rows_, 2, at(u"Foo.ini"_qs), program(), port, desktop);

    QCOMPARE(sortedEntries(u"program/Temp/Foo"_qs),
             (QStringList{u"A.class"_qs, u"Foo (2).class"_qs, u"Foo.class"_qs}));
    QCOMPARE(readFile(at(u"outside/folder/precious.txt"_qs)), QByteArray("keep me"));
    QCOMPARE(readFile(at(u"outside/A.class"_qs)), QByteArray("keep me too"));

    // A link standing in for the folder itself goes as a link when the tree is removed whole.
    QVERIFY(QFile::link(at(u"outside/folder"_qs), at(u"program/Temp/Foo/again"_qs)));
    // Passed true, DeleteFolderTree on a link removes the link itself.
    QVERIFY(DeleteFolderTree(at(u"program/Temp/Foo/again"_qs), true));
    QVERIFY(!QFileInfo(at(u"program/Temp/Foo/again"_qs)).isSymLink());
    // Asked to clear what a link points at, it refuses.
    QVERIFY(QFile::link(at(u"outside/folder"_qs), at(u"program/Temp/Foo/again"_qs)));
    // Passed false on a link, it returns false and the target's content stays.
    QVERIFY(!DeleteFolderTree(at(u"program/Temp/Foo/again"_qs), false));
    QCOMPARE(readFile(at(u"outside/folder/precious.txt"_qs)), QByteArray("keep me"));
}

// Temp/Foo itself is replaced by a link to an outside folder.
void TestClassExtraction::folderThatIsALinkIsNotCleared()
{
    QVERIFY(QDir().mkpath(at(u"outside"_qs)));
    QVERIFY(writeFile(at(u"outside/precious.txt"_qs), "keep me"));
    QVERIFY(QDir(at(u"program/Temp/Foo"_qs)).removeRecursively());
    QVERIFY(QFile::link(at(u"outside"_qs), at(u"program/Temp/Foo"_qs)));

    RecordingPort port;
    RecordingDesktop desktop;
    const ExtractionResult result = ExtractAllClasses(rows_, 0, at(u"Foo.ini"_qs), program(), port, desktop);

    // Extraction is refused with a status naming the link's path; the linked folder keeps its only
    // file and no folder is opened.
    QVERIFY(!result.Ran);
    QCOMPARE(port.status(), u"【"_qs + program() + u"/Temp/Foo】是一个链接，不会清空，未提取"_qs);
    QCOMPARE(entries(u"outside"_qs), QStringList{u"precious.txt"_qs});
    QVERIFY(desktop.openedFolders.isEmpty());
}

void TestClassExtraction::failuresAreCounted()
{
    // A fourth row whose file does not exist.
    rows_.append({u"Gone.class"_qs, at(u"mod/Gone.class"_qs)});
    RecordingPort port;
    RecordingDesktop desktop;
    const ExtractionResult result = ExtractAllClasses(rows_, 0, at(u"Foo.ini"_qs), program(), port, desktop);

    QCOMPARE(result.Copied, 3);
    QCOMPARE(result.Total, 4);
    // The second Foo.class is numbered, Gone.class fails.
    QCOMPARE(port.log.size(), 2);
    QVERIFY2(port.log.last().startsWith(u"复制【"_qs + at(u"mod/Gone.class"_qs) + u"】到【"_qs + program() +
                                        u"/Temp/Foo/Gone.class】失败："_qs),
             qPrintable(port.log.last()));
    // "失败：" is three characters, so this requires at least one character of system text after it.
    QVERIFY(port.log.last().size() > port.log.last().indexOf(u"失败：") + 3); // the system's reason
    QCOMPARE(port.status(),
             u"只提取了4个class中的3个到程序目录下的Temp文件夹里的【Foo】文件夹内，失败的见记录"_qs);
    // The folder is still opened after a partial copy.
    QCOMPARE(desktop.openedFolders.size(), 1);

    // A program folder that is a file takes no Temp: nothing is copied, and it says so.
    RecordingPort blocked;
    RecordingDesktop none;
    // A file where the program folder should be makes creating Temp/Foo fail.
    QVERIFY(writeFile(at(u"file-program"_qs), "x"));
    const ExtractionResult refused =
        ExtractAllClasses(rows_, 0, at(u"Foo.ini"_qs), at(u"file-program"_qs), blocked, none);
    QVERIFY(!refused.Ran);
    QCOMPARE(blocked.status(), u"无法创建文件夹【"_qs + at(u"file-program/Temp/Foo"_qs) + u"】，未提取"_qs);
    // The log adds the reason: the file's path is named as not being a folder.
    QCOMPARE(blocked.log, QStringList{u"无法创建文件夹【"_qs + at(u"file-program/Temp/Foo"_qs) +
                                      u"】：【"_qs + at(u"file-program"_qs) + u"】不是文件夹"_qs});
    QVERIFY(none.openedFolders.isEmpty());
}

void TestClassExtraction::sameNamesAreAllKept_data()
{
    // Each source is a file below the test folder, or an entry of the jar "mod.jar" there; its rows'
    // file name is the last part of its path. Each is extracted under the name given for it.
    QTest::addColumn<QStringList>("sources");
    QTest::addColumn<QStringList>("names");

    // Name clashes are decided without regard to letter case, so "texts.class" is numbered after
    // "Texts.class"; a taken "Foo (2).class" pushes the second Foo to "(3)"; and one path listed
    // twice is copied once and never numbered.
    QTest::newRow("one name in packages of other letter case")
        << QStringList{u"mod/a/ModTexts.class"_qs, u"mod/A/ModTexts.class"_qs, u"mod/b/Other.class"_qs}
        << QStringList{u"ModTexts.class"_qs, u"ModTexts (2).class"_qs, u"Other.class"_qs};
    QTest::newRow("one name at other depths of a jar")
        << QStringList{u"mod.jar!/a/x/T.class"_qs, u"mod.jar!/b/T.class"_qs, u"mod.jar!/T.class"_qs}
        << QStringList{u"T.class"_qs, u"T (2).class"_qs, u"T (3).class"_qs};
    QTest::newRow("names that differ in letter case alone")
        << QStringList{u"mod/a/Texts.class"_qs, u"mod/b/texts.class"_qs}
        << QStringList{u"Texts.class"_qs, u"texts (2).class"_qs};
    QTest::newRow("a number another class has for its own name")
        << QStringList{u"mod/a/Foo.class"_qs, u"mod/b/Foo.class"_qs, u"mod/c/Foo (2).class"_qs}
        << QStringList{u"Foo.class"_qs, u"Foo (3).class"_qs, u"Foo (2).class"_qs};
    QTest::newRow("a class listed twice is one class")
        << QStringList{u"mod/a/Foo.class"_qs, u"mod/a/Foo.class"_qs, u"mod/b/Bar.class"_qs}
        << QStringList{u"Foo.class"_qs, u"Foo.class"_qs, u"Bar.class"_qs};
}

void TestClassExtraction::sameNamesAreAllKept()
{
    QFETCH(QStringList, sources);
    QFETCH(QStringList, names);

    const QString jarMark = u"!/"_qs;
    QList<ZipEntryRecipe> jarEntries;
    QList<ModClassEntry> rows;
    for (const QString &source : sources) {
        // A row's file name is the text after the last slash, for jar entries as well.
        const QString fileName = source.mid(source.lastIndexOf(u'/') + 1);
        rows.append({fileName, at(source)});
        if (source.contains(jarMark))
            jarEntries.append(zipEntry(source.mid(source.indexOf(jarMark) + 2).toUtf8(), source.toUtf8()));
        else
            QVERIFY(QDir().mkpath(QFileInfo(at(source)).path()) && writeFile(at(source), source.toUtf8()));
    }
    if (!jarEntries.isEmpty())
        QVERIFY(writeFile(at(u"mod.jar"_qs), zipOf(jarEntries)));

    RecordingPort port;
    RecordingDesktop desktop;
    const ExtractionResult result = ExtractAllClasses(rows, 0, at(u"Foo.ini"_qs), program(), port, desktop);

    // Every class is there under its name, once, and the count says so.
    QStringList expected = names;
    expected.removeDuplicates();
    int numbered = 0;
    for (int i = 0; i < names.size(); ++i)
        numbered += names[i] != rows[i].FileName ? 1 : 0;
    QCOMPARE(result.Total, expected.size());
    QCOMPARE(result.Copied, expected.size());
    QCOMPARE(result.Numbered, numbered);
    std::sort(expected.begin(), expected.end());
    QCOMPARE(sortedEntries(u"program/Temp/Foo"_qs), expected);
    // One log line per numbered row, in row order, naming the row's path and its new name.
    QStringList log;
    for (int i = 0; i < sources.size(); ++i) {
        // A row listed twice reads the same copied file, so its content still matches.
        QCOMPARE(readFile(at(u"program/Temp/Foo/"_qs) + names[i]), sources[i].toUtf8());
        if (names[i] != rows[i].FileName)
            log.append(u"【%1】与另一个class同名，已提取为【%2】"_qs.arg(rows[i].Path, names[i]));
    }
    QCOMPARE(port.log, log);
    // The numbering clause is added only when some row was numbered.
    QCOMPARE(port.status(),
             u"已经全部提取到程序目录下的Temp文件夹里的【Foo】文件夹内"_qs +
                 (numbered > 0 ? u"，其中%1个同名的class加了编号，见记录"_qs.arg(numbered) : QString()));
}

void TestClassExtraction::selectedRowOnly()
{
    RecordingPort port;
    RecordingDesktop desktop;
    // Row -1 means no row, and the status reports that no mod folder is open; nothing is cleared.
    ExtractSelectedClass(rows_, -1, at(u"Foo.ini"_qs), program(), port, desktop);
    QCOMPARE(port.statuses, QStringList{u"还未打开MOD文件夹"_qs});
    QCOMPARE(entries(u"program/Temp/Foo"_qs), (QStringList{u".hidden"_qs, u"sub"_qs}));
    // An empty row list gives the same status.
    ExtractAllClasses({}, 0, at(u"Foo.ini"_qs), program(), port, desktop);
    QCOMPARE(port.status(), u"还未打开MOD文件夹"_qs);

    // Two in a row on different rows leave only the second.
    ExtractSelectedClass(rows_, 1, at(u"Foo.ini"_qs), program(), port, desktop);
    ExtractSelectedClass(rows_, 0, at(u"Foo.ini"_qs), program(), port, desktop);
    QCOMPARE(entries(u"program/Temp/Foo"_qs), QStringList{u"A.class"_qs});
    QCOMPARE(port.status(), u"已经提取到程序目录下的Temp文件夹里的【Foo】文件夹内"_qs);
    // Each of the two extractions opens the folder.
    QCOMPARE(desktop.openedFolders.size(), 2);
}

// A missing folder counts as empty; a hidden file, an empty subfolder and a dangling link all
// count as content.
void TestClassExtraction::isFolderEmpty_data()
{
    QTest::addColumn<QString>("content"); // "file", "hidden", "folder", "link" or nothing
    QTest::addColumn<bool>("empty");
    QTest::newRow("nothing in it") << QString() << true;
    QTest::newRow("a file") << u"file"_qs << false;
    QTest::newRow("a hidden file") << u"hidden"_qs << false;
    QTest::newRow("an empty folder") << u"folder"_qs << false;
    QTest::newRow("a dangling link") << u"link"_qs << false;
    QTest::newRow("not there") << u"gone"_qs << true;
}

void TestClassExtraction::isFolderEmpty()
{
    QFETCH(QString, content);
    QFETCH(bool, empty);
    const QString folder = at(u"probe"_qs);
    // The "gone" case creates nothing at all.
    if (content != u"gone")
        QVERIFY(QDir().mkpath(folder));
    if (content == u"file")
        QVERIFY(writeFile(folder + u"/f"_qs, "x"));
    else if (content == u"hidden")
        QVERIFY(writeFile(folder + u"/.f"_qs, "x"));
    else if (content == u"folder")
        QVERIFY(QDir().mkpath(folder + u"/sub"_qs));
    else if (content == u"link")
        QVERIFY(QFile::link(at(u"nowhere"_qs), folder + u"/l"_qs));
    QCOMPARE(IsFolderEmpty(folder), empty);
}

// Whether the desktop has a file-manager service decides if the parent folder is also opened.
void TestClassExtraction::reveal_data()
{
    QTest::addColumn<bool>("fileManagerThere");
    QTest::newRow("the file manager selects it") << true;
    QTest::newRow("no file manager service: its folder opens") << false;
}

void TestClassExtraction::reveal()
{
    QFETCH(bool, fileManagerThere);
    RecordingDesktop desktop;
    desktop.fileManagerThere = fileManagerThere;
    const QString file = at(u"mod/a/名字 with space.class"_qs);
    // In both cases exactly one item is asked to be shown; only without the service is the parent
    // folder opened as well.
    RevealInFileManager(desktop, file);
    QCOMPARE(desktop.shownItems.size(), 1);
    QCOMPARE(desktop.shownItems.first().size(), 1);
    QCOMPARE(QUrl(desktop.shownItems.first().first()).toLocalFile(), file);
    QVERIFY(desktop.shownItems.first().first().startsWith(u"file:///"_qs));
    QCOMPARE(desktop.openedFolders, fileManagerThere ? QStringList() : QStringList{at(u"mod/a"_qs)});
}

QTEST_GUILESS_MAIN(TestClassExtraction)
#include "tst_class_extraction.moc"
