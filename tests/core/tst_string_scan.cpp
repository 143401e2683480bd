// The scan for string constants that look like display text.

#include "TestSupport.h"
#include "classfile/StringCodec.h"
#include "classfile/StringScan.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

using namespace orvane;
using orvane::test::makeClassBytes;

namespace
{

// Keeps only the decoded texts, in scan order, for comparisons that ignore positions and lengths.
QStringList textsOf(const QList<StringEntry> &entries)
{
    QStringList texts;
    for (const StringEntry &e : entries)
        texts.append(e.Text);
    return texts;
}

QStringList textsFound(const QByteArray &bytes)
{
    // Runs the scan on the hex image of the raw bytes.
    return textsOf(ScanClassStrings(HexImage(bytes)));
}

QByteArray constant(const QByteArray &text)
{
    // Writes tag 01, then a two-byte length whose high byte is 00, then the text. The length is
    // right only for texts up to 255 bytes, which is why callers trim with left(255).
    return QByteArray("\x01\x00", 2) + char(text.size()) + text;
}

// The scan as a regular expression over the hex text, with the filters tested on the hex text.
QList<StringEntry> referenceScan(const QByteArray &bytes)
{
    // Each match is the tag and a high length byte of 00, followed by the two digits of the low
    // length byte. Because the high byte must be 00, only lengths up to 255 are seen, as the 256
    // and 300 rows of scanOrder show.
    static const QRegularExpression pattern(QStringLiteral("01 00 (.{2}?)"));
    // The filter texts in the hex text's upper-case, blank-separated spelling, so that a substring
    // test on h applies them. The entries 00 and 01 reject those bytes anywhere in the text.
    static const QStringList rejected = {
        QStringLiteral("00"),
        QStringLiteral("01"),
        QStringLiteral("6A 61 76 61"),
        QStringLiteral("3B 29"),
        QStringLiteral("69 6E 69 74 3E"),
        QStringLiteral("28 49 49 29"),
        QStringLiteral("28 49 29"),
        QStringLiteral("28 29"),
        QStringLiteral("49 49 49 29"),
        QStringLiteral("2E 6E 61 6D 65"),
        QStringLiteral("2E 6C 61 6E 67"),
        QStringLiteral("2E 70 6E 67"),
        QStringLiteral("29 56"),
    };
    const QString hex = QString::fromLatin1(HexImage(bytes).toHexText());
    QList<StringEntry> entries;
    qsizetype from = 0;
    for (;;) {
        const QRegularExpressionMatch m = pattern.match(hex, from);
        if (!m.hasMatch())
            break;
        // The next search starts right after the length digits, inside the candidate's text,
        // whether or not the candidate is kept. It never starts inside this match.
        from = m.capturedEnd(0);
        const int length = m.captured(1).toInt(nullptr, 16);
        // Position is the index of the length byte's last hex digit. For 01 00 05 at the start of
        // the text, that is 7.
        const qsizetype position = m.capturedStart(1) + 1;
        // The text starts one blank after that digit and takes three characters per byte. Near the
        // end of the file mid returns less, so a cut-off constant keeps whatever is there.
        const QString h = hex.mid(position - 1 + 3, 3 * length);
        // Lengths 0 and 1 are skipped only after from has moved on, so the byte after a one-byte
        // candidate's length is searched again.
        if (length <= 1)
            continue;
        if (std::any_of(rejected.begin(), rejected.end(), [&](const QString &r) { return h.contains(r); }))
            continue;
        StringEntry e;
        e.Text = DecodeStringBytes(h.toLatin1());
        // Length keeps the declared value even when fewer bytes were present.
        e.Length = length;
        e.Position = position;
        entries.append(e);
        // The stop text is listed first and then ends the scan. It is tested after the filters, so
        // a rejected candidate holding it does not stop the scan.
        if (e.Text == u"RGMCP")
            break;
    }
    return entries;
}

// Random bytes, mostly pieces the scan reacts to: tags, lengths, filter texts, the stop text.
QByteArray randomClassBytes(QRandomGenerator &rng)
{
    // Pieces the scan reacts to: the tag and its parts, the filter texts, the stop text,
    // multi-byte and invalid UTF-8, and plain text.
    static const QList<QByteArray> pieces = {
        QByteArray("\x01\x00", 2),
        QByteArray("\x01", 1),
        QByteArray("\x00", 1),
        "java",
        ";)",
        "init>",
        "(II)",
        "(I)",
        "()",
        "III)",
        ".name",
        ".lang",
        ".png",
        ")V",
        "RGMCP",
        "\xC0\x80",
        "\xED\xA0\xBD\xED\xB8\x80",
        "\xE4\xBD\xA0",
        "\xFF",
        "Text",
        " ",
    };
    QByteArray bytes;
    const int count = int(rng.bounded(60));
    for (int i = 0; i < count; ++i) {
        // Of 40 kinds, ten give a tag with a length, ten a piece, eight a letter constant, one the
        // stop constant and eleven a random byte.
        const quint32 kind = rng.bounded(40);
        if (kind < 10) {
            // Most lengths are below 12, so candidates mostly end inside the bytes. Kind 0 allows
            // any length up to 255, which can run past the end of the bytes.
            bytes += QByteArray("\x01\x00", 2) + char(rng.bounded(kind == 0 ? 256 : 12));
        } else if (kind < 20) {
            bytes += pieces[rng.bounded(pieces.size())];
        } else if (kind < 28) {
            // A constant of letters, now and then with a filter text or stray byte in it.
            QByteArray text;
            // Two to eleven elements, each a letter or, one time in eight, a whole piece.
            const int size = int(rng.bounded(2, 12));
            for (int k = 0; k < size; ++k)
                text += rng.bounded(8) == 0 ? pieces[rng.bounded(pieces.size())]
                                            : QByteArray(1, char('a' + rng.bounded(26)));
            // left(255) keeps the one-byte length written by constant() correct.
            bytes += constant(text.left(255));
        } else if (kind == 28) {
            bytes += constant("RGMCP");
        } else {
            bytes += char(rng.bounded(256));
        }
    }
    return bytes;
}

} // namespace

