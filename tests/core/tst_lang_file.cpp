// A mod's language files: read strictly (each refusal naming the file and the line), merged with new
// translations in the English file's order, written back into a jar (its other entries as they were,
// its backup the original) or a folder, or into a resource pack that opens again.

#include "JarCheck.h"
#include "OrdinaryUser.h"
#include "TestSupport.h"
#include "ZipBuilder.h"
#include "archive/JarArchive.h"
#include "langfile/LangFile.h"

#include <QFileInfo>
#include <QTest>

using namespace orvane;
using namespace orvane::test;

// Registers LangForm with Qt's meta-type system, which QTest::addColumn and QFETCH need before
// LangForm can be a data column.
Q_DECLARE_METATYPE(orvane::LangForm)

namespace
{

// Collects the keys in list order, so a comparison against a QStringList checks the order as well
// as which keys are present.
QStringList keysOf(const QList<LangText> &texts)
{
    QStringList keys;
    for (const LangText &t : texts)
        keys.append(t.key);
    return keys;
}

// Collects the texts in list order, without their keys.
QStringList textsOf(const QList<LangText> &texts)
{
    QStringList out;
    for (const LangText &t : texts)
        out.append(t.text);
    return out;
}

// "key=text" of each, to compare a whole file in one go.
QStringList pairsOf(const QList<LangText> &texts)
{
    QStringList out;
    for (const LangText &t : texts)
        out.append(t.key + u'=' + t.text);
    return out;
}

// The name handed to the parsers for the file they read. Every refusal in refusesHostileFiles is
// expected to begin with it in 【】, in the jar path, "!/", entry form.
const QString kShown = QStringLiteral("mod.jar!/assets/ex/lang/en_us.json");

} // namespace

// Each slot that has a matching _data slot runs once per row that slot adds. Its QFETCH calls pick
// the row's values by column name.
class TestLangFile : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void readsTextsInOrder_data();
    void readsTextsInOrder();
    void refusesHostileFiles_data();
    void refusesHostileFiles();
    void writtenFormReadsBack_data();
    void writtenFormReadsBack();
    void mergeKeepsOrderAndOldTexts();
    void appliesIntoMod_data();
    void appliesIntoMod();
    void refusedModFileWritesNothing_data();
    void refusedModFileWritesNothing();
    void refusedWriteLeavesModAsItWas_data();
    void refusedWriteLeavesModAsItWas();
    void unchangedFileIsNotWritten();
    void resourcePackOpensAgain();
    void addedEntryMustBeNew_data();
    void addedEntryMustBeNew();
    void chineseFileThatCannotBeWritten_data();
    void chineseFileThatCannotBeWritten();
    void resourcePackNamespaces_data();
    void resourcePackNamespaces();
    void resourcePackNeverThroughALink();
};

// Each row gives a file's bytes in one of the two forms and the key=text pairs expected back, in
// the order the file holds them.
void TestLangFile::readsTextsInOrder_data()
{
    QTest::addColumn<LangForm>("form");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("pairs");

    // z.b comes before a.b and must stay there. A reader that sorted its keys, as QJsonObject
    // does, fails this row.
    QTest::newRow("json, keys out of alphabetical order")
        << LangForm::Json << QByteArray("{\n  \"z.b\": \"Zed\",\n  \"a.b\": \"Aye\"\n}\n")
        << QStringList{u"z.b=Zed"_qs, u"a.b=Aye"_qs};
    QTest::newRow("json escapes") << LangForm::Json << QByteArray(R"({"k": "one\ntwo \u4e2d \"q\" %1$s"})")
                                  << QStringList{QStringLiteral("k=one\ntwo 中 \"q\" %1$s")};
    // A U+FEFF inside a value is kept as a character of the text. Only a BOM that leads the whole
    // file is refused; see the "byte order mark" rows of refusesHostileFiles_data.
    QTest::newRow("json text starting with U+FEFF")
        << LangForm::Json << QByteArray("{\"k\": \"\xEF\xBB\xBFx\"}")
        << QStringList{u"k="_qs + QChar(0xFEFF) + u"x"_qs};
    QTest::newRow("lines text starting with U+FEFF") << LangForm::Lines << QByteArray("k=\xEF\xBB\xBFx\n")
                                                     << QStringList{u"k="_qs + QChar(0xFEFF) + u"x"_qs};
    // An empty object is a valid file with no texts, not a refusal.
    QTest::newRow("json empty object") << LangForm::Json << QByteArray("{}") << QStringList{};
    // "#" lines and blank lines are skipped, and CR is dropped from CRLF endings. Only the first
    // '=' splits a line, so "tile.a=b=c" gives key tile.a and text "b=c".
    QTest::newRow("lines with comments, blanks and CRLF")
        << LangForm::Lines << QByteArray("# header\r\nitem.sword=Sword\r\n\r\ntile.a=b=c\r\n")
        << QStringList{u"item.sword=Sword"_qs, u"tile.a=b=c"_qs};
    // Spaces on either side of the text survive. A last line with no line end is still read.
    QTest::newRow("lines keep the text's blanks")
        << LangForm::Lines << QByteArray("k= spaced §a \nlast=no line end")
        << QStringList{u"k= spaced §a "_qs, u"last=no line end"_qs};
}

// Chooses the parser from the row's form. On failure the refusal's reason is printed, so a broken
// row shows why.
void TestLangFile::readsTextsInOrder()
{
    QFETCH(LangForm, form);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, pairs);
    const Result<QList<LangText>> read =
        form == LangForm::Json ? ParseLangJson(bytes, kShown) : ParseLangLines(bytes, kShown);
    QVERIFY2(read.ok(), qPrintable(read.reason()));
    QCOMPARE(pairsOf(read.value()), pairs);
}

