// orvane-cli extract and survey: the pack of a mod's display texts, each given itself, that leaves a
// folder or a jar as it was when it is localised unchanged and changes one text alone when one row is
// edited, whatever the text holds; the counts of every class; and what a class, jar or folder that
// cannot be read does to both.

#include "RecordingPort.h"
#include "TestSupport.h"
#include "ZipBuilder.h"
#include "classfile/ClassLocation.h"
#include "langpack/IniFile.h"
#include "session/ClassSession.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace orvane;
using namespace orvane::test;

namespace
{

const QString kClass = QStringLiteral("PackTexts.class");

// What PackTexts prints, one text each, in order; every one of them a text "只显示界面文本" shows.
const QStringList kPrinted = {
    u"  Leading blanks"_qs,  u"Trailing blanks  "_qs,  u"Mana=%d"_qs,     u"Saved in C:\\Games"_qs,
    u"~\"Looks marked\""_qs, u"Line one\nLine two"_qs, u"\tTabbed in"_qs, u"§aGreen §lbold"_qs,
    u"[Shift] to sneak"_qs,  u"; not a comment"_qs,    u"Start"_qs,       u"Quiet mode"_qs};

// What the extracted pack holds: the printed texts but those the code also needs as they are ("Start"
// names a method it finds, "Quiet mode" it compares).
const QStringList kExtracted = kPrinted.mid(0, kPrinted.size() - 2);

// The texts of a class's listed strings, in the order they are listed.
QStringList textsOf(const QString &path)
{
    RecordingPort port;
    ClassSession session(port);
    if (session.OpenClassAt(ClassLocation::fromPath(path)) != OpenOutcome::Loaded)
        return {};
    QStringList texts;
    for (const StringEntry &e : std::as_const(session.StringEntries))
        texts.append(e.Text);
    return texts;
}

// The rows a class shows under each filter, counted as the window's list counts them.
struct ShownCounts {
    int all = 0, texts = 0, display = 0;
};

ShownCounts shownCounts(const QString &path)
{
    RecordingPort port;
    ClassSession session(port);
    ShownCounts counts;
    if (session.OpenClassFile(path) != OpenOutcome::Loaded)
        return counts;
    counts.all = int(session.ShownRows.size());
    session.ShowTextsOnly = true;
    session.FillClassList(false);
    counts.texts = int(session.ShownRows.size());
    session.ShowTextsOnly = false;
    session.ShowDisplayOnly = true;
    session.FillClassList(false);
    counts.display = int(session.ShownRows.size());
    return counts;
}

} // namespace

class TestCliExtract : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase();
    void init();

    void unchangedPackChangesNothing_data();
    void unchangedPackChangesNothing();
    void editedRowChangesItsTextAlone_data();
    void editedRowChangesItsTextAlone();
    void classesOfOneNameShareASection();
    void surveyCountsEveryClass();
    void unreadablePlaces_data();
    void unreadablePlaces();
    void wrongArguments_data();
    void wrongArguments();

  private:
    // The mod in the test's folder: mod/PackTexts.class, or mod.jar holding it.
    QString makeMod(bool jar);
    // Where the mod's class is: its file, or "<jar>!/PackTexts.class".
    QString classIn(const QString &mod, bool jar) const
    {
        return jar ? mod + u"!/"_qs + kClass : QDir(mod).filePath(kClass);
    }

    QString javac_, java_;
    QTemporaryDir compiled_;
    QByteArray classBytes_;
    std::unique_ptr<TempTree> dir_;
};

void TestCliExtract::initTestCase()
{
    javac_ = QStandardPaths::findExecutable(QStringLiteral("javac"));
    java_ = QStandardPaths::findExecutable(QStringLiteral("java"));
    if (javac_.isEmpty())
        return;
    QVERIFY(compiled_.isValid());
    const ProcessResult r =
        runProgram(javac_, {QStringLiteral("--release"), QStringLiteral("8"), QStringLiteral("-encoding"),
                            QStringLiteral("UTF-8"), QStringLiteral("-d"), compiled_.path(),
                            dataPath(QStringLiteral("java/pack-texts/PackTexts.java"))});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    classBytes_ = readFile(compiled_.filePath(kClass));
    QVERIFY(!classBytes_.isEmpty());
}

void TestCliExtract::init()
{
    dir_ = std::make_unique<TempTree>();
    QVERIFY(dir_->isValid());
}

QString TestCliExtract::makeMod(bool jar)
{
    if (!jar)
        return QFileInfo(dir_->put(u"mod/"_qs + kClass, classBytes_)).path();
    return dir_->put(u"mod.jar"_qs, zipOf({zipEntry("META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\n"),
                                           zipEntry(kClass.toUtf8(), classBytes_),
                                           zipEntry("assets/mod/lang/en_us.json", "{}\n")}));
}

