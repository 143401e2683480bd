// Writing a jar anew: every unchanged entry byte for byte as it was (local header, data, data
// descriptor, directory record), changed entries deflated in their place with their names and times,
// the archive comment, the backup; and a failure at any point leaves the jar as it was.

#include "BadFiles.h"
#include "JarCheck.h"
#include "OrdinaryUser.h"
#include "TestSupport.h"
#include "ZipBuilder.h"
#include "archive/JarArchive.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <optional>

using namespace orvane;
using namespace orvane::test;

namespace
{

using Changes = QHash<QString, QByteArray>;

// The central record with its local header offset (bytes 42 to 45) blanked: the one field an entry
// after a changed one must change.
QByteArray withoutOffset(QByteArray central)
{
    // replace() swaps four bytes for four, so the record keeps its length; two directory records
    // that differ only in where their entry's local header starts then compare equal.
    central.replace(42, 4, QByteArray(4, '\0'));
    return central;
}

// The local header's fields from the version to the name's length, and its name and extra field.
struct LocalHeader {
    // The CRC and the two sizes are left out, since a changed entry is bound to get new ones; only
    // the fields a rewrite must keep are read.
    quint16 flags = 0, method = 0, time = 0, date = 0;
    QByteArray name, extra;
};
// Reads at fixed offsets of a local header: flags at 6, method at 8, time at 10, date at 12, name
// length at 26, extra length at 28, name from 30. For a 13-byte name such as a/b/Foo.class, the
// extra field starts at byte 43.
LocalHeader localHeaderOf(const QByteArray &span)
{
    LocalHeader h;
    h.flags = u16At(span, 6);
    h.method = u16At(span, 8);
    h.time = u16At(span, 10);
    h.date = u16At(span, 12);
    h.name = span.mid(30, u16At(span, 26));
    h.extra = span.mid(30 + h.name.size(), u16At(span, 28));
    return h;
}

// Python's zipfile reads the archive as a second, independent reader and checks every entry's CRC.
void checkWithPython(const QString &path, const Changes &changes)
{
    // Without python3 on the path the second reader is skipped and the test still passes on the
    // program's own checks.
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        return;
    // The new bytes go by their size and CRC: forty classes of bytes would not fit on a command line.
    QStringList args{
        QStringLiteral("-c"),
        QStringLiteral("import sys, zipfile, zlib\n"
                       "z = zipfile.ZipFile(sys.argv[1])\n"
                       "bad = z.testzip()\n"
                       "if bad: sys.exit('bad entry ' + bad)\n"
                       "for name, size, crc in zip(sys.argv[2::3], sys.argv[3::3], sys.argv[4::3]):\n"
                       "    data = z.read(name)\n"
                       "    if len(data) != int(size) or zlib.crc32(data) != int(crc):\n"
                       "        sys.exit('differs: ' + name)\n"),
        path};
    // Each change adds three arguments (name, size, CRC), which the script takes by a stride of
    // three from argv[2]. Two changes fill argv[2] to argv[7].
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        args << it.key() << QString::number(it->size()) << QString::number(crc32(*it));
    // sys.exit with a string writes it to stderr and exits with 1, so a bad entry fails the check
    // with the script's message.
    const ProcessResult checked = runProgram(python, args);
    QVERIFY2(checked.exitCode == 0, checked.err.constData());
}

// Compares the jar before and after a write: the same entries in the same order, the unchanged ones
// byte for byte, the changed ones deflated with their new bytes and their old name, times and fields.
void compareWritten(const QByteArray &before, const QByteArray &after, const Changes &changes,
                    const QString &path)
{
    const RawZip old = readRawZip(before);
    const RawZip now = readRawZip(after);
    QVERIFY(old.ok);
    QVERIFY(now.ok);
    // Entries are paired by their index in the central directory, so the writer must keep the
    // directory order as well as the count.
    QCOMPARE(now.entries.size(), old.entries.size());
    QList<quint32> oldFileOrder, newFileOrder;
    for (int i = 0; i < old.entries.size(); ++i) {
        const RawEntry &o = old.entries[i];
        const RawEntry &n = now.entries[i];
        QCOMPARE(n.name, o.name);
        // The local offsets are gathered here and turned into ranks below, since the directory
        // order may differ from the order of the entries in the file.
        oldFileOrder.append(o.localOffset);
        newFileOrder.append(n.localOffset);
        if (!changes.contains(QString::fromUtf8(o.name))) {
            // An unchanged entry's whole span must be the same bytes, descriptor included; its
            // directory record may differ only in the blanked offset.
            QCOMPARE(n.span, o.span);
            QCOMPARE(withoutOffset(n.central), withoutOffset(o.central));
            continue;
        }
        const LocalHeader oh = localHeaderOf(o.span), nh = localHeaderOf(n.span);
        // Method 8 is deflate: every changed entry is deflated, even one that was stored before.
        QCOMPARE(nh.method, quint16(8));
        // Bits 1 to 3 are cleared: the deflate option bits and the data descriptor bit. Old flags
        // of 0x0808 must become 0x0800; every other bit, UTF-8 names among them, stays.
        QCOMPARE(nh.flags, quint16(oh.flags & ~0x000E));
        QCOMPARE(nh.time, oh.time);
        QCOMPARE(nh.date, oh.date);
        QCOMPARE(nh.name, oh.name);
        QCOMPARE(nh.extra, oh.extra);
        // Directory record: made by, times, name, extra field, comment and attributes stay.
        QCOMPARE(n.central.left(6), o.central.left(6));
        QCOMPARE(u16At(n.central, 10), quint16(8));
        QCOMPARE(n.central.mid(12, 4), o.central.mid(12, 4));
        // Bytes 28 to 41: name, extra and comment lengths, disk number, internal and external
        // attributes.
        QCOMPARE(n.central.mid(28, 14), o.central.mid(28, 14));
        // From byte 46 on come the name, extra field and comment themselves.
        QCOMPARE(n.central.mid(46), o.central.mid(46));
    }
    // The entries lie in the file in the order they lay in before.
    auto rankOf = [](QList<quint32> offsets) {
        QList<quint32> sorted = offsets;
        std::sort(sorted.begin(), sorted.end());
        QList<qsizetype> ranks;
        for (const quint32 o : offsets)
            ranks.append(sorted.indexOf(o));
        return ranks;
    };
    QCOMPARE(rankOf(newFileOrder), rankOf(oldFileOrder));
    // The end record differs in where the directory starts, and keeps the archive comment.
    QCOMPARE(now.endRecord.left(16), old.endRecord.left(16));
    // From byte 20 on: the comment length and the archive comment.
    QCOMPARE(now.endRecord.mid(20), old.endRecord.mid(20));

    JarArchive jar;
    const JarError opened = jar.open(path);
    QVERIFY2(opened.ok(), qPrintable(opened.Message));
    // Each changed entry is read back through the program's own reader and must give exactly the
    // bytes that were written.
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        QByteArray bytes;
        const JarError read = jar.read(it.key(), bytes, 1 << 20);
        QVERIFY2(read.ok(), qPrintable(read.Message));
        QCOMPARE(bytes, *it);
    }
    checkWithPython(path, changes);
}

