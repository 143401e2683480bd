// The custom dictionary file: splitting lines, the first entry of a word, both encodings read and kept
// on append (GBK that happens to be valid UTF-8 included), the refused pairs, the size limit, and files
// that are not dictionaries.

#include "TestSupport.h"
#include "aids/Dictionary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using namespace orvane;
using namespace orvane::test;
using namespace Qt::StringLiterals;

namespace
{

// Flattens entries into "word|translation" strings in parse order, so a whole parse result,
// duplicates and order included, compares with one QCOMPARE against a QStringList.
QStringList entryLines(const DictionaryEntries &entries)
{
    QStringList out;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const DictionaryEntry e = entries.at(i);
        out.append(e.Word + u'|' + e.Translation);
    }
    return out;
}

} // namespace

// Data-driven QtTest cases for parsing, lookup, loading and appending; each slot ending in _data
// fills rows that QtTest feeds one at a time to the slot of the same name through QFETCH.
class TestDictionary : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void parse_data();
    void parse();
    void find_data();
    void find();
    void loadRefusals_data();
    void loadRefusals();
    void append_data();
    void append();
    void appendReadsBackAsWritten_data();
    void appendReadsBackAsWritten();
    void appendRefusesWhatReadsBackOtherwise();
    void appendFailureLeavesNothing();
    void appendWithinLimit_data();
    void appendWithinLimit();

  private:
    // One temporary directory serves every slot for the object's lifetime; rows name their files
    // after data tags so they do not collide, and QTemporaryDir removes it all on destruction.
    QTemporaryDir dir_;
};

void TestDictionary::parse_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("entries");
    // Only the first '=' splits, so "a=b=c" gives word "a" and translation "b=c".
    QTest::newRow("first equals splits") << QByteArray("a=b=c\n") << QStringList{u"a|b=c"_s};
    // Blanks around '=' are not trimmed, while the "\r" goes with the line break, so "a = b\r\n"
    // yields "a " and " b".
    QTest::newRow("blanks kept") << QByteArray("a = b\r\n") << QStringList{u"a | b"_s};
    // Either side may be empty; a lone "=" still makes an entry with both parts empty.
    QTest::newRow("empty parts") << QByteArray("=x\ny=\n=\n") << QStringList{u"|x"_s, u"y|"_s, u"|"_s};
    // "plain", the empty line, the bare "\r\n" and the unterminated "last" hold no '=' and yield
    // nothing.
    QTest::newRow("lines without equals skipped")
        << QByteArray("plain\n\n\r\nw=t\nlast") << QStringList{u"w|t"_s};
    QTest::newRow("CR LF and LF, no final break")
        << QByteArray("a=1\r\nb=2\nc=3") << QStringList{u"a|1"_s, u"b|2"_s, u"c|3"_s};
    QTest::newRow("duplicates kept in order") << QByteArray("k=1\nk=2\n") << QStringList{u"k|1"_s, u"k|2"_s};
    QTest::newRow("UTF-8") << QByteArray("苹果=apple\n") << QStringList{u"苹果|apple"_s};
    QTest::newRow("UTF-8 BOM dropped")
        << QByteArray("\xEF\xBB\xBF苹果=apple\n") << QStringList{u"苹果|apple"_s};
    QTest::newRow("GBK") << gb18030(u"苹果=apple\r\n剑=sword\r\n"_s)
                         << QStringList{u"苹果|apple"_s, u"剑|sword"_s};
    QTest::newRow("GB18030 four bytes") << gb18030(u"😀=smile\n"_s) << QStringList{u"😀|smile"_s};
    // Both readings possible: UTF-8 would give "ʯͷ" and "Сʯͷ".
    QTest::newRow("GBK that is valid UTF-8") << gb18030(u"Stone=石头\r\nSmall stone=小石头\r\n"_s)
                                             << QStringList{u"Stone|石头"_s, u"Small stone|小石头"_s};
    // The mirror of the row above: these bytes also decode both ways, yet the UTF-8 reading is
    // expected, so the choice of encoding cannot rest on UTF-8 validity alone.
    QTest::newRow("UTF-8 Latin-extended that is valid GB18030")
        << QByteArray("Zażółć=Știință\nʃ=Ğ\n") << QStringList{u"Zażółć|Știință"_s, u"ʃ|Ğ"_s};
    // The length 7 is given because the literal would otherwise stop at its first NUL; each NUL is
    // expected to survive as QChar(0).
    QTest::newRow("NUL bytes") << QByteArray("a\0b=c\0\n", 7)
                               << QStringList{QStringLiteral("a") + QChar(0) + u"b|c"_s + QChar(0)};
    // Length 8 for the same reason; the empty expected list goes unused, since parse() checks only
    // the count for this tag.
    QTest::newRow("binary junk") << QByteArray("\xFF\xFE\x81\x30=\x80\n\xFE", 8) << QStringList{};
}

