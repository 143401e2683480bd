// One line of a language pack: its kind and parts, the marked form ~"...", and the written forms of
// names, keys and values, which read back as the texts they were given.

#include "langpack/IniSyntax.h"

#include <QTest>

using namespace orvane;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(orvane::LineKind)

class TestIniSyntax : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void splitLines_data();
    void splitLines();
    void markedForm_data();
    void markedForm();
    void writtenForms_data();
    void writtenForms();
};

void TestIniSyntax::splitLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<LineKind>("kind");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");

    // A blank line, a line whose first non-blank is ';' and a line without '=' all come out as
    // Other with both parts empty. The comment row shows that a '[' or '=' after the ';' changes
    // nothing.
    QTest::newRow("blank") << u" \t "_s << LineKind::Other << QString() << QString();
    QTest::newRow("comment") << u"  ;[A]=1"_s << LineKind::Other << QString() << QString();
    QTest::newRow("no =") << u"just words"_s << LineKind::Other << QString() << QString();
    // Blanks around the brackets and inside them are dropped, leaving the bare name. The next row
    // shows the name runs to the last ']', so "[a]b] ; c" yields "a]b" and the trailing "; c" is
    // left out.
    QTest::newRow("section") << u" [ A.class ] "_s << LineKind::Section << u"A.class"_s << QString();
    QTest::newRow("section name runs to the last ]")
        << u"[a]b] ; c"_s << LineKind::Section << u"a]b"_s << QString();
    // Without any ']' the line falls to the '=' rule, so "[y=1" is an entry whose key keeps its
    // '['.
    QTest::newRow("[ without ] is a key line") << u"[y=1"_s << LineKind::Entry << u"[y"_s << u"1"_s;
    // Only the first '=' splits. The control characters 0x01 and 0x1f are trimmed along with the
    // blanks, so " k \x01= v=w \x1f" gives key "k" and value "v=w".
    QTest::newRow("the first = splits") << u" k \x01= v=w \x1f"_s << LineKind::Entry << u"k"_s << u"v=w"_s;
    QTest::newRow("empty key and value") << u"="_s << LineKind::Entry << QString() << QString();
    // splitLine only cuts the line and keeps any quotes; taking them off is left to readNameOrKey
    // and readValue.
    QTest::newRow("quotes stay for the reader")
        << u"\"k\" = \" v \""_s << LineKind::Entry << u"\"k\""_s << u"\" v \""_s;
}

void TestIniSyntax::splitLines()
{
    QFETCH(QString, line);
    QFETCH(LineKind, kind);
    QFETCH(QString, first);
    QFETCH(QString, second);
    // The parts are compared as strings after toString, for both the kind-only rows with empty
    // parts and the entry rows.
    const LineParts parts = splitLine(line);
    QCOMPARE(parts.kind, kind);
    QCOMPARE(parts.first.toString(), first);
    QCOMPARE(parts.second.toString(), second);
}

void TestIniSyntax::markedForm_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("marked");
    QTest::addColumn<QString>("text"); // what a value written so reads as

    QTest::newRow("every escape") << u"~\"a\\\\b\\\"c\\nd\\re\\tf\\u4E2D\\u003d\""_s << true
                                  << u"a\\b\"c\nd\re\tf中="_s;
    QTest::newRow("empty") << u"~\"\""_s << true << QString();
    QTest::newRow("lone surrogate") << u"~\"\\uD800\""_s << true << QString(QChar(0xD800));
    // Every refused row expects the written text back unchanged. A form that cannot be read whole
    // is not read as marked at all, even in part.
    QTest::newRow("no closing quote") << u"~\"abc"_s << false << u"~\"abc"_s;
    QTest::newRow("raw quote inside") << u"~\"a\"b\""_s << false << u"~\"a\"b\""_s;
    // "C:\new\q" is refused because of \q, even though \n is a known escape: one unknown escape
    // refuses the whole form.
    QTest::newRow("unknown escape") << u"~\"C:\\new\\q\""_s << false << u"~\"C:\\new\\q\""_s;
    QTest::newRow("backslash at the end") << u"~\"a\\\""_s << false << u"~\"a\\\""_s;
    QTest::newRow("short \\u") << u"~\"\\u12\""_s << false << u"~\"\\u12\""_s;
    QTest::newRow("\\u without hex digits") << u"~\"\\u12G4\""_s << false << u"~\"\\u12G4\""_s;
    QTest::newRow("only ~\"") << u"~\""_s << false << u"~\""_s;
    // An unmarked value loses one outer pair of plain quotes in readValue, so ""x"" reads as "x".
    // readNameOrKey returns it as written.
    QTest::newRow("plain quotes lose one pair") << u"\"\"x\"\""_s << false << u"\"x\""_s;
}