// Each value picks one setup in failureLeavesJarAsItWas; every case must end in an error with the
// jar's bytes untouched.
enum class Failure {
    BackupFolder,
    BackupLink,
    BackupPipe,
    DiskFullAtOnce,
    DiskFullMidway,
    DiskFullAtTheEnd,
    FolderGone,
    FolderMovedBeforeWriting,
    NoSuchEntry,
    FolderEntry,
    NewBytesPackTooWell,
    ReplacedAfterOpen, // the jar is written from an archive opened before another program replaced it
    ReadOnlyJar,       // its owner may not write it, though the folder takes a new file
};

// The files of a small mod below `content`, as a jar tool packs them: Foo and Bar in a/b, and a
// language file of `langCopies` lines (many, so that it deflates).
bool putModContent(const QString &content, const QByteArray &foo, int langCopies)
{
    // The steps are joined by &&, so the first that fails stops the rest and the whole call
    // returns false. One language line is 14 bytes, so 30 copies make 420 bytes.
    return QDir().mkpath(content + QStringLiteral("/a/b")) &&
           QDir().mkpath(content + QStringLiteral("/assets/mod/lang")) &&
           writeFile(content + QStringLiteral("/a/b/Foo.class"), foo) &&
           writeFile(content + QStringLiteral("/a/b/Bar.class"), makeClassBytes({"Other"})) &&
           writeFile(content + QStringLiteral("/assets/mod/lang/en_us.json"),
                     QByteArray("{\"a\": \"Gear\"}\n").repeated(langCopies));
}

} // namespace

