// orvane-cli with a runtime patch module as its pack: apply and check on class files, index and
// localise over a mod folder and a jar, where the classes are found by the names they give
// themselves; a module that cannot be read touches nothing.

#include "JarCheck.h"
#include "RenamedClass.h"
#include "TestSupport.h"
#include "ZipBuilder.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>

using namespace orvane::test;

namespace
{

// The module under test is a JSON array. An information entry comes first, then entries that pick
// classes by the names the classes carry and give them key/value pairs. Its three keys make the
// totals of 3 with 2 translated: "Goodbye" is in no test class. The value starting with '@' is
// reported as a partial replacement.
const QByteArray kModule = R"([
  {"name": "t", "desc": "", "authors": "a", "mods": "mod.jar"},
  {"target_class": {"name": "@a.b"}, "pairs": [{"key": "Hello there", "value": "你好"}, {"key": "Goodbye", "value": "再见"}]},
  {"target_class": {"name": "#b.UseTexts", "method": "chorus"}, "key": "Again and again", "value": "@一遍又一遍"}
])";

// What the module does to a/b/UseTexts, as an INI pack holds it.
const QByteArray kPack = "[UseTexts.class]\nHello there=你好\nAgain and again=一遍又一遍\n";

} // namespace

// Each slot builds its files in a fresh TempTree, runs the orvane-cli program, and checks its
// output lines, its exit code and the bytes left on disk.
class TestCliModule : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void applyAsThePack();
    void checkFindsRows();
    void localiseFolderAndJar_data();
    void localiseFolderAndJar();
    void badModuleTouchesNothing_data();
    void badModuleTouchesNothing();
    void exportedModuleAppliesAsThePack_data();
    void exportedModuleAppliesAsThePack();
    void exportWritesTheModule();
    void exportRefusals_data();
    void exportRefusals();
    void exportKeepsTheModuleItReplaces();
};

// Applies the module to a class it selects and to a class it does not select, and applies kPack to
// a second copy of the selected class. The two results must be byte for byte equal, which shows
// the module does what the INI pack does.
void TestCliModule::applyAsThePack()
{
    TempTree tree;
    const QByteArray selected = useTextsNamed("a/b/UseTexts");
    const QString byModule = tree.put(u"m/a/b/UseTexts.class"_qs, selected);
    const QString byPack = tree.put(u"p/a/b/UseTexts.class"_qs, selected);
    // Same file name and same folder as the selected class, but it names itself c/UseTexts, so
    // only the class's own name can keep it out of the module's reach.
    const QString other = tree.put(u"m/c/UseTexts.class"_qs, useTextsNamed("c/UseTexts"));
    const QString module = tree.put(u"m.json"_qs, kModule);
    const QString pack = tree.put(u"p.ini"_qs, kPack);

    // Both classes go in one run, so the totals line counts the rows of the two classes together.
    const ProcessResult r = runCli({u"apply"_qs, u"--pack"_qs, module, byModule, other});
    QCOMPARE(r.err, QByteArray());
    QCOMPARE(r.exitCode, 0);
    // Each row's outcome as a pack row's, the partial change logged, then the totals of both classes.
    QCOMPARE(linesOf(r.out),
             (QStringList{u"【UseTexts.class】未找到 Goodbye"_qs,
                          u"【UseTexts.class】部分替换【Again and again】：Again and again → 一遍又一遍"_qs,
                          u"保存【UseTexts.class】文件成功！"_qs,
                          u"【UseTexts.class】语言包中没有这个class的语言文本，未修改"_qs,
                          u"语言文本总计3处，其中汉化成功2处！"_qs}));
    // The reference result: the INI pack applied to the copy under p/.
    QCOMPARE(runCli({u"apply"_qs, u"--pack"_qs, pack, byPack}).exitCode, 0);
    QCOMPARE(readFile(byModule), readFile(byPack));
    // The unselected class must come out exactly as it was built.
    QCOMPARE(readFile(other), useTextsNamed("c/UseTexts"));
}