void TestDictionary::parse()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, entries);
    const QStringList got = entryLines(DictionaryEntries::parse(bytes));
    // Chosen by data tag because the decoded text of the junk row is not pinned down, only that
    // exactly one entry comes out.
    if (QByteArray(QTest::currentDataTag()) == "binary junk")
        QCOMPARE(got.size(), 1); // whatever GB18030 makes of it, one line holds "=" and nothing crashes
    else
        QCOMPARE(got, entries);
}

void TestDictionary::find_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected"); // "-" for none
    // The sample has "Apple" twice; the first translation must win over the later one.
    QTest::newRow("first of duplicates") << u"Apple"_s << u"苹果"_s;
    QTest::newRow("letter case counts") << u"apple"_s << u"-"_s;
    QTest::newRow("blank counts") << u"a"_s << u"-"_s;
    // Lookup matches the whole text exactly, so "a " with its trailing blank finds the word from
    // "a = b".
    QTest::newRow("blank kept in word") << u"a "_s << u" b"_s;
    // An empty translation is still a hit: found holds an empty QString, distinct from the "-"
    // marker for no match.
    QTest::newRow("empty translation") << u"Empty"_s << QString();
    QTest::newRow("whole text only") << u"Apple Pie"_s << u"-"_s;
}

void TestDictionary::find()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const DictionaryEntries entries =
        DictionaryEntries::parse(QByteArray("Apple=苹果\na = b\nApple=别的\nEmpty=\n"));
    // value_or("-") below turns an unexpected miss into a visible mismatch instead of a throw.
    const std::optional<QString> found = entries.find(text);
    if (expected == u"-")
        QVERIFY(!found);
    else
        QCOMPARE(found.value_or(u"-"_s), expected);
}

void TestDictionary::loadRefusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("error");
    QTest::newRow("missing") << u"none.txt"_s << int(ReadError::Missing);
    QTest::newRow("folder") << u"folder"_s << int(ReadError::Folder);
    // resize makes the file sparse, so 200 MiB costs little disk; the refusal has to come from the
    // file size.
    QTest::newRow("200 MiB") << u"huge.txt"_s << int(ReadError::TooBig);
}

void TestDictionary::loadRefusals()
{
    QFETCH(QString, name);
    QFETCH(int, error);
    // Both fixtures are recreated on every row; mkdir on an existing folder just returns false,
    // and opening WriteOnly truncates before the new resize.
    QDir(dir_.path()).mkdir(u"folder"_s);
    QFile huge(dir_.filePath(u"huge.txt"_s));
    QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(200LL * 1024 * 1024)); // sparse
    huge.close();
    const QString path = dir_.filePath(name);
    const Result<DictionaryEntries, ReadFailure> load = LoadDictionary(path);
    QVERIFY(!load.ok());
    QCOMPARE(int(load.failure().kind), error);
    // The failure text must name the path that was given.
    QVERIFY2(load.reason().contains(path), qPrintable(load.reason()));
}

void TestDictionary::append_data()
{
    QTest::addColumn<QByteArray>("before"); // "-" for no file
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<bool>("created");
    const QList<DictionaryEntry> pairs{{u"Sword"_s, u"剑"_s}, {u"Smile"_s, u"😀"_s}};
    // Added lines always end in "\r\n"; they are GB18030 unless the existing file reads as UTF-8,
    // as the UTF-8 rows show.
    const QByteArray gbLines = gb18030(u"Sword=剑\r\nSmile=😀\r\n"_s);
    QTest::newRow("new file is GB18030") << QByteArray("-") << gbLines << true;
    QTest::newRow("ASCII file gets GB18030")
        << QByteArray("a=b\r\n") << QByteArray("a=b\r\n") + gbLines << false;
    QTest::newRow("GBK file gets GB18030")
        << gb18030(u"苹果=apple\r\n"_s) << gb18030(u"苹果=apple\r\n"_s) + gbLines << false;
    // The old "\n" lines are kept as they are; only the added lines use "\r\n".
    QTest::newRow("UTF-8 file gets UTF-8")
        << QByteArray("苹果=apple\n") << QByteArray("苹果=apple\nSword=剑\r\nSmile=😀\r\n") << false;
    QTest::newRow("UTF-8 BOM file gets UTF-8") << QByteArray("\xEF\xBB\xBF"
                                                             "a=b\n")
                                               << QByteArray("\xEF\xBB\xBF"
                                                             "a=b\nSword=剑\r\nSmile=😀\r\n")
                                               << false;
    // No marker line is expected here, the output being just the old bytes plus gbLines.
    QTest::newRow("GBK file that is valid UTF-8 gets GB18030")
        << gb18030(u"Stone=石头\r\n"_s) << gb18030(u"Stone=石头\r\n"_s) + gbLines << false;
    // A missing final break is supplied first, so the old last line is not joined to the first new
    // one.
    QTest::newRow("missing final break") << QByteArray("a=b") << QByteArray("a=b\r\n") + gbLines << false;
    // An empty existing file gets the same bytes as a new one, but created stays false.
    QTest::newRow("empty file") << QByteArray("") << gbLines << false;
}

