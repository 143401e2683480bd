// Runtime patch modules: read strictly (the line of each fault), the classes a target_class selects,
// and a module applied as a language pack, which must leave a class as the INI pack of the same
// translations does; the module written from rows reads back as the same rows.

#include "RecordingPort.h"
#include "RenamedClass.h"
#include "TestSupport.h"
#include "langpack/LanguagePack.h"
#include "langpack/PatchModule.h"
#include "session/ClassSession.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>

using namespace orvane;
using namespace orvane::test;

namespace
{

// The information object every module must open with; test modules append their translations after
// it.
const QByteArray kInfo = R"({"name": "t", "desc": "", "authors": "a", "mods": "m"})";

// A session and a pack over it, as the window and a run hold them.
struct Desk {
    // Members are built in declaration order, so the port exists before the session and the pack
    // that take it by reference, and the session before the pack.
    RecordingPort port;
    ClassSession session{port};
    LanguagePack pack{session, port};
};

// The rows in one line each: "key=value", then "@method" and " partial" when they apply.
QStringList rowLines(const QList<ModuleRow> &rows)
{
    QStringList lines;
    // An empty method adds nothing, so a row without one reads as plain 'key=value'. ' partial'
    // marks a row whose value began with '@', which the text no longer shows.
    for (const ModuleRow &r : rows)
        lines.append(r.original + u'=' + r.translation + (r.method.isEmpty() ? QString() : u'@' + r.method) +
                     (r.partial ? QStringLiteral(" partial") : QString()));
    return lines;
}

} // namespace

class TestPatchModule : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void refusesBadModules_data();
    void refusesBadModules();
    void readsRows_data();
    void readsRows();
    void selectsClasses_data();
    void selectsClasses();
    void appliesAsItsPack_data();
    void appliesAsItsPack();
    void marksAndLogsRows_data();
    void marksAndLogsRows();
    void methodRowReachesItsMethodAlone_data();
    void methodRowReachesItsMethodAlone();
    void namesClassByItself();
    void writtenModuleReadsBack_data();
    void writtenModuleReadsBack();
    void refusedImportKeepsPack();
};