void TestCliExtract::unchangedPackChangesNothing_data()
{
    QTest::addColumn<bool>("jar");
    QTest::newRow("a class folder") << false;
    QTest::newRow("a jar") << true;
}

// The pack holds the class's display texts, each given itself and read back exactly; localised as it
// is, it leaves the mod byte for byte as it was, with no backup.
void TestCliExtract::unchangedPackChangesNothing()
{
    QFETCH(bool, jar);
    if (javac_.isEmpty())
        QSKIP("javac is not on PATH");
    const QString mod = makeMod(jar);
    const QByteArray before = jar ? readFile(mod) : readFile(classIn(mod, false));

    const ProcessResult extracted = runCli({u"extract"_qs, mod});
    QCOMPARE(extracted.exitCode, 0);
    QCOMPARE(extracted.err, QByteArray());
    const IniFile pack = IniFile::parse(extracted.out);
    QCOMPARE(pack.encoding(), IniEncoding::Utf8);
    QCOMPARE(pack.sectionNames(), QStringList{kClass});
    // The display texts in the class's order; the names the class runs by are no row.
    QCOMPARE(pack.keys(kClass), kExtracted);
    for (const auto &[key, value] : pack.pairs(kClass))
        QCOMPARE(value, key);

    const QString packPath = dir_->put(u"pack.ini"_qs, extracted.out);
    const ProcessResult localised = runCli({u"localise"_qs, u"--pack"_qs, packPath, mod});
    QCOMPARE(localised.exitCode, 0);
    QVERIFY2(localised.out.contains(QStringLiteral("其中汉化成功%1处").arg(kExtracted.size()).toUtf8()),
             localised.out.constData());
    if (jar) {
        QCOMPARE(readFile(mod), before);
        QVERIFY(!QFileInfo::exists(mod + u".bak"_qs));
    } else {
        QCOMPARE(readFile(classIn(mod, false)), before);
        QCOMPARE(folderContents(mod), QStringList{kClass});
    }
}

void TestCliExtract::editedRowChangesItsTextAlone_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("translation");
    QTest::addColumn<bool>("jar");

    QTest::newRow("blanks at the start") << u"  Leading blanks"_qs << u"  前导空白"_qs << false;
    QTest::newRow("blanks at the end") << u"Trailing blanks  "_qs << u"尾随空白  "_qs << false;
    QTest::newRow("=") << u"Mana=%d"_qs << u"法力=%d"_qs << false;
    QTest::newRow("backslash") << u"Saved in C:\\Games"_qs << u"保存在 C:\\游戏"_qs << false;
    QTest::newRow("looks marked") << u"~\"Looks marked\""_qs << u"~\"看似标记\""_qs << false;
    QTest::newRow("line break") << u"Line one\nLine two"_qs << u"第一行\n第二行"_qs << false;
    QTest::newRow("tab in front") << u"\tTabbed in"_qs << u"\t缩进"_qs << false;
    QTest::newRow("§ codes") << u"§aGreen §lbold"_qs << u"§a绿色 §l粗体"_qs << false;
    QTest::newRow("bracket in front") << u"[Shift] to sneak"_qs << u"[Shift] 潜行"_qs << false;
    QTest::newRow("semicolon in front") << u"; not a comment"_qs << u"; 不是注释"_qs << false;
    QTest::newRow("also a method's name") << u"Start"_qs << u"开始"_qs << false;
    QTest::newRow("also compared by the code") << u"Quiet mode"_qs << u"安静模式"_qs << false;
    QTest::newRow("in a jar, line break") << u"Line one\nLine two"_qs << u"第一行\n第二行"_qs << true;
    QTest::newRow("in a jar, also a method's name") << u"Start"_qs << u"开始"_qs << true;
}

