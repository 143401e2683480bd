// Opening a jar: every entry listed and checked before any is read, hostile archives refused with the
// jar and the entry named, entries read whole under a limit with their size and CRC checked, and the
// signature files of a signed jar.

#include "TestSupport.h"
#include "ZipBuilder.h"
#include "archive/JarArchive.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <functional>

using namespace orvane;
using namespace orvane::test;

namespace
{

// A class entry, a second one and what the hostile one is put between.
QByteArray withEntry(const ZipEntryRecipe &hostile)
{
    // The hostile entry sits between a class built by makeClassBytes and a last entry, so the
    // check has to catch it with valid entries on both sides.
    return zipOf(
        {zipEntry("a/Good.class", makeClassBytes({"good"})), hostile, zipEntry("z/Last.class", "last")});
}

// patched overwrites with.size() bytes starting at at, so the archive keeps its length and every
// other offset stays put.
QByteArray patched(QByteArray bytes, qint64 at, QByteArrayView with)
{
    bytes.replace(at, with.size(), with.toByteArray());
    return bytes;
}

} // namespace

class TestJarArchive : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void listsAndReadsEveryEntry_data();
    void listsAndReadsEveryEntry();
    void refusesHostileArchives_data();
    void refusesHostileArchives();
    void refusesZip64FromPython();
    void readRefusesDamagedEntries_data();
    void readRefusesDamagedEntries();
    void findsSignatureFiles_data();
    void findsSignatureFiles();
};

void TestJarArchive::listsAndReadsEveryEntry_data()
{
    QTest::addColumn<ZipRecipe>("recipe");
    QTest::newRow("jar as build tools make it") << sampleJarRecipe();
    ZipRecipe stub = sampleJarRecipe();
    // Bytes before the first entry, here a shell launcher, must not stop the jar from opening or
    // from reading each entry.
    stub.prefix = "#!/bin/sh\nexec java -jar \"$0\" \"$@\"\n";
    QTest::newRow("launcher before the first entry") << stub;
    ZipRecipe reordered = sampleJarRecipe();
    // The directory lists the eight entries in another order than their data. The test maps each
    // listed position back through centralOrder, so entries() must follow the directory.
    reordered.centralOrder = {3, 0, 1, 2, 7, 4, 5, 6};
    QTest::newRow("directory in another order than the file") << reordered;
    // An archive with no entries still opens, with an empty listing.
    QTest::newRow("no entries") << ZipRecipe();
    QTest::newRow("Info-ZIP's headers: the real size, the CRC and packed size after the data")
        << infoZipJarRecipe();
    ZipRecipe longSizes = sampleJarRecipe();
    // Every entry's data descriptor gives its sizes in eight bytes each, and the jar must read the
    // same as with the sample.
    for (ZipEntryRecipe &e : longSizes.entries)
        e.descriptorLongSizes = true;
    QTest::newRow("descriptors with sizes of eight bytes") << longSizes;
}

void TestJarArchive::listsAndReadsEveryEntry()
{
    QFETCH(ZipRecipe, recipe);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("mod.jar"));
    // buildZip returns the bytes and the offsets of each structure; only the bytes are needed
    // here.
    QVERIFY(writeFile(path, buildZip(recipe).bytes));

    JarArchive jar;
    const JarError error = jar.open(path);
    QVERIFY2(error.ok(), qPrintable(error.Message));
    QVERIFY(jar.isOpen());
    QCOMPARE(jar.path(), path);
    // The file state kept at open must match the state read now, since nothing touched the file in
    // between.
    QVERIFY(jar.stateAtOpen().sameVersion(FileState::of(path)));
    QCOMPARE(jar.entries().size(), recipe.entries.size());
    for (int i = 0; i < recipe.entries.size(); ++i) {
        // When centralOrder is empty the listing follows the recipe's own order.
        const ZipEntryRecipe &e = recipe.entries[recipe.centralOrder.isEmpty() ? i : recipe.centralOrder[i]];
        const JarEntry &listed = jar.entries()[i];
        QCOMPARE(listed.Name, QString::fromUtf8(e.name));
        QCOMPARE(listed.Size, e.data.size());
        // An entry counts as a folder exactly when its name ends in '/'.
        QCOMPARE(listed.IsFolder, e.name.endsWith('/'));
        // indexOf gives back the entry's position in entries(), and the next check expects -1 for
        // a name not listed.
        QCOMPARE(jar.indexOf(listed.Name), i);
        QByteArray bytes;
        // The limit equals the entry's size and is accepted. The "over the limit" row later passes
        // one byte less and is refused.
        const JarError read = jar.read(listed.Name, bytes, e.data.size());
        QVERIFY2(read.ok(), qPrintable(read.Message));
        QCOMPARE(bytes, e.data);
    }
    QCOMPARE(jar.indexOf(QStringLiteral("a/b/Missing.class")), -1);
    // The sample jar has no signature files, so the list is empty.
    QVERIFY(jar.signatureFiles().isEmpty());
}