// Each row pairs a faulty module with the start of the expected message. The message names the
// file and the fault's line, so rows use '\n' to put each fault on a chosen line.
void TestPatchModule::refusesBadModules_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("reason");
    QTest::newRow("invalid") << QByteArray("[\n" + kInfo + ",\n{\"key\": \"a\" \"value\": \"b\"}\n]")
                             << u"【m.json】第3行：不是有效的JSON"_qs;
    QTest::newRow("cut short") << QByteArray("[\n" + kInfo + ",\n")
                               << u"【m.json】第3行：JSON在文件末尾不完整"_qs;
    QTest::newRow("comment") << QByteArray("[\n// mine\n" + kInfo + "]")
                             << u"【m.json】第2行：有注释（// 或 /* */），JSON文件不能有注释"_qs;
    // A UTF-8 byte order mark is refused rather than skipped.
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF[" + kInfo + "]")
                                     << u"【m.json】第1行：文件以BOM（EF BB BF）开头"_qs;
    QTest::newRow("not UTF-8") << QByteArray("[" + kInfo + ",\n{\"key\": \"\xB0\xA1\", \"value\": \"b\"}]")
                               << u"【m.json】第2行：不是有效的UTF-8文本"_qs;
    // A key repeated inside one object is refused and reported at the line of its second
    // occurrence.
    QTest::newRow("duplicate key") << QByteArray("[" + kInfo +
                                                 ",\n{\"key\": \"a\",\n \"key\": \"b\", \"value\": \"c\"}]")
                                   << u"【m.json】第3行：键【key】重复出现"_qs;
    QTest::newRow("nested too deep") << QByteArray("[" + kInfo + ",\n" + QByteArray(1000000, '[') +
                                                   QByteArray(1000000, ']') + "]")
                                     << u"【m.json】第2行：嵌套超过64层，不是语言文件或模块的格式"_qs;
    // A NUL byte does not end the input: the bytes after it still make the text invalid JSON.
    QTest::newRow("bytes after a NUL") << QByteArray("[" + kInfo + "]\n" + QByteArray(1, '\0') + "[]")
                                       << u"【m.json】第2行：不是有效的JSON"_qs;
    // The top level must be an array whose first item is the information object. An empty array or
    // a first item that is not an object is refused too.
    QTest::newRow("object at the top")
        << QByteArray("{\"name\": \"t\"}") << u"【m.json】第1行：模块应是一个JSON数组"_qs;
    QTest::newRow("empty array") << QByteArray("[]") << u"【m.json】第1行：模块是空数组，缺少模块信息"_qs;
    QTest::newRow("information no object")
        << QByteArray("[\"t\"]") << u"【m.json】第1行：模块的第一项应是模块信息对象"_qs;
    // Type faults name the field and the JSON type found, here an array where text was expected.
    QTest::newRow("information field no text") << QByteArray("[{\"name\": \"t\",\n \"authors\": [\"a\"]}]")
                                               << u"【m.json】第2行：“authors”应是文本，这里是数组"_qs;
    QTest::newRow("translation no object")
        << QByteArray("[" + kInfo + ",\n\n 7]") << u"【m.json】第3行：第2项应是一个翻译对象，这里是数字"_qs;
    // A translation item needs key and value or pairs, and target_class alone is not enough.
    // Having both forms is refused as well (see 'pairs and key').
    QTest::newRow("neither key nor pairs")
        << QByteArray("[" + kInfo + ",\n{\"target_class\": {\"name\": \"\"}}]")
        << u"【m.json】第2行：第2项既没有“key”和“value”，也没有“pairs”"_qs;
    QTest::newRow("key without value")
        << QByteArray("[" + kInfo + ",\n{\"key\": \"a\"}]") << u"【m.json】第2行：缺少“value”"_qs;
    QTest::newRow("value no text") << QByteArray("[" + kInfo + ",\n{\"key\": \"a\",\n \"value\": null}]")
                                   << u"【m.json】第3行：“value”应是文本，这里是null"_qs;
    // An empty key is refused, but an empty value is not (see readsRows, where '@' alone is read).
    QTest::newRow("empty key") << QByteArray("[" + kInfo + ",\n{\"key\": \"\", \"value\": \"b\"}]")
                               << u"【m.json】第2行：“key”不能为空"_qs;
    QTest::newRow("pairs and key") << QByteArray("[" + kInfo +
                                                 ",\n{\"key\": \"a\", \"value\": \"b\", \"pairs\": []}]")
                                   << u"【m.json】第2行：第2项同时有“pairs”和“key”/“value”"_qs;
    QTest::newRow("pairs no array") << QByteArray("[" + kInfo + ",\n{\"pairs\":\n {\"key\": \"a\"}}]")
                                    << u"【m.json】第3行：“pairs”应是数组，这里是对象"_qs;
    // Each item in pairs must itself be an object with key and value, and faults are reported at
    // that item's line.
    QTest::newRow("pair no object")
        << QByteArray("[" + kInfo + ",\n{\"pairs\": [\n\"a\"]}]")
        << u"【m.json】第3行：“pairs”的每一项应是有“key”和“value”的对象，这里是文本"_qs;
    QTest::newRow("pair without key") << QByteArray("[" + kInfo + ",\n{\"pairs\": [\n{\"value\": \"a\"}]}]")
                                      << u"【m.json】第3行：缺少“key”"_qs;
    // target_class must be an object holding a name and optionally a method, not a class name
    // written as text.
    QTest::newRow("target_class no object")
        << QByteArray("[" + kInfo + ",\n{\"target_class\": \"a.B\", \"key\": \"a\", \"value\": \"b\"}]")
        << u"【m.json】第2行：“target_class”应是对象，这里是文本"_qs;
    QTest::newRow("method no text")
        << QByteArray("[" + kInfo +
                      ",\n{\"target_class\": {\"method\": 3}, \"key\": \"a\", \"value\": \"b\"}]")
        << u"【m.json】第2行：“method”应是文本，这里是数字"_qs;
}

void TestPatchModule::refusesBadModules()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, reason);
    const Result<PatchModule> read = ParsePatchModule(json, u"m.json"_qs);
    // A failed Result converts to false, and reason() then carries the message.
    QVERIFY(!read);
    // Only the start is compared, and the full reason is printed if it differs.
    QVERIFY2(read.reason().startsWith(reason), qPrintable(read.reason()));
}

