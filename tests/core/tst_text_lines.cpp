// Text files as translators keep them: UTF-8 validity, GBK text that happens to be valid UTF-8, and the
// encoding decision with what a reader is told about a UTF-8 file that holds a few lines of another
// encoding.

#include "TestSupport.h"
#include "common/TextLines.h"

#include <QTest>

using namespace orvane;

// Registers the enum with Qt's metatype system so that QTest::addColumn<TextEncoding> and QFETCH
// can carry it in the encodingDecision table.
Q_DECLARE_METATYPE(orvane::TextEncoding)

namespace
{

// Builds UTF-8 bytes from a UTF-16 literal, so each row can state its text as readable characters
// instead of byte escapes.
QByteArray utf8(const char16_t *text)
{
    return QString::fromUtf16(text).toUtf8();
}

// Counterpart of utf8 for the legacy encoding: the same literal goes through the test helper
// gb18030. The rows then hold the bytes a GBK-era file would hold.
QByteArray gbk(const char16_t *text)
{
    return orvane::test::gb18030(QString::fromUtf16(text));
}

} // namespace

// Data-driven Qt test. Each *_data slot fills a table, and the slot with the same name minus the
// suffix runs once per row, fetching the columns by name.
class TestTextLines : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void validUtf8_data();
    void validUtf8();
    void readsAsUtf8_data();
    void readsAsUtf8();
    void encodingDecision_data();
    void encodingDecision();
};

void TestTextLines::validUtf8_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    QTest::newRow("empty") << QByteArray() << true;
    // The explicit length 3 keeps the embedded NUL in the array, so validity is judged over the
    // whole byte count and not up to a terminating zero.
    QTest::newRow("ASCII with NUL") << QByteArray("a\0b", 3) << true;
    QTest::newRow("two, three and four bytes") << QByteArray("\xC3\xA9\xE5\xBC\x80\xF0\x9F\x98\x80") << true;
    QTest::newRow("the last code point") << QByteArray("\xF4\x8F\xBF\xBF") << true;
    // From here to the GBK row, each row breaks the single well-formedness rule its name gives:
    // shortest form, no surrogates, nothing above U+10FFFF, no invalid lead byte, no cut-off or
    // stray continuation bytes.
    QTest::newRow("overlong two bytes") << QByteArray("\xC0\x80") << false;
    QTest::newRow("overlong three bytes") << QByteArray("\xE0\x9F\xBF") << false;
    QTest::newRow("overlong four bytes") << QByteArray("\xF0\x8F\xBF\xBF") << false;
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << false;
    QTest::newRow("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << false;
    QTest::newRow("F5 lead byte") << QByteArray("\xF5\x80\x80\x80") << false;
    QTest::newRow("cut off at the end") << QByteArray("a\xE5\xBC") << false;
    QTest::newRow("lone continuation byte") << QByteArray("a\x80") << false;
    // This GBK text is invalid UTF-8, but readsAsUtf8_data has GBK rows whose bytes happen to be
    // valid. That is why validity alone cannot pick the encoding.
    QTest::newRow("GBK") << gbk(u"中文") << false;
}

void TestTextLines::validUtf8()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    QCOMPARE(isValidUtf8(bytes), valid);
}

// Both readings are possible in every row but the last two: GBK whose bytes happen to be UTF-8 reads as
// GB18030, genuine UTF-8 (Latin-extended and Greek letters included) stays UTF-8.
void TestTextLines::readsAsUtf8_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("utf8");
    QTest::newRow("GBK 石头, UTF-8's IPA and archaic Greek") << gbk(u"石头") << false;
    QTest::newRow("GBK pack line") << gbk(u"[A.class]\r\nStone=石头\r\n") << false;
    QTest::newRow("GBK 小石头, one Cyrillic letter in UTF-8") << gbk(u"Small stone=小石头") << false;
    QTest::newRow("GBK 说时, modifier letters in UTF-8") << gbk(u"说时") << false;
    QTest::newRow("Chinese") << utf8(u"石头=Stone") << true;
    QTest::newRow("IPA beside Chinese") << utf8(u"Stone /ʃtəʊn/=石头") << true;
    QTest::newRow("Latin-1") << utf8(u"Épée de fer=Épée") << true;
    QTest::newRow("Latin Extended-A") << utf8(u"Zażółć gęślą jaźń") << true;
    QTest::newRow("Vietnamese") << utf8(u"Người Việt, tiếng Việt") << true;
    QTest::newRow("Romanian comma below") << utf8(u"Știință") << true;
    QTest::newRow("pinyin") << utf8(u"shítou, nǚ'ér") << true;
    QTest::newRow("decomposed accents") << utf8(u"Epe\u0301e a\u0300 deux") << true;
    QTest::newRow("Greek alphabet") << utf8(u"Πέτρα και σίδηρος") << true;
    QTest::newRow("Cyrillic") << utf8(u"Камень") << true;
    QTest::newRow("rare letters GB18030 cannot read") << utf8(u"ʯʯ—") << true;
    QTest::newRow("ASCII") << QByteArray("Stone=Stone") << true;
    QTest::newRow("not UTF-8") << gbk(u"铁剑") << false;
}