void TestLangFile::refusesHostileFiles_data()
{
    QTest::addColumn<LangForm>("form");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("line"); // 0: the refusal names no line
    QTest::addColumn<QString>("words");

    QTest::newRow("invalid json") << LangForm::Json << QByteArray("{\n  \"a\": \"x\",\n  \"b\" \"y\"\n}") << 3
                                  << u"不是有效的JSON"_qs;
    // The object never closes. The line named is 3, the last one, where the input runs out.
    QTest::newRow("cut off json") << LangForm::Json << QByteArray("{\n  \"a\": \"x\",\n  \"b\": \"y\"") << 3
                                  << u"不完整"_qs;
    QTest::newRow("byte order mark") << LangForm::Json << QByteArray("\xEF\xBB\xBF{\"a\": \"x\"}") << 1
                                     << u"BOM"_qs;
    QTest::newRow("line comment") << LangForm::Json
                                  << QByteArray("{\n  \"a\": \"x\",\n  // note\n  \"b\": \"y\"\n}") << 3
                                  << u"注释"_qs;
    QTest::newRow("block comment") << LangForm::Json << QByteArray("{\n  /* note */\n  \"a\": \"x\"\n}") << 2
                                   << u"注释"_qs;
    QTest::newRow("duplicate key") << LangForm::Json
                                   << QByteArray("{\n  \"a\": \"x\",\n  \"b\": \"y\",\n  \"a\": \"z\"\n}")
                                   << 4 << u"键【a】重复出现"_qs;
    QTest::newRow("number value") << LangForm::Json << QByteArray("{\n  \"a\": \"x\",\n  \"n\": 3\n}") << 3
                                  << u"键【n】的值不是文本"_qs;
    QTest::newRow("object value") << LangForm::Json << QByteArray("{\"a\": \"x\",\n\n\"o\": {\"p\": \"q\"}}")
                                  << 3 << u"键【o】的值不是文本"_qs;
    QTest::newRow("array value") << LangForm::Json << QByteArray("{\"l\": [\"x\"]}") << 1
                                 << u"键【l】的值不是文本"_qs;
    QTest::newRow("null value") << LangForm::Json << QByteArray("{\n\"a\": null}") << 2
                                << u"键【a】的值不是文本"_qs;
    QTest::newRow("top level array") << LangForm::Json << QByteArray("[\"a\"]") << 1 << u"JSON对象"_qs;
    QTest::newRow("not utf-8") << LangForm::Json << QByteArray("{\n\"a\": \"x\",\n\"b\": \"\xFF\"}") << 3
                               << u"UTF-8"_qs;
    // Content after the closing brace is refused, on the line where it begins.
    QTest::newRow("bytes after the object")
        << LangForm::Json << QByteArray("{\"a\": \"x\"}\ngarbage") << 2 << u"不是有效的JSON"_qs;
    // The explicit length keeps the bytes after the embedded NUL, which the char* constructor
    // would cut off. Here that is 11 bytes of object and line end, the NUL, and "garbage": 19 in
    // all.
    QTest::newRow("bytes after a NUL")
        << LangForm::Json << QByteArray("{\"a\": \"x\"}\n\0garbage", 19) << 2 << u"不是有效的JSON"_qs;
    // Even a single NUL after the object counts as trailing content: 10 bytes of object plus the
    // NUL makes 11.
    QTest::newRow("a NUL at the end")
        << LangForm::Json << QByteArray("{\"a\": \"x\"}\0", 11) << 1 << u"不是有效的JSON"_qs;
    QTest::newRow("nested too deep") << LangForm::Json
                                     << QByteArray("{\"a\":\n" + QByteArray(100000, '[') +
                                                   QByteArray(100000, ']') + "}")
                                     << 2 << u"嵌套超过64层"_qs;
    // One byte over kMaxLangFileSize is refused on size alone, before parsing. So the reason names
    // no line, only the 8 MiB limit.
    QTest::newRow("huge") << LangForm::Json << QByteArray(kMaxLangFileSize + 1, ' ') << 0 << u"8 MiB"_qs;
    QTest::newRow("lines without equals")
        << LangForm::Lines << QByteArray("a=x\n# c\nno equals here\n") << 3 << u"键=文本"_qs;
    // The lines form refuses a repeated key just as the JSON form does, at the repeat's line.
    QTest::newRow("lines duplicate key")
        << LangForm::Lines << QByteArray("a=x\nb=y\na=z\n") << 3 << u"键【a】重复出现"_qs;
    QTest::newRow("lines byte order mark") << LangForm::Lines
                                           << QByteArray("\xEF\xBB\xBF"
                                                         "a=x\n")
                                           << 1 << u"BOM"_qs;
}

// Every refusal must begin with the shown name in 【】 and must contain the row's words. When a line
// is given, it must also contain that line number in the 第N行 form.
void TestLangFile::refusesHostileFiles()
{
    QFETCH(LangForm, form);
    QFETCH(QByteArray, bytes);
    QFETCH(int, line);
    QFETCH(QString, words);
    const Result<QList<LangText>> read =
        form == LangForm::Json ? ParseLangJson(bytes, kShown) : ParseLangLines(bytes, kShown);
    QVERIFY(!read.ok());
    const QString reason = read.reason();
    QVERIFY2(reason.startsWith(QStringLiteral("【%1】").arg(kShown)), qPrintable(reason));
    if (line > 0)
        QVERIFY2(reason.contains(QStringLiteral("第%1行").arg(line)), qPrintable(reason));
    QVERIFY2(reason.contains(words), qPrintable(reason));
}