// Needed so that QTest::addColumn and QFETCH can carry Failure values.
Q_DECLARE_METATYPE(Failure)

class TestJarWrite : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    // QTest runs each _data slot first and then the test of the same name once per row.
    void keepsUnchangedEntriesRaw_data();
    void keepsUnchangedEntriesRaw();
    void failureLeavesJarAsItWas_data();
    void failureLeavesJarAsItWas();
    void jarToolArchive();
    void infoZipArchive_data();
    void infoZipArchive();
    void namesDamagedCopies_data();
    void namesDamagedCopies();
};

void TestJarWrite::keepsUnchangedEntriesRaw_data()
{
    QTest::addColumn<ZipRecipe>("recipe");
    QTest::addColumn<Changes>("changes");
    QTest::addColumn<bool>("backup");

    // The sample's entries are referred to by name below; each changed name must be one of them,
    // or the write would fail.
    const ZipRecipe sample = sampleJarRecipe();
    const QByteArray bigger = makeClassBytes({"你好", "世界", "能量：%d FE", "a longer text than before"});
    QTest::newRow("a class in the middle grows")
        << sample << Changes{{QStringLiteral("a/b/Foo.class"), bigger}} << true;
    // The manifest's new content is a single byte, so every entry after it moves toward the start
    // of the file.
    QTest::newRow("the first file shrinks")
        << sample << Changes{{QStringLiteral("META-INF/MANIFEST.MF"), "M"}} << true;
    QTest::newRow("the last entry") << sample << Changes{{QStringLiteral("a/b/Baz.class"), bigger}} << true;
    QTest::newRow("a stored class") << sample << Changes{{QStringLiteral("a/b/Bar.class"), bigger}} << true;
    // An empty change is still written as a deflated entry with a size of zero.
    QTest::newRow("emptied") << sample << Changes{{QStringLiteral("assets/mod/lang/en_us.json"), {}}} << true;
    QTest::newRow("several at once") << sample
                                     << Changes{{QStringLiteral("a/b/Foo.class"), bigger},
                                                {QStringLiteral("a/b/Bar.class"), "short"},
                                                {QStringLiteral("assets/mod/lang/中文.txt"),
                                                 bigger.repeated(50)}}
                                     << true;
    // Over a MiB of new bytes in all: packed on as many threads as there are cores.
    ZipRecipe many;
    Changes manyChanges;
    // Each new class holds the 13-byte UTF-8 text repeated 3000 times, about 39000 bytes; forty of
    // them make about 1.5 MB.
    for (int i = 0; i < 40; ++i) {
        ZipEntryRecipe &e = many.entries.emplaceBack();
        e.name = "a/Class" + QByteArray::number(i) + ".class";
        e.data = makeClassBytes({"Text " + QByteArray::number(i)});
        manyChanges.insert(QString::fromUtf8(e.name),
                           makeClassBytes({QByteArray("新的文本 ").repeated(3000) + QByteArray::number(i)}));
    }
    QTest::newRow("forty classes at once") << many << manyChanges << true;
    // With no changes the file must come out byte for byte as it was.
    QTest::newRow("nothing") << sample << Changes{} << true;
    QTest::newRow("without a backup")
        << sample << Changes{{QStringLiteral("a/b/Foo.class"), bigger}} << false;
    QTest::newRow("Info-ZIP's headers: the real size, the CRC and packed size after the data")
        << infoZipJarRecipe()
        << Changes{{QStringLiteral("a/b/Foo.class"), bigger}, {QStringLiteral("a/b/Bar.class"), "short"}}
        << true;
    ZipRecipe stub = sample;
    // The launcher script sits before the first local header, so every offset in the archive
    // points past it.
    stub.prefix = "#!/bin/sh\nexec java -jar \"$0\" \"$@\"\n";
    QTest::newRow("launcher before the first entry")
        << stub << Changes{{QStringLiteral("a/b/Foo.class"), bigger}} << true;
    ZipRecipe reordered = sample;
    // The directory lists the sample's eight entries in a different order from the one they lie in
    // within the file, so pairing by directory index and ranking by file offset differ.
    reordered.centralOrder = {3, 0, 1, 2, 7, 4, 5, 6};
    QTest::newRow("directory in another order than the file")
        << reordered
        << Changes{{QStringLiteral("META-INF/MANIFEST.MF"), bigger}, {QStringLiteral("a/b/Baz.class"), "z"}}
        << true;
}

