// Modified UTF-8 of class strings: decoding for the list, encoding for the splice.

#include "classfile/StringCodec.h"

#include <QRandomGenerator>
#include <QTest>

using namespace orvane;

namespace
{

// Builds a string from raw UTF-16 units, one QChar each, so rows can hold U+0000 and unpaired
// surrogates exactly as given.
QString fromUnits(std::initializer_list<char16_t> units)
{
    QString s;
    for (const char16_t u : units)
        s.append(QChar(u));
    return s;
}

// Texts mixing every encoded width, U+0000, valid pairs and lone surrogates of both kinds.
QString randomText(QRandomGenerator &rng, bool withSurrogates)
{
    QString s;
    // Lengths run from 0 to 39 units, so the empty text is among the rounds.
    const int size = int(rng.bounded(40));
    for (int i = 0; i < size; ++i) {
        // Without surrogates only cases 0 to 3 are drawn, which keeps every unit outside D800 to
        // DFFF. With them, cases 4 to 6 add pairs and lone halves.
        switch (rng.bounded(withSurrogates ? 7 : 4)) {
        case 0:
            // Case 0 covers 00 to 7F, so U+0000 turns up here and must come back from its two-byte
            // C0 80 form.
            s.append(QChar(char16_t(rng.bounded(0x80))));
            break;
        case 1:
            s.append(QChar(char16_t(0x80 + rng.bounded(0x800 - 0x80))));
            break;
        case 2:
            // Cases 2 and 3 split the three-byte range around the surrogate block: 0800 to D7FF,
            // then E000 to FFFF.
            s.append(QChar(char16_t(0x800 + rng.bounded(0xD800 - 0x800))));
            break;
        case 3:
            s.append(QChar(char16_t(0xE000 + rng.bounded(0x10000 - 0xE000))));
            break;
        case 4: {
            // A supplementary code point from 10000 to 10FFFF, appended as its high and low
            // halves.
            const char32_t cp = 0x10000 + rng.bounded(0x110000 - 0x10000);
            s.append(QChar::highSurrogate(cp));
            s.append(QChar::lowSurrogate(cp));
            break;
        }
        case 5:
            // Lone halves may land next to each other and form a valid pair by chance. The round
            // trip holds either way, since the encode rows show each unit written on its own three
            // bytes.
            s.append(QChar(char16_t(0xD800 + rng.bounded(0x400))));
            break;
        default:
            s.append(QChar(char16_t(0xDC00 + rng.bounded(0x400))));
            break;
        }
    }
    return s;
}

} // namespace

class TestStringCodec : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void decode_data();
    void decode();
    void encode_data();
    void encode();
    void roundTripRandomTexts();
    void decodeStringBytes_data();
    void decodeStringBytes();
};

