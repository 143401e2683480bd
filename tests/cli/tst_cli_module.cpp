// orvane-cli with a runtime patch module as its pack: apply and check on class files, index and
// localise over a mod folder and a jar, where the classes are found by the names they give
// themselves; a module that cannot be read touches nothing.

#include "JarCheck.h"
#include "RenamedClass.h"
#include "TestSupport.h"
#include "ZipBuilder.h"

#include <QDir>
#include <QTest>

using namespace orvane::test;

namespace
{

const QByteArray kModule = R"([
  {"name": "t", "desc": "", "authors": "a", "mods": "mod.jar"},
  {"target_class": {"name": "@a.b"}, "pairs": [{"key": "Hello there", "value": "你好"}, {"key": "Goodbye", "value": "再见"}]},
  {"target_class": {"name": "#b.UseTexts", "method": "chorus"}, "key": "Again and again", "value": "@一遍又一遍"}
])";

// What the module does to a/b/UseTexts, as an INI pack holds it.
const QByteArray kPack = "[UseTexts.class]\nHello there=你好\nAgain and again=一遍又一遍\n";

} // namespace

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
};

void TestCliModule::applyAsThePack()
{
    TempTree tree;
    const QByteArray selected = useTextsNamed("a/b/UseTexts");
    const QString byModule = tree.put(u"m/a/b/UseTexts.class"_qs, selected);
    const QString byPack = tree.put(u"p/a/b/UseTexts.class"_qs, selected);
    const QString other = tree.put(u"m/c/UseTexts.class"_qs, useTextsNamed("c/UseTexts"));
    const QString module = tree.put(u"m.json"_qs, kModule);
    const QString pack = tree.put(u"p.ini"_qs, kPack);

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
    QCOMPARE(runCli({u"apply"_qs, u"--pack"_qs, pack, byPack}).exitCode, 0);
    QCOMPARE(readFile(byModule), readFile(byPack));
    QCOMPARE(readFile(other), useTextsNamed("c/UseTexts"));
}

void TestCliModule::checkFindsRows()
{
    TempTree tree;
    const QString selected = tree.put(u"a/b/UseTexts.class"_qs, useTextsNamed("a/b/UseTexts"));
    const QString unselected = tree.put(u"ModTexts.class"_qs, readFile(dataPath(u"java/ModTexts.class"_qs)));
    const QString module = tree.put(u"m.json"_qs, kModule);
    const QByteArray before = readFile(selected);

    const ProcessResult r = runCli({u"check"_qs, u"--pack"_qs, module, selected, unselected});
    QCOMPARE(r.err, QByteArray());
    QCOMPARE(r.exitCode, 3);
    QCOMPARE(linesOf(r.out), (QStringList{selected + u"\tUseTexts.class\tGoodbye\t在class中未找到"_qs,
                                          unselected + u"\t\t\t语言包中没有这个class的语言文本"_qs}));
    QCOMPARE(readFile(selected), before);
}

void TestCliModule::localiseFolderAndJar_data()
{
    QTest::addColumn<bool>("jar");
    QTest::newRow("folder") << false;
    QTest::newRow("jar") << true;
}

void TestCliModule::localiseFolderAndJar()
{
    QFETCH(bool, jar);
    TempTree tree;
    // Two classes of one file name: the module selects the one in a/b by its own name, wherever its
    // file lies; the other keeps its texts.
    const QByteArray selected = useTextsNamed("a/b/UseTexts");
    const QByteArray unselected = useTextsNamed("c/UseTexts");
    const QString module = tree.put(u"m.json"_qs, kModule);
    const QString packClass = tree.put(u"p/UseTexts.class"_qs, selected);
    QCOMPARE(runCli({u"apply"_qs, u"--pack"_qs, tree.put(u"p.ini"_qs, kPack), packClass}).exitCode, 0);
    const QByteArray expected = readFile(packClass);

    QString target;
    if (jar) {
        target = tree.put(u"mod.jar"_qs, zipOf({zipEntry("moved/UseTexts.class", selected),
                                                zipEntry("c/UseTexts.class", unselected)}));
    } else {
        tree.put(u"mod/moved/UseTexts.class"_qs, selected);
        tree.put(u"mod/c/UseTexts.class"_qs, unselected);
        target = tree.at(u"mod"_qs);
    }
    const QString shown = jar ? target + u"!/moved/UseTexts.class"_qs : target + u"/moved/UseTexts.class"_qs;

    const ProcessResult index = runCli({u"index"_qs, u"--pack"_qs, module, target});
    QCOMPARE(index.err, QByteArray());
    QCOMPARE(index.exitCode, 0);
    QCOMPARE(linesOf(index.out), QStringList{u"UseTexts.class\t"_qs + shown});

    const ProcessResult run = runCli({u"localise"_qs, u"--pack"_qs, module, target});
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains("【UseTexts.class】未找到 Goodbye"), run.out.constData());
    QVERIFY2(run.out.endsWith("语言文本总计3处，其中汉化成功2处！\n"), run.out.constData());
    if (jar) {
        QCOMPARE(jarEntryBytes(target, u"moved/UseTexts.class"_qs), expected);
        QCOMPARE(jarEntryBytes(target, u"c/UseTexts.class"_qs), unselected);
    } else {
        QCOMPARE(readFile(tree.at(u"mod/moved/UseTexts.class"_qs)), expected);
        QCOMPARE(readFile(tree.at(u"mod/c/UseTexts.class"_qs)), unselected);
    }
}

void TestCliModule::badModuleTouchesNothing_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("reason");
    for (const QString &command : {u"apply"_qs, u"check"_qs, u"localise"_qs}) {
        QTest::addRow("%s duplicate key", qPrintable(command))
            << command
            << QByteArray(
                   "[{\"name\": \"t\"},\n{\"key\": \"Hello there\",\n \"key\": \"x\", \"value\": \"y\"}]")
            << u"第3行：键【key】重复出现"_qs;
        QTest::addRow("%s wrong shape", qPrintable(command))
            << command << QByteArray("{\"Hello there\": \"你好\"}") << u"第1行：模块应是一个JSON数组"_qs;
    }
}

void TestCliModule::badModuleTouchesNothing()
{
    QFETCH(QString, command);
    QFETCH(QByteArray, json);
    QFETCH(QString, reason);
    TempTree tree;
    const QString classPath = tree.put(u"mod/a/b/UseTexts.class"_qs, useTextsNamed("a/b/UseTexts"));
    const QByteArray before = readFile(classPath);
    const QString module = tree.put(u"bad.json"_qs, json);
    const ProcessResult r =
        runCli({command, u"--pack"_qs, module, command == u"localise" ? tree.at(u"mod"_qs) : classPath});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.out, QByteArray());
    const QString err = QString::fromUtf8(r.err);
    QVERIFY2(err.contains(u"【"_qs + QDir::toNativeSeparators(module) + u"】"_qs + reason), qPrintable(err));
    QCOMPARE(readFile(classPath), before);
    QCOMPARE(folderContents(tree.at(u"mod/a/b"_qs)), QStringList{u"UseTexts.class"_qs});
}

QTEST_GUILESS_MAIN(TestCliModule)
#include "tst_cli_module.moc"