// One row of the extracted pack given a translation (written back as the program writes a pack) changes
// that text alone: the class prints the translation in its place and every other text as it was, and
// its strings are those it had, the text's own string given the translation (or, where the code needs
// it as it is, kept beside it).
void TestCliExtract::editedRowChangesItsTextAlone()
{
    QFETCH(QString, text);
    QFETCH(QString, translation);
    QFETCH(bool, jar);
    if (javac_.isEmpty())
        QSKIP("javac is not on PATH");
    const QString mod = makeMod(jar);
    const QStringList textsBefore = textsOf(classIn(mod, jar));
    QVERIFY(textsBefore.contains(text));

    const ProcessResult extracted = runCli({u"extract"_qs, mod});
    QCOMPARE(extracted.exitCode, 0);
    const QByteArray edited = UpdateIniBytes(extracted.out, kClass, {{text, translation}});
    QVERIFY(edited != extracted.out);
    const QString packPath = dir_->put(u"pack.ini"_qs, edited);
    const ProcessResult localised = runCli({u"localise"_qs, u"--pack"_qs, packPath, mod});
    QCOMPARE(localised.exitCode, 0);

    const QStringList textsAfter = textsOf(classIn(mod, jar));
    QVERIFY(textsAfter.contains(translation));
    QStringList expected = textsBefore;
    expected.removeOne(text);
    QStringList rest = textsAfter;
    rest.removeOne(translation);
    rest.removeOne(text); // still there when the code needs it as it is
    expected.sort();
    rest.sort();
    QCOMPARE(rest, expected);

    if (java_.isEmpty())
        return;
    const ProcessResult run =
        runProgram(java_, {u"-Xverify:all"_qs, u"-Dfile.encoding=UTF-8"_qs, u"-Dsun.stdout.encoding=UTF-8"_qs,
                           u"-Dstdout.encoding=UTF-8"_qs, u"-cp"_qs, mod, u"PackTexts"_qs});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QStringList printed = kPrinted;
    printed[printed.indexOf(text)] = translation;
    QCOMPARE(QString::fromUtf8(run.out), printed.join(u'\n') + u'\n');
}

// Two classes named alike get one section with the texts of both, as localise applies it to both; the
// text that would change the other's string by its blanks is named on stderr and left out, and the
// pack localised as it is leaves both classes as they were.
void TestCliExtract::classesOfOneNameShareASection()
{
    const QByteArray a = makeClassBytes({"Done", "Start"});
    const QByteArray b = makeClassBytes({"Done\n", "modid"});
    const QString aPath = dir_->put(u"mod/a/Foo.class"_qs, a);
    const QString bPath = dir_->put(u"mod/b/Foo.class"_qs, b);

    const ProcessResult extracted = runCli({u"extract"_qs, dir_->at(u"mod"_qs)});
    QCOMPARE(extracted.exitCode, 0);
    QCOMPARE(
        linesOf(extracted.err),
        QStringList{u"orvane-cli: 【%1】的文本未提取：Done（同名的【%2】中的 Done\\n 会被它改动）"_qs.arg(
            aPath, bPath)});
    const IniFile pack = IniFile::parse(extracted.out);
    QCOMPARE(pack.sectionNames(), QStringList{u"Foo.class"_qs});
    QCOMPARE(pack.keys(u"Foo.class"_qs), (QStringList{u"Start"_qs, u"Done\n"_qs}));

    const QString packPath = dir_->put(u"pack.ini"_qs, extracted.out);
    const ProcessResult localised = runCli({u"localise"_qs, u"--pack"_qs, packPath, dir_->at(u"mod"_qs)});
    QCOMPARE(localised.exitCode, 0);
    QCOMPARE(readFile(aPath), a);
    QCOMPARE(readFile(bPath), b);
    QCOMPARE(folderContents(dir_->at(u"mod/a"_qs)), QStringList{u"Foo.class"_qs});
    QCOMPARE(folderContents(dir_->at(u"mod/b"_qs)), QStringList{u"Foo.class"_qs});
}

// One line per class, classes with display texts first, and the totals; each count as the class's
// string list has it.
void TestCliExtract::surveyCountsEveryClass()
{
    if (javac_.isEmpty())
        QSKIP("javac is not on PATH");
    const QString mod = makeMod(false);
    const QString quiet = dir_->put(u"mod/a/Quiet.class"_qs, makeClassBytes({"modid", "minecraft:stone"}));
    const QString packTexts = classIn(mod, false);

    const ProcessResult r = runCli({u"survey"_qs, mod});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.err, QByteArray());
    const QStringList lines = linesOf(r.out);
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0],
             u"界面\t配置\t日志\t异常\t键名\t资源\t反射\t注解\t代码\t未知\t界面文本\t文本\t字符串\t路径"_qs);
    const QStringList uses = lines[0].split(u'\t').mid(0, 10);

    QList<int> totals(13, 0);
    const QStringList classes = {packTexts, quiet};
    for (qsizetype c = 0; c < classes.size(); ++c) {
        const QStringList columns = lines[c + 1].split(u'\t');
        QCOMPARE(columns.size(), 14);
        QCOMPARE(columns[13], classes[c]);
        // Each use as 'strings --uses' gives it.
        const QStringList strings = linesOf(runCli({u"strings"_qs, u"--uses"_qs, classes[c]}).out);
        for (qsizetype u = 0; u < uses.size(); ++u) {
            int count = 0;
            for (const QString &line : strings)
                count += line.split(u'\t').value(5).split(u',').contains(uses[u]) ? 1 : 0;
            QCOMPARE(columns[u].toInt(), count);
        }
        const ShownCounts shown = shownCounts(classes[c]);
        QCOMPARE(columns[10].toInt(), shown.display);
        QCOMPARE(columns[11].toInt(), shown.texts);
        QCOMPARE(columns[12].toInt(), shown.all);
        for (int k = 0; k < 13; ++k)
            totals[k] += columns[k].toInt();
    }
    QVERIFY(lines[1].split(u'\t')[10].toInt() > 0);
    QCOMPARE(lines[2].split(u'\t')[10].toInt(), 0);
    QStringList totalColumns;
    for (const int n : std::as_const(totals))
        totalColumns.append(QString::number(n));
    QCOMPARE(lines[3], totalColumns.join(u'\t') + u"\t合计（2个class）"_qs);
}

