// orvane-cli index and localise: a mod folder listed as the window lists it, localised in one run
// with its log lines and totals, a second run that keeps the backups, the exit status of rows that
// cannot be read or written, places of the folder the search passes over, wrong arguments, and the
// localised mod run on the JVM.

#include "DeepTree.h"
#include "FixtureCopy.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace orvane::test;

namespace
{

// A class holding the texts "Start" and "Quit".
const QByteArray kOriginal = makeClassBytes({"Start", "Quit"});
// The bytes expected after "Start" becomes 开始; "Quit" stays as it was.
const QByteArray kLocalised = makeClassBytes({QStringLiteral("开始").toUtf8(), "Quit"});

} // namespace

class TestCliLocalise : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void init();
    void cleanup();

    void indexListsTheMod();
    void localiseRuns_data();
    void localiseRuns();
    void secondRunKeepsTheBackups();
    void repeatedSectionIsOneSection_data();
    void repeatedSectionIsOneSection();
    void passedOverPlacesAreNamed_data();
    void passedOverPlacesAreNamed();
    void arguments_data();
    void arguments();
    void helpDescribesBoth();
    void localisedModRunsOnTheJvm();

  private:
    QString at(const QString &relative) const { return dir_->at(relative); }
    QString put(const QString &relative, const QByteArray &bytes) { return dir_->put(relative, bytes); }

    // Created fresh in init for each test and removed in cleanup, so each test starts with an
    // empty tree.
    std::unique_ptr<TempTree> dir_;
};

void TestCliLocalise::init()
{
    dir_ = std::make_unique<TempTree>();
    QVERIFY(dir_->isValid());
}

void TestCliLocalise::cleanup()
{
    // A tree past the path limit is more than the temporary folder can remove by paths.
    QVERIFY(removeDeepTree(at(u"mod"_qs)));
    dir_.reset();
}

void TestCliLocalise::indexListsTheMod()
{
    put(u"mod/a/Foo.class"_qs, kOriginal);
    put(u"mod/Bar.class"_qs, kOriginal);
    put(u"mod/a/b/Bar.class"_qs, kOriginal);
    // A class under .git is not listed, although the pack has a Foo.class section.
    put(u"mod/.git/Foo.class"_qs, kOriginal);
    // The pack has no section for Other.class, so it is not listed.
    put(u"mod/Other.class"_qs, kOriginal);
    // A tab in a file name is written as backslash-t in both columns, so it cannot be taken for
    // the column separator.
    put(u"mod/Tab\tName.class"_qs, kOriginal);
    const QString pack =
        put(u"p.ini"_qs, "[Foo.class]\nStart=开始\n[Bar.class]\nStart=开始\n[Tab\tName.class]\nStart=开始\n");

    const ProcessResult r = runCli({u"index"_qs, u"--pack"_qs, pack, at(u"mod"_qs)});

    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.err, QByteArray());
    // Bar.class in the mod folder itself comes before the one below it.
    QCOMPARE(linesOf(r.out), (QStringList{u"Foo.class\t"_qs + at(u"mod/a/Foo.class"_qs),
                                          u"Bar.class\t"_qs + at(u"mod/Bar.class"_qs),
                                          u"Bar.class\t"_qs + at(u"mod/a/b/Bar.class"_qs),
                                          u"Tab\\tName.class\t"_qs + at(u"mod/Tab\\tName.class"_qs)}));
    // index only lists; the class files keep their bytes.
    for (const QString &file : {u"mod/a/Foo.class"_qs, u"mod/Bar.class"_qs})
        QCOMPARE(readFile(at(file)), kOriginal);
}

void TestCliLocalise::localiseRuns_data()
{
    QTest::addColumn<QString>("trouble"); // what is wrong with B.class
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("out"); // "@" stands for the mod folder
    QTest::addColumn<QByteArray>("bAfter");

    // The totals count 4 texts: Start and Missing for A, and Start for B and for C. Missing is not
    // in A's class, so 3 succeed.
    QTest::newRow("every class localised")
        << QString() << 0
        << QStringList{u"【A.class】未找到 Missing"_qs, u"语言文本总计4处，其中汉化成功3处！"_qs}
        << kLocalised;
    // B holds "garbage". It is skipped and named on stdout, its Start drops out of the totals (3,
    // of which 2 succeed), and the exit code becomes 1.
    QTest::newRow("a row that is no class is skipped, the run goes on")
        << u"not a class"_qs << 1
        << QStringList{u"【A.class】未找到 Missing"_qs,
                       u"已跳过【@/b/B.class】：不是class文件（为空或不含 CA FE BA BE）"_qs,
                       u"语言文本总计3处，其中汉化成功2处！"_qs}
        << QByteArray("garbage");
    // The run stops at B: C stays original without a backup, and no totals line is printed.
    QTest::newRow("a backup that cannot be made ends the run without totals")
        << u"backup is a folder"_qs << 1 << QStringList{u"【A.class】未找到 Missing"_qs} << kOriginal;
}