// Each row fixes the exact bytes the writer must produce for the same two texts. The test then
// checks that those bytes parse back to those texts.
void TestLangFile::writtenFormReadsBack_data()
{
    QTest::addColumn<LangForm>("form");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("json: two-space indent, characters as they are, no BOM")
        << LangForm::Json << u"铁剑 %1$s\n§a"_qs
        << QByteArray("{\n  \"b.key\": \"铁剑 %1$s\\n§a\",\n  \"a.key\": \"\\\"q\\\"\"\n}\n");
    // One key=text per line with a newline after each. Quotes are written raw, since this form has
    // no escaping.
    QTest::newRow("lines") << LangForm::Lines << u"铁剑 %1$s §a"_qs
                           << QByteArray("b.key=铁剑 %1$s §a\na.key=\"q\"\n");
}

// The texts are deliberately not in alphabetical order, and a.key's text holds quotes that JSON
// must escape. The read-back must give the same pairs in the same order.
void TestLangFile::writtenFormReadsBack()
{
    QFETCH(LangForm, form);
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    const QList<LangText> texts{{u"b.key"_qs, text}, {u"a.key"_qs, u"\"q\""_qs}};
    const QByteArray bytes = LangFileBytes(texts, form);
    QCOMPARE(bytes, expected);
    const Result<QList<LangText>> back =
        form == LangForm::Json ? ParseLangJson(bytes, kShown) : ParseLangLines(bytes, kShown);
    QVERIFY2(back.ok(), qPrintable(back.reason()));
    QCOMPARE(pairsOf(back.value()), pairsOf(texts));
}

// Walk-through of the first merge. English gives the order one, two, three. The translation for
// one (壹) replaces the Chinese 一, two gains 二, and three keeps 三. old, found only in the Chinese
// file, follows the English keys. "elsewhere" has no English key, so it is dropped.
void TestLangFile::mergeKeepsOrderAndOldTexts()
{
    ModLangFile file;
    file.english = {{u"one"_qs, u"One"_qs}, {u"two"_qs, u"Two"_qs}, {u"three"_qs, u"Three"_qs}};
    file.chinese = QList<LangText>{{u"three"_qs, u"三"_qs}, {u"old"_qs, u"旧"_qs}, {u"one"_qs, u"一"_qs}};
    QList<QString> used;
    const QList<LangText> merged = MergedChinese(
        file, {{u"two"_qs, u"二"_qs}, {u"one"_qs, u"壹"_qs}, {u"elsewhere"_qs, u"别处"_qs}}, &used);
    // English order first; a changed text replaced, an old one kept; then the key only Chinese had.
    QCOMPARE(pairsOf(merged), (QStringList{u"one=壹"_qs, u"two=二"_qs, u"three=三"_qs, u"old=旧"_qs}));
    // used lists the translated keys that went into the result, in English order (one, two) rather
    // than the order given (two, one). "elsewhere" is not listed.
    QCOMPARE(QStringList(used.begin(), used.end()), (QStringList{u"one"_qs, u"two"_qs}));
    // An empty translation is no translation: the Chinese text stays, and a key without one gets none.
    QCOMPARE(pairsOf(MergedChinese(file, {{u"three"_qs, QString()}, {u"two"_qs, QString()}})),
             (QStringList{u"one=一"_qs, u"three=三"_qs, u"old=旧"_qs}));
    // Without Chinese text: "two" (none) and an empty text count alike.
    file.chinese = QList<LangText>{{u"one"_qs, u"一"_qs}, {u"three"_qs, QString()}};
    // Listed are the English keys that lack a non-empty Chinese text, in English order. "one" has
    // 一 and is left out.
    QCOMPARE(keysOf(UntranslatedTexts(file)), (QStringList{u"two"_qs, u"three"_qs}));
    // The entries carry the English texts, the ones a translator would work from.
    QCOMPARE(textsOf(UntranslatedTexts(file)), (QStringList{u"Two"_qs, u"Three"_qs}));
}

// Every case is added twice, once for a jar and once for the same entries laid out as a folder.
void TestLangFile::appliesIntoMod_data()
{
    QTest::addColumn<bool>("jar");
    QTest::addColumn<QString>("englishName");
    QTest::addColumn<QByteArray>("english");
    QTest::addColumn<QString>("chineseName"); // empty: the mod has none
    QTest::addColumn<QByteArray>("chinese");
    QTest::addColumn<QString>("writtenName");
    QTest::addColumn<QStringList>("merged");

    // English order is b, a, c. Only b and a receive translations in appliesIntoMod.
    const QByteArray json = "{\n  \"b\": \"Bee\",\n  \"a\": \"Aye\",\n  \"c\": \"Sea\"\n}\n";
    const QByteArray oldJson = "{\n  \"c\": \"海\",\n  \"x\": \"只在中文\"\n}\n";
    const QByteArray lines = "b=Bee\na=Aye\nc=Sea\n";
    const QByteArray oldLines = "c=海\nx=只在中文\n";
    // With no Chinese file, c has neither a translation nor an old text, so only b and a are
    // written.
    const QStringList fresh{u"b=蜂"_qs, u"a=甲"_qs};
    // With the old Chinese file, c keeps 海 after the translated keys, and x, found only in
    // Chinese, comes last.
    const QStringList mergedWithOld{u"b=蜂"_qs, u"a=甲"_qs, u"c=海"_qs, u"x=只在中文"_qs};
    for (const bool jar : {true, false}) {
        const char *kind = jar ? "jar" : "folder";
        QTest::addRow("%s json without chinese", kind)
            << jar << u"en_us.json"_qs << json << QString() << QByteArray() << u"zh_cn.json"_qs << fresh;
        QTest::addRow("%s json with chinese", kind) << jar << u"en_us.json"_qs << json << u"zh_cn.json"_qs
                                                    << oldJson << u"zh_cn.json"_qs << mergedWithOld;
        // With no Chinese file, the written name follows the English name's case: en_US.lang leads
        // to zh_CN.lang, while en_us.json leads to zh_cn.json.
        QTest::addRow("%s lang without chinese", kind)
            << jar << u"en_US.lang"_qs << lines << QString() << QByteArray() << u"zh_CN.lang"_qs << fresh;
        QTest::addRow("%s lower-case lang with chinese", kind)
            << jar << u"en_us.lang"_qs << lines << u"zh_cn.lang"_qs << oldLines << u"zh_cn.lang"_qs
            << mergedWithOld;
        // The mod's own Chinese file is the one written, whatever the case of its name.
        QTest::addRow("%s json with upper-case chinese", kind)
            << jar << u"en_us.json"_qs << json << u"zh_CN.json"_qs << oldJson << u"zh_CN.json"_qs
            << mergedWithOld;
    }
}

