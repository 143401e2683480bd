// The class as hex text, its splice, and the splice of strings into a loaded class.

#include "RecordingPort.h"
#include "TestSupport.h"
#include "classfile/HexImage.h"
#include "classfile/StringCodec.h"
#include "session/ClassSession.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace orvane;
using orvane::test::makeClassBytes;

namespace
{

// Turns fixture hex text into bytes so that the splice rows read as they appear in the image. The
// parse flag is not asked for, so every literal passed here must already be in the accepted form.
QByteArray bytesOf(const char *hexText)
{
    return HexImage::fromHexText(hexText).bytes();
}

// The strings of the splice fixture; the one in the middle is replaced.
const QList<QByteArray> kConstants = {"Before", "Hello", "After one", "After two"};
// Index of "Hello", which has one string before it and two after it, so the tests check both
// unmoved and shifted positions.
constexpr int kReplaced = 1;

} // namespace

class TestHexImage : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    // Runs before each test function, so every test starts with no session, a fresh recording port
    // and an empty temporary folder.
    void init();

    void toHexText_data();
    void toHexText();
    void everyByteValue();
    void readClassHexText_data();
    void readClassHexText();
    void fromHexText_data();
    void fromHexText();
    void hexTextRoundTrip();
    void hasClassMagic_data();
    void hasClassMagic();
    void splice_data();
    void splice();

    void replaceEntry_data();
    void replaceEntry();
    void replaceRefusedOverTwoByteLength_data();
    void replaceRefusedOverTwoByteLength();
    void helloToChineseToHi();
    void undoRestoresOpenedBytes_data();
    void undoRestoresOpenedBytes();

  private:
    // Writes `bytes` as a class and opens it in a fresh session; null when it did not load.
    ClassSession *open(const QByteArray &bytes);

    // Recreated by init for every test; session_ is built on *port_ and opens a class written into
    // dir_.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<test::RecordingPort> port_;
    std::unique_ptr<ClassSession> session_;
};

void TestHexImage::init()
{
    // The session is built on a reference to the port, so it is dropped before the port it refers
    // to is replaced.
    session_.reset();
    port_ = std::make_unique<test::RecordingPort>();
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

// Each call writes over the same Strings.class and replaces any earlier session, so a test holds
// one open class at a time. A failed write, or any outcome other than Loaded, gives null.
ClassSession *TestHexImage::open(const QByteArray &bytes)
{
    const QString path = dir_->filePath(QStringLiteral("Strings.class"));
    if (!test::writeFile(path, bytes))
        return nullptr;
    // The new session takes the old one's place before it opens, so even a failed open leaves
    // session_ on the new session.
    session_ = std::make_unique<ClassSession>(*port_);
    return session_->OpenClassFile(path) == OpenOutcome::Loaded ? session_.get() : nullptr;
}

void TestHexImage::toHexText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("text");

    // Each byte becomes two upper-case digits and one blank, so the text has three characters per
    // byte, including a blank after the last byte: three bytes give the nine characters "CA FE BA
    // ".
    QTest::newRow("empty file") << QByteArray() << QByteArray();
    QTest::newRow("CA FE BA") << QByteArray("\xCA\xFE\xBA") << QByteArray("CA FE BA ");
    QTest::newRow("magic") << QByteArray("\xCA\xFE\xBA\xBE") << QByteArray("CA FE BA BE ");
    QTest::newRow("zero and edge digits") << QByteArray("\x00\x0F\xF0\xFF", 4) << QByteArray("00 0F F0 FF ");
}

void TestHexImage::toHexText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, text);
    const HexImage image(bytes);
    QCOMPARE(image.toHexText(), text);
    QCOMPARE(image.length(), text.size());
    QCOMPARE(image.isEmpty(), bytes.isEmpty());
}

void TestHexImage::everyByteValue()
{
    QByteArray bytes;
    for (int b = 0; b < 256; ++b)
        bytes.append(char(b));
    // 256 bytes at three characters each give 768.
    const QByteArray text = HexImage(bytes).toHexText();
    QCOMPARE(text.size(), 768);
    for (int b = 0; b < 256; ++b) {
        QCOMPARE(text.mid(b * 3, 3), QByteArray::number(b, 16).toUpper().rightJustified(2, '0') + ' ');
        // Hex positions count from 1 and name a byte's first digit: byte 0 is at 1 and byte 2 is
        // at 7. ByteOffsetOf maps such a position back to the byte.
        QCOMPARE(HexPositionOf(b), qsizetype(b * 3 + 1));
        QCOMPARE(ByteOffsetOf(HexPositionOf(b)), qsizetype(b));
    }
}