// One module with four translations. Each row names a class and lists, in module order, the rows
// that reach it.
void TestPatchModule::readsRows_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QStringList>("rows");
    // The selectors in play are an exact name, '#Foo' for a name ending in Foo, no target_class
    // for every class, and '@c' for the package c. mapping and stack_depth are accepted and do not
    // show in the rows.
    const QByteArray both = "[" + kInfo + R"(,
        {"target_class": {"name": "a.b.Foo", "method": "render", "mapping": "SRG", "stack_depth": -1},
         "key": "Start", "value": "开始"},
        {"target_class": {"name": "#Foo"}, "pairs": [{"key": "Iron", "value": "@铁"}, {"key": "Done", "value": "完成"}]},
        {"key": "Quit", "value": "退出"},
        {"target_class": {"name": "@c"}, "key": "Other", "value": "其他"}])";
    // For a.b.Foo the '@c' item is left out. The method render travels with its row, and each
    // pairs entry becomes a row of its own.
    QTest::newRow("every translation that selects the class, in order")
        << both << u"a.b.Foo"_qs
        << QStringList{u"Start=开始@render"_qs, u"Iron=铁 partial"_qs, u"Done=完成"_qs, u"Quit=退出"_qs};
    // For c.Foo the exact a.b.Foo item is left out and the '@c' item is kept.
    QTest::newRow("a class only some select")
        << both << u"c.Foo"_qs
        << QStringList{u"Iron=铁 partial"_qs, u"Done=完成"_qs, u"Quit=退出"_qs, u"Other=其他"_qs};
    // A module holding only its information object reads fine but yields no rows, so it selects no
    // class. Extra information fields such as dynamic are tolerated.
    QTest::newRow("information only")
        << QByteArray("[{\"name\": \"t\", \"dynamic\": true}]") << u"a.B"_qs << QStringList{};
    // A value of just '@' is a partial row whose replacement is empty.
    QTest::newRow("an '@' alone is an empty partial text")
        << QByteArray("[" + kInfo + R"(, {"key": "x", "value": "@"}])") << u"a.B"_qs
        << QStringList{u"x= partial"_qs};
}

void TestPatchModule::readsRows()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, className);
    QFETCH(QStringList, rows);
    const Result<PatchModule> read = ParsePatchModule(json, u"m.json"_qs);
    QVERIFY2(read, qPrintable(read.reason()));
    QCOMPARE(rowLines(ModuleRowsFor(read.value(), className)), rows);
    // ModuleSelects must agree with whether any row reached the class.
    QCOMPARE(ModuleSelects(read.value(), className), !rows.isEmpty());
}

// Selector forms: empty reaches any class, and plain text must equal the full dotted name. '@'
// reaches a package and every package below it. '#' reaches a name that ends in the text, taken
// from the start or from a '.' or '$' boundary.
void TestPatchModule::selectsClasses_data()
{
    QTest::addColumn<QString>("selector");
    QTest::addColumn<QString>("className");
    QTest::addColumn<bool>("selects");
    QTest::newRow("empty: any class") << u""_qs << u"a.b.Foo"_qs << true;
    QTest::newRow("exact") << u"a.b.Foo"_qs << u"a.b.Foo"_qs << true;
    QTest::newRow("exact, not its inner class") << u"a.b.Foo"_qs << u"a.b.Foo$1"_qs << false;
    QTest::newRow("exact, not another package") << u"a.b.Foo"_qs << u"c.a.b.Foo"_qs << false;
    QTest::newRow("package") << u"@a.b"_qs << u"a.b.Foo"_qs << true;
    QTest::newRow("package below") << u"@a.b"_qs << u"a.b.c.Foo"_qs << true;
    // Package matching keeps to dot boundaries, so @a.b reaches neither a.bc, a.Foo nor a class
    // named exactly a.b.
    QTest::newRow("package, not a longer name") << u"@a.b"_qs << u"a.bc.Foo"_qs << false;
    QTest::newRow("package, not the one above") << u"@a.b"_qs << u"a.Foo"_qs << false;
    QTest::newRow("package, not a class of that name") << u"@a.b"_qs << u"a.b"_qs << false;
    QTest::newRow("end: simple name") << u"#Foo"_qs << u"a.b.Foo"_qs << true;
    QTest::newRow("end: the whole name") << u"#Foo"_qs << u"Foo"_qs << true;
    QTest::newRow("end: an inner class") << u"#Foo"_qs << u"a.b.Outer$Foo"_qs << true;
    // '#Foo' must begin at a boundary, so BigFoo is not reached.
    QTest::newRow("end: not inside a word") << u"#Foo"_qs << u"a.b.BigFoo"_qs << false;
    QTest::newRow("end: with its package") << u"#b.Foo"_qs << u"a.b.Foo"_qs << true;
    QTest::newRow("end: not a package's tail") << u"#b.Foo"_qs << u"a.ab.Foo"_qs << false;
    // An empty class name is never selected, not even by the empty selector.
    QTest::newRow("no class name at all") << u""_qs << u""_qs << false;
}