// check reports each module row that cannot be applied, and each class the module does not cover,
// as tab-separated lines: path, class file, key, reason. It writes nothing, as the final
// comparison shows.
void TestCliModule::checkFindsRows()
{
    TempTree tree;
    const QString selected = tree.put(u"a/b/UseTexts.class"_qs, useTextsNamed("a/b/UseTexts"));
    // ModTexts.class comes from the test data and matches no module entry, so its class and key
    // columns stay empty.
    const QString unselected = tree.put(u"ModTexts.class"_qs, readFile(dataPath(u"java/ModTexts.class"_qs)));
    const QString module = tree.put(u"m.json"_qs, kModule);
    const QByteArray before = readFile(selected);

    const ProcessResult r = runCli({u"check"_qs, u"--pack"_qs, module, selected, unselected});
    QCOMPARE(r.err, QByteArray());
    // Exit code 3 goes with a run that reported rows, as here.
    QCOMPARE(r.exitCode, 3);
    QCOMPARE(linesOf(r.out), (QStringList{selected + u"\tUseTexts.class\tGoodbye\t在class中未找到"_qs,
                                          unselected + u"\t\t\t语言包中没有这个class的语言文本"_qs}));
    QCOMPARE(readFile(selected), before);
}

void TestCliModule::localiseFolderAndJar_data()
{
    // Where the mod's classes lie: a folder, a jar, or a jar in a mods folder.
    QTest::addColumn<QString>("kind");
    // The expected end of the localise output. A mods folder adds a count of the jars it went
    // through in front of the totals.
    QTest::addColumn<QByteArray>("totals");
    QTest::newRow("folder") << u"folder"_qs << QByteArray("语言文本总计3处，其中汉化成功2处！\n");
    QTest::newRow("jar") << u"jar"_qs << QByteArray("语言文本总计3处，其中汉化成功2处！\n");
    QTest::newRow("mods folder") << u"mods"_qs
                                 << QByteArray("1个jar合计：语言文本总计3处，其中汉化成功2处！\n");
}

// Localises a mod in each of the three layouts. The expected bytes come from applying the INI pack
// to a copy of the selected class.
void TestCliModule::localiseFolderAndJar()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, totals);
    TempTree tree;
    // Two classes of one file name: the module selects the one in a/b by its own name, wherever its
    // file lies; the other keeps its texts.
    const QByteArray selected = useTextsNamed("a/b/UseTexts");
    const QByteArray unselected = useTextsNamed("c/UseTexts");
    const QString module = tree.put(u"m.json"_qs, kModule);
    // The copy lies straight under p/, and the pack's section is found by file name alone, so the
    // path does not matter for this reference run.
    const QString packClass = tree.put(u"p/UseTexts.class"_qs, selected);
    QCOMPARE(runCli({u"apply"_qs, u"--pack"_qs, tree.put(u"p.ini"_qs, kPack), packClass}).exitCode, 0);
    const QByteArray expected = readFile(packClass);

    QString target, jar;
    // The selected class is stored under "moved/", a path that does not match its name
    // a/b/UseTexts. Finding it there proves the module matches the name inside the class, not
    // where its file lies.
    if (kind == u"folder") {
        tree.put(u"mod/moved/UseTexts.class"_qs, selected);
        tree.put(u"mod/c/UseTexts.class"_qs, unselected);
        target = tree.at(u"mod"_qs);
    } else {
        jar = tree.put(
            kind == u"mods" ? u"mods/mod.jar"_qs : u"mod.jar"_qs,
            zipOf({zipEntry("moved/UseTexts.class", selected), zipEntry("c/UseTexts.class", unselected)}));
        // For the mods layout the target is the folder holding the jar; otherwise the target is
        // the jar itself.
        target = kind == u"mods" ? tree.at(u"mods"_qs) : jar;
    }
    // index shows a class inside a jar as the jar path, "!/", then the entry path; a class in a
    // folder is shown by its plain file path.
    const QString shown =
        jar.isEmpty() ? target + u"/moved/UseTexts.class"_qs : jar + u"!/moved/UseTexts.class"_qs;

    // index lists only the class the module selects: one line, with the class file name and where
    // it was found.
    const ProcessResult index = runCli({u"index"_qs, u"--pack"_qs, module, target});
    QCOMPARE(index.err, QByteArray());
    QCOMPARE(index.exitCode, 0);
    QCOMPARE(linesOf(index.out), QStringList{u"UseTexts.class\t"_qs + shown});

    const ProcessResult run = runCli({u"localise"_qs, u"--pack"_qs, module, target});
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains("【UseTexts.class】未找到 Goodbye"), run.out.constData());
    QVERIFY2(run.out.endsWith(totals), run.out.constData());
    // In a jar both entries are read back from the archive; in a folder both files are read.
    // Either way the unselected class must stay as built.
    if (!jar.isEmpty()) {
        QCOMPARE(jarEntryBytes(jar, u"moved/UseTexts.class"_qs), expected);
        QCOMPARE(jarEntryBytes(jar, u"c/UseTexts.class"_qs), unselected);
    } else {
        QCOMPARE(readFile(tree.at(u"mod/moved/UseTexts.class"_qs)), expected);
        QCOMPARE(readFile(tree.at(u"mod/c/UseTexts.class"_qs)), unselected);
    }
}