void TestHexImage::readClassHexText_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("text");

    // A missing file reads as an empty image, the same as an empty file, and not as a failure.
    QTest::newRow("missing file") << false << QByteArray() << QByteArray();
    QTest::newRow("empty file") << true << QByteArray() << QByteArray();
    QTest::newRow("CA FE BA") << true << QByteArray("\xCA\xFE\xBA") << QByteArray("CA FE BA ");
}

void TestHexImage::readClassHexText()
{
    QFETCH(bool, exists);
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, text);
    const QString path = dir_->filePath(QStringLiteral("Read.class"));
    if (exists)
        QVERIFY(test::writeFile(path, bytes));
    const Result<HexImage> image = ReadClassHexText(path);
    QVERIFY(image.ok());
    QCOMPARE(image.value().toHexText(), text);
}

void TestHexImage::fromHexText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("bytes");

    // The accepted form is pairs of hex digits in either case, with one blank between pairs and at
    // most one after the last pair. Any other shape fails and gives no bytes at all.
    QTest::newRow("empty") << QByteArray() << true << QByteArray();
    QTest::newRow("with trailing blank") << QByteArray("CA FE 00 ") << true << QByteArray("\xCA\xFE\x00", 3);
    QTest::newRow("without trailing blank")
        << QByteArray("CA FE 00") << true << QByteArray("\xCA\xFE\x00", 3);
    QTest::newRow("lower-case digits") << QByteArray("ca fe") << true << QByteArray("\xCA\xFE");

    QTest::newRow("one digit") << QByteArray("C") << false << QByteArray();
    QTest::newRow("half a byte at the end") << QByteArray("CA FE B") << false << QByteArray();
    QTest::newRow("no blanks") << QByteArray("CAFE") << false << QByteArray();
    QTest::newRow("other separator") << QByteArray("CA-FE ") << false << QByteArray();
    QTest::newRow("leading blank") << QByteArray(" CA FE ") << false << QByteArray();
    QTest::newRow("doubled blank") << QByteArray("CA  FE ") << false << QByteArray();
    QTest::newRow("two trailing blanks") << QByteArray("CA FE  ") << false << QByteArray();
    QTest::newRow("not a hex digit") << QByteArray("CA FG ") << false << QByteArray();
}

void TestHexImage::fromHexText()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, ok);
    QFETCH(QByteArray, bytes);
    // The flag starts at the opposite of the expected value, so a parse that never sets it fails
    // the comparison.
    bool parsed = !ok;
    const HexImage image = HexImage::fromHexText(text, &parsed);
    QCOMPARE(parsed, ok);
    QCOMPARE(image.bytes(), bytes);
}

void TestHexImage::hexTextRoundTrip()
{
    // A fixed seed makes the 200 random images, each of 0 to 63 bytes, the same on every run.
    QRandomGenerator rng(7);
    for (int round = 0; round < 200; ++round) {
        QByteArray bytes(rng.bounded(64), Qt::Uninitialized);
        for (char &c : bytes)
            c = char(rng.bounded(256));
        bool ok = false;
        QCOMPARE(HexImage::fromHexText(HexImage(bytes).toHexText(), &ok).bytes(), bytes);
        QVERIFY(ok);
    }
}

void TestHexImage::hasClassMagic_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("magic");

    // The four magic bytes count wherever they stand in the row, but only when they are next to
    // each other and in this order.
    QTest::newRow("at the start") << QByteArray("\xCA\xFE\xBA\xBE\x00\x34", 6) << true;
    QTest::newRow("in the middle") << QByteArray("PK\x03\x04\xCA\xFE\xBA\xBE\x00", 9) << true;
    QTest::newRow("at the end") << QByteArray("xyz\xCA\xFE\xBA\xBE") << true;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("three bytes of it") << QByteArray("\xCA\xFE\xBA") << false;
    QTest::newRow("split by a byte") << QByteArray("\xCA\xFE\xBA\x00\xBE", 5) << false;
    QTest::newRow("reversed") << QByteArray("\xBE\xBA\xFE\xCA") << false;
}

void TestHexImage::hasClassMagic()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, magic);
    QCOMPARE(HexImage(bytes).hasClassMagic(), magic);
}