void TestDictionary::append()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(bool, created);
    const QString path = dir_.filePath(QString::fromLatin1(QTest::currentDataTag()) + u".txt"_s);
    if (before != "-")
        QVERIFY(writeFile(path, before));
    const DictionaryAppend result = AppendToDictionary(path, {{u"Sword"_s, u"剑"_s}, {u"Smile"_s, u"😀"_s}});
    QVERIFY(result.ok);
    QCOMPARE(result.created, created);
    // written counts the pairs written, here both.
    QCOMPARE(result.written, 2);
    QCOMPARE(readFile(path), after);
    // What was written reads back as the same entries.
    const DictionaryEntries back = LoadDictionary(path).value();
    QCOMPARE(back.find(u"Smile"), std::optional<QString>(u"😀"_s));
}

void TestDictionary::appendReadsBackAsWritten_data()
{
    QTest::addColumn<QByteArray>("before"); // "-" for no file
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("translation");
    QTest::addColumn<QByteArray>("after");
    // 小 is D0 A1 in GB18030, which UTF-8 reads as "С"; the first line's GB18030 bytes are no UTF-8.
    QTest::newRow("new file") << QByteArray("-") << u"Small"_s << u"小"_s
                              << gb18030(u"; 本文件为GB18030编码\r\nSmall=小\r\n"_s);
    QTest::newRow("ASCII file") << QByteArray("a=b\r\n") << u"Small"_s << u"小"_s
                                << gb18030(u"; 本文件为GB18030编码\r\na=b\r\nSmall=小\r\n"_s);
    QTest::newRow("GBK file that is valid UTF-8")
        << gb18030(u"Stone=石头\r\n"_s) << u"Small"_s << u"小"_s
        << gb18030(u"; 本文件为GB18030编码\r\nStone=石头\r\nSmall=小\r\n"_s);
    // A file that already starts with the marker gets no second one.
    QTest::newRow("marked once") << gb18030(u"; 本文件为GB18030编码\r\nStone=石头\r\n"_s) << u"Small"_s
                                 << u"小"_s
                                 << gb18030(u"; 本文件为GB18030编码\r\nStone=石头\r\nSmall=小\r\n"_s);
    // IPA lines without Chinese would make the UTF-8 file read as GBK; the first line has Chinese.
    QTest::newRow("UTF-8 file") << QByteArray("Café=Café\n") << u"ʃ"_s << u"ʒʃ"_s
                                << QByteArray("; 本文件为UTF-8编码\r\nCafé=Café\nʃ=ʒʃ\r\n");
    // When the written GB18030 bytes cannot read as UTF-8, no marker is expected.
    QTest::newRow("GBK lines not valid UTF-8 need no mark")
        << QByteArray("-") << u"Iron"_s << u"铁"_s << gb18030(u"Iron=铁\r\n"_s);
}

void TestDictionary::appendReadsBackAsWritten()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, word);
    QFETCH(QString, translation);
    QFETCH(QByteArray, after);
    // The shared directory holds these files under a "reads-back " prefix, without a ".txt"
    // suffix.
    const QString path = dir_.filePath(u"reads-back "_s + QString::fromLatin1(QTest::currentDataTag()));
    if (before != "-")
        QVERIFY(writeFile(path, before));
    const DictionaryAppend result = AppendToDictionary(path, {{word, translation}});
    QVERIFY2(result.ok, qPrintable(result.reason));
    QCOMPARE(result.written, 1);
    QCOMPARE(readFile(path), after);
    const DictionaryEntries back = LoadDictionary(path).value();
    QCOMPARE(back.find(word), std::optional<QString>(translation));
    // The entries that were there read as before.
    if (before != "-") {
        // The marker line starts with ';' and holds no '=', so parsing skips it and the old
        // entries must still lead the list.
        const QStringList old = entryLines(DictionaryEntries::parse(before));
        QCOMPARE(entryLines(back).mid(0, old.size()), old);
    }
}