class TestStringScan : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void filters_data();
    void filters();
    void helloAtPosition7();
    void positionsPointAtLengthBytes();
    void scanOrder_data();
    void scanOrder();
    void cutOffByEndOfFile_data();
    void cutOffByEndOfFile();
    void sameAsPatternSearch();
};

void TestStringScan::filters_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("listed");

    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("one byte") << QByteArray("A") << false;
    QTest::newRow("two bytes") << QByteArray("OK") << true;
    QTest::newRow("byte 00") << QByteArray("A\x00"
                                           "B",
                                           3)
                             << false;
    QTest::newRow("byte 01") << QByteArray("A\x01"
                                           "B")
                             << false;
    QTest::newRow("java") << QByteArray("net/minecraft/java/Item") << false;
    QTest::newRow(";)") << QByteArray("Lfoo;)") << false;
    QTest::newRow("init>") << QByteArray("<init>") << false;
    QTest::newRow("(II)") << QByteArray("f(II)") << false;
    QTest::newRow("(I)") << QByteArray("f(I)") << false;
    QTest::newRow("()") << QByteArray("f()") << false;
    QTest::newRow("III)") << QByteArray("(IIII)") << false;
    QTest::newRow(".name") << QByteArray("item.sword.name") << false;
    QTest::newRow(".lang") << QByteArray("en_US.lang") << false;
    QTest::newRow(".png") << QByteArray("textures/gui.png") << false;
    QTest::newRow(")V") << QByteArray("Z)V") << false;

    // Near misses: the tests are exact and case-sensitive.
    QTest::newRow("Java") << QByteArray("Java Edition") << true;
    QTest::newRow(".PNG") << QByteArray("icon.PNG") << true;
    QTest::newRow(")v") << QByteArray("(smile)v") << true;
    QTest::newRow("( )") << QByteArray("f( )") << true;
    QTest::newRow("init") << QByteArray("init") << true;
    QTest::newRow("II)") << QByteArray("xII)") << true;
    QTest::newRow("byte 02") << QByteArray("A\x02"
                                           "B")
                             << true;
}

void TestStringScan::filters()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, listed);
    // The text is listed between Before and After only when no filter rejects it. The neighbours
    // show that a rejection drops that constant alone.
    QStringList expected = {QStringLiteral("Before")};
    if (listed)
        expected.append(DecodeModifiedUtf8(text));
    expected.append(QStringLiteral("After"));
    QCOMPARE(textsFound(makeClassBytes({"Before", text, "After"})), expected);
}