void TestHexImage::splice_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArray>("piece");
    QTest::addColumn<QByteArray>("after");

    // Positions are 1-based hex-text positions and counts are hex-text characters. In "11 22 33 44
    // ", position 4 with count 3 covers "22 ", and position 4 with count 6 covers "22 33 ". A
    // count that reaches past the end stops at the end, and a position at or past the end appends.
    const QByteArray four = bytesOf("11 22 33 44 ");
    QTest::newRow("grow") << four << 4 << 3 << bytesOf("AA BB") << bytesOf("11 AA BB 33 44");
    QTest::newRow("shrink") << four << 4 << 6 << bytesOf("AA") << bytesOf("11 AA 44");
    QTest::newRow("same length") << four << 4 << 6 << bytesOf("AA BB") << bytesOf("11 AA BB 44");
    QTest::newRow("delete") << four << 1 << 9 << QByteArray() << bytesOf("44");
    QTest::newRow("insert") << four << 7 << 0 << bytesOf("AA") << bytesOf("11 22 AA 33 44");
    QTest::newRow("whole text") << four << 1 << 12 << bytesOf("AA") << bytesOf("AA");
    QTest::newRow("count past the end") << four << 10 << 9 << bytesOf("AA BB") << bytesOf("11 22 33 AA BB");
    QTest::newRow("position at the end") << four << 13 << 3 << bytesOf("AA") << bytesOf("11 22 33 44 AA");
    QTest::newRow("position past the end") << four << 40 << 3 << bytesOf("AA") << bytesOf("11 22 33 44 AA");
    QTest::newRow("empty image") << QByteArray() << 1 << 6 << bytesOf("AA") << bytesOf("AA");
}

void TestHexImage::splice()
{
    QFETCH(QByteArray, before);
    QFETCH(int, position);
    QFETCH(int, count);
    QFETCH(QByteArray, piece);
    QFETCH(QByteArray, after);
    HexImage image(before);
    image.splice(position, count, piece);
    QCOMPARE(image.bytes(), after);
    // The piece goes in as whole bytes, so the text keeps three characters per byte whatever the
    // count.
    QCOMPARE(image.length(), after.size() * 3);
}

void TestHexImage::replaceEntry_data()
{
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QByteArray>("written");

    // The written bytes are in the form the class holds: a character outside the 16-bit range
    // becomes two three-byte halves, and U+0000 becomes C0 80. The 255 and 256 rows step over the
    // low length byte. 65,535 bytes is the largest length two bytes hold, and 21,845 three-byte
    // characters make exactly that.
    QTest::newRow("grow") << QStringLiteral("Hello, world") << QByteArray("Hello, world");
    QTest::newRow("shrink") << QStringLiteral("Hi") << QByteArray("Hi");
    QTest::newRow("same length") << QStringLiteral("World") << QByteArray("World");
    QTest::newRow("empty") << QString() << QByteArray();
    QTest::newRow("cjk") << QStringLiteral("你好") << QByteArray("\xE4\xBD\xA0\xE5\xA5\xBD");
    QTest::newRow("emoji") << QStringLiteral("a😀") << QByteArray("a\xED\xA0\xBD\xED\xB8\x80");
    QTest::newRow("U+0000") << (QStringLiteral("A") + QChar(0) + u'B')
                            << QByteArray("A\xC0\x80"
                                          "B");
    QTest::newRow("255 bytes") << QString(255, u'a') << QByteArray(255, 'a');
    QTest::newRow("256 bytes") << QString(256, u'b') << QByteArray(256, 'b');
    QTest::newRow("65,535 bytes of cjk")
        << QString(21845, QChar(0x4E2D)) << QByteArray("\xE4\xB8\xAD").repeated(21845);
    QTest::newRow("65,535 bytes") << QString(65535, u'c') << QByteArray(65535, 'c');
}