void TestStringCodec::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    // U+FFFD, which the decoder emits for each broken sequence and each stray byte.
    const QChar bad(0xFFFD);
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("ascii") << QByteArray("Hello") << QStringLiteral("Hello");
    QTest::newRow("two-byte") << QByteArray("\xC3\xA9t\xC3\xA9") << QStringLiteral("été");
    QTest::newRow("cjk") << QByteArray("\xE4\xBD\xA0\xE5\xA5\xBD") << QStringLiteral("你好");
    QTest::newRow("highest bmp") << QByteArray("\xEF\xBF\xBF") << fromUnits({0xFFFF});
    // C0 80 is read as U+0000, so a decoded text may hold NUL even though its bytes hold no 00.
    QTest::newRow("C0 80 is U+0000") << QByteArray("A\xC0\x80"
                                                   "B")
                                     << fromUnits({u'A', 0, u'B'});
    // A supplementary character stored as two three-byte surrogate encodings joins back into one
    // pair of units.
    QTest::newRow("surrogate pair of six bytes")
        << QByteArray("\xED\xA0\xBD\xED\xB8\x80") << QStringLiteral("😀");
    // Unpaired surrogates decode to their raw units, not to U+FFFD. A low half before a high half
    // stays two separate units.
    QTest::newRow("lone high surrogate") << QByteArray("x\xED\xA0\xBDy") << fromUnits({u'x', 0xD83D, u'y'});
    QTest::newRow("lone low surrogate") << QByteArray("\xED\xB8\x80") << fromUnits({0xDE00});
    QTest::newRow("pair in reverse order")
        << QByteArray("\xED\xB8\x80\xED\xA0\xBD") << fromUnits({0xDE00, 0xD83D});
    // The standard four-byte form is also accepted on decode, though the encoder never writes it.
    // The highest, F4 8F BF BF, gives DBFF DFFF.
    QTest::newRow("standard four-byte form") << QByteArray("\xF0\x9F\x98\x80") << QStringLiteral("😀");
    QTest::newRow("highest four-byte") << QByteArray("\xF4\x8F\xBF\xBF") << fromUnits({0xDBFF, 0xDFFF});

    // Broken sequences: one U+FFFD for the valid start of a sequence, one per stray byte, and the
    // byte that broke the sequence is read afresh.
    QTest::newRow("two-byte cut at the end") << QByteArray("A\xC3") << (QStringLiteral("A") + bad);
    QTest::newRow("two-byte cut by ascii") << QByteArray("\xC3"
                                                         "A")
                                           << (bad + QStringLiteral("A"));
    QTest::newRow("three-byte cut at the end") << QByteArray("\xE4\xBD") << QString(bad);
    QTest::newRow("three-byte cut by ascii") << QByteArray("\xE4\xBD"
                                                           "A")
                                             << (bad + QStringLiteral("A"));
    // In E4 E4 BD A0, the second E4 breaks the first sequence, which yields one U+FFFD. That E4 is
    // then read afresh as the start of 你.
    QTest::newRow("three-byte cut by a new lead")
        << QByteArray("\xE4\xE4\xBD\xA0") << (bad + QStringLiteral("你"));
    QTest::newRow("four-byte cut at the end") << QByteArray("\xF0\x9F\x98") << QString(bad);
    QTest::newRow("stray continuation") << QByteArray("A\x80"
                                                      "B")
                                        << (QStringLiteral("A") + bad + u'B');
    QTest::newRow("two stray continuations") << QByteArray("\x80\xBF") << (QString(bad) + bad);
    QTest::newRow("continuation after a full sequence")
        << QByteArray("\xC3\xA9\xA9") << (QStringLiteral("é") + bad);
    // C0 is taken only in C0 80. Before any other byte, C0 and that byte each become U+FFFD, and
    // the same holds for C1.
    QTest::newRow("overlong C0 81") << QByteArray("\xC0\x81") << (QString(bad) + bad);
    QTest::newRow("overlong C1 BF") << QByteArray("\xC1\xBF") << (QString(bad) + bad);
    // E0 starts a sequence that 80 breaks, which gives one U+FFFD. Then 80 and AF are each a stray
    // continuation, three in all. The four-byte rows below count the same way and reach four.
    QTest::newRow("overlong three-byte") << QByteArray("\xE0\x80\xAF") << (QString(bad) + bad + bad);
    QTest::newRow("overlong four-byte") << QByteArray("\xF0\x8F\xBF\xBF") << QString(4, bad);
    QTest::newRow("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << QString(4, bad);
    // Bytes F5 to FF start no sequence and give one U+FFFD each.
    QTest::newRow("bytes F5 to FF") << QByteArray("\xF5\xFE\xFF") << QString(3, bad);
}

void TestStringCodec::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(DecodeModifiedUtf8(bytes), text);
}

