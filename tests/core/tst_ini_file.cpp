// The language pack file: reading in every encoding, hostile bytes, in-place updates, escapes.

#include "BadFiles.h"
#include "TestSupport.h"
#include "langpack/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

#include <unistd.h>

using namespace orvane;
using namespace Qt::StringLiterals;

// Registering these types lets them be data columns that QFETCH reads back.
Q_DECLARE_METATYPE(orvane::IniEncoding)
Q_DECLARE_METATYPE(orvane::IniPairs)
Q_DECLARE_METATYPE(orvane::IniSection)
Q_DECLARE_METATYPE(orvane::ReadError)

namespace
{

// Bytes of a literal, NULs included.
template <size_t N> QByteArray raw(const char (&s)[N])
{
    // N - 1 drops only the literal's closing NUL, so NUL bytes inside the literal stay in the
    // array.
    return QByteArray(s, N - 1);
}
// Text of a literal, NULs included.
template <size_t N> QString text(const char16_t (&s)[N])
{
    // The same for a UTF-16 literal: every unit up to the closing NUL, with any U+0000 inside it
    // kept.
    return QString(reinterpret_cast<const QChar *>(s), N - 1);
}

QByteArray bom(IniEncoding e)
{
    // Plain UTF-8 and GB18030 files carry no byte order mark, so they get no bytes here.
    switch (e) {
    case IniEncoding::Utf8Bom:
        return raw("\xEF\xBB\xBF");
    case IniEncoding::Utf16LE:
        return raw("\xFF\xFE");
    case IniEncoding::Utf16BE:
        return raw("\xFE\xFF");
    default:
        return {};
    }
}

QStringEncoder encoderFor(IniEncoding e)
{
    // UTF-8 with a mark uses the plain UTF-8 encoder; the mark itself comes from bom().
    switch (e) {
    case IniEncoding::Utf16LE:
        return QStringEncoder(QStringConverter::Utf16LE);
    case IniEncoding::Utf16BE:
        return QStringEncoder(QStringConverter::Utf16BE);
    case IniEncoding::Gb18030:
        return QStringEncoder("GB18030");
    default:
        return QStringEncoder(QStringConverter::Utf8);
    }
}

// A file in that encoding: its byte order mark, then the text.
QByteArray fileBytes(IniEncoding e, const QString &content)
{
    QStringEncoder encoder = encoderFor(e);
    return bom(e) + QByteArray(encoder.encode(content));
}

// Picks a decoder the way the fixtures are made: a UTF-16 mark names the byte order, "gb18030" in
// the file name picks that encoding, and anything else is UTF-8. The result is text that fileBytes
// can encode again.
QString fixtureText(const QString &name)
{
    const QByteArray bytes = test::readFile(test::dataPath(QStringLiteral("ini/") + name));
    QStringDecoder decoder = bytes.startsWith("\xFF\xFE")   ? QStringDecoder(QStringConverter::Utf16LE)
                             : bytes.startsWith("\xFE\xFF") ? QStringDecoder(QStringConverter::Utf16BE)
                             : name.contains(u"gb18030")    ? QStringDecoder("GB18030")
                                                            : QStringDecoder(QStringConverter::Utf8);
    return decoder.decode(bytes);
}

// One section of a fixture, where values[i] is the value of keys[i].
struct Expected {
    QString section;
    QStringList keys, values;
};

// What every fixture pack under tests/data/ini holds.
QList<Expected> fixtureContent()
{
    // The ModTexts value keeps two blanks at each end, and the RgmcpTexts texts keep their
    // backslashes as written. Every fixture must hold them in a form that reads back this way.
    return {
        {u"General"_s, {u"Name"_s, u"Version"_s}, {u"测试语言包"_s, u"3.5"_s}},
        {u"ModTexts.class"_s,
         {u"Start"_s, u"Press a key"_s, u"Iron Sword"_s, u"Open the gate"_s},
         {u"开始"_s, u"按任意键"_s, u"铁剑"_s, u"  打开大门  "_s}},
        {u"RgmcpTexts.class"_s,
         {u"Before the marker"_s, u"Saves in C:\\Games\\World"_s},
         {u"标记之前"_s, u"存档位于 C:\\Games\\World"_s}},
    };
}

// Compares the key list, order included, and then each value by index, so keys and values must
// have equal length.
void compareSection(const IniFile &ini, const QString &section, const QStringList &keys,
                    const QStringList &values)
{
    QCOMPARE(ini.keys(section), keys);
    for (qsizetype i = 0; i < keys.size(); ++i)
        QCOMPARE(ini.value(section, keys[i]), values[i]);
}

// Random texts made of the pieces that trouble an INI file, and of ordinary ones.
class TextMaker
{
  public:
    // One seed always gives the same texts, and the same choices through bounded().
    explicit TextMaker(quint32 seed) : rng_(seed) {}

    QString make()
    {
        // Blanks, INI punctuation, text that looks like escapes, the ~" opener, line breaks of
        // every kind, controls, marks, lone surrogates and characters outside the 16-bit range.
        static const QStringList pieces = {u"a"_s,
                                           u"Start"_s,
                                           u"Iron Sword"_s,
                                           u" "_s,
                                           u"  "_s,
                                           u"\t"_s,
                                           u"="_s,
                                           u"\""_s,
                                           u";"_s,
                                           u"["_s,
                                           u"]"_s,
                                           u"\\"_s,
                                           u"\\n"_s,
                                           u"\\u0041"_s,
                                           u"~"_s,
                                           u"~\""_s,
                                           u"\n"_s,
                                           u"\r"_s,
                                           u"\r\n"_s,
                                           u"\u2028"_s,
                                           u"\u2029"_s,
                                           u"\u0085"_s,
                                           u"\x7f"_s,
                                           u"\u3000"_s,
                                           u"\ufeff"_s,
                                           u"é"_s,
                                           u"开始游戏"_s,
                                           u"一"_s,
                                           u"😀"_s,
                                           text(u"\0"),
                                           text(u"\x1b"),
                                           QString(QChar(0xD800)),
                                           QString(QChar(0xDC00)),
                                           u"\uffff"_s,
                                           u"\ue000"_s,
                                           u"\U00020000"_s};
        QString s;
        // One text in ten starts with the ~" opener and one in ten with a plain quote. Shapes 0 to
        // 2 then end with a quote half the time, so a text may be wrapped in quotes, opened but
        // not closed, or closed but not opened.
        const int shape = rng_.bounded(10);
        if (shape == 0)
            s += u"~\""_s;
        else if (shape == 1)
            s += u"\""_s;
        // From none to six pieces, so one text in seven has no pieces at all.
        const int n = rng_.bounded(7);
        for (int i = 0; i < n; ++i) {
            // A third of the pieces are one random character from U+4E00 to U+9DFF.
            if (rng_.bounded(3) == 0)
                s += QChar(char16_t(0x4E00 + rng_.bounded(0x5000)));
            else
                s += pieces[rng_.bounded(int(pieces.size()))];
        }
        if (shape <= 2 && rng_.bounded(2) == 0)
            s += u"\""_s;
        return s;
    }