// Each command gets the same two broken modules, and the reason must name the line the error sits
// on.
void TestCliModule::badModuleTouchesNothing_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("reason");
    for (const QString &command : {u"apply"_qs, u"check"_qs, u"localise"_qs}) {
        // The duplicated "key" stands on the third line of this JSON, after the newlines after
        // "[{"name": "t"}," and "Hello there",", hence 第3行.
        QTest::addRow("%s duplicate key", qPrintable(command))
            << command
            << QByteArray(
                   "[{\"name\": \"t\"},\n{\"key\": \"Hello there\",\n \"key\": \"x\", \"value\": \"y\"}]")
            << u"第3行：键【key】重复出现"_qs;
        QTest::addRow("%s wrong shape", qPrintable(command))
            << command << QByteArray("{\"Hello there\": \"你好\"}") << u"第1行：模块应是一个JSON数组"_qs;
    }
}

// A module that cannot be read must stop the run with exit 1, print nothing on stdout, name the
// module path in native separators, and leave the mod untouched.
void TestCliModule::badModuleTouchesNothing()
{
    QFETCH(QString, command);
    QFETCH(QByteArray, json);
    QFETCH(QString, reason);
    TempTree tree;
    const QString classPath = tree.put(u"mod/a/b/UseTexts.class"_qs, useTextsNamed("a/b/UseTexts"));
    const QByteArray before = readFile(classPath);
    const QString module = tree.put(u"bad.json"_qs, json);
    // localise takes the mod folder; apply and check take the class file.
    const ProcessResult r =
        runCli({command, u"--pack"_qs, module, command == u"localise" ? tree.at(u"mod"_qs) : classPath});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.out, QByteArray());
    const QString err = QString::fromUtf8(r.err);
    QVERIFY2(err.contains(u"【"_qs + QDir::toNativeSeparators(module) + u"】"_qs + reason), qPrintable(err));
    QCOMPARE(readFile(classPath), before);
    // Only the class file remains in a/b, so no backup or other file was written beside it.
    QCOMPARE(folderContents(tree.at(u"mod/a/b"_qs)), QStringList{u"UseTexts.class"_qs});
}

// Each row is a pack to be exported into a module. Applying that module must give what applying
// the pack gives. The last row holds a quoted, escaped value and a value of "@@".
void TestCliModule::exportedModuleAppliesAsThePack_data()
{
    QTest::addColumn<bool>("jar");
    QTest::addColumn<QByteArray>("pack");
    const QByteArray pack = "[UseTexts.class]\nHello there=@你好\nAgain and again=一遍又一遍\n"
                            "Welcome to the workshop=欢迎\nPress any key=按任意键\nBroken gear=齿轮坏了\n";
    QTest::newRow("folder") << false << pack;
    QTest::newRow("jar") << true << pack;
    QTest::newRow("texts that need escaping")
        << false
        << QByteArray("[UseTexts.class]\nHello there=~\"\\\"你\\t好\\\\\n\\u0001\"\nAgain and again=@@\n");
}

// Builds two identical mods, exports a module from the pack over one of them, then localises the
// twin with the pack and the first mod with the module. The two results are compared entry by
// entry.
void TestCliModule::exportedModuleAppliesAsThePack()
{
    QFETCH(bool, jar);
    QFETCH(QByteArray, pack);
    TempTree tree;
    // Two classes of one file name share the section; the module gives each what it holds.
    const QByteArray first = useTextsNamed("a/b/UseTexts");
    const QByteArray second = useTextsNamed("c/UseTexts");
    const QString packPath = tree.put(u"p.ini"_qs, pack);
    // Builds either a jar holding both classes or a folder holding them, and returns the path to
    // localise.
    const auto mod = [&](const QString &name) {
        if (jar)
            return tree.put(name + u".jar"_qs, zipOf({zipEntry("a/b/UseTexts.class", first),
                                                      zipEntry("c/UseTexts.class", second)}));
        tree.put(name + u"/a/b/UseTexts.class"_qs, first);
        tree.put(name + u"/c/UseTexts.class"_qs, second);
        return tree.at(name);
    };
    const QString byPack = mod(u"bypack"_qs);
    const QString byModule = mod(u"bymodule"_qs);
    // m.json does not exist yet; the export creates it.
    const QString module = tree.at(u"m.json"_qs);

    const ProcessResult exported =
        runCli({u"export"_qs, u"--module"_qs, module, u"--pack"_qs, packPath, byModule});
    QCOMPARE(exported.err, QByteArray());
    QCOMPARE(exported.exitCode, 0);
    QCOMPARE(runCli({u"localise"_qs, u"--pack"_qs, packPath, byPack}).exitCode, 0);
    const ProcessResult applied = runCli({u"localise"_qs, u"--pack"_qs, module, byModule});
    QCOMPARE(applied.err, QByteArray());
    QCOMPARE(applied.exitCode, 0);
    for (const QString &entry : {u"a/b/UseTexts.class"_qs, u"c/UseTexts.class"_qs}) {
        if (jar)
            QCOMPARE(jarEntryBytes(byModule, entry), jarEntryBytes(byPack, entry));
        else
            QCOMPARE(readFile(byModule + u'/' + entry), readFile(byPack + u'/' + entry));
    }
    // At least one class must have changed, so the equality above cannot pass with both mods left
    // untouched.
    QVERIFY(jar ? jarEntryBytes(byPack, u"c/UseTexts.class"_qs) != second
                : readFile(byPack + u"/c/UseTexts.class"_qs) != second);
}