void TestStringScan::helloAtPosition7()
{
    // The four bytes after the text show that the scan takes exactly Length bytes.
    const QByteArray bytes = QByteArray("\x01\x00\x05Hello\xCA\xFE\xBA\xBE", 12);
    const QList<StringEntry> entries = ScanClassStrings(HexImage(bytes));
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].Text, QStringLiteral("Hello"));
    QCOMPARE(entries[0].Length, 5);
    // In the hex text 01 00 05, the last digit of the length byte sits at index 7.
    QCOMPARE(entries[0].Position, 7);
    // The scan leaves Replacement empty.
    QVERIFY(entries[0].Replacement.isEmpty());
}

void TestStringScan::positionsPointAtLengthBytes()
{
    // Length counts bytes, not characters: 你好 is 6 bytes. 255 is the largest length a single low
    // byte can hold.
    const QList<QByteArray> constants = {"First", "你好", "Third one", QByteArray(255, 'z')};
    const QByteArray hex = HexImage(makeClassBytes(constants)).toHexText();
    // Reading the image back from its hex text checks that positions refer to that text.
    const QList<StringEntry> entries = ScanClassStrings(HexImage::fromHexText(hex));
    QCOMPARE(entries.size(), constants.size());
    for (int i = 0; i < constants.size(); ++i) {
        const StringEntry &e = entries[i];
        QCOMPARE(e.Length, int(constants[i].size()));
        // The four characters before Position are 00 and a blank, and Position ends the two-digit
        // length. For 255 this gives "00 FF".
        QCOMPARE(hex.mid(e.Position - 4, 5),
                 QByteArray("00 ") + QByteArray::number(e.Length, 16).toUpper().rightJustified(2, '0'));
        // The text starts two characters after Position and spans three characters per byte.
        QCOMPARE(DecodeStringBytes(hex.mid(e.Position + 2, 3 * e.Length)), e.Text);
        QCOMPARE(e.Text, QString::fromUtf8(constants[i]));
    }
}

void TestStringScan::scanOrder_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("texts");

    const QByteArray head("\xCA\xFE\xBA\xBE", 4);
    // RGMCP is listed, and every constant after it is dropped.
    QTest::newRow("RGMCP is the last listed") << makeClassBytes({"One", "RGMCP", "Two", "Three"})
                                              << QStringList{QStringLiteral("One"), QStringLiteral("RGMCP")};
    QTest::newRow("only the whole text RGMCP stops")
        << makeClassBytes({"RGMCPs", "rgmcp", " RGMCP", "Two"})
        << QStringList{QStringLiteral("RGMCPs"), QStringLiteral("rgmcp"), QStringLiteral(" RGMCP"),
                       QStringLiteral("Two")};
    // A candidate that a filter rejects does not stop the scan, even when it contains RGMCP.
    QTest::newRow("rejected RGMCP does not stop")
        << makeClassBytes({"RGMCP()", "Two"}) << QStringList{QStringLiteral("Two")};
    // The search resumes right after the length byte, inside the rejected candidate.
    QTest::newRow("constant inside a rejected candidate")
        << head + constant("java" + constant("Inner")) + constant("Outer")
        << QStringList{QStringLiteral("Inner"), QStringLiteral("Outer")};
    // 01 00 01 is a one-byte candidate and is not listed. The search goes on right after its
    // length byte and finds Next.
    QTest::newRow("inside a one-byte candidate")
        << head + QByteArray("\x01\x00\x01", 3) + constant("Next") << QStringList{QStringLiteral("Next")};
    // 01 00 01 00 03 ABC: the second 01 00 overlaps the first match and is never searched.
    QTest::newRow("no overlapping match") << head + QByteArray("\x01\x00\x01\x00\x03"
                                                               "ABC",
                                                               8)
                                          << QStringList();
    // A 300-byte text needs a high length byte other than 00, so its tag is not matched. Only the
    // constant after it is found.
    QTest::newRow("300 bytes are not found")
        << makeClassBytes({QByteArray(300, 'x'), "Tail"}) << QStringList{QStringLiteral("Tail")};
    // 256 bytes: 01 01 00 78 ... is read as a constant of 0x78 bytes behind the high length byte.
    QTest::newRow("256 bytes are found only through their high length byte")
        << makeClassBytes({QByteArray(256, 'x'), "Tail"})
        << QStringList{QString(120, u'x'), QStringLiteral("Tail")};
    QTest::newRow("C0 80") << makeClassBytes({"A\xC0\x80"
                                              "B"})
                           << QStringList{QStringLiteral("A") + QChar(0) + u'B'};
    QTest::newRow("six-byte surrogate pair")
        << makeClassBytes({"x\xED\xA0\xBD\xED\xB8\x80"}) << QStringList{QStringLiteral("x😀")};
    // FF and the trailing 80 each become U+FFFD within the one constant.
    QTest::newRow("invalid bytes") << makeClassBytes({"A\xFF"
                                                      "B\x80"})
                                   << QStringList{QStringLiteral("A\uFFFDB\uFFFD")};
    QTest::newRow("no constants") << head << QStringList();
    QTest::newRow("empty file") << QByteArray() << QStringList();
}