void TestLangFile::appliesIntoMod()
{
    QFETCH(bool, jar);
    QFETCH(QString, englishName);
    QFETCH(QByteArray, english);
    QFETCH(QString, chineseName);
    QFETCH(QByteArray, chinese);
    QFETCH(QString, writtenName);
    QFETCH(QStringList, merged);

    TempTree tree;
    QVERIFY(tree.isValid());
    const QString folder = u"assets/ex/lang/"_qs;
    // The manifest, class file and texture are bystanders. In the jar case they must come through
    // the rewrite unchanged.
    QList<ZipEntryRecipe> entries{zipEntry("META-INF/MANIFEST.MF", "Manifest-Version: 1.0\n"),
                                  zipEntry("a/Foo.class", makeClassBytes({"Start"})),
                                  zipEntry((folder + englishName).toUtf8(), english)};
    if (!chineseName.isEmpty())
        entries.append(zipEntry((folder + chineseName).toUtf8(), chinese));
    entries.append(zipEntry("assets/ex/textures/a.png", QByteArray(300, '\x89'), 0));
    QString modPath;
    // The jar case zips all entries into mod.jar. The folder case writes each entry as a file
    // under mod/.
    if (jar) {
        modPath = tree.put(u"mod.jar"_qs, zipOf(entries));
    } else {
        for (const ZipEntryRecipe &e : std::as_const(entries))
            tree.put(u"mod/"_qs + QString::fromUtf8(e.name), e.data);
        modPath = tree.at(u"mod"_qs);
    }
    // The whole jar is kept so its backup and untouched entries can be checked later. A folder is
    // checked through the Chinese file's own .bak instead.
    const QByteArray before = jar ? readFile(modPath) : QByteArray();

    const Result<ModLanguages> mod = ReadModLanguages(modPath);
    QVERIFY2(mod.ok(), qPrintable(mod.reason()));
    // Only assets/ex/lang holds language files, so there is exactly one file, whose mod id is the
    // namespace folder's name.
    QCOMPARE(mod.value().files.size(), 1);
    QCOMPARE(mod.value().files.first().modId, u"ex"_qs);
    QCOMPARE(mod.value().files.first().chinese.has_value(), !chineseName.isEmpty());
    // Without a Chinese file all three keys are untranslated. With the old one, c already has 海,
    // so only b and a remain.
    QCOMPARE(keysOf(UntranslatedTexts(mod.value().files.first())),
             chineseName.isEmpty() ? (QStringList{u"b"_qs, u"a"_qs, u"c"_qs})
                                   : (QStringList{u"b"_qs, u"a"_qs}));

    // Translations are given as a, b. The written file must still follow the English order, b, a.
    const Result<LangApplyReport> applied =
        ApplyTranslations(mod.value(), {{u"a"_qs, u"甲"_qs}, {u"b"_qs, u"蜂"_qs}});
    QVERIFY2(applied.ok(), qPrintable(applied.reason()));
    QCOMPARE(applied.value().written.size(), 1);
    QVERIFY(applied.value().unknownKeys.isEmpty());

    const QString written = folder + writtenName;
    QByteArray bytes;
    if (jar) {
        const QByteArray after = readFile(modPath);
        // Every entry except the written one must be byte-identical. The count passed is 1 exactly
        // when the mod had no Chinese entry before, the case where the write adds one.
        const QString differ =
            unchangedEntriesDiffer(before, after, {written.toUtf8()}, chineseName.isEmpty() ? 1 : 0);
        QVERIFY2(differ.isEmpty(), qPrintable(differ));
        // The jar's backup holds the whole jar as it was before the write.
        QCOMPARE(readFile(modPath + u".bak"_qs), before);
        JarArchive archive;
        QVERIFY(archive.open(modPath).ok());
        Result<QByteArray> read = archive.read(written, kMaxLangFileSize);
        QVERIFY2(read.ok(), qPrintable(read.reason()));
        bytes = read.value();
        // The rewritten jar must open with no damaged entries, not merely hold the right language
        // file.
        QVERIFY(archive.damagedEntries().isEmpty());
    } else {
        const QString path = tree.at(u"mod/"_qs + written);
        bytes = readFile(path);
        // A folder gets a .bak only when there was a Chinese file to back up, and that .bak holds
        // the old Chinese bytes.
        QCOMPARE(QFileInfo::exists(path + u".bak"_qs), !chineseName.isEmpty());
        if (!chineseName.isEmpty())
            QCOMPARE(readFile(path + u".bak"_qs), chinese);
    }
    // The written file never starts with a BOM, since the readers refuse one.
    QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
    // The written file has the English file's form, so its extension chooses the parser.
    const Result<QList<LangText>> back =
        englishName.endsWith(u".json"_qs) ? ParseLangJson(bytes, written) : ParseLangLines(bytes, written);
    QVERIFY2(back.ok(), qPrintable(back.reason()));
    QCOMPARE(pairsOf(back.value()), merged);

    // A second write keeps the backup that holds the mod as it came.
    const Result<ModLanguages> again = ReadModLanguages(modPath);
    QVERIFY2(again.ok(), qPrintable(again.reason()));
    // Translating c changes the file again, so this second apply also writes.
    const Result<LangApplyReport> second = ApplyTranslations(again.value(), {{u"c"_qs, u"丙"_qs}});
    QVERIFY2(second.ok(), qPrintable(second.reason()));
    QCOMPARE(second.value().written.size(), 1);
    if (jar)
        QCOMPARE(readFile(modPath + u".bak"_qs), before);
    else if (!chineseName.isEmpty())
        QCOMPARE(readFile(tree.at(u"mod/"_qs + written) + u".bak"_qs), chinese);
}