void TestJarArchive::refusesHostileArchives_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("entry"); // the entry the message names; empty: the jar alone
    QTest::addColumn<QString>("why");

    // The offsets from buildZip let each row cut or patch the good archive at a chosen structure.
    const BuiltZip good = buildZip(sampleJarRecipe());
    const QString broken = QStringLiteral("不是完好的zip文件");
    const QString noEnd = QStringLiteral("找不到zip的结尾记录");
    // Every row up to the archive comment expects the end record not to be found, with the jar
    // alone named. Even three bytes off the end count.
    QTest::newRow("not a zip") << QByteArray("plain text, no archive\n").repeated(10) << QString() << noEnd;
    QTest::newRow("empty file") << QByteArray() << QString() << noEnd;
    QTest::newRow("cut in a local header")
        << good.bytes.left(good.localOffsets[3] + 12) << QString() << noEnd;
    QTest::newRow("cut in the data") << good.bytes.left(good.dataOffsets[3] + 5) << QString() << noEnd;
    QTest::newRow("cut in the directory") << good.bytes.left(good.centralOffset + 50) << QString() << noEnd;
    QTest::newRow("cut in the end record") << good.bytes.left(good.endOffset + 10) << QString() << noEnd;
    QTest::newRow("cut in the archive comment") << good.bytes.chopped(3) << QString() << noEnd;
    // Without its first 100 bytes, the directory's offset and size in the end record no longer fit
    // the file.
    QTest::newRow("first bytes lost")
        << good.bytes.mid(100) << QString() << QStringLiteral("目录的位置或大小与结尾记录不符");
    // "PK\x09\x09" overwrites the signature of the first directory record, and the message numbers
    // it as the first.
    QTest::newRow("directory record damaged") << patched(good.bytes, good.centralOffset, "PK\x09\x09")
                                              << QString() << QStringLiteral("第1个目录记录已损坏");
    QByteArray fewer = good.bytes;
    // Bytes 8 and 10 of the end record hold the record counts for this disk and in total. Both go
    // down by one, so they agree with each other but not with the directory.
    fewer[good.endOffset + 8] = char(fewer[good.endOffset + 8] - 1);
    fewer[good.endOffset + 10] = char(fewer[good.endOffset + 10] - 1);
    QTest::newRow("end record counts one entry less")
        << fewer << QString() << QStringLiteral("目录中的记录数与结尾记录不符");
    // Bytes 4 and 6 of the end record are disk numbers. Setting both to 1 marks the file as a
    // later part of a split archive, and the length 4 keeps the NULs in the literal.
    QTest::newRow("part of a split archive")
        << patched(good.bytes, good.endOffset + 4, QByteArray("\x01\x00\x01\x00", 4)) << QString()
        << QStringLiteral("是分卷压缩包的一部分");
    // localOffsets[3] is Foo's local header. Overwriting its signature must name Foo, and no
    // longer the jar alone.
    QTest::newRow("local header damaged")
        << patched(good.bytes, good.localOffsets[3], "PK\x09\x09") << QStringLiteral("a/b/Foo.class")
        << QStringLiteral("的本地文件头已损坏");

    ZipEntryRecipe other = zipEntry("a/Evil.class", "x");
    // The local header carries a different name than its directory record.
    other.localName = QByteArray("a/Else.class");
    QTest::newRow("local header names another entry") << withEntry(other) << QStringLiteral("a/Evil.class")
                                                      << QStringLiteral("的本地文件头与目录记录不一致");
    QByteArray otherCrc = good.bytes;
    // Byte 14 of a local header begins its CRC-32. Flipping the low bit makes Bar's header
    // disagree with its directory record.
    otherCrc[good.localOffsets[4] + 14] = char(otherCrc[good.localOffsets[4] + 14] ^ 1);
    QTest::newRow("local header of another CRC")
        << otherCrc << QStringLiteral("a/b/Bar.class") << QStringLiteral("的本地文件头与目录记录不一致");
    // A header that leaves its CRC and sizes to the data descriptor may leave them at zero, no more,
    // and the descriptor must say what the directory says: of Foo, as Info-ZIP or as Java writes it.
    const auto withFoo = [](ZipRecipe recipe, const std::function<void(ZipEntryRecipe &)> &change) {
        change(recipe.entries[3]);
        return buildZip(recipe).bytes;
    };
    const QString foo = QStringLiteral("a/b/Foo.class");
    const quint32 fooSize = quint32(sampleJarRecipe().entries[3].data.size());
    // With a data descriptor, a local size is allowed only as zero or the directory's value. One
    // more than Foo's size is refused as a header mismatch, and so is a CRC with one bit flipped.
    QTest::newRow("header with a descriptor, of another size")
        << withFoo(infoZipJarRecipe(), [&](ZipEntryRecipe &e) { e.localSize = fooSize + 1; }) << foo
        << QStringLiteral("的本地文件头与目录记录不一致");
    QTest::newRow("header with a descriptor, of another CRC")
        << withFoo(infoZipJarRecipe(), [](ZipEntryRecipe &e) { e.localCrc = crc32(e.data) ^ 1; }) << foo
        << QStringLiteral("的本地文件头与目录记录不一致");
    const QString descriptorDiffers = QStringLiteral("的数据描述符缺失或与目录记录不一致");
    // Here the header is left alone and the descriptor itself disagrees with the directory, in its
    // size, its packed size or its CRC.
    QTest::newRow("Info-ZIP's descriptor of another size")
        << withFoo(infoZipJarRecipe(), [&](ZipEntryRecipe &e) { e.descriptorSize = fooSize + 1; }) << foo
        << descriptorDiffers;
    QTest::newRow("Info-ZIP's descriptor of another packed size")
        << withFoo(infoZipJarRecipe(), [](ZipEntryRecipe &e) { e.descriptorCompressedSize = 1; }) << foo
        << descriptorDiffers;
    QTest::newRow("Java's descriptor of another CRC")
        << withFoo(sampleJarRecipe(), [](ZipEntryRecipe &e) { e.descriptorCrc = crc32(e.data) ^ 1; }) << foo
        << descriptorDiffers;
    // Flag bit 3 (0x0008) promises a descriptor and the header leaves its fields at zero as
    // allowed, but no descriptor follows, which the same message reports.
    QTest::newRow("no descriptor after the data") << withFoo(sampleJarRecipe(), [](ZipEntryRecipe &e) {
        e.descriptor = false;
        e.flags |= 0x0008;
        e.localCrc = e.localCompressedSize = e.localSize = 0;
    }) << foo << descriptorDiffers;
    // A stored entry of 10 bytes that declares 40 would reach into the next entry's bytes.
    ZipEntryRecipe long_ = zipEntry("a/Long.class", "some bytes", 0);
    long_.declaredSize = long_.declaredCompressedSize = 40;
    QTest::newRow("data runs into the next entry")
        << withEntry(long_) << QStringLiteral("a/Long.class") << QStringLiteral("的数据与其他条目或目录重叠");
    ZipEntryRecipe shared = zipEntry("a/Shared.class", "x");
    // Offset 0 points the record at Good's local header, and the expected message names
    // a/Good.class, the entry that already owns those bytes.
    shared.declaredOffset = 0;
    QTest::newRow("two records share one local header")
        << withEntry(shared) << QStringLiteral("a/Good.class") << QStringLiteral("与其他条目或目录重叠");
    // Info-ZIP's field for a UTF-8 name, naming another entry than the header: Java reads the one,
    // libzip the other.
    ZipEntryRecipe twoNames = zipEntry("a/Plain.class", "x");
    const QByteArray otherName = "a/Other.class";
    const quint32 nameCrc = qToLittleEndian(crc32(twoNames.name));
    // The extra field has tag 0x7075 in little-endian, a two-byte size of 5 plus the name's
    // length, version 1, the CRC-32 of the header's name, then the other name.
    twoNames.centralExtra = QByteArray("\x75\x70", 2) + char(5 + otherName.size()) + '\0' + '\x01' +
                            QByteArray(reinterpret_cast<const char *>(&nameCrc), 4) + otherName;
    QTest::newRow("a second name in an extra field")
        << withEntry(twoNames) << QStringLiteral("a/Plain.class") << QStringLiteral("的目录记录有歧义");
    // A second a/Good.class placed in the middle must be refused by its name.
    QTest::newRow("duplicate names") << withEntry(zipEntry("a/Good.class", "again"))
                                     << QStringLiteral("a/Good.class") << QStringLiteral("出现了不止一次");

    const QString outside = QStringLiteral("解包时会写到jar之外");
    // A ".." inside the name gets its own message. A ".." at the start, or alone, gets the message
    // about writing outside the jar.
    QTest::newRow("\"..\" inside") << withEntry(zipEntry("a/../../b.class", "x"))
                                   << QStringLiteral("a/../../b.class") << QStringLiteral("的名称含有“..”");
    QTest::newRow("\"..\" first") << withEntry(zipEntry("../b.class", "x")) << QStringLiteral("../b.class")
                                  << outside;
    QTest::newRow("\"..\" alone") << withEntry(zipEntry("..", "x")) << QStringLiteral("..") << outside;
    QTest::newRow("absolute") << withEntry(zipEntry("/etc/b.class", "x")) << QStringLiteral("/etc/b.class")
                              << QStringLiteral("的名称是绝对路径");
    QTest::newRow("drive letter") << withEntry(zipEntry("C:/b.class", "x")) << QStringLiteral("C:/b.class")
                                  << QStringLiteral("的名称是绝对路径");
    QTest::newRow("backslash") << withEntry(zipEntry("a\\..\\..\\b.class", "x"))
                               << QStringLiteral("a\\..\\..\\b.class") << QStringLiteral("的名称含有反斜杠");
    // The explicit length 14 keeps the NUL inside the name, and the message shows it as the two
    // characters \0.
    QTest::newRow("NUL") << withEntry(zipEntry(QByteArray("a/b.class\0.txt", 14), "x"))
                         << QStringLiteral("a/b.class\\0.txt") << QStringLiteral("的名称含有空字符");
    // Each invalid byte shows as U+FFFD in the entry the message names.
    QTest::newRow("not UTF-8") << withEntry(zipEntry("a/\xff\xfe.class", "x"))
                               << QStringLiteral("a/\uFFFD\uFFFD.class")
                               << QStringLiteral("的名称不是UTF-8编码");
    // With the entry column empty the test checks only the jar's prefix. The why text carries the
    // entry's empty brackets itself.
    QTest::newRow("empty name") << withEntry(zipEntry("", "x")) << QString()
                                << QStringLiteral("中的条目【】的名称为空");

    ZipEntryRecipe encrypted = zipEntry("a/Secret.class", "x");
    // Bit 0 of the flags marks the entry as encrypted, and setting that bit alone is enough for a
    // refusal.
    encrypted.flags |= 0x0001;
    QTest::newRow("encrypted") << withEntry(encrypted) << QStringLiteral("a/Secret.class")
                               << QStringLiteral("已加密，无法读取");
    ZipEntryRecipe aes = zipEntry("a/Aes.class", "x", 99);
    aes.flags |= 0x0001;
    // The AES row uses method 99 and an extra field of tag 0x9901 in both headers, and is refused
    // with the same encrypted message.
    aes.centralExtra = aes.localExtra = QByteArray("\x01\x99\x07\x00\x02\x00\x41\x45\x03\x08\x00", 11);
    QTest::newRow("AES encrypted") << withEntry(aes) << QStringLiteral("a/Aes.class")
                                   << QStringLiteral("已加密，无法读取");
    // Method 12 is refused by its number, before its data is looked at.
    QTest::newRow("bzip2") << withEntry(zipEntry("a/Bz.class", "BZh91AY&SY", 12))
                           << QStringLiteral("a/Bz.class")
                           << QStringLiteral("使用了不支持的压缩方式（编号12）");
    ZipEntryRecipe stored = zipEntry("a/Stored.class", "x", 0);
    // A stored entry declaring 5 bytes while holding 1 is refused at open, with both sizes in the
    // message.
    stored.declaredSize = 5;
    QTest::newRow("stored entry of two sizes")
        << withEntry(stored) << QStringLiteral("a/Stored.class")
        << QStringLiteral("声明的大小（5字节）与存储的大小（1字节）不同");
    ZipEntryRecipe huge = zipEntry("a/Huge.class", QByteArray(1 << 20, 'x'));
    // The declared size is 256 MiB plus one, 268435457 bytes, while the data is only 1 MiB. The
    // refusal rests on the declared size.
    huge.declaredSize = (256 << 20) + 1;
    QTest::newRow("declared size over the limit")
        << withEntry(huge) << QStringLiteral("a/Huge.class")
        << QStringLiteral("声明的大小为268435457字节，超过每个条目256 MiB的上限");
    // Ten MiB of zeros, packed by the recipe's default method, exceed the 1000 to 1 ratio the
    // message names.
    QTest::newRow("10 MiB of zeros packed 1000 to 1")
        << withEntry(zipEntry("a/Bomb.class", QByteArray(10 << 20, '\0'))) << QStringLiteral("a/Bomb.class")
        << QStringLiteral("超过1000倍的上限，可能是zip炸弹");
    // Nine entries, each under the limit and none packed tighter than 1000 to 1.
    QList<ZipEntryRecipe> many;
    // Each entry packs 300 KiB and declares 250 MiB: about 853 to 1, and under 256 MiB each. Nine
    // of them total 9 × 262144000 = 2359296000 bytes, over 2 GiB = 2147483648.
    for (int i = 0; i < 9; ++i) {
        ZipEntryRecipe &e = many.emplaceBack(zipEntry("a/Part" + QByteArray::number(i) + ".bin", {}));
        e.compressed = QByteArray(300 << 10, char('a' + i));
        e.declaredSize = 250 << 20;
    }
    QTest::newRow("all entries together over the limit")
        << zipOf(many) << QString() << QStringLiteral("的条目声明的大小合计2359296000字节，超过2 GiB的上限");

    ZipRecipe zip64 = sampleJarRecipe();
    // An archive that ends in a zip64 end record is refused as a whole, with no entry named.
    zip64.zip64End = true;
    QTest::newRow("zip64 end record")
        << buildZip(zip64).bytes << QString() << QStringLiteral("使用zip64格式，不支持");
    ZipEntryRecipe big = zipEntry("a/Big.class", "x");
    // Sizes of 0xFFFFFFFF send a reader to the zip64 extra field of tag 0x0001, here 16 bytes for
    // the two eight-byte sizes, and the entry is refused by name.
    big.declaredSize = big.declaredCompressedSize = 0xFFFFFFFF;
    big.centralExtra = QByteArray("\x01\x00\x10\x00", 4) + QByteArray(16, '\0');
    QTest::newRow("zip64 sizes in the directory")
        << withEntry(big) << QStringLiteral("a/Big.class") << QStringLiteral("使用zip64格式，不支持");
}