void TestJarWrite::keepsUnchangedEntriesRaw()
{
    QFETCH(ZipRecipe, recipe);
    QFETCH(Changes, changes);
    QFETCH(bool, backup);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("mod.jar"));
    const QByteArray before = buildZip(recipe).bytes;
    QVERIFY(writeFile(path, before));
    QVERIFY(QFile::setPermissions(path,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    const FileState opened = FileState::of(path);

    JarWriteOptions options;
    options.backup = backup;
    const JarError error = WriteJar(path, changes, options);
    QVERIFY2(error.ok(), qPrintable(error.Message));

    const QByteArray after = readFile(path);
    // When nothing changes, the writer must leave the file byte for byte as it was.
    if (changes.isEmpty())
        QCOMPARE(after, before);
    compareWritten(before, after, changes, path);
    QCOMPARE(FileState::of(path).mode, opened.mode);
    if (backup) {
        // The backup holds the jar as it was before the write; the folder listing shows no
        // temporary file stays behind.
        QCOMPARE(readFile(path + QStringLiteral(".bak")), before);
        QCOMPARE(folderContents(dir.path()),
                 (QStringList{QStringLiteral("mod.jar"), QStringLiteral("mod.jar.bak")}));
    } else {
        QCOMPARE(folderContents(dir.path()), QStringList{QStringLiteral("mod.jar")});
    }
}

void TestJarWrite::failureLeavesJarAsItWas_data()
{
    QTest::addColumn<Failure>("failure");
    QTest::addColumn<QString>("why"); // %1 the jar, %2 its backup
    const QString notWritten = QStringLiteral("。【mod.jar】未保存");
    QTest::newRow("backup is a folder")
        << Failure::BackupFolder << QStringLiteral("备份位置【%2】是一个文件夹，不会写入") + notWritten;
    QTest::newRow("backup is a link")
        << Failure::BackupLink << QStringLiteral("备份位置【%2】是一个链接，不会写入") + notWritten;
    QTest::newRow("backup is a pipe")
        << Failure::BackupPipe << QStringLiteral("备份位置【%2】不是普通文件，不会写入") + notWritten;
    const QString diskFull = QStringLiteral("无法写入【%1】：磁盘已满");
    QTest::newRow("disk full at once") << Failure::DiskFullAtOnce << diskFull;
    QTest::newRow("disk full midway") << Failure::DiskFullMidway << diskFull;
    QTest::newRow("disk full at the last byte") << Failure::DiskFullAtTheEnd << diskFull;
    QTest::newRow("folder gone") << Failure::FolderGone << QStringLiteral("无法打开【%1】：文件不存在");
    QTest::newRow("folder moved just before writing")
        << Failure::FolderMovedBeforeWriting << QStringLiteral("无法写入【%1】：");
    QTest::newRow("no such entry") << Failure::NoSuchEntry
                                   << QStringLiteral("【%1】中没有条目【a/b/Missing.class】，jar未改动");
    QTest::newRow("a folder entry") << Failure::FolderEntry
                                    << QStringLiteral(
                                           "【%1】中的条目【a/】是文件夹，不能写入内容，jar未改动");
    QTest::newRow("new bytes pack over 1000 to 1")
        << Failure::NewBytesPackTooWell
        << QStringLiteral("【%1】中的条目【a/b/Foo.class】写入后声明的大小为10485760字节，是压缩后");
    QTest::newRow("replaced after the archive was opened")
        << Failure::ReplacedAfterOpen << QStringLiteral("【%1】在打开后已被其他程序修改，jar未改动");
    QTest::newRow("read-only jar") << Failure::ReadOnlyJar
                                   << QStringLiteral(
                                          "无法写入【%1】：这个文件是只读的，或没有写入它的权限，jar未改动");
}

void TestJarWrite::failureLeavesJarAsItWas()
{
    QFETCH(Failure, failure);
    QFETCH(QString, why);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("mods"));
    const QString moved = dir.filePath(QStringLiteral("moved"));
    QVERIFY(QDir().mkpath(folder));
    // The jar lives in its own folder, mods, so that folder can be moved away in the FolderGone
    // and FolderMovedBeforeWriting cases.
    const QString path = folder + QStringLiteral("/mod.jar");
    const QString backup = path + QStringLiteral(".bak");
    const QByteArray before = buildZip(sampleJarRecipe()).bytes;
    QVERIFY(writeFile(path, before));

    Changes changes{{QStringLiteral("a/b/Foo.class"), makeClassBytes({"新的文本"})}};
    JarWriteOptions options;
    // By default both the jar and its backup are expected. For the three backup cases the second
    // name is the folder, link or pipe placed there, which must remain.
    QStringList expectedFiles{QStringLiteral("mod.jar"), QStringLiteral("mod.jar.bak")};
    // jarNow is where the jar ends up and bytesNow what it must still hold there; backupMade says
    // a .bak with the old bytes must exist.
    QString jarNow = path;
    QByteArray bytesNow = before;
    JarArchive opened;
    bool backupMade = false;
    bool asNobody = false;
    switch (failure) {
    case Failure::BackupFolder:
        QVERIFY(QDir().mkpath(backup));
        break;
    case Failure::BackupLink:
        QVERIFY(writeFile(dir.filePath(QStringLiteral("elsewhere")), "not to be touched"));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("elsewhere")), backup));
        break;
    case Failure::BackupPipe:
        // makeBadFile returns a reason when it cannot make a named pipe here; the row is then
        // skipped.
        if (const QString cannot = makeBadFile(BadFile::Fifo, backup, {}); !cannot.isEmpty())
            QSKIP(qPrintable(cannot));
        break;
    case Failure::DiskFullAtOnce:
        // failAfterBytes makes writing fail after that many bytes; 0 fails at the first byte,
        // after the backup is already in place.
        options.failAfterBytes = 0;
        backupMade = true;
        break;
    case Failure::DiskFullMidway:
        options.failAfterBytes = before.size() / 2;
        backupMade = true;
        break;
    case Failure::DiskFullAtTheEnd: {
        // The size the new jar has: written once to a copy.
        const QString copy = dir.filePath(QStringLiteral("copy.jar"));
        QVERIFY(writeFile(copy, before));
        JarWriteOptions once;
        once.backup = false;
        QVERIFY(WriteJar(copy, changes, once).ok());
        options.failAfterBytes = QFileInfo(copy).size() - 1;
        QVERIFY(QFile::remove(copy));
        backupMade = true;
        break;
    }
    case Failure::FolderGone:
        // With the folder renamed before the call the jar cannot be opened at all, so no backup is
        // made either.
        QVERIFY(QDir().rename(folder, moved));
        jarNow = moved + QStringLiteral("/mod.jar");
        expectedFiles = QStringList{QStringLiteral("mod.jar")};
        break;
    case Failure::FolderMovedBeforeWriting:
        options.beforeWriting = [&]() { QVERIFY(QDir().rename(folder, moved)); };
        jarNow = moved + QStringLiteral("/mod.jar");
        backupMade = true;
        break;
    case Failure::NoSuchEntry:
        changes = {{QStringLiteral("a/b/Missing.class"), "x"}};
        expectedFiles = QStringList{QStringLiteral("mod.jar")};
        break;
    case Failure::FolderEntry:
        changes = {{QStringLiteral("a/"), "x"}};
        expectedFiles = QStringList{QStringLiteral("mod.jar")};
        break;
    case Failure::NewBytesPackTooWell:
        // 10 << 20 is 10485760 zero bytes, the size the expected message names; they deflate far
        // better than 1000 to 1.
        changes = {{QStringLiteral("a/b/Foo.class"), QByteArray(10 << 20, '\0')}};
        expectedFiles = QStringList{QStringLiteral("mod.jar")};
        break;
    case Failure::ReplacedAfterOpen: {
        // The archive is opened before the replacement, so its view of the jar is stale when
        // WriteJar receives it.
        QVERIFY(opened.open(path).ok());
        // Saved as most programs save: a new file renamed over the jar, which the archive still reads.
        ZipRecipe theirs = sampleJarRecipe();
        theirs.entries.removeLast();
        // The other program's version lacks the last entry; it must still be what the jar holds
        // after the refused write.
        bytesNow = buildZip(theirs).bytes;
        QString reason;
        QVERIFY2(WriteFileAtomically(path, bytesNow, reason), qPrintable(reason));
        expectedFiles = QStringList{QStringLiteral("mod.jar")};
        break;
    }
    case Failure::ReadOnlyJar:
