// The folder search and the mod folder index: the order of a folder's files and its sub-folders, the
// mask without regard to case, hidden entries and symbolic links passed over, folders that cannot be
// read, names that are not UTF-8 and a tree deeper than the system opens (each named with its reason),
// a very deep tree, the sections' order and exact names, and a walk stopped from its progress.

#include "DeepTree.h"
#include "TestSupport.h"
#include "modfolder/ModIndex.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace orvane;
using namespace orvane::test;

namespace
{

// The mod tree every test starts from, relative to the mod folder. X.class is no class at all: the
// search goes by name only.
const QStringList kFiles = {
    QStringLiteral("A.class"),        QStringLiteral("Foo.CLASS"),         QStringLiteral("X.class"),
    QStringLiteral("readme.txt"),     QStringLiteral(".Hidden.class"),     QStringLiteral("a/Foo.class"),
    QStringLiteral("a/deep/B.class"), QStringLiteral("a/deep/image.png"),  QStringLiteral("b/Foo.class"),
    QStringLiteral("b/A.class"),      QStringLiteral(".hidden/Foo.class"),
};

} // namespace

class TestModIndex : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void init();
    void cleanup();

    void searchFindsByMask_data();
    void searchFindsByMask();
    void folderFilesComeBeforeSubFolders();
    void unreadableFolderAddsNothing();
    void namesThatAreNotUtf8();
    void veryDeepTree();
    void treePastThePathLimit();
    void cancelFromProgress();
    void maskMatching_data();
    void maskMatching();
    void rowsFollowTheSections_data();
    void rowsFollowTheSections();
    void folderWithoutClassFiles();

  private:
    QString mod(const QString &relative = {}) const
    {
        return relative.isEmpty() ? dir_->filePath(QStringLiteral("mod"))
                                  : dir_->filePath(u"mod/"_qs + relative);
    }
    QStringList relative(const QStringList &paths) const
    {
        QStringList out;
        for (const QString &p : paths)
            out.append(QDir(mod()).relativeFilePath(p));
        return out;
    }

    std::unique_ptr<QTemporaryDir> dir_;
};

void TestModIndex::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    for (const QString &file : kFiles) {
        QVERIFY(QDir().mkpath(QFileInfo(mod(file)).absolutePath()));
        QVERIFY(writeFile(mod(file), file == u"X.class" ? "not a class" : makeClassBytes({"Hello"})));
    }
    // A link that leads back up to the mod folder would loop; one to a file would list it twice.
    QVERIFY(QFile::link(mod(), mod(QStringLiteral("a/loop"))));
    QVERIFY(QFile::link(mod(QStringLiteral("a/Foo.class")), mod(QStringLiteral("Linked.class"))));
    QVERIFY(QFile::link(dir_->path(), mod(QStringLiteral("outside"))));
}

void TestModIndex::cleanup()
{
    // A tree past the path limit is more than the temporary folder can remove by paths.
    QVERIFY(removeDeepTree(dir_->filePath(u"deep"_qs)));
    dir_.reset();
}

void TestModIndex::searchFindsByMask_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<QStringList>("found"); // in any order

    QTest::newRow("*.class, letters of any case")
        << u"*.class"_qs << false
        << QStringList{u"A.class"_qs,        u"Foo.CLASS"_qs,   u"X.class"_qs,  u"a/Foo.class"_qs,
                       u"a/deep/B.class"_qs, u"b/Foo.class"_qs, u"b/A.class"_qs};
    QTest::newRow("hidden asked for")
        << u"*.class"_qs << true
        << QStringList{u"A.class"_qs,       u"Foo.CLASS"_qs,   u"X.class"_qs,
                       u".Hidden.class"_qs, u"a/Foo.class"_qs, u"a/deep/B.class"_qs,
                       u"b/Foo.class"_qs,   u"b/A.class"_qs,   u".hidden/Foo.class"_qs};
    QTest::newRow("a wildcard mask") << u"?oo.*"_qs << false
                                     << QStringList{u"Foo.CLASS"_qs, u"a/Foo.class"_qs, u"b/Foo.class"_qs};
    QTest::newRow("every file") << u"*"_qs << false
                                << QStringList{
                                       u"A.class"_qs,          u"Foo.CLASS"_qs,   u"X.class"_qs,
                                       u"readme.txt"_qs,       u"a/Foo.class"_qs, u"a/deep/B.class"_qs,
                                       u"a/deep/image.png"_qs, u"b/Foo.class"_qs, u"b/A.class"_qs};
}