void TestStringCodec::encode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("hex");

    QTest::newRow("empty") << QString() << QByteArray();
    // Each byte is written as a blank followed by two upper-case hex digits, so "Hi" becomes " 48
    // 69".
    QTest::newRow("ascii") << QStringLiteral("Hi") << QByteArray(" 48 69");
    QTest::newRow("U+007F") << fromUnits({0x7F}) << QByteArray(" 7F");
    QTest::newRow("U+0080") << fromUnits({0x80}) << QByteArray(" C2 80");
    QTest::newRow("U+07FF") << fromUnits({0x7FF}) << QByteArray(" DF BF");
    QTest::newRow("U+0800") << fromUnits({0x800}) << QByteArray(" E0 A0 80");
    QTest::newRow("cjk") << QStringLiteral("你好") << QByteArray(" E4 BD A0 E5 A5 BD");
    QTest::newRow("U+FFFF") << fromUnits({0xFFFF}) << QByteArray(" EF BF BF");
    QTest::newRow("U+0000") << fromUnits({u'A', 0, u'B'}) << QByteArray(" 41 C0 80 42");
    // Supplementary characters are written as two three-byte surrogate encodings, six bytes in
    // all, and never in the four-byte form.
    QTest::newRow("emoji as two surrogates") << QStringLiteral("😀") << QByteArray(" ED A0 BD ED B8 80");
    QTest::newRow("highest code point") << fromUnits({0xDBFF, 0xDFFF}) << QByteArray(" ED AF BF ED BF BF");
    QTest::newRow("lone surrogate") << fromUnits({0xD800}) << QByteArray(" ED A0 80");
}

void TestStringCodec::encode()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, hex);
    QCOMPARE(EncodeUtf8Hex(text), hex);
    // Three hex characters per byte: "Hi" encodes to 2 bytes, and its hex " 48 69" has 6
    // characters.
    QCOMPARE(EncodeModifiedUtf8(text).size() * 3, hex.size());
}

void TestStringCodec::roundTripRandomTexts()
{
    // A fixed seed makes every failing text reproducible.
    QRandomGenerator rng(20240611);
    for (int round = 0; round < 2000; ++round) {
        // Even rounds draw surrogates and odd rounds do not, so the standard UTF-8 comparison
        // below can run on odd rounds.
        const bool withSurrogates = round % 2 == 0;
        const QString text = randomText(rng, withSurrogates);
        const QByteArray bytes = EncodeModifiedUtf8(text);
        // The JVM's form never holds a byte 00 nor a four-byte lead, so the scan filters cannot trip
        // over an encoded U+0000 and no other program sees a form it would reject.
        QVERIFY2(!bytes.contains('\0'), qPrintable(text.toHtmlEscaped()));
        // Every byte below F0 means no four-byte lead is ever written.
        for (const char c : bytes)
            QVERIFY(static_cast<unsigned char>(c) < 0xF0);
        QCOMPARE(DecodeModifiedUtf8(bytes), text);
        // The hex form from EncodeUtf8Hex, with its leading blanks, must decode back to the same
        // text.
        QCOMPARE(DecodeStringBytes(EncodeUtf8Hex(text)), text);
        // Text without U+0000 or supplementary characters is written as standard UTF-8.
        if (!withSurrogates && !text.contains(QChar(0)))
            QCOMPARE(bytes, text.toUtf8());
    }
}

void TestStringCodec::decodeStringBytes_data()
{
    QTest::addColumn<QByteArray>("hexText");
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << QByteArray() << QString();
    // Blanks anywhere are skipped, so a text made only of blanks decodes to the empty string.
    QTest::newRow("only blanks") << QByteArray("   ") << QString();
    QTest::newRow("trailing blank") << QByteArray("48 69 ") << QStringLiteral("Hi");
    QTest::newRow("leading blank") << QByteArray(" 48 69") << QStringLiteral("Hi");
    QTest::newRow("doubled blanks") << QByteArray("  48   69  ") << QStringLiteral("Hi");
    QTest::newRow("lower-case digits") << QByteArray("e4 bd a0") << QStringLiteral("你");
    QTest::newRow("C0 80") << QByteArray("41 C0 80 ") << fromUnits({u'A', 0});
    // Bad bytes follow the decode rules above: FF becomes U+FFFD, and the bytes around it are
    // kept.
    QTest::newRow("invalid bytes") << QByteArray("41 FF 42 ") << fromUnits({u'A', 0xFFFD, u'B'});
}

void TestStringCodec::decodeStringBytes()
{
    QFETCH(QByteArray, hexText);
    QFETCH(QString, text);
    QCOMPARE(DecodeStringBytes(hexText), text);
}

QTEST_GUILESS_MAIN(TestStringCodec)
#include "tst_string_codec.moc"