void TestJarArchive::refusesHostileArchives()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, entry);
    QFETCH(QString, why);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("mod.jar"));
    QVERIFY(writeFile(path, bytes));

    JarArchive jar;
    const JarError error = jar.open(path);
    QVERIFY(!error.ok());
    // Messages begin with the jar's path in 【】, followed by the entry in 【】 when one is named.
    const QString named = entry.isEmpty() ? QStringLiteral("【%1】").arg(path)
                                          : QStringLiteral("【%1】中的条目【%2】").arg(path, entry);
    QVERIFY2(error.Message.startsWith(named), qPrintable(error.Message));
    QVERIFY2(error.Message.contains(why), qPrintable(error.Message));
    // A failed open leaves the jar closed with no entries kept.
    QVERIFY(!jar.isOpen());
    QVERIFY(jar.entries().isEmpty());

    // Writing it is refused the same way, before anything is written: no backup, no temporary file.
    const JarError write = WriteJar(path, {{QStringLiteral("a/Good.class"), "changed"}});
    QCOMPARE(write.Message, error.Message);
    QCOMPARE(readFile(path), bytes);
    QCOMPARE(folderContents(dir.path()), QStringList{QStringLiteral("mod.jar")});
}

// Python's zipfile writes zip64 sizes into a local header when asked to, as some build tools do.
void TestJarArchive::refusesZip64FromPython()
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    // Without python3 on the path the test is skipped, not failed.
    if (python.isEmpty())
        QSKIP("no python3 here");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("mod.jar"));
    // The script writes one plain entry, then streams a/Big.class with force_zip64 set, and the
    // script must exit with 0 before the jar is opened.
    const ProcessResult made =
        runProgram(python, {QStringLiteral("-c"),
                            QStringLiteral("import sys, zipfile\n"
                                           "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                           "    z.writestr('a/First.class', b'first')\n"
                                           "    with z.open('a/Big.class', 'w', force_zip64=True) as f:\n"
                                           "        f.write(b'big')\n"),
                            path});
    QVERIFY2(made.exitCode == 0, made.err.constData());

    JarArchive jar;
    const JarError error = jar.open(path);
    // The whole message is compared, naming the streamed entry and no other.
    QCOMPARE(error.Message, QStringLiteral("【%1】中的条目【a/Big.class】使用zip64格式，不支持").arg(path));
}