void TestHexImage::replaceEntry()
{
    QFETCH(QString, replacement);
    QFETCH(QByteArray, written);

    const QByteArray opened = makeClassBytes(kConstants);
    ClassSession *loaded = open(opened);
    QVERIFY(loaded);
    ClassSession &s = *loaded;
    QCOMPARE(s.StringEntries.size(), kConstants.size());
    const QList<StringEntry> scanned = s.StringEntries;

    QVERIFY(s.ReplaceEntry(kReplaced, replacement));

    QList<QByteArray> expected = kConstants;
    expected[kReplaced] = written;
    QCOMPARE(s.ClassHexText.bytes(), makeClassBytes(expected));

    // The shift is counted in hex characters, three per byte. "Hello, world" is 12 bytes against
    // 5, so later strings move by 21; "Hi" moves them by -9.
    const qsizetype shift = (written.size() - kConstants[kReplaced].size()) * 3;
    QCOMPARE(s.HexLengthAfter - s.HexLengthBefore, shift);
    QCOMPARE(s.HexLengthAfter, s.ClassHexText.length());
    const StringEntry &e = s.StringEntries[kReplaced];
    QCOMPARE(e.Length, int(written.size()));
    // Text keeps the scanned original while Replacement holds the new string; RestoreEntry needs
    // the original to put the opened bytes back.
    QCOMPARE(e.Replacement, replacement);
    QCOMPARE(e.Text, scanned[kReplaced].Text);
    QCOMPARE(e.Position, scanned[kReplaced].Position);
    QVERIFY(s.DataModified);
    QCOMPARE(port_->status(), QStringLiteral("【Hello】 替换为 【") + replacement + u'】');

    // Every string still points at its own low length byte, earlier ones unmoved, later ones shifted.
    const QByteArray hex = s.ClassHexText.toHexText();
    for (int i = 0; i < kConstants.size(); ++i) {
        const StringEntry &entry = s.StringEntries[i];
        QCOMPARE(entry.Position, scanned[i].Position + (i > kReplaced ? shift : 0));
        // Only the low length byte is compared. Position is 1-based, so Position - 1 is where that
        // byte's three characters begin.
        const QByteArray expectedLength =
            HexImage(QByteArray(1, char(expected[i].size() & 0xFF))).toHexText();
        QCOMPARE(hex.mid(entry.Position - 1, 3), expectedLength);
    }

    // Restoring brings back the opened bytes exactly, with every position and length as scanned,
    // and empties Replacement.
    QVERIFY(s.RestoreEntry(kReplaced));
    QCOMPARE(s.ClassHexText.bytes(), opened);
    for (int i = 0; i < kConstants.size(); ++i) {
        QCOMPARE(s.StringEntries[i].Position, scanned[i].Position);
        QCOMPARE(s.StringEntries[i].Length, scanned[i].Length);
    }
    QVERIFY(s.StringEntries[kReplaced].Replacement.isEmpty());
}

void TestHexImage::replaceRefusedOverTwoByteLength_data()
{
    QTest::addColumn<QString>("replacement");

    // One byte over the largest length two bytes can hold.
    QTest::newRow("65,536 bytes") << QString(65536, u'x');
    // 43,692 bytes in standard UTF-8, but 65,538 in the form the class holds.
    QTest::newRow("10,923 emoji") << QStringLiteral("😀").repeated(10923);
}

void TestHexImage::replaceRefusedOverTwoByteLength()
{
    QFETCH(QString, replacement);
    const QByteArray opened = makeClassBytes(kConstants);
    ClassSession *loaded = open(opened);
    QVERIFY(loaded);
    ClassSession &s = *loaded;
    const QList<StringEntry> scanned = s.StringEntries;
    // The statuses from opening are cleared, so the single status left afterwards is the refusal,
    // which names the 65535 limit.
    port_->statuses.clear();

    // A refused replacement changes nothing: the bytes, the modified flag, the hex length counters
    // (still 0 from opening) and every entry stay as they were.
    QVERIFY(!s.ReplaceEntry(kReplaced, replacement));

    QCOMPARE(s.ClassHexText.bytes(), opened);
    QVERIFY(!s.DataModified);
    QCOMPARE(s.HexLengthBefore, 0);
    QCOMPARE(s.HexLengthAfter, 0);
    for (int i = 0; i < scanned.size(); ++i) {
        QCOMPARE(s.StringEntries[i].Position, scanned[i].Position);
        QCOMPARE(s.StringEntries[i].Length, scanned[i].Length);
        QVERIFY(s.StringEntries[i].Replacement.isEmpty());
    }
    QCOMPARE(port_->statuses.size(), 1);
    QVERIFY2(port_->status().contains(u"65535"), qPrintable(port_->status()));
}