#ifdef Q_OS_UNIX
        if (!AccessAsNobody::possible())
            QSKIP("the superuser may write any file here");
        // The folder is its owner's to write in: only the jar's own bits stand in the way.
        QVERIFY(AccessAsNobody::openToOthers(dir.path()));
        QVERIFY(AccessAsNobody::own(folder));
        QVERIFY(AccessAsNobody::own(path));
        // Read-only for everyone, while the folder stays writable for its owner.
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                                QFileDevice::ReadOther));
        // The switch to another user happens only for the write itself, in the block below.
        asNobody = true;
        expectedFiles = QStringList{QStringLiteral("mod.jar")};
        break;
#else
        QSKIP("permission bits are a Unix matter");
#endif
    }
    JarError error;
    {
#ifdef Q_OS_UNIX
        // The AccessAsNobody object lives only within this block, so the checks after it run as
        // the usual user.
        std::optional<AccessAsNobody> user;
        if (asNobody)
            user.emplace();
#endif
        // Only ReplacedAfterOpen leaves opened open; its archive is moved into WriteJar, and every
        // other case writes by path.
        error = opened.isOpen() ? WriteJar(std::move(opened), changes, options)
                                : WriteJar(path, changes, options);
    }
    QVERIFY(!error.ok());
    const QString expected =
        QString(why).replace(QStringLiteral("%1"), path).replace(QStringLiteral("%2"), backup);
    QVERIFY2(error.Message.startsWith(expected), qPrintable(error.Message));
    // The jar, wherever it now is, still holds the old bytes or, after ReplacedAfterOpen, the
    // other program's.
    QCOMPARE(readFile(jarNow), bytesNow);
    // No temporary file stays behind, and a backup only where one was made.
    QCOMPARE(folderContents(QFileInfo(jarNow).path()), expectedFiles);
    if (backupMade)
        QCOMPARE(readFile(jarNow + QStringLiteral(".bak")), before);
    // Writing through a link at the backup's place must not have reached the file it points to.
    if (failure == Failure::BackupLink)
        QCOMPARE(readFile(dir.filePath(QStringLiteral("elsewhere"))), QByteArray("not to be touched"));
}