// Each row gives the bad bytes for one language entry of the jar and the line its refusal must
// name.
void TestLangFile::refusedModFileWritesNothing_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("line");

    QTest::newRow("english with a duplicate key")
        << u"assets/ex/lang/en_us.json"_qs << QByteArray("{\n\"a\": \"x\",\n\"a\": \"y\"}") << 3;
    QTest::newRow("chinese with a comment")
        << u"assets/ex/lang/zh_cn.json"_qs << QByteArray("{\n\"a\": \"甲\" // old\n}") << 2;
    // The declared 22 bytes are 10 for the first object, a line end, the NUL and 10 for the second
    // object. That keeps the second object in the entry.
    QTest::newRow("english with bytes after a NUL")
        << u"assets/ex/lang/en_us.json"_qs << QByteArray("{\"a\": \"x\"}\n\0{\"b\": \"y\"}", 22) << 2;
    // 甲 takes three UTF-8 bytes, so the object is 12 bytes. With the NUL and "garbage" the entry
    // is 20.
    QTest::newRow("chinese with bytes after a NUL")
        << u"assets/ex/lang/zh_cn.json"_qs << QByteArray("{\"a\": \"甲\"}\0garbage", 20) << 1;
    // A refusal in the lines-form file of the second namespace must stop the read as well.
    QTest::newRow("chinese lang without equals")
        << u"assets/old/lang/zh_CN.lang"_qs << QByteArray("a=甲\nb\n") << 2;
}

// The jar has a JSON namespace and a lines namespace. A bad Chinese file in either must fail the
// whole read.
void TestLangFile::refusedModFileWritesNothing()
{
    QFETCH(QString, entry);
    QFETCH(QByteArray, bytes);
    QFETCH(int, line);
    TempTree tree;
    QList<ZipEntryRecipe> entries{zipEntry("assets/ex/lang/en_us.json", "{\"a\": \"x\"}"),
                                  zipEntry("assets/old/lang/en_US.lang", "a=x\nb=y\n")};
    for (ZipEntryRecipe &e : entries) {
        if (e.name == entry.toUtf8())
            e = zipEntry(e.name, bytes);
    }
    // English entries are already in the list and were replaced above. A Chinese entry is new, so
    // it is appended.
    if (!entry.contains(u"en_"_qs))
        entries.append(zipEntry(entry.toUtf8(), bytes));
    const QString jar = tree.put(u"mod.jar"_qs, zipOf(entries));
    const QByteArray before = readFile(jar);

    const Result<ModLanguages> mod = ReadModLanguages(jar);
    QVERIFY(!mod.ok());
    // The reason begins with the jar path, "!/" and the entry in 【】, then the line. So the place
    // is named down to the line inside the jar.
    QVERIFY2(mod.reason().startsWith(QStringLiteral("【%1!/%2】第%3行").arg(jar, entry).arg(line)),
             qPrintable(mod.reason()));
    // Reading never writes: the jar is unchanged, and no backup or temporary file appears beside
    // it.
    QCOMPARE(readFile(jar), before);
    QCOMPARE(folderContents(tree.path()), QStringList{u"mod.jar"_qs});
}

// Each way a write can be refused is tried on a jar and on a folder.
void TestLangFile::refusedWriteLeavesModAsItWas_data()
{
    QTest::addColumn<bool>("jar");
    QTest::addColumn<QString>("translation");
    QTest::addColumn<bool>("changedMeanwhile");
    QTest::addColumn<QString>("words");

    for (const bool jar : {true, false}) {
        const char *kind = jar ? "jar" : "folder";
        // a's file is the lines-form zh_CN.lang, and a newline in the text would split its
        // key=value line. So the apply must be refused.
        QTest::addRow("%s: line break into a key=value line", kind)
            << jar << u"甲\n乙"_qs << false << u"换行"_qs;
        // The file to be written changes on disk after ReadModLanguages. The apply must notice and
        // refuse rather than overwrite the other change.
        QTest::addRow("%s: changed since it was read", kind)
            << jar << u"甲"_qs << true << u"已被其他程序修改"_qs;
    }
}