void TestCliLocalise::localiseRuns()
{
    QFETCH(QString, trouble);
    QFETCH(int, exitCode);
    QFETCH(QStringList, out);
    QFETCH(QByteArray, bAfter);

    const QString a = put(u"mod/A.class"_qs, kOriginal);
    const QString b = put(u"mod/b/B.class"_qs, trouble == u"not a class" ? QByteArray("garbage") : kOriginal);
    const QString c = put(u"mod/c/C.class"_qs, kOriginal);
    // A folder at B.class.bak makes B's backup impossible to write.
    if (trouble == u"backup is a folder")
        QVERIFY(QDir().mkpath(b + u".bak"_qs));
    const QString pack = put(u"p.ini"_qs, "[A.class]\nStart=开始\nMissing=缺\n[B.class]\nStart=开始\n"
                                          "[C.class]\nStart=开始\n");

    const ProcessResult r = runCli({u"localise"_qs, u"--pack"_qs, pack, at(u"mod"_qs)});

    QCOMPARE(r.exitCode, exitCode);
    out.replaceInStrings(u"@"_qs, at(u"mod"_qs));
    QCOMPARE(linesOf(r.out), out);
    QCOMPARE(readFile(a), kLocalised);
    QCOMPARE(readFile(a + u".bak"_qs), kOriginal);
    QCOMPARE(readFile(b), bAfter);
    const bool ended = trouble == u"backup is a folder";
    QCOMPARE(readFile(c), ended ? kOriginal : kLocalised);
    // C gets a backup only when the run reached it.
    QCOMPARE(QFileInfo::exists(c + u".bak"_qs), !ended);
    if (ended) {
        QCOMPARE(linesOf(r.err).size(), 1);
        QVERIFY2(r.err.contains("B.class.bak"), r.err.constData());
    } else {
        QCOMPARE(r.err, QByteArray()); // not a terminal: no progress
    }
}

void TestCliLocalise::secondRunKeepsTheBackups()
{
    const QString a = put(u"mod/A.class"_qs, kOriginal);
    const QString b = put(u"mod/b/B.class"_qs, kOriginal);
    const QStringList args = {u"localise"_qs, u"--pack"_qs,
                              put(u"p.ini"_qs, "[A.class]\nStart=开始\n[B.class]\nStart=开始\n"),
                              at(u"mod"_qs)};
    QCOMPARE(runCli(args).exitCode, 0);

    const ProcessResult r = runCli(args);

    QCOMPARE(r.exitCode, 0);
    // On the second run "Start" is no longer in either class, so each is reported as not found and
    // unchanged, and the totals are 2 with 0 succeeded.
    QCOMPARE(linesOf(r.out), (QStringList{u"【A.class】未找到 Start"_qs, u"【A.class】没有变化，未保存"_qs,
                                          u"【B.class】未找到 Start"_qs, u"【B.class】没有变化，未保存"_qs,
                                          u"语言文本总计2处，其中汉化成功0处！"_qs}));
    for (const QString &file : {a, b}) {
        QCOMPARE(readFile(file), kLocalised);
        // The backups still hold the original bytes, not the localised ones from the first run.
        QCOMPARE(readFile(file + u".bak"_qs), kOriginal);
    }
}