// A jar made by the JDK's own tool: deflated entries with data descriptors, Java's marker field.
void TestJarWrite::jarToolArchive()
{
    const QString jarTool = QStandardPaths::findExecutable(QStringLiteral("jar"));
    if (jarTool.isEmpty())
        QSKIP("no jar tool here");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString content = dir.filePath(QStringLiteral("content"));
    QVERIFY(putModContent(content, makeClassBytes({"Hello", "World"}), 1));
    const QString path = dir.filePath(QStringLiteral("mod.jar"));
    // The program runs in the content folder, so the relative names a and assets pack as entries
    // a/... and assets/....
    const ProcessResult made = runProgram(
        jarTool, {QStringLiteral("cf"), path, QStringLiteral("a"), QStringLiteral("assets")}, content);
    QVERIFY2(made.exitCode == 0, made.err.constData());
    const QByteArray before = readFile(path);

    const Changes changes{{QStringLiteral("a/b/Foo.class"), makeClassBytes({"你好", "世界"})}};
    const JarError error = WriteJar(path, changes);
    QVERIFY2(error.ok(), qPrintable(error.Message));
    compareWritten(before, readFile(path), changes, path);
    QCOMPARE(readFile(path + QStringLiteral(".bak")), before);
}

void TestJarWrite::infoZipArchive_data()
{
    QTest::addColumn<bool>("toPipe");
    QTest::newRow("zip -fd") << false;
    QTest::newRow("zip writing to a pipe") << true;
}