void TestHexImage::helloToChineseToHi()
{
    const QByteArray opened = makeClassBytes(kConstants);
    ClassSession *loaded = open(opened);
    QVERIFY(loaded);
    ClassSession &s = *loaded;
    // Position points at the low length byte, so the text from position - 4 starts at the high
    // length byte: "00 05", then the five bytes of "Hello".
    const qsizetype position = s.StringEntries[kReplaced].Position;
    const qsizetype later = s.StringEntries[kReplaced + 1].Position;
    QCOMPARE(s.ClassHexText.toHexText().mid(position - 4, 21), QByteArray("00 05 48 65 6C 6C 6F "));

    QVERIFY(s.ReplaceEntry(kReplaced, QStringLiteral("你好")));
    QCOMPARE(s.ClassHexText.toHexText().mid(position - 4, 24), QByteArray("00 06 E4 BD A0 E5 A5 BD "));
    // 你好 is six bytes against the five of Hello: one byte, or three hex characters, more. So the
    // next string moves by 3.
    QCOMPARE(s.HexLengthAfter - s.HexLengthBefore, 3);
    QCOMPARE(s.StringEntries[kReplaced].Length, 6);
    QCOMPARE(s.StringEntries[kReplaced + 1].Position, later + 3);
    QCOMPARE(port_->status(), QStringLiteral("【Hello】 替换为 【你好】"));

    QVERIFY(s.ReplaceEntry(kReplaced, QStringLiteral("Hi")));
    QCOMPARE(s.ClassHexText.toHexText().mid(position - 4, 12), QByteArray("00 02 48 69 "));
    // The shift is measured from the previous replacement: six bytes down to two is -12. That
    // leaves the next string 9 characters before its scanned place, the shift "Hi" has against
    // "Hello".
    QCOMPARE(s.HexLengthAfter - s.HexLengthBefore, -12);
    QCOMPARE(s.StringEntries[kReplaced + 1].Position, later - 9);

    QVERIFY(s.RestoreEntry(kReplaced));
    QCOMPARE(s.StringEntries[kReplaced].Length, 5);
    QCOMPARE(s.StringEntries[kReplaced + 1].Position, later);
    // After the restore, saving writes back exactly the bytes that were opened.
    QVERIFY(s.SaveClassFile(SaveCaller::SaveButton));
    QCOMPARE(test::readFile(s.ClassFileName), opened);
}

void TestHexImage::undoRestoresOpenedBytes_data()
{
    QTest::addColumn<QByteArray>("opened");

    // The rows built by hand are only the class magic, then 01 and a two-byte length of 10, with
    // fewer than ten bytes after it.
    const QByteArray head("\xCA\xFE\xBA\xBE", 4);
    const QByteArray tail = makeClassBytes({"Later"}).mid(4);
    // Each first string holds bytes that decoding and re-encoding may not give back: invalid
    // bytes, C0 80, surrogate halves, a four-byte form, or a string cut off by the end of the
    // file. Restoring must therefore give back the opened bytes themselves.
    QTest::newRow("invalid bytes") << makeClassBytes({"A\xFF\xFE"
                                                      "B",
                                                      "Later"});
    QTest::newRow("C0 80") << makeClassBytes({"A\xC0\x80"
                                              "B",
                                              "Later"});
    QTest::newRow("surrogate pair") << makeClassBytes({"\xED\xA0\xBD\xED\xB8\x80", "Later"});
    QTest::newRow("lone surrogate") << makeClassBytes({"x\xED\xA0\xBD", "Later"});
    QTest::newRow("four-byte form") << makeClassBytes({"\xF0\x9F\x98\x80", "Later"});
    QTest::newRow("cut off by the end of the file") << head + QByteArray("\x01\x00\x0A"
                                                                         "ABC",
                                                                         6);
    QTest::newRow("nothing left after the length") << head + QByteArray("\x01\x00\x0A", 3);
    // 256 bytes: found through its high length byte as 01 00 78 and 120 bytes of x.
    QTest::newRow("256 bytes") << makeClassBytes({QByteArray(256, 'x'), "Later"});
}

void TestHexImage::undoRestoresOpenedBytes()
{
    QFETCH(QByteArray, opened);
    ClassSession *loaded = open(opened);
    QVERIFY(loaded);
    ClassSession &s = *loaded;
    QVERIFY(!s.StringEntries.isEmpty());
    const QList<StringEntry> scanned = s.StringEntries;

    // Three rounds grow string 0, empty it and lengthen it. Each round is undone before the next,
    // so every round starts from the opened bytes.
    for (const QString &replacement :
         {QStringLiteral("你好"), QString(), QStringLiteral("a longer replacement")}) {
        QVERIFY(s.ReplaceEntry(0, replacement));
        QVERIFY(s.ClassHexText.bytes() != opened);
        QVERIFY(s.RestoreEntry(0));
        QCOMPARE(s.ClassHexText.bytes(), opened);
        for (int i = 0; i < scanned.size(); ++i) {
            QCOMPARE(s.StringEntries[i].Position, scanned[i].Position);
            QCOMPARE(s.StringEntries[i].Length, scanned[i].Length);
        }
    }
}

QTEST_GUILESS_MAIN(TestHexImage)
#include "tst_hex_image.moc"