    // Shares the one generator, so a test's choices and its texts come from a single sequence that
    // repeats with the seed.
    int bounded(int n) { return rng_.bounded(n); }

  private:
    QRandomGenerator rng_;
};

} // namespace

class TestIniFile : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void importFixtures_data();
    void importFixtures();
    void readLines_data();
    void readLines();
    void hostileBytes_data();
    void hostileBytes();
    void hugeFile();
    void writtenForm_data();
    void writtenForm();
    void newPack_data();
    void newPack();
    void updateInPlace_data();
    void updateInPlace();
    void updateKeepsEncoding_data();
    void updateKeepsEncoding();
    void gb18030StaysGb18030();
    void ambiguousBytes_data();
    void ambiguousBytes();
    void roundTrip_data();
    void roundTrip();
    void readFailures_data();
    void readFailures();
    void writeCreatesAndUpdates();
    void writeFailures_data();
    void writeFailures();
};

void TestIniFile::importFixtures_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<IniEncoding>("encoding");
    QTest::newRow("UTF-8") << u"pack-utf8.ini"_s << IniEncoding::Utf8;
    QTest::newRow("UTF-8 BOM") << u"pack-utf8-bom.ini"_s << IniEncoding::Utf8Bom;
    QTest::newRow("UTF-16 LE") << u"pack-utf16le.ini"_s << IniEncoding::Utf16LE;
    QTest::newRow("UTF-16 BE") << u"pack-utf16be.ini"_s << IniEncoding::Utf16BE;
    QTest::newRow("GB18030") << u"pack-gb18030.ini"_s << IniEncoding::Gb18030;
}

// Every fixture holds the same three sections whatever its encoding, and the encoding the reader
// detects must match the row.
void TestIniFile::importFixtures()
{
    QFETCH(QString, file);
    QFETCH(IniEncoding, encoding);
    const Result<IniFile, ReadFailure> read = IniFile::read(test::dataPath(u"ini/"_s + file));
    QVERIFY2(read.ok(), qPrintable(read ? QString() : read.reason()));
    const IniFile &ini = read.value();
    QCOMPARE(ini.encoding(), encoding);
    QCOMPARE(ini.sectionNames(), (QStringList{u"General"_s, u"ModTexts.class"_s, u"RgmcpTexts.class"_s}));
    for (const Expected &e : fixtureContent())
        compareSection(ini, e.section, e.keys, e.values);
    // A key missing from a section, and a section missing from the pack, both read as an empty
    // string.
    QCOMPARE(ini.value(u"ModTexts.class"_s, u"no equals sign here"_s), QString());
    QCOMPARE(ini.value(u"Missing.class"_s, u"Start"_s), QString());
}

void TestIniFile::readLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("sections");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("values");

    // Pairs before the first header, and lines that start with ;, are dropped.
    QTest::newRow("comments and lines before the first section")
        << raw("k=v\n; note\n[S]\n;x=y\na=1\n") << QStringList{u"S"_s} << u"S"_s << QStringList{u"a"_s}
        << QStringList{u"1"_s};
    // A lone CR, a CRLF and an LF each end a line, and "\r\r\n" is a CR line end followed by an
    // empty CRLF line.
    QTest::newRow("LF, CRLF and CR line ends")
        << raw("[S]\ra=1\r\nb=2\nc=3\r\r\n[T]") << QStringList{u"S"_s, u"T"_s} << u"S"_s
        << QStringList{u"a"_s, u"b"_s, u"c"_s} << QStringList{u"1"_s, u"2"_s, u"3"_s};
    // Blanks and tabs at the ends of names, keys and values are cut; blanks inside them stay.
    QTest::newRow("blanks around names, keys and values")
        << raw("  [ S T ]  \n \t a b \t= \t x y \t\n") << QStringList{u"S T"_s} << u"S T"_s
        << QStringList{u"a b"_s} << QStringList{u"x y"_s};
    QTest::newRow("first = splits") << raw("[S]\na=b=c\n") << QStringList{u"S"_s} << u"S"_s
                                    << QStringList{u"a"_s} << QStringList{u"b=c"_s};
    // One pair of double quotes comes off a value only when the value, after its outer blanks are
    // cut, starts and ends with one. Blanks inside the quotes stay, a lone quote stays, and single
    // quotes are plain text.
    QTest::newRow("one pair of quotes around a value")
        << raw("[S]\na=\"x\"\nb=\"\"y\"\"\nc=\"\nd=\"z\ne=  \"  w  \"  \nf=' q '\n") << QStringList{u"S"_s}
        << u"S"_s << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s}
        << QStringList{u"x"_s, u"\"y\""_s, u"\""_s, u"\"z"_s, u"  w  "_s, u"' q '"_s};
    QTest::newRow("keys keep their quotes") << raw("[S]\n\"Hello\"=你好\n") << QStringList{u"S"_s} << u"S"_s
                                            << QStringList{u"\"Hello\""_s} << QStringList{u"你好"_s};
    QTest::newRow("lines without = ignored") << raw("[S]\njunk\na=1\n]\n") << QStringList{u"S"_s} << u"S"_s
                                             << QStringList{u"a"_s} << QStringList{u"1"_s};
    // A header runs from [ to the last ] on its line, so "[a]b] ; c" names a]b. "[x" has no ] and
    // no =, so it is dropped, while "[y=1" is a pair with the key "[y".
    QTest::newRow("name runs to the last ]") << raw("[a]b] ; c\n[x\n[y=1\n") << QStringList{u"a]b"_s}
                                             << u"a]b"_s << QStringList{u"[y"_s} << QStringList{u"1"_s};
    QTest::newRow("letter case counts")
        << raw("[S]\nKey=1\nkey=2\n[s]\nk=3\n") << QStringList{u"S"_s, u"s"_s} << u"S"_s
        << QStringList{u"Key"_s, u"key"_s} << QStringList{u"1"_s, u"2"_s};
    // Within a section a repeated key keeps its first value, even when the blanks around it
    // differ.
    QTest::newRow("repeated key listed once with its first value")
        << raw("[S]\na=1\nb=2\n a =3\n") << QStringList{u"S"_s} << u"S"_s << QStringList{u"a"_s, u"b"_s}
        << QStringList{u"1"_s, u"2"_s};
    // Headers are listed as often as they appear, but their keys are read as one section. A key
    // under a later header replaces the earlier value and keeps its place, so a is 2: not 1, and
    // not the 6 repeated under the same header. b comes after c.
    QTest::newRow("repeated section: read as one, a later key's value wins")
        << raw("[S]\na=1\nc=4\n[T]\nd=5\n[S]\na=2\nb=3\na=6\n") << QStringList{u"S"_s, u"T"_s, u"S"_s}
        << u"S"_s << QStringList{u"a"_s, u"c"_s, u"b"_s} << QStringList{u"2"_s, u"4"_s, u"3"_s};
    QTest::newRow("empty key and empty value") << raw("[S]\n=v\nk=\n") << QStringList{u"S"_s} << u"S"_s
                                               << QStringList{u""_s, u"k"_s} << QStringList{u"v"_s, u""_s};
    QTest::newRow("marked forms")
        << raw("[~\" S\\u0000 \"]\n~\" a\\u003Db \"=~\"x\\ny\\\"\\\\\\uD800\\t\\r\"\n")
        << QStringList{text(u" S\0 ")} << text(u" S\0 ") << QStringList{u" a=b "_s}
        << QStringList{u"x\ny\"\\"_s + QChar(0xD800) + u"\t\r"_s};
    QTest::newRow("shapes that are not marked read as they stand")
        << raw("[S]\n~\"a\\q\"=~\"b\n~\"c\"d\"=\"C:\\new\"\n~\"e\\u12\"=~\"\n~x=\"~\"y\"\"\n")
        << QStringList{u"S"_s} << u"S"_s
        << QStringList{u"~\"a\\q\""_s, u"~\"c\"d\""_s, u"~\"e\\u12\""_s, u"~x"_s}
        << QStringList{u"~\"b"_s, u"C:\\new"_s, u"~\""_s, u"~\"y\""_s};
    // NULs inside keys and values stay, and so do other control bytes. NULs at the ends of a key
    // or value are cut like blanks, so the last line gives the key k with an empty value.
    QTest::newRow("NUL and control characters inside texts")
        << raw("[S]\na\0b=c\x01"
               "d\0e\n\0k\0=\0\n")
        << QStringList{u"S"_s} << u"S"_s << QStringList{text(u"a\0b"), u"k"_s}
        << QStringList{text(u"c\x01"
                            "d\0e"),
                       u""_s};
    // The lone lead byte and the cut-off sequence in the comment lines do not swallow their line
    // ends, so the pair after them still reads as the row expects.
    QTest::newRow("a broken sequence stays in its line")
        << raw("[S]\n;\xD6\n;\x81\x30\r\nb=\xD6\xD0\n") << QStringList{u"S"_s} << u"S"_s
        << QStringList{u"b"_s} << QStringList{u"中"_s};
}