// Jars made by Info-ZIP's zip with data descriptors, asked for (-fd) or because it writes to a pipe:
// each local header keeps the real size and leaves the CRC and packed size to the descriptor.
void TestJarWrite::infoZipArchive()
{
    QFETCH(bool, toPipe);
    const QString zip = QStandardPaths::findExecutable(QStringLiteral("zip"));
    if (zip.isEmpty())
        QSKIP("no zip here");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString content = dir.filePath(QStringLiteral("content"));
    const QByteArray foo = makeClassBytes({"Hello", "World"});
    QVERIFY(putModContent(content, foo, 30));
    const QString path = dir.filePath(QStringLiteral("mod.jar"));
    const QStringList folders{QStringLiteral("a"), QStringLiteral("assets")};
    if (toPipe) {
        // QProcess reads the program's output through a pipe.
        const ProcessResult made =
            runProgram(zip, QStringList{QStringLiteral("-qr"), QStringLiteral("-")} + folders, content);
        QVERIFY2(made.exitCode == 0, made.err.constData());
        QVERIFY(writeFile(path, made.out));
    } else {
        const ProcessResult made = runProgram(
            zip, QStringList{QStringLiteral("-qr"), QStringLiteral("-fd"), path} + folders, content);
        QVERIFY2(made.exitCode == 0, made.err.constData());
    }
    const QByteArray before = readFile(path);
    // The headers are what they are said to be: a descriptor follows, the size is there, the CRC is not.
    const RawZip raw = readRawZip(before);
    QVERIFY(raw.ok);
    const auto fooRecord = std::find_if(raw.entries.cbegin(), raw.entries.cend(),
                                        [](const RawEntry &e) { return e.name == "a/b/Foo.class"; });
    QVERIFY(fooRecord != raw.entries.cend());
    // Bit 3 of the flags says a data descriptor follows the data; the CRC at byte 14 is zero, and
    // the real size at byte 22 is there.
    QVERIFY(u16At(fooRecord->span, 6) & 0x0008);
    QCOMPARE(u32At(fooRecord->span, 14), 0u);
    QCOMPARE(u32At(fooRecord->span, 22), quint32(foo.size()));

    JarArchive opened;
    const JarError open = opened.open(path);
    QVERIFY2(open.ok(), qPrintable(open.Message));
    QByteArray bytes;
    // The reader must take the size from the header and the CRC from the descriptor; the same
    // opened archive is then moved into WriteJar.
    const JarError read = opened.read(QStringLiteral("a/b/Foo.class"), bytes, 1 << 20);
    QVERIFY2(read.ok(), qPrintable(read.Message));
    QCOMPARE(bytes, foo);

    const Changes changes{{QStringLiteral("a/b/Foo.class"), makeClassBytes({"你好", "世界"})}};
    const JarError error = WriteJar(std::move(opened), changes);
    QVERIFY2(error.ok(), qPrintable(error.Message));
    compareWritten(before, readFile(path), changes, path);
    QCOMPARE(readFile(path + QStringLiteral(".bak")), before);
}