void TestJarArchive::readRefusesDamagedEntries_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<QString>("why");

    // The 45-character sentence repeated 20 times gives 900 bytes, stored in the first entry and
    // packed in the second.
    const QByteArray text = QByteArray("The quick brown fox jumps over the lazy dog. ").repeated(20);
    const ZipRecipe recipe{
        {zipEntry("a/Stored.class", text, 0), zipEntry("a/Packed.class", text)}, {}, {}, false, {}};
    const BuiltZip good = buildZip(recipe);
    QByteArray flipped = good.bytes;
    // XOR with 0x20 flips one bit of a stored byte. Open still succeeds, and only read finds the
    // CRC mismatch.
    flipped[good.dataOffsets[0] + 100] = char(flipped[good.dataOffsets[0] + 100] ^ 0x20);
    QTest::newRow("a flipped byte in a stored entry")
        << flipped << QStringLiteral("a/Stored.class") << qint64(1 << 20) << QStringLiteral("CRC校验不符");
    ZipEntryRecipe wrongCrc = zipEntry("a/Packed.class", text);
    wrongCrc.declaredCrc = crc32(text) ^ 1;
    QTest::newRow("a packed entry of another CRC") << zipOf({wrongCrc}) << QStringLiteral("a/Packed.class")
                                                   << qint64(1 << 20) << QStringLiteral("CRC校验不符");
    ZipEntryRecipe garbage = zipEntry("a/Packed.class", text);
    // Forty bytes of 0xff put in place of the packed data cannot be unpacked.
    garbage.compressed = QByteArray(40, '\xff');
    QTest::newRow("data that does not unpack") << zipOf({garbage}) << QStringLiteral("a/Packed.class")
                                               << qint64(1 << 20) << QStringLiteral("压缩数据已损坏");
    ZipEntryRecipe shorter = zipEntry("a/Packed.class", text);
    // A declared 910 bytes against 900 unpacked is refused as short. The next row declares 890 and
    // is refused as soon as the output passes it.
    shorter.declaredSize = text.size() + 10;
    QTest::newRow("unpacks to less than declared")
        << zipOf({shorter}) << QStringLiteral("a/Packed.class") << qint64(1 << 20)
        << QStringLiteral("解压后只有%1字节，少于声明的%2字节").arg(text.size()).arg(text.size() + 10);
    ZipEntryRecipe longer = zipEntry("a/Packed.class", text);
    longer.declaredSize = text.size() - 10;
    QTest::newRow("unpacks to more than declared")
        << zipOf({longer}) << QStringLiteral("a/Packed.class") << qint64(1 << 20)
        << QStringLiteral("解压后多于声明的%1字节").arg(text.size() - 10);
    // A limit of 899 is one byte under the entry's 900, and both numbers appear in the message.
    QTest::newRow("over the limit")
        << good.bytes << QStringLiteral("a/Packed.class") << qint64(text.size() - 1)
        << QStringLiteral("有%1字节，超过读取的上限%2字节").arg(text.size()).arg(text.size() - 1);
    QTest::newRow("no such entry") << good.bytes << QStringLiteral("a/Missing.class") << qint64(1 << 20)
                                   << QStringLiteral("中没有条目【a/Missing.class】");
}