void TestLangFile::refusedWriteLeavesModAsItWas()
{
    QFETCH(bool, jar);
    QFETCH(QString, translation);
    QFETCH(bool, changedMeanwhile);
    QFETCH(QString, words);
    TempTree tree;
    // ex has only English JSON, so b would create a new zh_cn.json there. old has a Chinese lines
    // file, which a would update.
    const QList<ZipEntryRecipe> entries{zipEntry("assets/ex/lang/en_us.json", "{\"b\": \"y\"}"),
                                        zipEntry("assets/old/lang/en_US.lang", "a=x\n"),
                                        zipEntry("assets/old/lang/zh_CN.lang", "a=旧\n")};
    const QString chinese = u"mod/assets/old/lang/zh_CN.lang"_qs;
    QString modPath;
    if (jar) {
        modPath = tree.put(u"mod.jar"_qs, zipOf(entries));
    } else {
        for (const ZipEntryRecipe &e : entries)
            tree.put(u"mod/"_qs + QString::fromUtf8(e.name), e.data);
        modPath = tree.at(u"mod"_qs);
    }
    const Result<ModLanguages> mod = ReadModLanguages(modPath);
    QVERIFY2(mod.ok(), qPrintable(mod.reason()));
    // For a jar, the other edit is the whole jar rewritten with an extra entry. For a folder, it
    // is the Chinese file's contents.
    if (changedMeanwhile) {
        // Another program's edit, made between the read and the write, of the file that would be written.
        if (jar)
            tree.put(u"mod.jar"_qs, zipOf(entries + QList<ZipEntryRecipe>{zipEntry("other.txt", "new")}));
        else
            tree.put(chinese, "a=别人改的\n");
    }
    // Taken after any simulated edit, so the comparison is with what is on disk at the time of the
    // apply.
    const QByteArray before = readFile(jar ? modPath : tree.at(chinese));
    const QStringList contents = folderContents(jar ? tree.path() : tree.at(u"mod/assets/old/lang"_qs));

    const Result<LangApplyReport> applied =
        ApplyTranslations(mod.value(), {{u"b"_qs, u"乙"_qs}, {u"a"_qs, translation}});
    QVERIFY(!applied.ok());
    QVERIFY2(applied.reason().contains(words), qPrintable(applied.reason()));
    QCOMPARE(readFile(jar ? modPath : tree.at(chinese)), before);
    // An unchanged listing also means no backup or temporary file was left behind.
    QCOMPARE(folderContents(jar ? tree.path() : tree.at(u"mod/assets/old/lang"_qs)), contents);
    // The refusal in the old namespace also stops ex's new file, so no part of the apply lands.
    if (!jar)
        QVERIFY(!QFileInfo::exists(tree.at(u"mod/assets/ex/lang/zh_cn.json"_qs)));
}

// The Chinese file is made by LangFileBytes itself. Merging the same text back therefore gives the
// exact same bytes, and the file counts as unchanged.
void TestLangFile::unchangedFileIsNotWritten()
{
    TempTree tree;
    const QByteArray chinese = LangFileBytes({{u"a"_qs, u"甲"_qs}}, LangForm::Json);
    const QString jar =
        tree.put(u"mod.jar"_qs, zipOf({zipEntry("assets/ex/lang/en_us.json", "{\"a\": \"x\"}"),
                                       zipEntry("assets/ex/lang/zh_cn.json", chinese)}));
    const QByteArray before = readFile(jar);
    const Result<ModLanguages> mod = ReadModLanguages(jar);
    QVERIFY2(mod.ok(), qPrintable(mod.reason()));
    const Result<LangApplyReport> applied =
        ApplyTranslations(mod.value(), {{u"a"_qs, u"甲"_qs}, {u"z"_qs, u"外"_qs}});
    QVERIFY2(applied.ok(), qPrintable(applied.reason()));
    QVERIFY(applied.value().written.isEmpty());
    QCOMPARE(applied.value().unchanged.size(), 1);
    // z matches no English key and is reported by name instead of being written anywhere.
    QCOMPARE(applied.value().unknownKeys, QList<QString>{u"z"_qs});
    QCOMPARE(readFile(jar), before);
    // Nothing was written, so no backup was made either.
    QVERIFY(!QFileInfo::exists(jar + u".bak"_qs));
}

void TestLangFile::resourcePackOpensAgain()
{
    TempTree tree;
    // "two" has an English file but neither a translation nor Chinese text.
    const QString jar =
        tree.put(u"mod.jar"_qs, zipOf({zipEntry("assets/ex/lang/en_us.json", "{\"a\": \"x\", \"b\": \"y\"}"),
                                       zipEntry("assets/ex/lang/zh_cn.json", "{\"b\": \"乙\"}"),
                                       zipEntry("assets/two/lang/en_us.json", "{\"c\": \"z\"}")}));
    const QByteArray before = readFile(jar);
    const Result<ModLanguages> mod = ReadModLanguages(jar);
    QVERIFY2(mod.ok(), qPrintable(mod.reason()));
    const QString pack = tree.at(u"pack.zip"_qs);
    // The pack goes to its own path, with pack format 15. The mod jar must stay as it was, with no
    // backup.
    const Result<LangApplyReport> written = WriteResourcePack(mod.value(), {{u"a"_qs, u"甲"_qs}}, pack, 15);
    QVERIFY2(written.ok(), qPrintable(written.reason()));
    QCOMPARE(readFile(jar), before);
    QVERIFY(!QFileInfo::exists(jar + u".bak"_qs));

    JarArchive archive;
    QVERIFY2(archive.open(pack).ok(), "the pack opens as a zip");
    QStringList names;
    for (const JarEntry &e : archive.entries())
        names.append(e.Name);
    // The file no translation or Chinese text reaches has nothing to put in the pack.
    QCOMPARE(names, (QStringList{u"pack.mcmeta"_qs, u"assets/ex/lang/zh_cn.json"_qs}));
    const Result<QByteArray> meta = archive.read(u"pack.mcmeta"_qs, 4096);
    QVERIFY(meta.ok());
    // The pack format is written as the number passed in.
    QVERIFY2(meta.value().contains("\"pack_format\": 15"), meta.value().constData());
    QVERIFY(meta.value().contains("\"description\""));
    const Result<QByteArray> lang = archive.read(u"assets/ex/lang/zh_cn.json"_qs, 4096);
    QVERIFY(lang.ok());
    const Result<QList<LangText>> texts = ParseLangJson(lang.value(), u"pack"_qs);
    QVERIFY2(texts.ok(), qPrintable(texts.reason()));
    // a comes from the translation and b is kept from the mod's own Chinese file, in English
    // order.
    QCOMPARE(pairsOf(texts.value()), (QStringList{u"a=甲"_qs, u"b=乙"_qs}));
}