void TestStringScan::scanOrder()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, texts);
    QCOMPARE(textsFound(bytes), texts);
}

void TestStringScan::cutOffByEndOfFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("length");

    const QByteArray head("\xCA\xFE\xBA\xBE", 4);
    // Length 10 with three bytes left: the constant is listed with what is there and keeps Length
    // 10.
    QTest::newRow("three of ten bytes") << head + QByteArray("\x01\x00\x0A"
                                                             "ABC",
                                                             6)
                                        << 1 << QStringLiteral("ABC") << 10;
    QTest::newRow("no byte after the length") << head + QByteArray("\x01\x00\x0A", 3) << 1 << QString() << 10;
    // A filter that matches the part present still rejects the constant.
    QTest::newRow("filter text in the part there") << head + QByteArray("\x01\x00\x0A"
                                                                        "java",
                                                                        7)
                                                   << 0 << QString() << 0;
    // Without the low length byte the pattern cannot match, so nothing is listed.
    QTest::newRow("no length byte") << head + QByteArray("\x01\x00", 2) << 0 << QString() << 0;
}

void TestStringScan::cutOffByEndOfFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, count);
    QFETCH(QString, text);
    QFETCH(int, length);
    const QList<StringEntry> entries = ScanClassStrings(HexImage(bytes));
    QCOMPARE(entries.size(), count);
    if (count == 1) {
        QCOMPARE(entries[0].Text, text);
        QCOMPARE(entries[0].Length, length);
        // The four-byte head takes 12 hex characters, and the length's last digit comes 7
        // characters later, as in helloAtPosition7.
        QCOMPARE(entries[0].Position, qsizetype(4 * 3 + 7));
    }
}

void TestStringScan::sameAsPatternSearch()
{
    // A fixed seed lets a failing class be reproduced, and its hex text is printed with each
    // failure.
    QRandomGenerator rng(1021);
    int listed = 0;
    int stopped = 0;
    for (int round = 0; round < 400; ++round) {
        const QByteArray bytes = randomClassBytes(rng);
        const QList<StringEntry> expected = referenceScan(bytes);
        const QList<StringEntry> found = ScanClassStrings(HexImage(bytes));
        const QByteArray context = HexImage(bytes).toHexText();
        QVERIFY2(found.size() == expected.size(), context.constData());
        for (int i = 0; i < found.size(); ++i) {
            QVERIFY2(found[i].Position == expected[i].Position, context.constData());
            QVERIFY2(found[i].Length == expected[i].Length, context.constData());
            QVERIFY2(found[i].Text == expected[i].Text, context.constData());
        }
        listed += int(found.size());
        // Counts rounds whose last listed text is RGMCP, which includes every round where the scan
        // stopped.
        stopped += !found.isEmpty() && found.last().Text == u"RGMCP";
    }
    // The random classes must reach the interesting paths, or the comparison proves little.
    QVERIFY2(listed > 800, qPrintable(QString::number(listed)));
    QVERIFY2(stopped > 50, qPrintable(QString::number(stopped)));
}

QTEST_GUILESS_MAIN(TestStringScan)
#include "tst_string_scan.moc"