void TestJarArchive::readRefusesDamagedEntries()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    QFETCH(qint64, limit);
    QFETCH(QString, why);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("mod.jar"));
    QVERIFY(writeFile(path, bytes));
    JarArchive jar;
    const JarError opened = jar.open(path);
    QVERIFY2(opened.ok(), qPrintable(opened.Message));

    // The buffer is filled beforehand so the test can check that a failed read leaves it empty.
    QByteArray read = "left over";
    const JarError error = jar.read(name, read, limit);
    QVERIFY(!error.ok());
    QVERIFY2(error.Message.startsWith(QStringLiteral("【%1】").arg(path)), qPrintable(error.Message));
    QVERIFY2(error.Message.contains(why), qPrintable(error.Message));
    QVERIFY(read.isEmpty());
}

void TestJarArchive::findsSignatureFiles_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("signature");
    const QString manifest = QStringLiteral("META-INF/MANIFEST.MF");
    const QString klass = QStringLiteral("a/Foo.class");
    QTest::newRow("unsigned") << QStringList{manifest, klass} << QStringList{};
    // A .SF file counts when a block file of the same base name, .RSA, .DSA or .EC, sits beside it
    // directly in META-INF.
    QTest::newRow("RSA") << QStringList{manifest, QStringLiteral("META-INF/MOD.SF"),
                                        QStringLiteral("META-INF/MOD.RSA"), klass}
                         << QStringList{QStringLiteral("META-INF/MOD.SF"),
                                        QStringLiteral("META-INF/MOD.RSA")};
    // Letter case is ignored in the folder, the extensions and the matching of base names, such as
    // Signer, SIGNER and signer.
    QTest::newRow("any letter case, DSA and EC")
        << QStringList{QStringLiteral("meta-inf/Signer.sf"), QStringLiteral("META-INF/SIGNER.dsa"),
                       QStringLiteral("Meta-Inf/signer.Ec"), klass}
        << QStringList{QStringLiteral("meta-inf/Signer.sf"), QStringLiteral("META-INF/SIGNER.dsa"),
                       QStringLiteral("Meta-Inf/signer.Ec")};
    // A.SF without a block is left out, while B's pair is kept.
    QTest::newRow("two signers, one without a block")
        << QStringList{QStringLiteral("META-INF/A.SF"), QStringLiteral("META-INF/B.SF"),
                       QStringLiteral("META-INF/B.EC")}
        << QStringList{QStringLiteral("META-INF/B.SF"), QStringLiteral("META-INF/B.EC")};
    // A block without its .SF, and a .SF of another name, yield nothing.
    QTest::newRow("block without its signature file")
        << QStringList{QStringLiteral("META-INF/A.SF"), QStringLiteral("META-INF/B.RSA")} << QStringList{};
    // Files in a subfolder of META-INF or at the root do not count.
    QTest::newRow("not directly in META-INF")
        << QStringList{QStringLiteral("META-INF/x/A.SF"), QStringLiteral("META-INF/x/A.RSA"),
                       QStringLiteral("A.SF"), QStringLiteral("A.RSA")}
        << QStringList{};
}

void TestJarArchive::findsSignatureFiles()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, signature);
    QList<ZipEntryRecipe> entries;
    for (const QString &name : names)
        entries.append(zipEntry(name.toUtf8(), "contents of " + name.toUtf8()));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("mod.jar"));
    QVERIFY(writeFile(path, zipOf(entries)));
    JarArchive jar;
    QVERIFY(jar.open(path).ok());
    // The files are expected in the order the archive lists them, with the .SF before its block as
    // the rows place them.
    QCOMPARE(jar.signatureFiles(), signature);
}

QTEST_GUILESS_MAIN(TestJarArchive)
#include "tst_jar_archive.moc"
