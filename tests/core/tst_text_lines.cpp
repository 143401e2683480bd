// Text files as translators keep them: UTF-8 validity.

#include "common/TextLines.h"

#include <QStringEncoder>
#include <QTest>

using namespace orvane;

namespace
{

QByteArray gbk(const char16_t *text)
{
    QStringEncoder encoder("GB18030");
    return encoder.encode(QString::fromUtf16(text));
}

} // namespace

class TestTextLines : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void validUtf8_data();
    void validUtf8();
};

void TestTextLines::validUtf8_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("ASCII with NUL") << QByteArray("a\0b", 3) << true;
    QTest::newRow("two, three and four bytes") << QByteArray("\xC3\xA9\xE5\xBC\x80\xF0\x9F\x98\x80") << true;
    QTest::newRow("the last code point") << QByteArray("\xF4\x8F\xBF\xBF") << true;
    QTest::newRow("overlong two bytes") << QByteArray("\xC0\x80") << false;
    QTest::newRow("overlong three bytes") << QByteArray("\xE0\x9F\xBF") << false;
    QTest::newRow("overlong four bytes") << QByteArray("\xF0\x8F\xBF\xBF") << false;
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << false;
    QTest::newRow("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << false;
    QTest::newRow("F5 lead byte") << QByteArray("\xF5\x80\x80\x80") << false;
    QTest::newRow("cut off at the end") << QByteArray("a\xE5\xBC") << false;
    QTest::newRow("lone continuation byte") << QByteArray("a\x80") << false;
    QTest::newRow("GBK") << gbk(u"中文") << false;
}

void TestTextLines::validUtf8()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    QCOMPARE(isValidUtf8(bytes), valid);
}

QTEST_GUILESS_MAIN(TestTextLines)
#include "tst_text_lines.moc"