void TestModIndex::searchFindsByMask()
{
    QFETCH(QString, mask);
    QFETCH(bool, hidden);
    QFETCH(QStringList, found);

    QStringList paths =
        FindFilesRecursive(mod() + u'/' + mask, hidden ? SearchAttribute::Hidden : SearchAttributes());

    for (const QString &p : std::as_const(paths))
        QVERIFY2(p.startsWith(mod() + u'/') && !p.contains(u'\\'), qPrintable(p));
    paths = relative(paths);
    QCOMPARE(paths.size(), found.size());
    paths.sort();
    found.sort();
    QCOMPARE(paths, found);
}

// A folder's own files come first, then each sub-folder with everything below it before the next.
void TestModIndex::folderFilesComeBeforeSubFolders()
{
    const QStringList paths = relative(FindFilesRecursive(mod() + u"/*.class"_qs));
    QCOMPARE(paths.size(), 7);
    const auto at = [&](const char16_t *p) { return paths.indexOf(QString::fromUtf16(p)); };
    for (const char16_t *top : {u"A.class", u"Foo.CLASS", u"X.class"})
        QVERIFY(at(top) < 3);
    QVERIFY(at(u"a/Foo.class") < at(u"a/deep/B.class"));
    const QList<qsizetype> underA = {at(u"a/Foo.class"), at(u"a/deep/B.class")};
    const QList<qsizetype> underB = {at(u"b/Foo.class"), at(u"b/A.class")};
    const bool aFirst =
        *std::max_element(underA.begin(), underA.end()) < *std::min_element(underB.begin(), underB.end());
    const bool bFirst =
        *std::max_element(underB.begin(), underB.end()) < *std::min_element(underA.begin(), underA.end());
    QVERIFY2(aFirst || bFirst, qPrintable(paths.join(u' ')));
    // One walk gives the same order as another.
    QCOMPARE(relative(FindFilesRecursive(mod() + u"/*.class"_qs)), paths);
}