// Exports a module from a pack whose rows hit each way export can leave a row out: a translation
// starting with '@', an unpaired surrogate, and a key not found. The test then compares the whole
// JSON written.
void TestCliModule::exportWritesTheModule()
{
    TempTree tree;
    tree.put(u"mod/a/b/UseTexts.class"_qs, useTextsNamed("a/b/UseTexts"));
    const QString pack = tree.put(
        u"p.ini"_qs,
        "[UseTexts.class]\nPress any key=按任意键\nAgain and again=又一遍\nHello there=你好\nNope=不\n"
        "Broken gear=@坏\nWelcome to the workshop=~\"欢迎\\uD800\"\n");
    // The "mods" field of the written module comes out as "mod", the name of the folder passed
    // last.
    const QString module = tree.at(u"m.json"_qs);
    const ProcessResult r = runCli({u"export"_qs, u"--name"_qs, u"汉化"_qs, u"--authors"_qs, u"某人"_qs,
                                    u"--module"_qs, module, u"--pack"_qs, pack, tree.at(u"mod"_qs)});
    QCOMPARE(r.err, QByteArray());
    QCOMPARE(r.exitCode, 0);
    // A translation starting with '@' would read back as a partial match, which reaches display texts
    // alone: the exception's message keeps it out.
    QCOMPARE(
        linesOf(r.out),
        (QStringList{
            u"【UseTexts.class】译文以@开头，模块会把它当作部分替换，结果与语言包不同，未写入模块 Broken gear"_qs,
            u"【UseTexts.class】含有不成对的代理字符，JSON无法写出，未写入模块 Welcome to the workshop"_qs,
            u"【UseTexts.class】未找到 Nope，未写入模块"_qs,
            QStringLiteral("已写入模块【%1】：1个class，3条翻译").arg(module)}));
    // The information first; then per method the pairs in the order their strings stand in the class
    // (main's "Hello there" first, chorus's "Again and again" last), a string no method shows alone
    // under none.
    QCOMPARE(QString::fromUtf8(readFile(module)), uR"([
  {
    "name": "汉化",
    "desc": "",
    "authors": "某人",
    "mods": "mod"
  },
  {
    "target_class": {
      "name": "a.b.UseTexts",
      "method": "main"
    },
    "pairs": [
      {
        "key": "Hello there",
        "value": "你好"
      }
    ]
  },
  {
    "target_class": {
      "name": "a.b.UseTexts"
    },
    "pairs": [
      {
        "key": "Press any key",
        "value": "按任意键"
      }
    ]
  },
  {
    "target_class": {
      "name": "a.b.UseTexts",
      "method": "chorus"
    },
    "pairs": [
      {
        "key": "Again and again",
        "value": "又一遍"
      }
    ]
  }
]
)"_qs);
}