void TestCliLocalise::repeatedSectionIsOneSection_data()
{
    QTest::addColumn<QStringList>("args"); // "@" stands for the mod folder
    QTest::addColumn<QStringList>("out");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("writes");

    const QString missing = u"【ModTexts.class】未找到 Missing"_qs;
    // The two ModTexts sections give 4 distinct texts (Start counted once, plus Press a key, Iron
    // Sword and Missing); Missing is not in the class, so 3 succeed.
    const QString totals = u"语言文本总计4处，其中汉化成功3处！"_qs;
    // Other.class has a section but no file in the mod, so index lists only ModTexts.class.
    QTest::newRow("index") << QStringList{u"index"_qs, u"--pack"_qs, u"@/p.ini"_qs, u"@/mod"_qs}
                           << QStringList{u"ModTexts.class\t@/mod/ModTexts.class"_qs} << 0 << false;
    QTest::newRow("localise") << QStringList{u"localise"_qs, u"--pack"_qs, u"@/p.ini"_qs, u"@/mod"_qs}
                              << QStringList{missing, totals} << 0 << true;
    QTest::newRow("apply") << QStringList{u"apply"_qs, u"--pack"_qs, u"@/p.ini"_qs,
                                          u"@/mod/ModTexts.class"_qs}
                           << QStringList{missing, u"保存【ModTexts.class】文件成功！"_qs, totals} << 0
                           << true;
    // check reports each text not found in the class, one tab-separated row per text, and ends
    // with 3.
    QTest::newRow("check")
        << QStringList{u"check"_qs, u"--pack"_qs, u"@/p.ini"_qs, u"@/mod/ModTexts.class"_qs}
        << QStringList{u"@/mod/ModTexts.class\tModTexts.class\tMissing\t在class中未找到"_qs} << 3 << false;
    // The merged ModTexts section goes into the module with its 3 found translations; Other.class
    // is reported as not found.
    QTest::newRow("export") << QStringList{u"export"_qs, u"--module"_qs, u"@/m.json"_qs,
                                           u"--pack"_qs, u"@/p.ini"_qs,  u"@/mod"_qs}
                            << QStringList{u"【ModTexts.class】未找到 Missing，未写入模块"_qs,
                                           u"【Other.class】未找到 Start，未写入模块"_qs,
                                           u"已写入模块【@/m.json】：1个class，3条翻译"_qs}
                            << 0 << false;
}

void TestCliLocalise::repeatedSectionIsOneSection()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, out);
    QFETCH(int, exitCode);
    QFETCH(bool, writes);

    // Packs joined from several mods repeat a section: every row of each counts, and a later row for
    // the same text wins.
    QVERIFY(QDir().mkpath(at(u"mod"_qs)));
    // copyFixture returns an empty path when the copy fails.
    const QString cls = copyFixture(u"java/ModTexts.class"_qs, at(u"mod"_qs));
    QVERIFY(!cls.isEmpty());
    const QByteArray original = readFile(cls);
    put(u"p.ini"_qs, QStringLiteral("[ModTexts.class]\n"
                                    "Start=开始\n"
                                    "Press a key=按任意键\n"
                                    "[Other.class]\n"
                                    "Start=别的\n"
                                    "[ModTexts.class]\n"
                                    "Iron Sword=铁剑\n"
                                    "Start=开始了\n"
                                    "Missing=缺\n")
                         .toUtf8());
    args.replaceInStrings(u"@"_qs, dir_->path());
    out.replaceInStrings(u"@"_qs, dir_->path());

    const ProcessResult r = runCli(args);

    QCOMPARE(r.err, QByteArray());
    QCOMPARE(linesOf(r.out), out);
    QCOMPARE(r.exitCode, exitCode);
    const QByteArray now = readFile(cls);
    if (!writes) {
        QCOMPARE(now, original);
        return;
    }
    // The later row for "Start" wins, so 开始了 is written rather than 开始.
    for (const QString &text : {u"开始了"_qs, u"按任意键"_qs, u"铁剑"_qs})
        QVERIFY2(now.contains(text.toUtf8()), qPrintable(text));
    QVERIFY(!now.contains("Press a key"));
    QVERIFY(!now.contains("Iron Sword"));
}

void TestCliLocalise::passedOverPlacesAreNamed_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("out"); // "@" stands for the mod folder

    // index lists only the A.class within reach.
    QTest::newRow("index") << u"index"_qs << QStringList{u"A.class\t@/A.class"_qs};
    // Only mod/A.class is localised: 1 text, 1 success.
    QTest::newRow("localise") << u"localise"_qs << QStringList{u"语言文本总计1处，其中汉化成功1处！"_qs};
}