void TestTextLines::readsAsUtf8()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, utf8);
    // Qualified because, inside this slot, the unqualified name would find the member
    // TestTextLines::readsAsUtf8 first.
    QCOMPARE(orvane::readsAsUtf8(bytes), utf8);
    // detectLayout must agree with readsAsUtf8 on every row: a true row is laid out as Utf8 and a
    // false row as Gb18030.
    QCOMPARE(detectLayout(bytes).encoding, utf8 ? TextEncoding::Utf8 : TextEncoding::Gb18030);
}

void TestTextLines::encodingDecision_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<TextEncoding>("encoding");
    QTest::addColumn<int>("firstNonUtf8Line");
    QTest::addColumn<bool>("mostlyUtf8");

    const QByteArray pack = utf8(u"[A.class]\nMod Settings=模组设置\nStart=开始\nQuit=退出\n");
    // A file with no foreign line reports 0, so the line numbers in the other rows count from 1.
    QTest::newRow("valid UTF-8") << pack << TextEncoding::Utf8 << 0 << false;
    QTest::newRow("one GBK line appended to UTF-8")
        << pack + gbk(u"Load=载入\n") << TextEncoding::Gb18030 << 5 << true;
    QTest::newRow("a GBK comment first") << gbk(u"; 语言包\n") + pack << TextEncoding::Gb18030 << 1 << true;
    QTest::newRow("legacy GBK pack") << gbk(u"[A.class]\nMod Settings=模组设置\nStart=开始\n")
                                     << TextEncoding::Gb18030 << 2 << false;
    // One non-ASCII UTF-8 line against one GBK line is a tie, and a tie is not counted as mostly
    // UTF-8.
    QTest::newRow("as many GBK lines as UTF-8 ones")
        << utf8(u"[A.class]\nStart=开始\n") + gbk(u"Quit=退出\n") << TextEncoding::Gb18030 << 3 << false;
    QTest::newRow("ASCII lines do not count")
        << QByteArray("[A.class]\nStart=Go\nQuit=Stop\n") + gbk(u"Load=载入\n") << TextEncoding::Gb18030 << 4
        << false;
    QTest::newRow("CR and CRLF line ends")
        << utf8(u"[A.class]\r\nStart=开始\rQuit=退出\r\n") + gbk(u"Load=载入") << TextEncoding::Gb18030 << 4
        << true;
    // Valid UTF-8 throughout: GBK, not a UTF-8 file with lines of another encoding.
    QTest::newRow("GBK that is valid UTF-8")
        << gbk(u"[A.class]\nStone=石头\n") << TextEncoding::Gb18030 << 0 << false;
    // A UTF-8 byte-order mark fixes the encoding as Utf8Bom even with a GBK line appended, and no
    // line is reported.
    QTest::newRow("a UTF-8 BOM decides")
        << QByteArray("\xEF\xBB\xBF") + pack + gbk(u"Load=载入\n") << TextEncoding::Utf8Bom << 0 << false;
    // The explicit length 12 keeps the embedded NULs of the UTF-16LE bytes. The leading FF FE mark
    // yields Utf16LE with no line report.
    QTest::newRow("a UTF-16 BOM decides")
        << QByteArray("\xFF\xFE[\0A\0]\0\n\0\xD6\xD0", 12) << TextEncoding::Utf16LE << 0 << false;
}

void TestTextLines::encodingDecision()
{
    QFETCH(QByteArray, bytes);
    QFETCH(TextEncoding, encoding);
    QFETCH(int, firstNonUtf8Line);
    QFETCH(bool, mostlyUtf8);
    const EncodingDecision decision = decideEncoding(bytes);
    QCOMPARE(decision.layout.encoding, encoding);
    // The decision's encoding must equal what detectLayout picks alone, so the added line counts
    // never change which encoding is used.
    QCOMPARE(decision.layout.encoding, detectLayout(bytes).encoding);
    QCOMPARE(decision.firstNonUtf8Line, firstNonUtf8Line);
    QCOMPARE(decision.mostlyUtf8, mostlyUtf8);
}

QTEST_GUILESS_MAIN(TestTextLines)
#include "tst_text_lines.moc"