void TestIniFile::readLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, sections);
    QFETCH(QString, section);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, values);
    // parse works on bytes directly, with no file and no size limit.
    const IniFile ini = IniFile::parse(bytes);
    QCOMPARE(ini.sectionNames(), sections);
    compareSection(ini, section, keys, values);
}

void TestIniFile::hostileBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("sectionCount");

    // One MiB of seeded random bytes, so every run sees the same junk.
    QByteArray junk(1 << 20, Qt::Uninitialized);
    QRandomGenerator rng(7);
    for (char &c : junk)
        c = char(rng.bounded(256));
    // Junk with many line breaks and brackets, so that sections and keys come out of it.
    QByteArray brackets = junk;
    // Every 1 to 16 bytes, one byte is replaced with [, ], =, LF or CR.
    for (qsizetype i = 0; i < brackets.size(); i += 1 + rng.bounded(16))
        brackets[i] = "[]=\n\r"[rng.bounded(5)];

    // -1 leaves the section count unchecked, for inputs where the count depends on the random
    // bytes.
    QTest::newRow("random bytes") << junk << -1;
    QTest::newRow("random bytes with brackets") << brackets << -1;
    QTest::newRow("random bytes after a UTF-16 BOM") << raw("\xFF\xFE") + brackets << -1;
    QTest::newRow("NUL bytes") << QByteArray(4096, '\0') << 0;
    QTest::newRow("a 10 MiB line") << raw("[S]\nk=") + QByteArray(10 << 20, 'x') << 1;
    QTest::newRow("half a BOM") << raw("\xEF\xBB") << 0;
    QTest::newRow("BOM only") << raw("\xFE\xFF") << 0;
    // The odd last byte of a UTF-16 file does not stop the section and pair before it from being
    // read.
    QTest::newRow("UTF-16 with an odd last byte") << raw("\xFF\xFE[\0S\0]\0\n\0k\0=\0v\0A") << 1;
    QTest::newRow("UTF-16 without a line end and an odd byte")
        << raw("\xFE\xFF\0[\0S\0]\0\n\0k\0=\0v\0") << 1;
}

// Any bytes give a pack, and a pair written into them reads back without disturbing their sections.
void TestIniFile::hostileBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, sectionCount);
    const IniFile before = IniFile::parse(bytes);
    if (sectionCount >= 0)
        QCOMPARE(before.sectionNames().size(), sectionCount);
    const QString key = u"Start"_s;
    const QString value = u"开始\n"_s;
    // The added value ends in a line break, so it must be written in a form that keeps the break
    // inside its line.
    const QByteArray updated = UpdateIniBytes(bytes, u"X.class"_s, {{key, value}});
    const IniFile after = IniFile::parse(updated);
    QCOMPARE(after.encoding(), before.encoding());
    // The new section comes last, and no earlier section gains, loses or changes a key.
    QCOMPARE(after.sectionNames(), before.sectionNames() + QStringList{u"X.class"_s});
    QCOMPARE(after.value(u"X.class"_s, key), value);
    for (const QString &section : before.sectionNames()) {
        QCOMPARE(after.keys(section), before.keys(section));
        for (const QString &k : before.keys(section))
            QCOMPARE(after.value(section, k), before.value(section, k));
    }
}