// A folder whose name is not UTF-8, and a class and a folder past the longest path the system opens:
// each is named on the error output with its reason, the classes within reach are still listed and
// localised, and the command ends with 1.
void TestCliLocalise::passedOverPlacesAreNamed()
{
    QFETCH(QString, command);
    QFETCH(QStringList, out);

    const qsizetype limit = maxPathBytes();
    // A limit of 0 means the deep tree cannot be built here.
    if (limit == 0)
        QSKIP("the tree is built with POSIX calls relative to a folder");
    const QString mod = at(u"mod"_qs);
    const QString a = put(u"mod/A.class"_qs, kOriginal);
    // A folder named with the byte 0xFE, which is not valid UTF-8, holding its own A.class.
    if (makeDeepFolder(mod, {"bad\xfe"}, {"A.class", kOriginal}).isEmpty())
        QSKIP("this file system takes no such name");
    // The folders bring the path to limit - 5 bytes, so edge + "/A.class" (8 bytes) comes to limit
    // + 3, just past what the system opens.
    const QString edge = makeDeepFolder(mod, foldersToLength(mod, limit - 5), {"A.class", kOriginal});
    QVERIFY(!edge.isEmpty());
    // "/further" is also 8 bytes, so this folder too is named at limit + 3 bytes.
    QVERIFY(!makeDeepFolder(edge, {"further"}, {"A.class", kOriginal}).isEmpty());
    const QString pack = put(u"p.ini"_qs, "[A.class]\nStart=开始\n");

    const ProcessResult r = runCli({command, u"--pack"_qs, pack, mod});

    QCOMPARE(r.exitCode, 1);
    out.replaceInStrings(u"@"_qs, mod);
    QCOMPARE(linesOf(r.out), out);
    const QString tooLong = u"路径过长（%1字节，系统最多能打开%2字节的路径），无法打开"_qs;
    QStringList err = linesOf(r.err);
    // Sorting removes any dependence on the order in which the skipped places are printed.
    err.sort();
    QCOMPARE(err, (QStringList{u"orvane-cli: 已跳过【"_qs + mod +
                                   u"/bad\\xFE】：文件夹名不是有效的UTF-8，无法打开，其中的文件都未搜索"_qs,
                               u"orvane-cli: 已跳过【"_qs + edge + u"/A.class】："_qs +
                                   tooLong.arg(limit + 3).arg(limit),
                               u"orvane-cli: 已跳过【"_qs + edge + u"/further】："_qs +
                                   tooLong.arg(limit + 3).arg(limit)}));
    // Only the top-level A.class changes, and only for localise.
    QCOMPARE(readFile(a), command == u"localise" ? kLocalised : kOriginal);
}

void TestCliLocalise::arguments_data()
{
    QTest::addColumn<QStringList>("args"); // "@" stands for the test folder
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("error");

    // Each row is added once for index and once for localise. Usage errors exit with 2, while
    // missing or unusable paths exit with 1 and name the cause.
    for (const QString &command : {u"index"_qs, u"localise"_qs}) {
        const QByteArray c = command.toLatin1();
        QTest::addRow("%s: no folder", c.constData())
            << QStringList{command, u"--pack"_qs, u"@/p.ini"_qs} << 2 << u"usage"_qs;
        QTest::addRow("%s: two folders", c.constData())
            << QStringList{command, u"--pack"_qs, u"@/p.ini"_qs, u"@/mod"_qs, u"@/mod"_qs} << 2
            << u"usage"_qs;
        QTest::addRow("%s: no --pack", c.constData())
            << QStringList{command, u"@/p.ini"_qs, u"@/mod"_qs} << 2 << u"usage"_qs;
        QTest::addRow("%s: missing pack", c.constData())
            << QStringList{command, u"--pack"_qs, u"@/gone.ini"_qs, u"@/mod"_qs} << 1 << u"gone.ini"_qs;
        // The pack file is given where the folder belongs.
        QTest::addRow("%s: the folder is a file", c.constData())
            << QStringList{command, u"--pack"_qs, u"@/p.ini"_qs, u"@/p.ini"_qs} << 1 << u"不是文件夹"_qs;
        QTest::addRow("%s: no such folder", c.constData())
            << QStringList{command, u"--pack"_qs, u"@/p.ini"_qs, u"@/gone"_qs} << 1
            << u"orvane-cli: 【@/gone】不存在\n"_qs;
        QTest::addRow("%s: no such jar", c.constData())
            << QStringList{command, u"--pack"_qs, u"@/p.ini"_qs, u"@/gone.jar"_qs} << 1
            << u"orvane-cli: 【@/gone.jar】不存在\n"_qs;
        // texts holds only readme.txt.
        QTest::addRow("%s: no class file in the folder", c.constData())
            << QStringList{command, u"--pack"_qs, u"@/p.ini"_qs, u"@/texts"_qs} << 1
            << u"该文件夹内未找到class文件，请检查后再打开！"_qs;
    }
}