void TestJarWrite::namesDamagedCopies_data()
{
    QTest::addColumn<ZipRecipe>("recipe");
    QTest::addColumn<Changes>("changes");
    QTest::addColumn<QStringList>("damaged");

    const ZipRecipe sample = sampleJarRecipe();
    // Copies the sample and damages a single entry, picked by its index in the recipe.
    const auto with = [&sample](int entry, const std::function<void(ZipEntryRecipe &)> &damage) {
        ZipRecipe recipe = sample;
        damage(recipe.entries[entry]);
        return recipe;
    };
    const Changes foo{{QStringLiteral("a/b/Foo.class"), makeClassBytes({"新的文本"})}};
    QTest::newRow("none") << sample << foo << QStringList();
    QTest::newRow("a packed entry of another CRC")
        << with(6, [](ZipEntryRecipe &e) { e.declaredCrc = crc32(e.data) ^ 1; }) << foo
        << QStringList{QStringLiteral("assets/mod/lang/中文.txt")};
    QTest::newRow("a stored entry of another CRC")
        << with(4, [](ZipEntryRecipe &e) { e.declaredCrc = crc32(e.data) ^ 1; }) << foo
        << QStringList{QStringLiteral("a/b/Bar.class")};
    QTest::newRow("an entry with a data descriptor, of another CRC")
        << with(5, [](ZipEntryRecipe &e) { e.declaredCrc = crc32(e.data) ^ 1; }) << foo
        << QStringList{QStringLiteral("assets/mod/lang/en_us.json")};
    QTest::newRow("data that does not unpack")
        << with(7, [](ZipEntryRecipe &e) { e.compressed = QByteArray(40, '\xff'); }) << foo
        << QStringList{QStringLiteral("a/b/Baz.class")};
    QTest::newRow("unpacks to less than declared")
        << with(7, [](ZipEntryRecipe &e) { e.declaredSize = quint32(e.data.size() + 10); }) << foo
        << QStringList{QStringLiteral("a/b/Baz.class")};
    QTest::newRow("unpacks to more than declared")
        << with(7, [](ZipEntryRecipe &e) { e.declaredSize = quint32(e.data.size() - 10); }) << foo
        << QStringList{QStringLiteral("a/b/Baz.class")};
    ZipRecipe two = with(6, [](ZipEntryRecipe &e) { e.declaredCrc = crc32(e.data) ^ 1; });
    // A second damaged entry, the manifest at index 1; the expected names follow the archive's
    // order, not the order the damage was made in.
    two.entries[1].declaredCrc = crc32(two.entries[1].data) ^ 1;
    QTest::newRow("two, in the archive's order")
        << two << foo
        << QStringList{QStringLiteral("META-INF/MANIFEST.MF"), QStringLiteral("assets/mod/lang/中文.txt")};
    // Entry 3 is a/b/Foo.class, the one being changed: its old data is not copied, so its bad CRC
    // is not reported.
    QTest::newRow("a damaged entry that is written anew is not judged")
        << with(3, [](ZipEntryRecipe &e) { e.declaredCrc = crc32(e.data) ^ 1; }) << foo << QStringList();

    // Entries of several MiB reach over the pieces the copy goes by.
    QByteArray noise(3 << 20, Qt::Uninitialized);
    // A fixed seed gives the same noise on every run; fillRange writes noise.size() / 4 words of
    // 32 bits, filling all 3 MiB.
    QRandomGenerator random(11);
    random.fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
    QByteArray lines;
    for (int i = 0; lines.size() < (3 << 20); ++i)
        lines += "line " + QByteArray::number(i * 7919 % 100003) + "\n";
    ZipRecipe big;
    big.entries = {zipEntry("assets/sound.ogg", noise, 0), zipEntry("assets/lines.txt", lines),
                   zipEntry("a/Foo.class", makeClassBytes({"Hello"})), zipEntry("assets/music.ogg", noise, 0),
                   zipEntry("assets/noise.bin", noise)};
    // Only music.ogg gets a wrong CRC, with its top bit flipped; the other entries of the same
    // noise must pass.
    big.entries[3].declaredCrc = crc32(noise) ^ 0x80000000;
    QTest::newRow("entries of several MiB")
        << big << Changes{{QStringLiteral("a/Foo.class"), makeClassBytes({"你好"})}}
        << QStringList{QStringLiteral("assets/music.ogg")};
}

// An entry copied as it is gets its data checked on the way, when the caller asks: named when it does
// not unpack to its size and CRC, and copied all the same, byte for byte.
void TestJarWrite::namesDamagedCopies()
{
    QFETCH(ZipRecipe, recipe);
    QFETCH(Changes, changes);
    QFETCH(QStringList, damaged);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("mod.jar"));
    const QByteArray before = buildZip(recipe).bytes;
    QVERIFY(writeFile(path, before));

    // The list starts with a stale name, so the "none" row shows that WriteJar replaces what the
    // list held rather than appending to it.
    QStringList found{QStringLiteral("left over")};
    JarWriteOptions options;
    options.damagedCopies = &found;
    // The damaged entries are reported through the list, while the write itself still succeeds.
    const JarError error = WriteJar(path, changes, options);
    QVERIFY2(error.ok(), qPrintable(error.Message));
    QCOMPARE(found, damaged);
    QList<QByteArray> changedNames;
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        changedNames.append(it.key().toUtf8());
    // unchangedEntriesDiffer gives an empty string when every entry not in changedNames is kept
    // byte for byte, damaged ones included.
    QCOMPARE(unchangedEntriesDiffer(before, readFile(path), changedNames), QString());
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        QCOMPARE(jarEntryBytes(path, it.key()), *it);
}

// Runs the tests without a GUI application; the moc include below is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestJarWrite)
#include "tst_jar_write.moc"