void TestIniFile::hugeFile()
{
    // About 100 MiB: sections of forty keys, one of them repeated, each followed by a long comment.
    QByteArray bytes;
    // Reserved up front for the roughly 101 MiB built below.
    bytes.reserve(101 << 20);
    const QByteArray comment = "; " + QByteArray(2000, 'c') + '\n';
    int sections = 0;
    while (bytes.size() < (100 << 20)) {
        const QByteArray n = QByteArray::number(sections++);
        // Each section opens with Text=n, then has forty other keys, a second Text line and a
        // comment of about 2 KB.
        bytes += "[Mod" + n + ".class]\nText=" + n + "\n";
        for (int i = 0; i < 40; ++i)
            bytes += "Text number " + QByteArray::number(i) + " of the mod = 模组的第" + n + "条文本\n";
        bytes += "Text=again\n" + comment;
    }
    bytes += "[Long]\nk=" + QByteArray(1 << 20, 'x') + '\n';

    const IniFile ini = IniFile::parse(bytes);
    QCOMPARE(ini.sectionNames().size(), sections + 1);
    const QString last = u"Mod"_s + QString::number(sections - 1) + u".class"_s;
    // Forty keys plus Text; the repeated Text is listed once and keeps its first value, n.
    QCOMPARE(ini.keys(last).size(), 41);
    QCOMPARE(ini.value(last, u"Text"_s), QString::number(sections - 1));
    QCOMPARE(ini.value(last, u"Text number 39 of the mod"_s),
             u"模组的第"_s + QString::number(sections - 1) + u"条文本"_s);
    QCOMPARE(ini.value(u"Long"_s, u"k"_s).size(), 1 << 20);

    const QByteArray updated = UpdateIniBytes(bytes, last, {{u"Text"_s, u"文本"_s}, {u"New"_s, u"新"_s}});
    // Only the first Text line changes: it loses the digits of n and gains the 6 UTF-8 bytes of
    // 文本. The new line New=新 with its LF adds 8. For a last section numbered 1234, that is 4 bytes
    // out and 14 in.
    QCOMPARE(updated.size(), bytes.size() - qsizetype(QByteArray::number(sections - 1).size()) + 6 + 8);
    const IniFile after = IniFile::parse(updated);
    QCOMPARE(after.keys(last).size(), 42);
    QCOMPARE(after.value(last, u"Text"_s), u"文本"_s);
    QCOMPARE(after.value(last, u"New"_s), u"新"_s);
}

void TestIniFile::writtenForm_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("lines");

    // The section name of every row that does not name another.
    const QString s = u"X.class"_s;
    // A text is written as it stands when the reader would give it back unchanged, as with CJK,
    // inner blanks and tabs, and ; [ ] and backslashes inside a text.
    QTest::newRow("plain CJK") << s << u"Start"_s << u"开始"_s << u"[X.class]\nStart=开始\n"_s;
    QTest::newRow("plain inner blanks, ; [ ] and backslashes")
        << s << u"Press [E]; then\tgo"_s << u"C:\\Games\\ ] ; x"_s
        << u"[X.class]\nPress [E]; then\tgo=C:\\Games\\ ] ; x\n"_s;
    // Quotes that are not a matching pair around a value stay plain, because the reader keeps
    // them.
    QTest::newRow("plain quotes that the reader keeps")
        << s << u"\"Hello\" he said"_s << u"\"你好"_s << u"[X.class]\n\"Hello\" he said=\"你好\n"_s;
    QTest::newRow("plain single quote") << s << u"q"_s << u"\""_s << u"[X.class]\nq=\"\n"_s;
    QTest::newRow("empty key and value") << s << u""_s << u""_s << u"[X.class]\n=\n"_s;
    // A value with blanks at its ends, or one already wrapped in quotes, gets one pair of quotes,
    // and the reader takes that pair off again.
    QTest::newRow("value with blanks at its ends is quoted")
        << s << u"Start"_s << u"  开始\t"_s << u"[X.class]\nStart=\"  开始\t\"\n"_s;
    QTest::newRow("value wrapped in quotes is quoted again")
        << s << u"Start"_s << u"\"开始\""_s << u"[X.class]\nStart=\"\"开始\"\"\n"_s;
    QTest::newRow("key with blanks at its ends")
        << s << u"  Start"_s << u"开始"_s << u"[X.class]\n~\"  Start\"=开始\n"_s;
    QTest::newRow("key with =") << s << u"x=%d"_s << u"x=%d"_s << u"[X.class]\n~\"x\\u003D%d\"=x=%d\n"_s;
    QTest::newRow("key starting with [ or ;")
        << s << u"[E] Use"_s << u";"_s << u"[X.class]\n~\"[E] Use\"=;\n"_s;
    // Line breaks, controls and lone surrogates put a key or value into the ~"…" form with
    // escapes, while a valid character outside the 16-bit range stays as it is.
    QTest::newRow("line breaks") << s << u"a\r\nb"_s << u"一\n二\u2028三"_s
                                 << u"[X.class]\n~\"a\\r\\nb\"=~\"一\\n二\\u2028三\"\n"_s;
    QTest::newRow("controls and lone surrogates")
        << s << text(u"a\0b\x7f") << u"x"_s + QChar(0xDC00) + u"\U0001F600"_s
        << u"[X.class]\n~\"a\\u0000b\\u007F\"=~\"x\\uDC00\U0001F600\"\n"_s;
    QTest::newRow("quotes and backslashes inside a marked form")
        << s << u"k"_s << u"\"a\\\n"_s << u"[X.class]\nk=~\"\\\"a\\\\\\n\"\n"_s;
    // A text that would read as a ~" form is itself written as one, with its quotes escaped, so it
    // comes back literally.
    QTest::newRow("texts that look marked")
        << s << u"~\"x\""_s << u"~\"y"_s << u"[X.class]\n~\"~\\\"x\\\"\"=~\"~\\\"y\"\n"_s;
    // Section names take the same ~"…" form inside the brackets when they have blanks at their
    // ends or line breaks.
    QTest::newRow("section with blanks at its ends")
        << u" X.class\n"_s << u"k"_s << u"v"_s << u"[~\" X.class\\n\"]\nk=v\n"_s;
    // A ] in a section name needs no escape, since a header runs to its last ].
    QTest::newRow("section holding ]") << u"a]b.class]"_s << u"k"_s << u"v"_s << u"[a]b.class]]\nk=v\n"_s;
}