void TestCliExtract::unreadablePlaces_data()
{
    QTest::addColumn<QString>("trouble");
    QTest::addColumn<QString>("target"); // the MOD given, below the test's folder
    QTest::addColumn<QString>("error");  // on stderr, "@" for the test's folder
    QTest::addColumn<bool>("printed");   // what could be read is printed

    QTest::newRow("a file that is no class")
        << u"no class"_qs << u"mod"_qs << u"orvane-cli: 【@/mod/b/Broken.class】不是class文件，已跳过"_qs
        << true;
    QTest::newRow("a jar the archive refuses, in a mods folder")
        << u"refused jar"_qs << u"mods"_qs << u"orvane-cli: 【@/mods/b.jar】不是完好的zip文件"_qs << true;
    QTest::newRow("a jar the archive refuses")
        << u"refused jar"_qs << u"mods/b.jar"_qs << u"orvane-cli: 【@/mods/b.jar】不是完好的zip文件"_qs
        << false;
    QTest::newRow("not there") << QString() << u"nothing"_qs << u"orvane-cli: 【@/nothing】不存在"_qs
                               << false;
    QTest::newRow("a folder without classes")
        << QString() << u"empty"_qs << u"orvane-cli: 【@/empty】内未找到class文件，请检查后再打开！"_qs
        << false;
}

// Both commands name on stderr what they could not read and end with 1; what they could read is still
// printed.
void TestCliExtract::unreadablePlaces()
{
    QFETCH(QString, trouble);
    QFETCH(QString, target);
    QFETCH(QString, error);
    QFETCH(bool, printed);
    const QByteArray good = makeClassBytes({"Start", "Quit"});
    dir_->put(u"mod/Good.class"_qs, good);
    dir_->put(u"mods/a.jar"_qs, zipOf({zipEntry("Good.class", good)}));
    QVERIFY(QDir().mkpath(dir_->at(u"empty"_qs)));
    if (trouble == u"no class")
        dir_->put(u"mod/b/Broken.class"_qs, "garbage");
    if (trouble == u"refused jar")
        dir_->put(u"mods/b.jar"_qs, "PK\x03\x04 cut short");
    error.replace(u"@"_qs, dir_->path());

    for (const QString &command : {u"extract"_qs, u"survey"_qs}) {
        const ProcessResult r = runCli({command, dir_->at(target)});
        QCOMPARE(r.exitCode, 1);
        const QStringList errors = linesOf(r.err);
        QVERIFY2(!errors.isEmpty() && errors.first().startsWith(error), r.err.constData());
        if (!printed) {
            QCOMPARE(r.out, QByteArray());
        } else if (command == u"extract") {
            const IniFile pack = IniFile::parse(r.out);
            QCOMPARE(pack.sectionNames(), QStringList{u"Good.class"_qs});
            QCOMPARE(pack.keys(u"Good.class"_qs), (QStringList{u"Start"_qs, u"Quit"_qs}));
        } else {
            const QStringList lines = linesOf(r.out);
            QCOMPARE(lines.size(), 3);
            QVERIFY(lines[1].endsWith(u"Good.class"_qs));
            QVERIFY(lines[2].endsWith(u"合计（1个class）"_qs));
        }
    }
}

void TestCliExtract::wrongArguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("extract without a mod") << QStringList{u"extract"_qs};
    QTest::newRow("extract of two mods") << QStringList{u"extract"_qs, u"a"_qs, u"b"_qs};
    QTest::newRow("survey without a mod") << QStringList{u"survey"_qs};
    QTest::newRow("survey with an option") << QStringList{u"survey"_qs, u"--pack"_qs, u"p.ini"_qs};
}

void TestCliExtract::wrongArguments()
{
    QFETCH(QStringList, args);
    const ProcessResult r = runCli(args);
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(r.out, QByteArray());
    QCOMPARE(
        linesOf(r.err),
        (QStringList{u"orvane-cli: wrong arguments for %1; usage: orvane-cli %1 MOD"_qs.arg(args.first()),
                     u"see orvane-cli --help"_qs}));
}

QTEST_GUILESS_MAIN(TestCliExtract)
#include "tst_cli_extract.moc"