void TestLangFile::addedEntryMustBeNew_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("words");

    // A name already in the jar is refused with words different from those for names that cannot
    // be added at all.
    QTest::newRow("existing name") << u"a/Foo.class"_qs << u"已有条目"_qs;
    QTest::newRow("folder name") << u"assets/"_qs << u"不能加入"_qs;
    QTest::newRow("climbs out") << u"assets/../x.json"_qs << u"不能加入"_qs;
    QTest::newRow("backslash") << u"assets\\x.json"_qs << u"不能加入"_qs;
    QTest::newRow("absolute") << u"/x.json"_qs << u"不能加入"_qs;
}

// WriteJarAdding takes the open archive by move. Each refused name must leave the jar's bytes
// unchanged and nothing new beside it.
void TestLangFile::addedEntryMustBeNew()
{
    QFETCH(QString, name);
    QFETCH(QString, words);
    TempTree tree;
    const QString jar = tree.put(u"mod.jar"_qs, zipOf({zipEntry("a/Foo.class", makeClassBytes({"Start"}))}));
    const QByteArray before = readFile(jar);
    JarArchive archive;
    QVERIFY(archive.open(jar).ok());
    const Outcome written = WriteJarAdding(std::move(archive), {}, {{name, QByteArray("{}")}});
    QVERIFY(!written.ok());
    QVERIFY2(written.reason().contains(words), qPrintable(written.reason()));
    QCOMPARE(readFile(jar), before);
    QCOMPARE(folderContents(tree.path()), QStringList{u"mod.jar"_qs});
}

void TestLangFile::chineseFileThatCannotBeWritten_data()
{
    QTest::addColumn<QString>("trouble");
    // In the jar case the message shows the entry with a trailing slash, the way a zip names a
    // folder entry.
    QTest::addColumn<QString>("words"); // %1: the Chinese file as the message names it

    QTest::newRow("read-only file of a folder")
        << u"read-only"_qs << u"无法写入【%1】：这个文件是只读的，或没有写入它的权限，未写入"_qs;
    QTest::newRow("a folder of a folder") << u"folder"_qs << u"【%1】是一个文件夹，不能写成文件，未写入"_qs;
    QTest::newRow("a folder entry of a jar")
        << u"folder entry"_qs << u"【%1/】是一个文件夹，无法写入语言文件，jar未改动"_qs;
}

void TestLangFile::chineseFileThatCannotBeWritten()
{
    QFETCH(QString, trouble);
    QFETCH(QString, words);
    TempTree tree;
    const QByteArray english = "{\"a\": \"x\"}";
    const QString entry = u"assets/ex/lang/zh_cn.json"_qs;
    QString modPath;
    QString shown;
    // The jar holds a folder entry named "zh_cn.json/" where the Chinese file would go.
    if (trouble == u"folder entry") {
        modPath = tree.put(u"mod.jar"_qs, zipOf({zipEntry("assets/ex/lang/en_us.json", english),
                                                 zipEntry("assets/ex/lang/zh_cn.json/", {})}));
        // The jar case names the file as jar path, "!/" and entry. The folder cases use the plain
        // file path.
        shown = modPath + u"!/"_qs + entry;
    } else {
        tree.put(u"mod/assets/ex/lang/en_us.json"_qs, english);
        modPath = tree.at(u"mod"_qs);
        shown = tree.at(u"mod/"_qs + entry);
        // The folder case puts a directory where the Chinese file belongs. The read-only case puts
        // an ordinary Chinese file there, which is made read-only further down.
        if (trouble == u"folder")
            QVERIFY(QDir().mkpath(shown));
        else
            tree.put(u"mod/"_qs + entry, "{\"a\": \"旧\"}");
    }
    const QString lang = tree.at(u"mod/assets/ex/lang"_qs);
    const Result<ModLanguages> mod = ReadModLanguages(modPath);
    QVERIFY2(mod.ok(), qPrintable(mod.reason()));
    // The jar case watches the tree's top folder, where a backup of the jar would appear. The
    // folder cases watch the lang folder.
    const QStringList before = folderContents(trouble == u"folder entry" ? tree.path() : lang);
    const QByteArray jarBefore = trouble == u"folder entry" ? readFile(modPath) : QByteArray();

    // Starts as a failure so the variable has a value before either branch assigns it.
    Result<LangApplyReport> applied = Failure{u"not run"_qs};
    if (trouble == u"read-only") {
#ifdef Q_OS_UNIX
        // Permission bits hold back only a write made as an ordinary user, so the row is skipped
        // where no such write can be arranged.
        if (!AccessAsNobody::possible())
            QSKIP("no way to write as an ordinary user here");
        // The owner took the write bit away; the folder would take a backup and a new file.
        for (const QString &path :
             {tree.path(), tree.at(u"mod"_qs), tree.at(u"mod/assets"_qs), tree.at(u"mod/assets/ex"_qs), lang})
            QVERIFY(AccessAsNobody::openToOthers(path));
        QVERIFY(AccessAsNobody::own(lang));
        QVERIFY(AccessAsNobody::own(shown));
        QVERIFY(QFile::setPermissions(shown, QFileDevice::ReadOwner | QFileDevice::ReadOther));
        AccessAsNobody nobody;
        // The apply runs while the AccessAsNobody object exists.
        applied = ApplyTranslations(mod.value(), {{u"a"_qs, u"甲"_qs}});
#else
        QSKIP("permission bits are Unix's");
#endif
    } else {
        applied = ApplyTranslations(mod.value(), {{u"a"_qs, u"甲"_qs}});
    }
    QVERIFY(!applied.ok());
    // The whole message is compared, with the file's shown name put in for %1.
    QCOMPARE(applied.reason(), words.arg(shown));
    // Refused before a backup is made: nothing beside the file, and the jar as it was.
    QCOMPARE(folderContents(trouble == u"folder entry" ? tree.path() : lang), before);
    if (trouble == u"folder entry")
        QCOMPARE(readFile(modPath), jarBefore);
}