void TestIniFile::writtenForm()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, lines);
    // Starting from no bytes gives a UTF-8 file with LF line ends and no mark.
    const QByteArray bytes = UpdateIniBytes({}, section, {{key, value}});
    QCOMPARE(QString::fromUtf8(bytes), lines);
    const IniFile ini = IniFile::parse(bytes);
    QCOMPARE(ini.encoding(), IniEncoding::Utf8);
    QCOMPARE(ini.sectionNames(), QStringList{section});
    QCOMPARE(ini.keys(section), QStringList{key});
    QCOMPARE(ini.value(section, key), value);
}

void TestIniFile::newPack_data()
{
    QTest::addColumn<QList<IniSection>>("sections");
    QTest::addColumn<QString>("lines");

    QTest::newRow("sections in order")
        << QList<IniSection>{{u"B.class"_s, {{u"Start"_s, u"Start"_s}, {u"Quit"_s, u"Quit"_s}}},
                             {u"A.class"_s, {{u"Done"_s, u"完成"_s}}}}
        << u"[B.class]\nStart=Start\nQuit=Quit\n[A.class]\nDone=完成\n"_s;
    // A repeated name becomes one section at its first place. A later value for a key replaces the
    // earlier one there and new keys follow, so Start ends as 开始, ahead of Done.
    QTest::newRow("a name given twice is one section at its first place")
        << QList<IniSection>{{u"Foo.class"_s, {{u"Start"_s, u"Start"_s}}},
                             {u"Bar.class"_s, {{u"Quit"_s, u"Quit"_s}}},
                             {u"Foo.class"_s, {{u"Done"_s, u"Done"_s}, {u"Start"_s, u"开始"_s}}}}
        << u"[Foo.class]\nStart=开始\nDone=Done\n[Bar.class]\nQuit=Quit\n"_s;
    // A section with no pairs writes nothing, not even its header.
    QTest::newRow("a section without pairs is left out")
        << QList<IniSection>{{u"Empty.class"_s, {}}, {u"A.class"_s, {{u"k"_s, u"v"_s}}}}
        << u"[A.class]\nk=v\n"_s;
    // Names, keys and values take the same written forms that UpdateIniBytes gives them.
    QTest::newRow("texts in their written forms")
        << QList<IniSection>{{u" Odd.class"_s,
                              {{u"  Start"_s, u"  Start"_s},
                               {u"x=%d"_s, u"x=%d"_s},
                               {u"One\nTwo"_s, u"One\nTwo"_s},
                               {u"~\"x\""_s, u"§aGreen"_s}}}}
        << u"[~\" Odd.class\"]\n~\"  Start\"=\"  Start\"\n~\"x\\u003D%d\"=x=%d\n"
           "~\"One\\nTwo\"=~\"One\\nTwo\"\n~\"~\\\"x\\\"\"=§aGreen\n"_s;
    // Bytes that could pass for GB18030 get a first comment line, ahead of the first header, that
    // keeps them read as UTF-8.
    QTest::newRow("a pack that would read as GB18030 says it is UTF-8")
        << QList<IniSection>{{u"S"_s, {{u"Café"_s, u"Café"_s}}}, {u"T"_s, {{u"ʃ"_s, u"ʒʃ"_s}}}}
        << u"; 本文件为UTF-8编码\n[S]\nCafé=Café\n[T]\nʃ=ʒʃ\n"_s;
    QTest::newRow("nothing") << QList<IniSection>{} << QString();
}

// A new pack of many sections holds the lines UpdateIniBytes writes for them one after the other, and
// reads back as the sections given.
void TestIniFile::newPack()
{
    QFETCH(QList<IniSection>, sections);
    QFETCH(QString, lines);
    const QByteArray bytes = NewIniBytes(sections);
    QCOMPARE(QString::fromUtf8(bytes), lines);

    // Folding the sections into UpdateIniBytes one at a time must give the very same bytes.
    QByteArray folded;
    for (const IniSection &section : std::as_const(sections))
        folded = UpdateIniBytes(folded, section.name, section.pairs);
    QCOMPARE(bytes, folded);

    const IniFile ini = IniFile::parse(bytes);
    QCOMPARE(ini.encoding(), IniEncoding::Utf8);
    for (const IniSection &section : std::as_const(sections)) {
        for (const auto &[key, value] : section.pairs) {
            QVERIFY(ini.keys(section.name).contains(key));
            // The later of two values of one key stands.
            QString last;
            for (const IniSection &other : std::as_const(sections)) {
                for (const auto &[otherKey, otherValue] : other.pairs) {
                    if (other.name == section.name && otherKey == key)
                        last = otherValue;
                }
            }
            QCOMPARE(ini.value(section.name, key), last);
        }
    }
}