void TestIniSyntax::markedForm()
{
    QFETCH(QString, written);
    QFETCH(bool, marked);
    QFETCH(QString, text);
    QString out;
    // out is only compared when readMarked succeeds, so its content after a refusal is not
    // something the test relies on.
    QCOMPARE(readMarked(written, out), marked);
    if (marked)
        QCOMPARE(out, text);
    QString scratch;
    // One scratch string serves both readers, and each result is copied out with toString before
    // the next call is made.
    QCOMPARE(readValue(written, scratch).toString(), text);
    // Keys never lose quotes; only the marked form is read.
    QCOMPARE(readNameOrKey(written, scratch).toString(), marked ? text : written);
}

void TestIniSyntax::writtenForms_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    QTest::newRow("plain") << u"Iron Sword"_s << u"Iron Sword"_s << u"Iron Sword"_s << u"Iron Sword"_s;
    // Inner blanks, ';', '[', ']' and backslashes need no marking in any of the three forms.
    QTest::newRow("inner blanks, ; [ ] and backslashes")
        << u"a\tb; [c] \\d"_s << u"a\tb; [c] \\d"_s << u"a\tb; [c] \\d"_s << u"a\tb; [c] \\d"_s;
    // Blanks at the ends would be trimmed by splitLine. Names and keys therefore take the marked
    // form, while the value is only wrapped in plain quotes, which readValue takes off again.
    QTest::newRow("blanks at the ends") << u" x "_s << u"~\" x \""_s << u"~\" x \""_s << u"\" x \""_s;
    // A value already wrapped in quotes gets one more pair because readValue strips one pair.
    // Names and keys keep their quotes when read, so they are written as they are.
    QTest::newRow("wrapped in quotes") << u"\"x\""_s << u"\"x\""_s << u"\"x\""_s << u"\"\"x\"\""_s;
    QTest::newRow("holding =") << u"a=b"_s << u"a=b"_s << u"~\"a\\u003Db\""_s << u"a=b"_s;
    // A key beginning with '[' or ';' is marked so the entry line does not begin with either
    // character. Inside a section's brackets the name needs no marking.
    QTest::newRow("starting with [") << u"[E] Use"_s << u"[E] Use"_s << u"~\"[E] Use\""_s << u"[E] Use"_s;
    QTest::newRow("starting with ;") << u";x"_s << u";x"_s << u"~\";x\""_s << u";x"_s;
    // Line breaks and U+2028 are escaped in all three forms, so the written text holds none of
    // them.
    QTest::newRow("line breaks and U+2028") << u"a\r\nb\u2028"_s << u"~\"a\\r\\nb\\u2028\""_s
                                            << u"~\"a\\r\\nb\\u2028\""_s << u"~\"a\\r\\nb\\u2028\""_s;
    // Text that begins like a marked form is itself marked, with its quote escaped, so it reads
    // back as given and is not taken for a broken marked form.
    QTest::newRow("looks marked") << u"~\"y"_s << u"~\"~\\\"y\""_s << u"~\"~\\\"y\""_s << u"~\"~\\\"y\""_s;
    QTest::newRow("lone surrogate, pair kept")
        << QString(QChar(0xDC00)) + u"😀"_s << u"~\"\\uDC00😀\""_s << u"~\"\\uDC00😀\""_s << u"~\"\\uDC00😀\""_s;
}

// Each written form is what the pack shows, and a line made of it reads back as the texts given.
void TestIniSyntax::writtenForms()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QCOMPARE(writtenName(text), name);
    QCOMPARE(writtenKey(text), key);
    QCOMPARE(writtenValue(text), value);

    QString scratch;
    // The written name is put between brackets to make a section line, which must split as a
    // section and read back as the original text.
    const QString section = u'[' + writtenName(text) + u']';
    const LineParts sectionParts = splitLine(section);
    QCOMPARE(sectionParts.kind, LineKind::Section);
    QCOMPARE(readNameOrKey(sectionParts.first, scratch).toString(), text);

    // The same text serves as key and value. The line must be exactly the written key, '=' and the
    // written value, and must read back as the text on both sides.
    const QString line = entryLine(text, text);
    QCOMPARE(line, key + u'=' + value);
    const LineParts entryParts = splitLine(line);
    QCOMPARE(entryParts.kind, LineKind::Entry);
    QCOMPARE(readNameOrKey(entryParts.first, scratch).toString(), text);
    QCOMPARE(readValue(entryParts.second, scratch).toString(), text);
}

QTEST_GUILESS_MAIN(TestIniSyntax)
#include "tst_ini_syntax.moc"