// Arguments are resolved against the tree, which is the working directory. Unusable inputs give
// exit 1 and malformed arguments give exit 2. The error text is checked as a prefix only, so the
// usage rows give just its start.
void TestCliModule::exportRefusals_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("err");
    QTest::newRow("pack missing") << QStringList{u"--module"_qs, u"m.json"_qs, u"--pack"_qs, u"none.ini"_qs,
                                                 u"mod"_qs}
                                  << 1 << u"orvane-cli: 无法读取语言包【none.ini】：文件不存在\n"_qs;
    QTest::newRow("mod missing") << QStringList{u"--module"_qs, u"m.json"_qs, u"--pack"_qs, u"p.ini"_qs,
                                                u"none"_qs}
                                 << 1 << u"orvane-cli: 【none】不存在\n"_qs;
    QTest::newRow("mod without classes")
        << QStringList{u"--module"_qs, u"m.json"_qs, u"--pack"_qs, u"p.ini"_qs, u"empty"_qs} << 1
        << u"orvane-cli: 【empty】内未找到class文件\n"_qs;
    QTest::newRow("module into a folder")
        << QStringList{u"--module"_qs, u"mod"_qs, u"--pack"_qs, u"p.ini"_qs, u"mod"_qs} << 1
        << u"orvane-cli: 无法写入模块【mod】：【mod】是一个文件夹，不能写成文件\n"_qs;
    QTest::newRow("module onto a named pipe")
        << QStringList{u"--module"_qs, u"pipe.json"_qs, u"--pack"_qs, u"p.ini"_qs, u"mod"_qs} << 1
        << u"orvane-cli: 无法写入模块【pipe.json】：【pipe.json】不是普通文件，不能写成文件\n"_qs;
    QTest::newRow("no pack") << QStringList{u"--module"_qs, u"m.json"_qs, u"mod"_qs} << 2
                             << u"orvane-cli: wrong arguments for export; usage: orvane-cli export "_qs;
    QTest::newRow("name twice") << QStringList{u"--name"_qs, u"a"_qs,        u"--name"_qs,
                                               u"b"_qs,      u"--module"_qs, u"m.json"_qs,
                                               u"--pack"_qs, u"p.ini"_qs,    u"mod"_qs}
                                << 2 << u"orvane-cli: wrong arguments for export;"_qs;
}

void TestCliModule::exportRefusals()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, err);
    TempTree tree;
    tree.put(u"mod/a/b/UseTexts.class"_qs, useTextsNamed("a/b/UseTexts"));
    tree.put(u"p.ini"_qs, "[UseTexts.class]\nHello there=你好\n");
    QDir().mkpath(tree.at(u"empty"_qs));
    const QString pipe = tree.at(u"pipe.json"_qs);
    // A FIFO at pipe.json, mode 0600, is made for every row, so the named-pipe row meets a path
    // that exists but is not a regular file.
    QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
    // The program is started directly with tree.path() as its working directory, so the relative
    // names in args point into the tree.
    const ProcessResult r =
        runProgram(QStringLiteral(ORVANE_CLI_PATH), QStringList{u"export"_qs} + args, tree.path());
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(QString::fromUtf8(r.err).startsWith(err), r.err.constData());
    QCOMPARE(r.out, QByteArray());
    // No row may leave a module at m.json. An existing pipe or folder at the module path must
    // survive unchanged, with no .bak made of it.
    QVERIFY(!QFileInfo::exists(tree.at(u"m.json"_qs)));
    // What stood at the module's name is still there, as it was.
    QVERIFY(!QFileInfo(pipe).isFile() && QFileInfo::exists(pipe));
    QVERIFY(QFileInfo(tree.at(u"mod"_qs)).isDir());
    QVERIFY(!QFileInfo::exists(pipe + u".bak"_qs));
}

// Exports twice to one path. The second run must move the first module, name and description
// included, to "<module>.bak" and report this on its first output line.
void TestCliModule::exportKeepsTheModuleItReplaces()
{
    TempTree tree;
    tree.put(u"mod/a/b/UseTexts.class"_qs, useTextsNamed("a/b/UseTexts"));
    const QString pack = tree.put(u"p.ini"_qs, "[UseTexts.class]\nHello there=你好\n");
    const QString module = tree.at(u"m.json"_qs);
    const auto exportNamed = [&](const QString &name) {
        return runCli({u"export"_qs, u"--name"_qs, name, u"--desc"_qs, name + u"的说明"_qs, u"--module"_qs,
                       module, u"--pack"_qs, pack, tree.at(u"mod"_qs)});
    };
    // The description holds the name, so each export's text can tell the two files apart.
    QCOMPARE(exportNamed(u"第一版"_qs).exitCode, 0);
    const QByteArray first = readFile(module);
    QVERIFY(first.contains("第一版的说明"));

    const ProcessResult again = exportNamed(u"第二版"_qs);
    QCOMPARE(again.err, QByteArray());
    QCOMPARE(again.exitCode, 0);
    // The module that stood there, with its name and description, is kept beside it, and that is said.
    QCOMPARE(readFile(module + u".bak"_qs), first);
    QVERIFY(readFile(module).contains("第二版的说明"));
    QCOMPARE(linesOf(again.out).value(0), u"原有的模块已备份为【%1.bak】"_qs.arg(module));
}

QTEST_GUILESS_MAIN(TestCliModule)
#include "tst_cli_module.moc"