void TestIniFile::updateInPlace_data()
{
    QTest::addColumn<QByteArray>("original");
    QTest::addColumn<QString>("section");
    QTest::addColumn<IniPairs>("pairs");
    QTest::addColumn<QByteArray>("expected");

    // A pack with CRLF lines, comments, blank lines, a comment before the first header, and a key
    // line with blanks around its = and its value.
    const QByteArray pack =
        raw("; 语言包\r\n\r\n[General]\r\nName = 测试\r\n\r\n[A.class]\r\n  Start = 开始 \r\n"
            "; 注释\r\nQuit=退出\r\n\r\n; 结尾\r\n[B.class]\r\nStart=开始\r\n");
    // Only the changed line is rewritten, in the plain key=value form without its blanks. Its CRLF
    // and every other line stay as they were.
    QTest::newRow("existing key gets the new value")
        << pack << u"A.class"_s << IniPairs{{u"Start"_s, u"开始游戏"_s}}
        << raw("; 语言包\r\n\r\n[General]\r\nName = 测试\r\n\r\n[A.class]\r\nStart=开始游戏\r\n"
               "; 注释\r\nQuit=退出\r\n\r\n; 结尾\r\n[B.class]\r\nStart=开始\r\n");
    // New keys go right after the last key line of their section, ahead of the blank line and
    // comment that lead to the next header, with the file's CRLF.
    QTest::newRow("missing key after the last key line of its section")
        << pack << u"A.class"_s << IniPairs{{u"Load"_s, u"载入"_s}, {u"Save"_s, u"保存"_s}}
        << raw("; 语言包\r\n\r\n[General]\r\nName = 测试\r\n\r\n[A.class]\r\n  Start = 开始 \r\n"
               "; 注释\r\nQuit=退出\r\nLoad=载入\r\nSave=保存\r\n\r\n; 结尾\r\n[B.class]\r\nStart=开始\r\n");
    // A section the file does not hold is added at its end.
    QTest::newRow("missing section at the end") << pack << u"C.class"_s << IniPairs{{u"Start"_s, u"开始"_s}}
                                                << pack + raw("[C.class]\r\nStart=开始\r\n");
    // Within one call a later pair with the same key wins but keeps the place of the first, and a
    // new key follows the existing lines.
    QTest::newRow("the later of two equal keys wins")
        << pack << u"B.class"_s << IniPairs{{u"Start"_s, u"一"_s}, {u"New"_s, u"新"_s}, {u"Start"_s, u"二"_s}}
        << raw("; 语言包\r\n\r\n[General]\r\nName = 测试\r\n\r\n[A.class]\r\n  Start = 开始 \r\n"
               "; 注释\r\nQuit=退出\r\n\r\n; 结尾\r\n[B.class]\r\nStart=二\r\nNew=新\r\n");
    // The last line gets the file's own LF before the new section starts.
    QTest::newRow("file without a final line end")
        << raw("[A]\nk=v") << u"B"_s << IniPairs{{u"k"_s, u"w"_s}} << raw("[A]\nk=v\n[B]\nk=w\n");
    // The last key line gets its missing CRLF before the new pair, which uses CRLF too.
    QTest::newRow("last key line without a line end")
        << raw("[A]\r\nk=v") << u"A"_s << IniPairs{{u"j"_s, u"w"_s}} << raw("[A]\r\nk=v\r\nj=w\r\n");
    // A rewritten line keeps its own line end, which here is none.
    QTest::newRow("rewritten last line keeps having no line end")
        << raw("[A]\r\nk=v") << u"A"_s << IniPairs{{u"k"_s, u"w"_s}} << raw("[A]\r\nk=w");
    // A file with no line end at all gets LF.
    QTest::newRow("section header without keys or line end")
        << raw("[A]") << u"A"_s << IniPairs{{u"k"_s, u"v"_s}} << raw("[A]\nk=v\n");
    // A file that uses CR alone keeps using CR alone.
    QTest::newRow("CR line ends") << raw("[A]\rk=v\r") << u"A"_s << IniPairs{{u"j"_s, u"w"_s}}
                                  << raw("[A]\rk=v\rj=w\r");
    // Both sections are read as one, so a key is changed in each that holds it, and a new one goes into
    // the first.
    QTest::newRow("two equal sections")
        << raw("[A]\nk=1\n[B]\n[A]\nk=2\n") << u"A"_s << IniPairs{{u"k"_s, u"3"_s}, {u"j"_s, u"4"_s}}
        << raw("[A]\nk=3\nj=4\n[B]\n[A]\nk=3\n");
    // A key held only under the later of two equal headers is changed where it stands, and m under
    // [B] is left alone.
    QTest::newRow("a key of the later of two equal sections")
        << raw("[A]\nk=1\n[A]\nm=2\n[B]\nm=0\n") << u"A"_s << IniPairs{{u"m"_s, u"5"_s}}
        << raw("[A]\nk=1\n[A]\nm=5\n[B]\nm=0\n");
    // Only the first of two equal keys, the one the reader gives, is rewritten.
    QTest::newRow("the first of two equal keys")
        << raw("[A]\nk=1\nk=2\n") << u"A"_s << IniPairs{{u"k"_s, u"3"_s}} << raw("[A]\nk=3\nk=2\n");
    // Names and keys are matched by what they read as, so the marked header and key are found and
    // only the key line is rewritten.
    QTest::newRow("keys and names found in their written forms")
        << raw("[ ~\" A\" ]\n~\" k\\u003D1\" = \"x\"\n") << u" A"_s << IniPairs{{u" k=1"_s, u"y"_s}}
        << raw("[ ~\" A\" ]\n~\" k\\u003D1\"=y\n");
    // A pair before the first header belongs to no section, so a new section A is added.
    QTest::newRow("text before the first section stays")
        << raw("k=v\n") << u"A"_s << IniPairs{{u"k"_s, u"w"_s}} << raw("k=v\n[A]\nk=w\n");
    QTest::newRow("new file") << QByteArray() << u"A.class"_s << IniPairs{{u"Start"_s, u"开始"_s}}
                              << raw("[A.class]\nStart=开始\n");
    // No pairs leave the bytes as they are, without even an empty header.
    QTest::newRow("no pairs") << pack << u"C.class"_s << IniPairs{} << pack;
}

void TestIniFile::updateInPlace()
{
    QFETCH(QByteArray, original);
    QFETCH(QString, section);
    QFETCH(IniPairs, pairs);
    QFETCH(QByteArray, expected);
    const QByteArray once = UpdateIniBytes(original, section, pairs);
    QCOMPARE(once, expected);
    // Applying the same pairs a second time changes nothing.
    QCOMPARE(UpdateIniBytes(once, section, pairs), once);
}

void TestIniFile::updateKeepsEncoding_data()
{
    // Reuses the fixture rows: each file name with its encoding.
    importFixtures_data();
}

// Every fixture, updated, is the same text with only the changed lines different, in its own encoding.
void TestIniFile::updateKeepsEncoding()
{
    QFETCH(QString, file);
    QFETCH(IniEncoding, encoding);
    const QByteArray original = test::readFile(test::dataPath(u"ini/"_s + file));
    QByteArray bytes = UpdateIniBytes(original, u"ModTexts.class"_s, {{u"Start"_s, u"开始游戏"_s}});
    // RgmcpTexts does not hold this key, and the value's leading blanks make it a quoted value.
    bytes = UpdateIniBytes(bytes, u"RgmcpTexts.class"_s, {{u"After the marker"_s, u"  标记之后"_s}});

    QString content = fixtureText(file);
    // The expected text uses whichever line end the fixture uses.
    const QString eol = content.contains(u"\r\n") ? u"\r\n"_s : u"\n"_s;
    QVERIFY(content.contains(u"Start = 开始" + eol));
    content.replace(u"Start = 开始" + eol, u"Start=开始游戏" + eol);
    // The new pair is expected after the fixture's last line, at the very end of the text.
    content += u"After the marker=\"  标记之后\"" + eol;
    // The whole result must equal the edited text encoded again in the fixture's own encoding,
    // mark included.
    QCOMPARE(bytes, fileBytes(encoding, content));
    QCOMPARE(IniFile::parse(bytes).encoding(), encoding);
}