void TestCliLocalise::arguments()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, error);

    const QString file = put(u"mod/A.class"_qs, kOriginal);
    put(u"texts/readme.txt"_qs, "x");
    put(u"p.ini"_qs, "[A.class]\nStart=开始\n");
    args.replaceInStrings(u"@"_qs, dir_->path());
    error.replace(u"@"_qs, dir_->path());

    const ProcessResult r = runCli(args);

    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(QString::fromUtf8(r.err).contains(error), r.err.constData());
    QCOMPARE(r.out, QByteArray());
    // No row touches the class.
    QCOMPARE(readFile(file), kOriginal);
}

void TestCliLocalise::helpDescribesBoth()
{
    const ProcessResult r = runCli({u"--help"_qs});
    QCOMPARE(r.exitCode, 0);
    const QString help = QString::fromUtf8(r.out);
    QVERIFY(help.contains(u"index --pack PACK.ini TARGET"_qs));
    QVERIFY(help.contains(u"localise --pack PACK.ini TARGET"_qs));
    QVERIFY(help.contains(u"a mods folder"_qs));
}

void TestCliLocalise::localisedModRunsOnTheJvm()
{
    const QString java = QStandardPaths::findExecutable(u"java"_qs);
    if (java.isEmpty())
        QSKIP("no java on this machine");
    QVERIFY(QDir().mkpath(at(u"mod/assets/deep"_qs)));
    // One class sits deep under assets and one at the mod root; localise finds both.
    QVERIFY(!copyFixture(u"java/ModTexts.class"_qs, at(u"mod/assets/deep"_qs)).isEmpty());
    QVERIFY(!copyFixture(u"java/RgmcpTexts.class"_qs, at(u"mod"_qs)).isEmpty());
    const QString pack = put(u"p.ini"_qs, QStringLiteral("[RgmcpTexts.class]\n"
                                                         "Before the marker=标记之前\n"
                                                         "[ModTexts.class]\n"
                                                         "Start=开始\n"
                                                         "Iron Sword=铁剑\n"
                                                         "Café=咖啡馆\n"
                                                         "Not in the class=不在\n")
                                              .toUtf8());

    const ProcessResult localised = runCli({u"localise"_qs, u"--pack"_qs, pack, at(u"mod"_qs)});
    QCOMPARE(localised.exitCode, 0);
    // The totals are 1 text for RgmcpTexts plus 4 for ModTexts; "Not in the class" fails, leaving
    // 4 succeeded.
    QCOMPARE(linesOf(localised.out), (QStringList{u"【ModTexts.class】未找到 Not in the class"_qs,
                                                  u"语言文本总计5处，其中汉化成功4处！"_qs}));

    // The encoding properties make the JVM print Chinese as UTF-8. A failing run logs java's
    // stderr and still returns the stdout lines, so the comparisons that follow show what went
    // wrong.
    const auto run = [&](const QString &folder, const QString &className) {
        const ProcessResult r =
            runProgram(java, {u"-Dfile.encoding=UTF-8"_qs, u"-Dsun.stdout.encoding=UTF-8"_qs,
                              u"-Dstdout.encoding=UTF-8"_qs, u"-cp"_qs, at(folder), className});
        if (r.exitCode != 0)
            qWarning("java: %s", r.err.constData());
        return linesOf(r.out);
    };
    const QStringList mod = run(u"mod/assets/deep"_qs, u"ModTexts"_qs);
    QCOMPARE(mod.size(), 9);
    QCOMPARE(mod[0], u"开始"_qs);
    // "  Start" with its leading spaces is a different string from the replaced "Start", so it
    // keeps its English text.
    QCOMPARE(mod[1], u"  Start"_qs);
    QCOMPARE(mod[3], u"铁剑"_qs);
    QCOMPARE(mod[7], u"咖啡馆"_qs);
    // Only the text before the marker is replaced; "RGMCP" and "After the marker" print unchanged.
    QCOMPARE(run(u"mod"_qs, u"RgmcpTexts"_qs),
             (QStringList{u"标记之前"_qs, u"RGMCP"_qs, u"After the marker"_qs}));
}

QTEST_GUILESS_MAIN(TestCliLocalise)
#include "tst_cli_localise.moc"