void TestLangFile::resourcePackNamespaces_data()
{
    QTest::addColumn<QString>("modId");
    QTest::addColumn<bool>("inJar"); // a name no folder can have lives in a jar
    QTest::addColumn<bool>("accepted");

    QTest::newRow("plain") << u"examplemod"_qs << false << true;
    // Lower-case letters, digits, '_', '.' and '-' make a namespace the game takes.
    QTest::newRow("every character the game takes") << u"a0_b.c-d"_qs << false << true;
    QTest::newRow("backslashes climbing out") << u"x\\..\\..\\..\\..\\escaped"_qs << false << false;
    QTest::newRow("line break") << u"a\nb"_qs << false << false;
    QTest::newRow("control character") << u"a\u0001b"_qs << false << false;
    // "." and a 5000-character name cannot be folder names, so these rows build a jar instead.
    QTest::newRow("one dot") << u"."_qs << true << false;
    QTest::newRow("three dots") << u"..."_qs << false << false;
    QTest::newRow("drive") << u"C:evil"_qs << false << false;
    QTest::newRow("colon") << u"a:b"_qs << false << false;
    QTest::newRow("blank") << u" "_qs << false << false;
    QTest::newRow("escaped slash") << u"..%2f"_qs << false << false;
    // Capital letters are refused, even though the name is otherwise plain.
    QTest::newRow("capital letters") << u"ExampleMod"_qs << false << false;
    QTest::newRow("5,000 characters") << QString(5000, u'a') << true << false;
}

void TestLangFile::resourcePackNamespaces()
{
    QFETCH(QString, modId);
    QFETCH(bool, inJar);
    QFETCH(bool, accepted);
    TempTree tree;
    const QString english = u"assets/"_qs + modId + u"/lang/en_us.json"_qs;
    QString modPath;
    if (inJar) {
        modPath = tree.put(u"mod.jar"_qs, zipOf({zipEntry(english.toUtf8(), "{\"a\": \"x\"}")}));
    } else {
        tree.put(u"mod/"_qs + english, "{\"a\": \"x\"}");
        modPath = tree.at(u"mod"_qs);
    }
    // Reading accepts any namespace folder name. Only writing a pack checks it.
    const Result<ModLanguages> mod = ReadModLanguages(modPath);
    QVERIFY2(mod.ok(), qPrintable(mod.reason()));
    QCOMPARE(mod.value().files.size(), 1);
    QCOMPARE(mod.value().files.first().modId, modId);
    // GameNamespace must give the same verdict as the pack writer.
    QCOMPARE(GameNamespace(modId), accepted);

    const QString pack = tree.at(u"pack.zip"_qs);
    const Result<LangApplyReport> written = WriteResourcePack(mod.value(), {{u"a"_qs, u"甲"_qs}}, pack, 15);
    QCOMPARE(written.ok(), accepted);
    if (accepted) {
        // written names the file inside the pack as pack path, "!/" and entry.
        QCOMPARE(written.value().written,
                 QStringList{pack + u"!/assets/"_qs + modId + u"/lang/zh_cn.json"_qs});
        return;
    }
    // A refused namespace leaves no pack file at all, not even an empty one.
    QVERIFY(!QFileInfo::exists(pack));
    const QString why = written.reason();
    // The mod and the file are named, the name shown on one line with its invisible characters marked.
    QVERIFY2(why.startsWith(u"【"_qs + modPath + u"】的语言文件【assets/"_qs), qPrintable(why));
    QVERIFY2(why.contains(u"不是游戏接受的命名空间"_qs) && why.endsWith(u"资源包未生成"_qs), qPrintable(why));
    // No character below 0x20 may appear, so line breaks and control characters in the name are
    // shown marked, not raw.
    for (const QChar c : why)
        QVERIFY2(c.unicode() >= 0x20, qPrintable(why));
    // Even the 5000-character name has to yield a message under 400 characters.
    QVERIFY2(why.size() < 400, qPrintable(why));
}

void TestLangFile::resourcePackNeverThroughALink()
{
    TempTree tree;
    const QString jar =
        tree.put(u"mod.jar"_qs, zipOf({zipEntry("assets/ex/lang/en_us.json", "{\"a\": \"x\"}")}));
    const Result<ModLanguages> mod = ReadModLanguages(jar);
    QVERIFY2(mod.ok(), qPrintable(mod.reason()));
    QVERIFY(QDir().mkpath(tree.at(u"elsewhere"_qs)));
    const QString target = tree.at(u"elsewhere/pack.zip"_qs);
    const QString pack = tree.at(u"pack.zip"_qs);
    // A link that leads nowhere yet: written through, it would make a file where it points.
    QVERIFY(QFile::link(target, pack));
    const Result<LangApplyReport> written = WriteResourcePack(mod.value(), {{u"a"_qs, u"甲"_qs}}, pack, 15);
    QVERIFY(!written.ok());
    QCOMPARE(written.reason(), u"无法生成资源包【%1】：【%1】是一个链接，它指向别处"_qs.arg(pack));
    // The link's target was not created, and the link itself is left in place.
    QVERIFY(!QFileInfo::exists(target));
    QVERIFY(QFileInfo(pack).isSymLink());
}

// Runs the tests under a QCoreApplication. The .moc include is needed because the Q_OBJECT class
// is declared in this .cpp.
QTEST_GUILESS_MAIN(TestLangFile)
#include "tst_lang_file.moc"