// A GB18030 file whose only legacy bytes are rewritten with text that happens to be valid UTF-8.
void TestIniFile::gb18030StaysGb18030()
{
    const QByteArray original = fileBytes(IniEncoding::Gb18030, u"[S]\r\nk=中\r\n"_s);
    QCOMPARE(IniFile::parse(original).encoding(), IniEncoding::Gb18030);
    const QByteArray bytes = UpdateIniBytes(original, u"S"_s, {{u"k"_s, u"一"_s}});
    // The update puts a first comment line ahead of the text so the file keeps reading as GB18030.
    QCOMPARE(bytes, fileBytes(IniEncoding::Gb18030, u"; 本文件为GB18030编码\r\n[S]\r\nk=一\r\n"_s));
    const IniFile ini = IniFile::parse(bytes);
    QCOMPARE(ini.encoding(), IniEncoding::Gb18030);
    QCOMPARE(ini.value(u"S"_s, u"k"_s), u"一"_s);
    // Once that line is there, repeating the update changes nothing and adds no second line.
    QCOMPARE(UpdateIniBytes(bytes, u"S"_s, {{u"k"_s, u"一"_s}}), bytes);
}

// Bytes that read both as UTF-8 and as GB18030: short GBK text is read as GB18030, genuine UTF-8 as
// UTF-8, and an update keeps the reading with a first comment line when its lines would change it.
void TestIniFile::ambiguousBytes_data()
{
    QTest::addColumn<IniEncoding>("encoding");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("addedKey");
    QTest::addColumn<QString>("addedValue");
    QTest::addColumn<QString>("firstLine"); // put first by the update; empty for none
    // UTF-8 reads the GBK as "ʯͷ"; 小 is UTF-8's "С".
    QTest::newRow("GBK that is valid UTF-8") << IniEncoding::Gb18030 << u"Stone"_s << u"石头"_s << u"Small"_s
                                             << u"小"_s << u"; 本文件为GB18030编码"_s;
    // Adding this pair does not change how the bytes read, so no line is put first.
    QTest::newRow("UTF-8 Latin-extended")
        << IniEncoding::Utf8 << u"Zażółć"_s << u"Știință"_s << u"Café"_s << u"Café"_s << QString();
    QTest::newRow("UTF-8 that IPA would read as GBK")
        << IniEncoding::Utf8 << u"Café"_s << u"Café"_s << u"ʃ"_s << u"ʒʃ"_s << u"; 本文件为UTF-8编码"_s;
}

void TestIniFile::ambiguousBytes()
{
    QFETCH(IniEncoding, encoding);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, addedKey);
    QFETCH(QString, addedValue);
    QFETCH(QString, firstLine);
    const QString content = u"[S]\r\n"_s + key + u'=' + value + u"\r\n"_s;
    const QByteArray original = fileBytes(encoding, content);
    // Each row's starting bytes are valid UTF-8, so the encoding comes only from how the reader
    // chooses between the two readings.
    QVERIFY(isValidUtf8(original));
    QCOMPARE(IniFile::parse(original).encoding(), encoding);
    QCOMPARE(IniFile::parse(original).value(u"S"_s, key), value);

    const QByteArray bytes = UpdateIniBytes(original, u"S"_s, {{addedKey, addedValue}});
    // The expected file is the first line when the row has one, then the original lines, then the
    // added pair.
    const QString head = firstLine.isEmpty() ? QString() : firstLine + u"\r\n"_s;
    QCOMPARE(bytes, fileBytes(encoding, head + content + addedKey + u'=' + addedValue + u"\r\n"_s));
    const IniFile ini = IniFile::parse(bytes);
    QCOMPARE(ini.encoding(), encoding);
    QCOMPARE(ini.value(u"S"_s, key), value);
    QCOMPARE(ini.value(u"S"_s, addedKey), addedValue);
}

void TestIniFile::roundTrip_data()
{
    importFixtures_data();
    // The row without a fixture starts from empty bytes, which read as UTF-8.
    QTest::newRow("new file") << QString() << IniEncoding::Utf8;
}

// Random troublesome texts written as names, keys and values read back exactly, in every encoding,
// and the file lists only the sections written.
void TestIniFile::roundTrip()
{
    QFETCH(QString, file);
    QFETCH(IniEncoding, encoding);
    const QByteArray original =
        file.isEmpty() ? QByteArray() : test::readFile(test::dataPath(u"ini/"_s + file));
    // The bytes before the first class section are never touched.
    QStringEncoder encoder = encoderFor(encoding);
    // The fixtures' first class header is found by its encoded "[ ModTexts" text; for the new-file
    // row the original is empty, so head is empty too.
    const QByteArray head = original.left(original.indexOf(QByteArray(encoder.encode(u"[ ModTexts"))));

    const IniFile start = IniFile::parse(original);
    QStringList sections = start.sectionNames();
    // The expected contents: each section's keys in order with their latest values, starting from
    // what the fixture already reads as.
    QHash<QString, IniPairs> model;
    for (const QString &s : sections) {
        for (const QString &k : start.keys(s))
            model[s].append({k, start.value(s, k)});
    }

    // The hash of the file name gives each row its own seed.
    TextMaker maker(20240601u + quint32(qHash(file)));
    QByteArray bytes = original;
    for (int round = 0; round < 700; ++round) {
        QString section;
        // One pick in four takes a fixture class section when there is a fixture, and one takes a
        // section already listed. The rest make a random name, which may also match an existing
        // one.
        const int pick = maker.bounded(4);
        if (pick == 0 && !file.isEmpty())
            section = maker.bounded(2) ? u"ModTexts.class"_s : u"RgmcpTexts.class"_s;
        else if (pick == 1 && !sections.isEmpty())
            section = sections[maker.bounded(int(sections.size()))];
        else
            section = maker.make();
        // General is never written to.
        if (section == u"General")
            continue;
        IniPairs pairs;
        const int count = 1 + maker.bounded(3);
        for (int i = 0; i < count; ++i) {
            const IniPairs &known = model[section];
            // A third of the keys repeat a known key when the section has any, so that rewriting
            // existing lines is covered.
            const QString key = !known.isEmpty() && maker.bounded(3) == 0
                                    ? known[maker.bounded(int(known.size()))].first
                                    : maker.make();
            pairs.append({key, maker.make()});
        }

        bytes = UpdateIniBytes(bytes, section, pairs);

        // A section is listed once, at the place where it was first read or written.
        if (!sections.contains(section))
            sections.append(section);
        // The model keeps the reader's rule: a known key takes the new value in place, a new key
        // goes to the end, and within one call the later of two equal keys wins.
        IniPairs &entries = model[section];
        for (const auto &[key, value] : pairs) {
            const auto it =
                std::find_if(entries.begin(), entries.end(), [&](const auto &e) { return e.first == key; });
            if (it != entries.end())
                it->second = value;
            else
                entries.append({key, value});
        }

        // After every round the whole file is checked: the same encoding, the untouched head, the
        // section list, each section's key order and every value.
        const IniFile ini = IniFile::parse(bytes);
        QCOMPARE(ini.encoding(), encoding);
        QVERIFY(bytes.startsWith(head));
        QCOMPARE(ini.sectionNames(), sections);
        for (const QString &s : sections) {
            const IniPairs &expected = model[s];
            QStringList keys;
            for (const auto &e : expected)
                keys.append(e.first);
            QCOMPARE(ini.keys(s), keys);
            for (const auto &e : expected)
                QCOMPARE(ini.value(s, e.first), e.second);
        }
    }
}