void TestDictionary::appendRefusesWhatReadsBackOtherwise()
{
    const QString path = dir_.filePath(u"refused.txt"_s);
    // Index 0 has '=' in the word, index 2 a line break in the word, index 3 a CR LF in the
    // translation; index 1 has '=' only in the translation, which the first-'=' split reads back
    // intact.
    const QList<DictionaryEntry> pairs{
        {u"a=b"_s, u"x"_s}, {u"ok"_s, u"好=的"_s}, {u"two\nlines"_s, u"x"_s}, {u"w"_s, u"x\r\ny"_s}};
    const DictionaryAppend result = AppendToDictionary(path, pairs);
    QVERIFY(result.ok);
    QCOMPARE(result.written, 1);
    // refused holds indices into the input list, in ascending order.
    QCOMPARE(result.refused, (QList<qsizetype>{0, 2, 3}));
    QCOMPARE(readFile(path), gb18030(u"ok=好=的\r\n"_s));

    // Nothing the format can hold: no file is made.
    const QString none = dir_.filePath(u"none-written.txt"_s);
    // Only a refused pair: the call still counts as ok, with nothing written and no file made.
    const DictionaryAppend nothing = AppendToDictionary(none, {pairs[0]});
    QVERIFY(nothing.ok);
    QCOMPARE(nothing.written, 0);
    QVERIFY(!QFile::exists(none));
}

void TestDictionary::appendFailureLeavesNothing()
{
    // A folder cannot be appended to; a file in a folder that does not exist cannot be made.
    QDir(dir_.path()).mkdir(u"a-folder"_s);
    // The first path is a folder; the second has a parent folder that does not exist.
    for (const QString &path : {dir_.filePath(u"a-folder"_s), dir_.filePath(u"no-such/自定义词典.txt"_s)}) {
        const DictionaryAppend result = AppendToDictionary(path, {{u"w"_s, u"t"_s}});
        QVERIFY(!result.ok);
        QCOMPARE(result.written, 0);
        QVERIFY2(result.reason.contains(path), qPrintable(result.reason));
    }
    // The folder is left in place and the missing parent is not created.
    QVERIFY(QFileInfo(dir_.filePath(u"a-folder"_s)).isDir());
    QVERIFY(!QFile::exists(dir_.filePath(u"no-such"_s)));
}

void TestDictionary::appendWithinLimit_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("ok");
    // The add is "\r\n" after the last line, then "Sword=剑\r\n": 12 bytes.
    QTest::newRow("up to the limit") << kDictionarySizeLimit - 12 << true;
    QTest::newRow("one byte past the limit") << kDictionarySizeLimit - 11 << false;
}

void TestDictionary::appendWithinLimit()
{
    QFETCH(qint64, size);
    QFETCH(bool, ok);
    // A fresh directory per row, because the file-list check below must see the dictionary alone,
    // with no leftover file from an earlier row.
    QTemporaryDir dir;
    const QString path = dir.filePath(DictionaryFileName());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(size)); // sparse
    file.close();
    const DictionaryAppend result = AppendToDictionary(path, {{u"Sword"_s, u"剑"_s}});
    QCOMPARE(result.ok, ok);
    // On success the size is exactly the limit; on refusal the file is untouched.
    QCOMPARE(QFileInfo(path).size(), ok ? kDictionarySizeLimit : size);
    // The append must leave no other file behind beside the dictionary.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{DictionaryFileName()});
    if (ok) {
        QCOMPARE(result.written, 1);
        // A file exactly at the limit still loads, so the limit itself is allowed.
        QVERIFY(LoadDictionary(path).ok());
    } else {
        // Refused before anything is written, with the reason: the file and the limit.
        QCOMPARE(result.written, 0);
        // The reason must name both the path and the limit, spelled "32 MiB".
        QVERIFY2(result.reason.contains(path) && result.reason.contains(u"32 MiB"_s),
                 qPrintable(result.reason));
    }
}

// QTEST_GUILESS_MAIN runs the tests under QCoreApplication; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestDictionary)
#include "tst_dictionary.moc"