void TestPatchModule::selectsClasses()
{
    QFETCH(QString, selector);
    QFETCH(QString, className);
    QFETCH(bool, selects);
    QCOMPARE(SelectsClass(selector, className), selects);
}

void TestPatchModule::appliesAsItsPack_data()
{
    // A module, and the section of an INI pack that holds what it does to the class a/b/UseTexts
    // (main prints "Hello there" and the text welcome() returns, chorus() prints "Again and again",
    // "Press any key" is handed to a method of its own, "Broken gear" is an exception's message).
    QTest::addColumn<QByteArray>("translations");
    // The section holds INI lines 'original=translation'. An empty section means the module must
    // leave the class unchanged.
    QTest::addColumn<QString>("section");
    QTest::newRow("exact name")
        << QByteArray(R"({"target_class": {"name": "a.b.UseTexts"}, "key": "Hello there", "value": "你好"})")
        << u"Hello there=你好"_qs;
    QTest::newRow("pairs, no target_class")
        << QByteArray(
               R"({"pairs": [{"key": "Hello there", "value": "你好"}, {"key": "Again and again", "value": "一遍又一遍"}]})")
        << u"Hello there=你好\nAgain and again=一遍又一遍"_qs;
    QTest::newRow("package")
        << QByteArray(R"({"target_class": {"name": "@a"}, "key": "Hello there", "value": "你好"})")
        << u"Hello there=你好"_qs;
    QTest::newRow("another package")
        << QByteArray(R"({"target_class": {"name": "@a.c"}, "key": "Hello there", "value": "你好"})")
        << u""_qs;
    QTest::newRow("name's end")
        << QByteArray(R"({"target_class": {"name": "#b.UseTexts"}, "key": "Hello there", "value": "你好"})")
        << u"Hello there=你好"_qs;
    QTest::newRow("name's end inside a word")
        << QByteArray(R"({"target_class": {"name": "#Texts"}, "key": "Hello there", "value": "你好"})")
        << u""_qs;
    // Plain names are full dotted names, so the simple name UseTexts does not select a.b.UseTexts.
    QTest::newRow("path name is not the class's")
        << QByteArray(R"({"target_class": {"name": "UseTexts"}, "key": "Hello there", "value": "你好"})")
        << u""_qs;
    // A method selector reaches only texts loaded inside that method, and 'Again and again' is
    // loaded in chorus().
    QTest::newRow("method that loads it")
        << QByteArray(
               R"({"target_class": {"name": "", "method": "chorus"}, "key": "Again and again", "value": "一遍又一遍"})")
        << u"Again and again=一遍又一遍"_qs;
    // The welcome text is loaded in welcome() and only printed by main. So a main selector misses
    // it, while a welcome selector reaches it.
    QTest::newRow("method where it is returned, not loaded")
        << QByteArray(
               R"({"target_class": {"method": "main"}, "key": "Welcome to the workshop", "value": "欢迎"})")
        << u""_qs;
    QTest::newRow("method that loads it, returned")
        << QByteArray(
               R"({"target_class": {"method": "welcome"}, "key": "Welcome to the workshop", "value": "欢迎"})")
        << u"Welcome to the workshop=欢迎"_qs;
    // A value starting with '@' is a partial: the key is replaced inside whatever string holds it.
    // The INI section records the whole resulting string.
    QTest::newRow("partial") << QByteArray(R"({"key": "Press", "value": "@按下"})")
                             << u"Press any key=按下 any key"_qs;
    // Every occurrence is replaced case-sensitively, and both 'Again' and 'again' hold 'gain'.
    QTest::newRow("partial, every occurrence")
        << QByteArray(R"({"key": "gain", "value": "@GAIN"})") << u"Again and again=AGAIN and aGAIN"_qs;
    // Each partial works on the result of the one before it, so 'Again' and 'again' each become 再
    // in the same string.
    QTest::newRow("partials one after another")
        << QByteArray(
               R"({"pairs": [{"key": "Again", "value": "@再"}, {"key": "again", "value": "@再"}, {"key": "Hello", "value": "@你好"}]})")
        << u"Again and again=再 and 再\nHello there=你好 there"_qs;
    // Limited to main, the 'e' partial changes only strings main loads. chorus()'s text and the
    // welcome text loaded in welcome() keep their e's.
    QTest::newRow("partial, within its method")
        << QByteArray(R"({"target_class": {"method": "main"}, "key": "e", "value": "@E"})")
        << u"Hello there=HEllo thErE\nPress any key=PrEss any kEy"_qs;
    // Partials leave an exception's message alone, so 'Broken gear' keeps its text and the class
    // is unchanged.
    QTest::newRow("partial, not in an exception's message")
        << QByteArray(R"({"key": "gear", "value": "@齿轮"})") << u""_qs;
    // The partial sees the string the whole-string row produced, so 'you' in 'Hello you' becomes
    // 你.
    QTest::newRow("partial after a whole string")
        << QByteArray(
               R"({"pairs": [{"key": "Hello there", "value": "Hello you"}, {"key": "you", "value": "@你"}]})")
        << u"Hello there=Hello 你"_qs;
}

// The same class bytes go to a desk that imports the module and to one that imports the INI pack.
// The resulting classes must be byte-identical, and again when the module's rows are applied one
// at a time.
void TestPatchModule::appliesAsItsPack()
{
    QFETCH(QByteArray, translations);
    QFETCH(QString, section);
    TempTree tree;
    const QByteArray classBytes = useTextsNamed("a/b/UseTexts");
    QVERIFY(!classBytes.isEmpty());
    const QString moduleClass = tree.put(u"module/a/b/UseTexts.class"_qs, classBytes);
    const QString packClass = tree.put(u"pack/a/b/UseTexts.class"_qs, classBytes);
    const QString module = tree.put(u"m.json"_qs, "[" + kInfo + ",\n" + translations + "]");
    // The INI section is named by the class file name, and each line of the row's section becomes
    // one entry under it.
    const QString pack = tree.put(u"p.ini"_qs, "[UseTexts.class]\n" + section.toUtf8() + '\n');

    Desk byModule;
    QVERIFY(byModule.pack.ImportLanguagePackFile(module));
    QCOMPARE(byModule.session.OpenClassFile(moduleClass), OpenOutcome::Loaded);
    // ApplyAllRows runs only when the import matched the open class, so a module that selects
    // nothing leaves the bytes untouched.
    if (byModule.pack.LanguageTextMatched)
        byModule.pack.ApplyAllRows();
    Desk byPack;
    QVERIFY(byPack.pack.ImportLanguagePackFile(pack));
    QCOMPARE(byPack.session.OpenClassFile(packClass), OpenOutcome::Loaded);
    if (!section.isEmpty()) {
        QVERIFY(byPack.pack.LanguageTextMatched);
        // Each line of a non-empty section must localise exactly one text; the line count is the
        // newlines plus one.
        QCOMPARE(byPack.pack.ApplyAllRows().Localised, int(section.count(u'\n')) + 1);
    }
    QCOMPARE(byModule.session.ClassHexText.bytes(), byPack.session.ClassHexText.bytes());
    // The module changed the class exactly when the INI section was non-empty.
    QCOMPARE(byModule.session.ChangedSinceOpen(), !section.isEmpty());

    // Row by row the class comes out the same.
    Desk rowByRow;
    QVERIFY(rowByRow.pack.ImportLanguagePackFile(module));
    QCOMPARE(rowByRow.session.OpenClassFile(moduleClass), OpenOutcome::Loaded);
    // Applying each row on its own must reach the same bytes as the bulk apply.
    for (int row = 0; row < rowByRow.pack.LanguageTextRows.size(); ++row)
        rowByRow.pack.ApplyLanguageRow(row, false);
    QCOMPARE(rowByRow.session.ClassHexText.bytes(), byPack.session.ClassHexText.bytes());

    // The class runs, printing the texts as the pack made them.
    const QString java = QStandardPaths::findExecutable(u"java"_qs);
    // The class is run only when a java executable is on PATH and the class changed. Otherwise the
    // byte comparisons are the whole check, and -Xverify:all makes the JVM verify the rewritten
    // class.
    if (!java.isEmpty() && byModule.session.ChangedSinceOpen()) {
        QVERIFY(writeFile(moduleClass, byModule.session.ClassHexText.bytes()));
        const ProcessResult run =
            runProgram(java, {u"-Xverify:all"_qs, u"-cp"_qs, tree.at(u"module"_qs), u"a.b.UseTexts"_qs});
        QCOMPARE(run.exitCode, 0);
        const QString out = QString::fromUtf8(run.out);
        for (const QString &line : section.split(u'\n')) {
            // section(u'=', 1) takes everything after the first '=', which is the text the program
            // should print.
            const QString text = line.section(u'=', 1);
            if (text != u"按下 any key" && text != u"PrEss any kEy") // handed to a method that prints nothing
                QVERIFY2(out.contains(text), qPrintable(out));
        }
    }
}

// A row gets the marker √ when applied and × when not. The log holds one line per miss, name-only
// hit or partial change, prefixed by the class file name.
void TestPatchModule::marksAndLogsRows_data()
{
    QTest::addColumn<QByteArray>("translations");
    QTest::addColumn<QStringList>("markers");
    QTest::addColumn<QStringList>("log");
    QTest::newRow("found and not found")
        << QByteArray(
               R"({"pairs": [{"key": "Hello there", "value": "你好"}, {"key": "Goodbye", "value": "再见"}]})")
        << QStringList{u"√"_qs, u"×"_qs} << QStringList{u"【UseTexts.class】未找到 Goodbye"_qs};
    // A row limited to chorus() misses 'Hello there', which main loads, and is logged as not
    // found.
    QTest::newRow("outside its method")
        << QByteArray(R"({"target_class": {"method": "chorus"}, "key": "Hello there", "value": "你好"})")
        << QStringList{u"×"_qs} << QStringList{u"【UseTexts.class】未找到 Hello there"_qs};
    // A partial is logged with its key and the whole string before and after the change.
    QTest::newRow("partial, each change logged")
        << QByteArray(R"({"key": "ai", "value": "@AI"})") << QStringList{u"√"_qs}
        << QStringList{u"【UseTexts.class】部分替换【ai】：Again and again → AgAIn and agAIn"_qs};
    QTest::newRow("partial found nowhere")
        << QByteArray(R"({"key": "gear", "value": "@齿轮"})") << QStringList{u"×"_qs}
        << QStringList{u"【UseTexts.class】未找到 gear"_qs};
    // 'chorus' occurs only as a method name, so the row is marked × and gets a log line of its
    // own; names are never changed.
    QTest::newRow("only in names") << QByteArray(R"({"key": "chorus", "value": "合唱"})")
                                   << QStringList{u"×"_qs}
                                   << QStringList{u"【UseTexts.class】只在名称中找到，未汉化 chorus"_qs};
}

void TestPatchModule::marksAndLogsRows()
{
    QFETCH(QByteArray, translations);
    QFETCH(QStringList, markers);
    QFETCH(QStringList, log);
    TempTree tree;
    // The class sits in no package here, so the section name is the bare file name UseTexts.class.
    const QString classPath = tree.put(u"UseTexts.class"_qs, useTextsNamed("UseTexts"));
    const QString module = tree.put(u"m.json"_qs, "[" + kInfo + ",\n" + translations + "]");
    Desk desk;
    QVERIFY(desk.pack.ImportLanguagePackFile(module));
    QCOMPARE(desk.session.OpenClassFile(classPath), OpenOutcome::Loaded);
    QVERIFY(desk.pack.LanguageTextMatched);
    QCOMPARE(desk.pack.LanguageTextSection, u"UseTexts.class"_qs);
    QCOMPARE(desk.pack.LanguageSections, QStringList{u"UseTexts.class"_qs});
    // The log is cleared after import and open, so only lines written by ApplyAllRows are
    // compared.
    desk.port.log.clear();
    desk.pack.ApplyAllRows();
    QStringList shown;
    for (const LanguageTextRow &row : std::as_const(desk.pack.LanguageTextRows))
        shown.append(row.Marker);
    QCOMPARE(shown, markers);
    QCOMPARE(desk.port.log, log);
}

void TestPatchModule::methodRowReachesItsMethodAlone_data()
{
    // CookingPot's render() and describe() each print "Cooktime: ", render first.
    QTest::addColumn<QByteArray>("translations");
    QTest::addColumn<QStringList>("printed");
    // printed lists render's output line, then describe's. A method-limited row must change only
    // its own method's line, even though both methods load the same text.
    QTest::newRow("whole text, render")
        << QByteArray(
               R"({"target_class": {"name": "CookingPot", "method": "render"}, "key": "Cooktime: ", "value": "烹饪时间："})")
        << QStringList{u"烹饪时间："_qs, u"Cooktime: "_qs};
    QTest::newRow("whole text, describe")
        << QByteArray(
               R"({"target_class": {"name": "CookingPot", "method": "describe"}, "key": "Cooktime: ", "value": "烹饪时间："})")
        << QStringList{u"Cooktime: "_qs, u"烹饪时间："_qs};
    // With no name given, the method selector alone still limits the partial to render.
    QTest::newRow("partial, render")
        << QByteArray(R"({"target_class": {"method": "render"}, "key": "Cook", "value": "@烹饪"})")
        << QStringList{u"烹饪time: "_qs, u"Cooktime: "_qs};
    QTest::newRow("pairs, render")
        << QByteArray(
               R"({"target_class": {"method": "render"}, "pairs": [{"key": "Cooktime: ", "value": "烹饪时间："}]})")
        << QStringList{u"烹饪时间："_qs, u"Cooktime: "_qs};
    // Without a method both lines change, so the original text no longer stays in the class.
    QTest::newRow("every method") << QByteArray(R"({"key": "Cooktime: ", "value": "烹饪时间："})")
                                  << QStringList{u"烹饪时间："_qs, u"烹饪时间："_qs};
}

void TestPatchModule::methodRowReachesItsMethodAlone()
{
    QFETCH(QByteArray, translations);
    QFETCH(QStringList, printed);
    const QByteArray original = readFile(dataPath(u"java/method-rows/CookingPot.class"_qs));
    QVERIFY(!original.isEmpty());
    TempTree tree;
    const QString classPath = tree.put(u"classes/CookingPot.class"_qs, original);
    const QString module = tree.put(u"m.json"_qs, "[" + kInfo + ",\n" + translations + "]");
    // The text each method's load holds stays in the class only when some load keeps it.
    const bool kept = printed.contains(u"Cooktime: "_qs);

    QByteArray applied;
    // The check runs twice, once through ApplyAllRows and once through ApplyLanguageRow, and both
    // runs must give the same bytes.
    for (const bool allRows : {true, false}) {
        Desk desk;
        QVERIFY(desk.pack.ImportLanguagePackFile(module));
        QCOMPARE(desk.session.OpenClassFile(classPath), OpenOutcome::Loaded);
        QVERIFY(desk.pack.LanguageTextMatched);
        QCOMPARE(desk.pack.LanguageTextRows.size(), 1);
        if (allRows)
            QCOMPARE(desk.pack.ApplyAllRows().Localised, 1);
        else
            QVERIFY(desk.pack.ApplyLanguageRow(0, false));
        const QByteArray bytes = desk.session.ClassHexText.bytes();
        // In a class file's constant pool a text is stored as tag 1, a two-byte length of 10, then
        // the 10 bytes of 'Cooktime: ', 13 bytes in all. That entry must remain exactly when some
        // method still prints the text.
        QCOMPARE(bytes.contains(QByteArray("\x01\x00\x0a"
                                           "Cooktime: ",
                                           13)),
                 kept);
        if (allRows)
            applied = bytes;
        else
            QCOMPARE(bytes, applied); // row by row the class comes out the same

        // Undone in the session, the row gives back the class as it was.
        const auto replaced =
            std::find_if(desk.session.StringEntries.cbegin(), desk.session.StringEntries.cend(),
                         [](const StringEntry &e) { return e.Replaced; });
        QVERIFY(replaced != desk.session.StringEntries.cend());
        // RowOfEntry maps the replaced entry's index in StringEntries to the session row whose
        // command is undone.
        desk.session.UndoRowCommand(
            desk.session.RowOfEntry(int(replaced - desk.session.StringEntries.cbegin())));
        QCOMPARE(desk.session.ClassHexText.bytes(), original);
    }

    // On the JVM, which verifies the class, each method shows what the row gave it.
    const QString java = QStandardPaths::findExecutable(u"java"_qs);
    // Without java the test is skipped here, after every byte check has already run.
    if (java.isEmpty())
        QSKIP("java is not on PATH");
    QVERIFY(writeFile(classPath, applied));
    // The encoding properties make the JVM print the Chinese text as UTF-8, so the output compares
    // with printed.
    const ProcessResult run = runProgram(
        java, {u"-Xverify:all"_qs, u"-Dfile.encoding=UTF-8"_qs, u"-Dsun.stdout.encoding=UTF-8"_qs,
               u"-Dstdout.encoding=UTF-8"_qs, u"-cp"_qs, tree.at(u"classes"_qs), u"CookingPot"_qs});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(linesOf(run.out), printed);
}

// The name is read from the class bytes, with '/' turned into '.' and '$' kept for inner classes.
// Four magic bytes alone give an empty name.
void TestPatchModule::namesClassByItself()
{
    QCOMPARE(QualifiedClassName(useTextsNamed("a/b/Outer$UseTexts")), u"a.b.Outer$UseTexts"_qs);
    QCOMPARE(QualifiedClassName(readFile(dataPath(u"java/ModTexts.class"_qs))), u"ModTexts"_qs);
    QCOMPARE(QualifiedClassName(QByteArray("\xCA\xFE\xBA\xBE")), QString());
}

// Texts that exercise the JSON writer: quotes, backslashes, control characters, DEL, a character
// outside the BMP and a leading '@'.
void TestPatchModule::writtenModuleReadsBack_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << u"Start"_qs;
    QTest::newRow("quotes, backslashes, controls") << u"a \"b\" \\c\n\td\u0001\u007F"_qs;
    QTest::newRow("Chinese and beyond the BMP") << u"开始 \U0001F600"_qs;
    // '@home' is also the value of Bar's Quit row, where a leading '@' marks a partial. Both sides
    // of the comparison below read it through ModuleRowsFor.
    QTest::newRow("starting with @") << u"@home"_qs;
}

void TestPatchModule::writtenModuleReadsBack()
{
    QFETCH(QString, text);
    PatchModule module;
    // The fields run in the order name, desc, authors, mods; the checks below read name and mods
    // back.
    module.info = {text, u"描述"_qs, u"作者"_qs, u"mod.jar"_qs};
    // One translation for a.b.Foo with method render and two pairs, one of them the partial '@完成',
    // and one for a.b.Bar with no method.
    module.translations.append(
        {u"a.b.Foo"_qs, u"render"_qs, {{text, text + u"译"}, {u"Done"_qs, u"@完成"_qs}}});
    module.translations.append({u"a.b.Bar"_qs, QString(), {{u"Quit"_qs, text}}});
    const QByteArray bytes = PatchModuleBytes(module);
    // A written module is pretty-printed with two-space indents and ends in ']' and a newline.
    QVERIFY(bytes.startsWith("[\n  {\n    \"name\": "));
    QVERIFY(bytes.endsWith("]\n"));
    const Result<PatchModule> read = ParsePatchModule(bytes, u"m.json"_qs);
    QVERIFY2(read, qPrintable(read.reason()));
    QCOMPARE(read.value().info.name, text);
    QCOMPARE(read.value().info.mods, u"mod.jar"_qs);
    for (const QString &className : {u"a.b.Foo"_qs, u"a.b.Bar"_qs})
        QCOMPARE(rowLines(ModuleRowsFor(read.value(), className)),
                 rowLines(ModuleRowsFor(module, className)));
    // Writing the re-read module gives the same bytes, so write, read, write is stable.
    QCOMPARE(PatchModuleBytes(read.value()), bytes);
}

// A module import that fails to parse reports one error and leaves the earlier INI pack loaded,
// matched and ready to apply.
void TestPatchModule::refusedImportKeepsPack()
{
    TempTree tree;
    const QString pack = tree.put(u"p.ini"_qs, "[UseTexts.class]\nHello there=你好\n");
    const QString bad = tree.put(u"bad.json"_qs, "[" + kInfo + ",\n{\"key\": 1, \"value\": \"b\"}]");
    const QString classPath = tree.put(u"UseTexts.class"_qs, useTextsNamed("UseTexts"));
    Desk desk;
    QVERIFY(desk.pack.ImportLanguagePackFile(pack));
    QCOMPARE(desk.session.OpenClassFile(classPath), OpenOutcome::Loaded);
    QVERIFY(!desk.pack.ImportLanguagePackFile(bad));
    // The error names the file with native separators and the line of the fault.
    QCOMPARE(
        desk.port.errors,
        QStringList{
            QStringLiteral("【%1】第2行：“key”应是文本，这里是数字").arg(QDir::toNativeSeparators(bad))});
    // isModule stays false, and the file name still points at the INI pack.
    QVERIFY(!desk.pack.isModule());
    QCOMPARE(desk.pack.LanguagePackFileName, pack);
    QVERIFY(desk.pack.LanguageTextMatched);
    // The kept pack still localises its one row.
    QCOMPARE(desk.pack.ApplyAllRows().Localised, 1);
}

QTEST_GUILESS_MAIN(TestPatchModule)
#include "tst_patch_module.moc"