void TestIniFile::readFailures_data()
{
    QTest::addColumn<test::BadFile>("kind");
    QTest::addColumn<ReadError>("error");
    QTest::addColumn<QString>("reason"); // how the error text ends; empty: the system's reason
    QTest::newRow("missing file") << test::BadFile::Missing << ReadError::Missing << u"：文件不存在"_s;
    QTest::newRow("a folder") << test::BadFile::Folder << ReadError::Folder
                              << u"：这是一个文件夹，不是语言包"_s;
    QTest::newRow("a named pipe") << test::BadFile::Fifo << ReadError::NotRegularFile
                                  << u"：这不是普通文件，不是语言包"_s;
    // The file is 101 bytes and is read with a limit of 100, so the text gives both numbers.
    QTest::newRow("bigger than the limit")
        << test::BadFile::TooBig << ReadError::TooBig << u"：文件过大（101 字节），语言包不会超过 100 字节"_s;
    QTest::newRow("unreadable file") << test::BadFile::Unreadable << ReadError::Unreadable << QString();
}

// A pack that cannot be read gives no pack but its error, with a text naming the file and the reason.
void TestIniFile::readFailures()
{
    QFETCH(test::BadFile, kind);
    QFETCH(ReadError, error);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"pack.ini"_s);
    // The bad file gets these bytes and a size of 101, one over the limit used below; a kind this
    // system cannot make skips the row.
    const QString cannot = test::makeBadFile(kind, path, raw("[A.class]\nStart=开始\n"), 101);
    if (!cannot.isEmpty())
        QSKIP(qPrintable(cannot));

    const Result<IniFile, ReadFailure> read = IniFile::read(path, 100);
    QVERIFY(!read.ok());
    QCOMPARE(read.failure().kind, error);
    const QString &errorText = read.reason();
    // Every error text opens with the same words and the file's path in native separators.
    QVERIFY2(errorText.startsWith(u"无法读取语言包【" + QDir::toNativeSeparators(path) + u"】："),
             qPrintable(errorText));
    // Without a fixed reason, the system's reason must follow the colon, so the text does not stop
    // there.
    if (reason.isEmpty())
        QVERIFY2(errorText.size() > errorText.indexOf(u"】：") + 2, qPrintable(errorText));
    else
        QVERIFY2(errorText.endsWith(reason), qPrintable(errorText));
}

void TestIniFile::writeCreatesAndUpdates()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"pack.ini"_s);
    // The first write creates the file as UTF-8 with LF line ends.
    QVERIFY(WriteIniValues(path, u"A.class"_s, {{u"Start"_s, u"开始"_s}}).ok());
    QCOMPARE(test::readFile(path), raw("[A.class]\nStart=开始\n"));
    QVERIFY(WriteIniValues(path, u"B.class"_s, {{u"Quit"_s, u"退出"_s}}).ok());
    QVERIFY(WriteIniValues(path, u"A.class"_s, {{u"Start"_s, u"开始游戏"_s}}).ok());
    // B goes after A, and the later change to A rewrites its line in place.
    QCOMPARE(test::readFile(path), raw("[A.class]\nStart=开始游戏\n[B.class]\nQuit=退出\n"));
    // Nothing is left beside the pack.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             QStringList{u"pack.ini"_s});
    // No pairs create no file.
    QVERIFY(WriteIniValues(dir.filePath(u"none.ini"_s), u"A.class"_s, {}).ok());
    QVERIFY(!QFile::exists(dir.filePath(u"none.ini"_s)));
}

void TestIniFile::writeFailures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("read-only file") << u"read-only"_s;
    QTest::newRow("a folder") << u"folder"_s;
    QTest::newRow("missing folder") << u"missing folder"_s;
    QTest::newRow("a file in place of the folder") << u"file as folder"_s;
    QTest::newRow("bigger than a pack can be") << u"too big"_s;
}

// A pack that cannot be written gives an error naming it and stays as it was.
void TestIniFile::writeFailures()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray old = raw("[A.class]\r\nStart=开始\r\n");
    QString path = dir.filePath(u"pack.ini"_s);
    if (kind == u"read-only") {
        // Root ignores file permissions, so this case could not fail there.
        if (::geteuid() == 0)
            QSKIP("root may write read-only files");
        QVERIFY(test::writeFile(path, old));
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
    } else if (kind == u"folder") {
        QVERIFY(QDir(dir.path()).mkdir(u"pack.ini"_s));
    } else if (kind == u"missing folder") {
        // None of the folders on this path exist.
        path = dir.filePath(u"no/such/pack.ini"_s);
    } else if (kind == u"too big") {
        QVERIFY(test::writeFile(path, old));
        QFile file(path);
        QVERIFY(file.resize(MaxIniFileSize + 1)); // sparse: no disk space taken
    } else {
        // A plain file stands where the pack's folder should be.
        QVERIFY(test::writeFile(dir.filePath(u"file"_s), old));
        path = dir.filePath(u"file/pack.ini"_s);
    }
    const Outcome written = WriteIniValues(path, u"A.class"_s, {{u"Start"_s, u"开始游戏"_s}});
    QVERIFY(!written.ok());
    const QString &error = written.reason();
    // The error names the path in native separators and does not end at the colon, so a reason
    // follows.
    QVERIFY2(error.contains(QDir::toNativeSeparators(path)), qPrintable(error));
    QVERIFY2(!error.endsWith(u"："), qPrintable(error));
    // A file over the size limit is left at its size.
    if (kind == u"too big")
        QCOMPARE(QFileInfo(path).size(), MaxIniFileSize + 1);
    if (kind == u"read-only") {
        QCOMPARE(test::readFile(path), old);
        // A refused write leaves the old bytes, and no other file, beside the pack.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"pack.ini"_s});
    }
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_ini_file.moc"