void TestModIndex::unreadableFolderAddsNothing()
{
#ifdef Q_OS_UNIX
    if (::geteuid() == 0)
        QSKIP("the superuser reads every folder");
    QVERIFY(QFile::setPermissions(mod(QStringLiteral("a")), QFileDevice::Permissions()));
    FolderSearch search;
    const QStringList paths = relative(search.run(mod() + u"/*.class"_qs));
    QFile::setPermissions(mod(QStringLiteral("a")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QStringList sorted = paths;
    sorted.sort();
    QCOMPARE(sorted, (QStringList{u"A.class"_qs, u"Foo.CLASS"_qs, u"X.class"_qs, u"b/A.class"_qs,
                                  u"b/Foo.class"_qs}));
    // The folder may hold classes of the mod: it is named, with the reason.
    QCOMPARE(search.skipped(), (QList<FolderSearch::Skipped>{{mod(u"a"_qs), u"没有读取该文件夹的权限"_qs}}));
#else
    QSKIP("folder permissions are POSIX here");
#endif
}

// Names the system gives as bytes that are not UTF-8 name no path: the walk passes them over, names
// them with their bytes, and goes on. A file the mask does not take is no concern of the walk.
void TestModIndex::namesThatAreNotUtf8()
{
#ifdef Q_OS_UNIX
    const QByteArray base = QFile::encodeName(mod());
    const QByteArray badFolder = base + "/bad\xfe";
    if (::mkdir(badFolder.constData(), 0700) != 0)
        QSKIP("this file system takes no such name");
    for (const QByteArray &file : {QByteArray(badFolder + "/In.class"), QByteArray(base + "/b\xff.class"),
                                   QByteArray(base + "/notes\xff.txt")}) {
        const int fd = ::open(file.constData(), O_CREAT | O_WRONLY, 0600);
        QVERIFY(fd >= 0);
        ::close(fd);
    }
    FolderSearch search;
    QStringList paths = relative(search.run(mod() + u"/*.class"_qs));
    paths.sort();
    QCOMPARE(paths, (QStringList{u"A.class"_qs, u"Foo.CLASS"_qs, u"X.class"_qs, u"a/Foo.class"_qs,
                                 u"a/deep/B.class"_qs, u"b/A.class"_qs, u"b/Foo.class"_qs}));
    QStringList skipped;
    for (const FolderSearch::Skipped &place : search.skipped())
        skipped.append(place.path + u'\t' + place.reason);
    skipped.sort();
    QCOMPARE(skipped,
             (QStringList{mod(u"b\\xFF.class\t文件名不是有效的UTF-8，无法打开"_qs),
                          mod(u"bad\\xFE\t文件夹名不是有效的UTF-8，无法打开，其中的文件都未搜索"_qs)}));
#else
    QSKIP("file names are UTF-16 here");
#endif
}

void TestModIndex::veryDeepTree()
{
    // 1,500 levels: a walk that called itself per level would be deep, one that kept no stack of its own
    // would not end.
    QString path = dir_->filePath(QStringLiteral("deep"));
    for (int level = 0; level < 1500; ++level)
        path += QStringLiteral("/d");
    QVERIFY(QDir().mkpath(path));
    QVERIFY(writeFile(path + u"/Bottom.class"_qs, "x"));
    const QStringList found = FindFilesRecursive(dir_->filePath(QStringLiteral("deep/*.class")));
    QCOMPARE(found, QStringList{path + u"/Bottom.class"_qs});
}

// A tree deeper than the longest path the system opens: the classes within reach are found, and the
// first class and the first folder past the limit are named with the reason, never dropped unsaid.
void TestModIndex::treePastThePathLimit()
{
    const qsizetype limit = maxPathBytes();
    if (limit == 0)
        QSKIP("the tree is built with POSIX calls relative to a folder");
    const QString root = dir_->filePath(u"deep"_qs);
    QVERIFY(QDir().mkpath(root + u"/near"_qs));
    QVERIFY(writeFile(root + u"/near/Near.class"_qs, "x"));
    // The deepest folder a path still opens: a class in it is too long a path, and so is a folder.
    const QString edge = makeDeepFolder(root, foldersToLength(root, limit - 5), {"Far.class", "x"});
    QVERIFY(!edge.isEmpty());
    QVERIFY(!makeDeepFolder(edge, {"further", "on"}, {"Beyond.class", "x"}).isEmpty());

    FolderSearch search;
    const QStringList found = search.run(root + u"/*.class"_qs);

    QCOMPARE(found, QStringList{root + u"/near/Near.class"_qs});
    const QString tooLong = u"路径过长（%1字节，系统最多能打开%2字节的路径），无法打开"_qs;
    QCOMPARE(search.skipped(),
             (QList<FolderSearch::Skipped>{{edge + u"/Far.class"_qs, tooLong.arg(limit + 5).arg(limit)},
                                           {edge + u"/further"_qs, tooLong.arg(limit + 3).arg(limit)}}));
}

void TestModIndex::cancelFromProgress()
{
    FolderSearch search;
    int calls = 0;
    search.setProgress([&](int read, int known, int found, const QString &folder) {
        ++calls;
        QVERIFY(read <= known);
        QVERIFY(found >= 0);
        QVERIFY(!folder.isEmpty());
        search.cancel();
    });
    QVERIFY(search.run(mod() + u"/*.class"_qs).isEmpty());
    QVERIFY(search.cancelled());
    QCOMPARE(calls, 1);

    ModFolderIndexer indexer;
    indexer.setProgress([&](int, int, int, const QString &) { indexer.cancel(); });
    const ModIndexResult result = indexer.run(mod(), {u"A.class"_qs});
    QVERIFY(result.cancelled);
    QVERIFY(result.ModClassList.isEmpty());
}

void TestModIndex::maskMatching_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<bool>("matches");

    QTest::newRow("suffix") << u"Foo.class"_qs << u"*.class"_qs << true;
    QTest::newRow("suffix, upper case") << u"Foo.CLASS"_qs << u"*.class"_qs << true;
    QTest::newRow("suffix, mixed case") << u"Foo.ClAsS"_qs << u"*.class"_qs << true;
    QTest::newRow("longer extension") << u"Foo.classes"_qs << u"*.class"_qs << false;
    QTest::newRow("no dot") << u"Fooclass"_qs << u"*.class"_qs << false;
    QTest::newRow("bak") << u"Foo.class.bak"_qs << u"*.class"_qs << false;
    QTest::newRow("question mark") << u"Foo.class"_qs << u"F?o.class"_qs << true;
    QTest::newRow("question mark, too short") << u"Fo.class"_qs << u"F?o.class"_qs << false;
    QTest::newRow("non-ASCII, case folded") << u"Ärger.CLASS"_qs << u"ä*.class"_qs << true;
}

void TestModIndex::maskMatching()
{
    QFETCH(QString, name);
    QFETCH(QString, mask);
    QFETCH(bool, matches);
    QCOMPARE(MatchesNameMask(name, mask), matches);
}

void TestModIndex::rowsFollowTheSections_data()
{
    QTest::addColumn<QStringList>("sections");
    QTest::addColumn<QStringList>("names"); // FileName of each row, in order

    QTest::newRow("sections' order, not the folders'")
        << QStringList{u"B.class"_qs, u"A.class"_qs}
        << QStringList{u"B.class"_qs, u"A.class"_qs, u"A.class"_qs};
    QTest::newRow("two files of one name")
        << QStringList{u"Foo.class"_qs} << QStringList{u"Foo.class"_qs, u"Foo.class"_qs};
    QTest::newRow("exact case only") << QStringList{u"Foo.CLASS"_qs, u"foo.class"_qs}
                                     << QStringList{u"Foo.CLASS"_qs};
    QTest::newRow("hidden files are not found") << QStringList{u".Hidden.class"_qs} << QStringList();
    QTest::newRow("a section named twice lists its files twice")
        << QStringList{u"X.class"_qs, u"X.class"_qs} << QStringList{u"X.class"_qs, u"X.class"_qs};
    QTest::newRow("none named") << QStringList{u"Other.class"_qs} << QStringList();
}

void TestModIndex::rowsFollowTheSections()
{
    QFETCH(QStringList, sections);
    QFETCH(QStringList, names);

    const QStringList searched = FindFilesRecursive(mod() + u"/*.class"_qs);
    const ModIndexResult result = IndexModFolder(mod(), sections);

    QVERIFY(!result.cancelled);
    QVERIFY(result.foundClassFiles);
    QStringList rowNames;
    QList<qsizetype> searchOrder;
    for (const ModClassEntry &row : result.ModClassList) {
        rowNames.append(row.FileName);
        QCOMPARE(QFileInfo(row.Path).fileName(), row.FileName);
        searchOrder.append(searched.indexOf(row.Path));
        QVERIFY(searchOrder.last() >= 0);
    }
    QCOMPARE(rowNames, names);
    // Rows of one name keep the search's order.
    for (int i = 1; i < rowNames.size(); ++i) {
        if (rowNames[i] == rowNames[i - 1] && sections.count(rowNames[i]) == 1)
            QVERIFY(searchOrder[i - 1] < searchOrder[i]);
    }
}

void TestModIndex::folderWithoutClassFiles()
{
    QVERIFY(QDir().mkpath(dir_->filePath(QStringLiteral("empty/sub"))));
    QVERIFY(writeFile(dir_->filePath(QStringLiteral("empty/sub/readme.txt")), "x"));
    const ModIndexResult none = IndexModFolder(dir_->filePath(QStringLiteral("empty")), {u"A.class"_qs});
    QVERIFY(!none.foundClassFiles);
    QVERIFY(none.ModClassList.isEmpty());

    const ModIndexResult missing = IndexModFolder(dir_->filePath(QStringLiteral("gone")), {u"A.class"_qs});
    QVERIFY(!missing.foundClassFiles);
    QVERIFY(!missing.cancelled);
}

QTEST_GUILESS_MAIN(TestModIndex)
#include "tst_mod_index.moc"
