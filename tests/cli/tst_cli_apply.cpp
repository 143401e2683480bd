// orvane-cli apply: a language pack applied to class files from the command line, a class its pack
// leaves as it was (not written, its backup kept), texts printed one per line, a failed save that ends
// the run, a class another program changes meanwhile, two runs at once on one class, and the result
// run on the JVM.

#include "BadFiles.h"
#include "ClassBuilder.h"
#include "TestSupport.h"
#include "langpack/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace orvane::test;

// Each private slot runs the orvane-cli program as a separate process on files put in a temporary
// folder, then checks the exit code, the printed lines and the bytes left on disk. Qt Test calls
// init before and cleanup after every test function and every data row, so each one starts in an
// empty folder.
class TestCliApply : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void init();
    void cleanup();

    void appliesEveryNamedClassAndGoesOnAfterABadOne();
    void secondRunKeepsTheBackup_data();
    void secondRunKeepsTheBackup();
    void textsArePrintedOnePerLine_data();
    void textsArePrintedOnePerLine();
    void failedSaveEndsTheRun();
    void classChangedMeanwhileIsKept();
    void concurrentRunsKeepBothChanges();
    void arguments_data();
    void arguments();
    void packThatCannotBeRead_data();
    void packThatCannotBeRead();
    void mixedEncodingIsTold();
    void appliedClassRunsOnTheJvm();
    void displayLoadsThatCannotMoveAreTold();

  private:
    // Writes the bytes under the test folder and returns the path even when the write fails, only
    // warning, so the test goes on and fails at a later comparison.
    QString put(const QString &name, const QByteArray &bytes);
    // Joins a name to the current test folder; usable only between init and cleanup, while dir_ is
    // set.
    QString path(const QString &name) const { return dir_->filePath(name); }

    // Held through a pointer so each init can make a new folder and cleanup can delete it, which
    // removes the folder and every file a test left there.
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestCliApply::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    // isValid is false when the folder could not be made; the test stops here rather than writing
    // files elsewhere.
    QVERIFY(dir_->isValid());
}

void TestCliApply::cleanup()
{
    dir_.reset();
}

QString TestCliApply::put(const QString &name, const QByteArray &bytes)
{
    const QString p = path(name);
    if (!writeFile(p, bytes))
        qWarning("cannot write %s", qPrintable(p));
    return p;
}

void TestCliApply::appliesEveryNamedClassAndGoesOnAfterABadOne()
{
    const QByteArray a =
        makeClassBytes(utf8({QStringLiteral("Start"), QStringLiteral("Quit"), QStringLiteral("Dup"),
                             QStringLiteral("Dup"), QStringLiteral("  Menu")}));
    const QByteArray b = makeClassBytes({"Start"});
    const QByteArray c("not a class at all");
    const QByteArray d = makeClassBytes({"x"}); // its one string is too short to be listed
    const QByteArray e = makeClassBytes({"Start"});
    const QStringList files = {put(QStringLiteral("A.class"), a), put(QStringLiteral("B.class"), b),
                               put(QStringLiteral("C.class"), c), put(QStringLiteral("D.class"), d),
                               put(QStringLiteral("E.class"), e)};
    // Rows for A, C, D and E, none for B. A has one text found once, one found twice, one absent
    // and one with leading blanks in the class. C is not a class, D lacks both of its rows, and E
    // has a single match.
    const QString pack = put(QStringLiteral("p.ini"), QStringLiteral("[A.class]\n"
                                                                     "Start=开始\n"
                                                                     "Dup=重\n"
                                                                     "Missing=缺\n"
                                                                     "Menu=菜单\n"
                                                                     "[C.class]\n"
                                                                     "Start=开始\n"
                                                                     "[D.class]\n"
                                                                     "x=叉\n"
                                                                     "Start=开始\n"
                                                                     "[E.class]\n"
                                                                     "Start=开始吧\n")
                                                          .toUtf8());

    // All five classes go in one run, in this order, so the run must go on past C's error to D and
    // E.
    const ProcessResult r =
        runCli(QStringList{QStringLiteral("apply"), QStringLiteral("--pack"), pack} + files);

    // Exit code 1 comes from C alone; the other classes are still handled and saved.
    QCOMPARE(r.exitCode, 1);
    // Totals traced: A's four rows, D's two and E's one make 7, so C's row is not counted. The
    // successes are A's Start and Menu and E's Start, making 3. Dup is reported as found twice and
    // left untranslated, and B, with no section, is reported and left alone.
    QCOMPARE(linesOf(r.out), (QStringList{
                                 QStringLiteral("【A.class】有2处 Dup"),
                                 QStringLiteral("【A.class】未找到 Missing"),
                                 QStringLiteral("保存【A.class】文件成功！"),
                                 QStringLiteral("【B.class】语言包中没有这个class的语言文本，未修改"),
                                 QStringLiteral("【D.class】未找到 x"),
                                 QStringLiteral("【D.class】未找到 Start"),
                                 QStringLiteral("【D.class】没有变化，未保存"),
                                 QStringLiteral("保存【E.class】文件成功！"),
                                 QStringLiteral("语言文本总计7处，其中汉化成功3处！"),
                             }));
    // C's failure is a single line on standard error, kept apart from the printed results.
    QCOMPARE(linesOf(r.err).size(), 1);
    QVERIFY2(r.err.contains("C.class"), r.err.constData());

    // Start and Menu are translated, with the blanks before Menu kept; both Dup texts and Quit
    // stay as they were.
    QCOMPARE(readFile(files[0]),
             makeClassBytes(utf8({QStringLiteral("开始"), QStringLiteral("Quit"), QStringLiteral("Dup"),
                                  QStringLiteral("Dup"), QStringLiteral("  菜单")})));
    QCOMPARE(readFile(files[0] + QStringLiteral(".bak")), a);
    QCOMPARE(readFile(files[1]), b);
    QCOMPARE(readFile(files[2]), c);
    QCOMPARE(readFile(files[3]), d);
    QCOMPARE(readFile(files[4]), makeClassBytes({QStringLiteral("开始吧").toUtf8()}));
    QCOMPARE(readFile(files[4] + QStringLiteral(".bak")), e);
    // Only saved classes get a .bak file: B had no section, C could not be read and D did not
    // change.
    for (const int untouched : {1, 2, 3})
        QVERIFY(!QFileInfo::exists(files[untouched] + QStringLiteral(".bak")));
}

void TestCliApply::secondRunKeepsTheBackup_data()
{
    QTest::addColumn<QByteArray>("pack");
    QTest::addColumn<QList<QByteArray>>("first"); // the class's texts after the first run
    QTest::addColumn<QStringList>("again");       // what the second run prints

    const QString unchanged = QStringLiteral("【A.class】没有变化，未保存");
    // After the first run the class holds 开始, so the second run finds no Start: one row is
    // counted, none is translated and nothing is saved.
    QTest::newRow("applied the first time, nothing left to find")
        << QStringLiteral("[A.class]\nStart=开始\n").toUtf8()
        << QList<QByteArray>{QStringLiteral("开始").toUtf8(), "Quit"}
        << QStringList{QStringLiteral("【A.class】未找到 Start"), unchanged,
                       QStringLiteral("语言文本总计1处，其中汉化成功0处！")};
    // Translating Start to Start counts as a success yet leaves the bytes as they were, so even
    // the first run writes no file and no backup.
    QTest::newRow("a translation that is its own text")
        << QByteArray("[A.class]\nStart=Start\n") << QList<QByteArray>{"Start", "Quit"}
        << QStringList{unchanged, QStringLiteral("语言文本总计1处，其中汉化成功1处！")};
}

// A translator runs the pack again (after adding rows, or by mistake): a class whose bytes come out as
// they were is neither written nor backed up, so its backup still holds the class as it was before the
// first run.
void TestCliApply::secondRunKeepsTheBackup()
{
    QFETCH(QByteArray, pack);
    QFETCH(QList<QByteArray>, first);
    QFETCH(QStringList, again);

    // The pack rows touch only Start, so Quit shows that the rest of the class is kept.
    const QByteArray original = makeClassBytes({"Start", "Quit"});
    const QString file = put(QStringLiteral("A.class"), original);
    const QString backup = file + QStringLiteral(".bak");
    const QStringList args = {QStringLiteral("apply"), QStringLiteral("--pack"),
                              put(QStringLiteral("p.ini"), pack), file};
    // The data rows differ in whether the first run changes the class, so only the changed case
    // expects a backup after it.
    const bool changed = first != QList<QByteArray>{"Start", "Quit"};

    QCOMPARE(runCli(args).exitCode, 0);
    QCOMPARE(readFile(file), makeClassBytes(first));
    QCOMPARE(QFileInfo::exists(backup), changed);

    const ProcessResult r = runCli(args);

    QCOMPARE(r.exitCode, 0);
    QCOMPARE(linesOf(r.out), again);
    QCOMPARE(readFile(file), makeClassBytes(first));
    // The backup, when there is one, still holds the bytes from before the first run, not the
    // translated class.
    if (changed)
        QCOMPARE(readFile(backup), original);
    else
        QVERIFY(!QFileInfo::exists(backup));
}

void TestCliApply::textsArePrintedOnePerLine_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("out");

    // The class lacks both quoted texts, so each is reported not found. The expected lines show
    // the line break as \n, control character 1 as \x01 and each backslash doubled.
    const QStringList notFound = {QStringLiteral("【A.class】未找到 Line one\\nLine two"),
                                  QStringLiteral("【A.class】未找到 Energy: \\x01 FE \\\\ C:\\\\")};
    // Three rows, of which only Start is in the class and gets translated.
    const QString totals = QStringLiteral("语言文本总计3处，其中汉化成功1处！");
    QTest::newRow("apply") << QStringLiteral("apply")
                           << notFound + QStringList{QStringLiteral("保存【A.class】文件成功！"), totals};
    // localise is expected to print the same findings and totals but no save line, although the
    // class on disk is changed in both rows.
    QTest::newRow("localise") << QStringLiteral("localise") << notFound + QStringList{totals};
}

// A language text holding a line break or another control character is printed as 'strings' prints
// texts, so each finding stays on its line.
void TestCliApply::textsArePrintedOnePerLine()
{
    QFETCH(QString, command);
    QFETCH(QStringList, out);

    // localise is given a folder, so the class goes in a subfolder that holds nothing else.
    QVERIFY(QDir().mkpath(path(QStringLiteral("mod"))));
    const QString file = put(QStringLiteral("mod/A.class"), makeClassBytes({"Start"}));
    const QString pack =
        put(QStringLiteral("p.ini"), QStringLiteral("[A.class]\n"
                                                    "Start=开始\n"
                                                    "~\"Line one\\nLine two\"=一\n"
                                                    "~\"Energy: \\u0001 FE \\\\ C:\\\\\"=能量\n")
                                         .toUtf8());

    // apply is given the class file, localise the folder around it.
    const ProcessResult r = runCli(
        {command, QStringLiteral("--pack"), pack, command == u"apply" ? file : path(QStringLiteral("mod"))});

    QCOMPARE(r.exitCode, 0);
    QCOMPARE(linesOf(r.out), out);
    QCOMPARE(readFile(file), makeClassBytes({QStringLiteral("开始").toUtf8()}));
}

void TestCliApply::failedSaveEndsTheRun()
{
    const QByteArray original = makeClassBytes({"Start"});
    // Three equal classes with the same row, handled in the order given.
    const QStringList files = {put(QStringLiteral("A.class"), original),
                               put(QStringLiteral("B.class"), original),
                               put(QStringLiteral("C.class"), original)};
    // B's backup cannot be written, so B is not saved — as on a full disk.
    QVERIFY(QDir().mkdir(files[1] + QStringLiteral(".bak")));
    const QString pack =
        put(QStringLiteral("p.ini"),
            QStringLiteral("[A.class]\nStart=开始\n[B.class]\nStart=开始\n[C.class]\nStart=开始\n").toUtf8());

    const ProcessResult r =
        runCli(QStringList{QStringLiteral("apply"), QStringLiteral("--pack"), pack} + files);

    // The run stops at B. C is never handled, so there is no save line for it, no backup and no
    // totals line.
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(linesOf(r.out), QStringList{QStringLiteral("保存【A.class】文件成功！")});
    QCOMPARE(linesOf(r.err).size(), 1);
    // The one error line names the backup path that could not be written.
    QVERIFY2(r.err.contains("B.class.bak"), r.err.constData());
    QCOMPARE(readFile(files[0]), makeClassBytes({QStringLiteral("开始").toUtf8()}));
    QCOMPARE(readFile(files[0] + QStringLiteral(".bak")), original);
    // B keeps its original bytes: when its backup fails, its class is not written.
    QCOMPARE(readFile(files[1]), original);
    QCOMPARE(readFile(files[2]), original);
    QVERIFY(!QFileInfo::exists(files[2] + QStringLiteral(".bak")));
}

void TestCliApply::classChangedMeanwhileIsKept()
{
#ifndef Q_OS_UNIX
    QSKIP("times the change through a POSIX shell pipe");
#else
    const QByteArray original = makeClassBytes({"Start"});
    const QString file = put(QStringLiteral("A.class"), original);
    // Every row the class lacks prints a line, far more than a pipe holds: the run cannot get past
    // its rows to the save until the reader below has taken all but the last of them.
    QByteArray pack = "[A.class]\nStart=开始\n";
    for (int i = 0; i < 20000; ++i)
        pack += "A text this class does not hold, number " + QByteArray::number(i) + "=x\n";
    // The script names the pack and class by relative path, since the shell runs in the test
    // folder.
    put(QStringLiteral("p.ini"), pack);
    // The reader stands for another program: once the first line shows the class was read, it adds
    // to the file, then takes the rest of the lines.
    const QString script =
        QStringLiteral("{ \"$0\" apply --pack p.ini A.class; echo $? > status; } | "
                       "{ IFS= read -r first; printf 'theirs' >> A.class; cat > /dev/null; }");

    // Inside the script, $0 is the third argument given to sh -c, which is the program's path.
    const ProcessResult r =
        runProgram(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script, QStringLiteral(ORVANE_CLI_PATH)},
                   dir_->path());

    // The shell's exit code is that of the pipe's last command, the reader, so it says nothing of
    // the CLI; the CLI's own code goes to the status file instead.
    QCOMPARE(r.exitCode, 0);
    // 1 means the run noticed the file had changed since it was read and did not save.
    QCOMPARE(readFile(path(QStringLiteral("status"))), QByteArray("1\n"));
    QCOMPARE(linesOf(r.err),
             QStringList{QStringLiteral("orvane-cli: 【A.class】在打开后已被其他程序修改，未保存")});
    // The other program's bytes are kept, and the translation is not written over them.
    QCOMPARE(readFile(file), original + "theirs");
    // There is no backup either, since nothing was saved.
    QVERIFY(!QFileInfo::exists(file + QStringLiteral(".bak")));
#endif
}

void TestCliApply::concurrentRunsKeepBothChanges()
{
    // Two runs at a time on one class, each with a row of its own: each round both must be in the
    // class, with every round before.
    constexpr int rounds = 20;
    // Twice as many texts as rounds, so each round has two fresh rows: 2 * round and 2 * round +
    // 1.
    QList<QByteArray> texts;
    for (int i = 0; i < 2 * rounds; ++i)
        texts.append("Text number " + QByteArray::number(i));
    const QString file = put(QStringLiteral("Shared.class"), makeClassBytes(texts));
    QList<QByteArray> expected = texts;

    for (int round = 0; round < rounds; ++round) {
        // QProcess cannot be copied, so the runs are held through shared pointers until both have
        // been waited for.
        QList<std::shared_ptr<QProcess>> runs;
        for (int side = 0; side < 2; ++side) {
            const int row = 2 * round + side;
            // Each side rewrites its own pack. This is safe because both runs of the round before
            // have finished. For example, in round 3 side 0 turns Text number 6 into 译文6 and side
            // 1 turns Text number 7 into 译文7.
            const QString pack =
                put(QStringLiteral("p%1.ini").arg(side),
                    "[Shared.class]\n" + texts[row] + "=译文" + QByteArray::number(row) + "\n");
            // expected gains both of this round's rows and keeps all earlier ones, so a change
            // lost by either run fails the comparison below.
            expected[row] = "译文" + QByteArray::number(row);
            auto run = std::make_shared<QProcess>();
            // Both runs start before either is waited for, so they can overlap on the one file.
            run->start(QStringLiteral(ORVANE_CLI_PATH),
                       {QStringLiteral("apply"), QStringLiteral("--pack"), pack, file});
            runs.append(run);
        }
        for (const auto &run : std::as_const(runs)) {
            // Waits up to 120000 ms, two minutes, for each run.
            QVERIFY(run->waitForFinished(120000));
            QVERIFY2(run->exitCode() == 0, run->readAllStandardError().constData());
        }
        QVERIFY2(readFile(file) == makeClassBytes(expected),
                 qPrintable(QStringLiteral("round %1").arg(round)));
    }
    // After all rounds the folder holds only the two packs, the class and a single backup; no
    // other file, hidden ones included, is left by the runs.
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList({QStringLiteral("p0.ini"), QStringLiteral("p1.ini"), QStringLiteral("Shared.class"),
                          QStringLiteral("Shared.class.bak")}));
}

void TestCliApply::arguments_data()
{
    QTest::addColumn<QStringList>("args"); // "@" stands for the test folder
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("error");

    // Usage errors exit with 2, while a pack that is missing or is a folder exits with 1. The
    // error column is a piece of text the error output must contain.
    QTest::newRow("no command") << QStringList() << 2 << QStringLiteral("usage");
    QTest::newRow("no pack") << QStringList{QStringLiteral("apply")} << 2 << QStringLiteral("usage");
    QTest::newRow("no class") << QStringList{QStringLiteral("apply"), QStringLiteral("--pack"),
                                             QStringLiteral("@/p.ini")}
                              << 2 << QStringLiteral("usage");
    QTest::newRow("misspelt option") << QStringList{QStringLiteral("apply"), QStringLiteral("--pak"),
                                                    QStringLiteral("@/p.ini"), QStringLiteral("@/A.class")}
                                     << 2 << QStringLiteral("usage");
    QTest::newRow("missing pack") << QStringList{QStringLiteral("apply"), QStringLiteral("--pack"),
                                                 QStringLiteral("@/gone.ini"), QStringLiteral("@/A.class")}
                                  << 1 << QStringLiteral("gone.ini");
    // "@" alone becomes the test folder itself, given as the pack.
    QTest::newRow("pack is a folder") << QStringList{QStringLiteral("apply"), QStringLiteral("--pack"),
                                                     QStringLiteral("@"), QStringLiteral("@/A.class")}
                                      << 1 << QStringLiteral("语言包");
}

void TestCliApply::arguments()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, error);

    const QByteArray original = makeClassBytes({"Start"});
    put(QStringLiteral("A.class"), original);
    put(QStringLiteral("p.ini"), QStringLiteral("[A.class]\nStart=开始\n").toUtf8());
    // Every "@" in every argument is replaced, so "@/p.ini" becomes the pack's full path.
    args.replaceInStrings(QStringLiteral("@"), dir_->path());

    const ProcessResult r = runCli(args);

    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(QString::fromUtf8(r.err).contains(error), r.err.constData());
    // In every row, whatever the failure, the class keeps its bytes and gets no backup.
    QCOMPARE(readFile(path(QStringLiteral("A.class"))), original);
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("A.class.bak"))));
}

void TestCliApply::packThatCannotBeRead_data()
{
    QTest::addColumn<BadFile>("kind");
    QTest::newRow("a folder named like the pack") << BadFile::Folder;
    QTest::newRow("a named pipe") << BadFile::Fifo;
    QTest::newRow("bigger than a pack can be") << BadFile::TooBig;
    QTest::newRow("unreadable") << BadFile::Unreadable;
}

// A pack that is there but cannot be read stops the command with its reason: it is never taken for a
// pack that names no class.
void TestCliApply::packThatCannotBeRead()
{
    QFETCH(BadFile, kind);
    const QByteArray original = makeClassBytes({"Start"});
    const QString file = put(QStringLiteral("A.class"), original);
    const QString pack = path(QStringLiteral("p.ini"));
    // makeBadFile returns a nonempty text when it cannot make this kind of file here; the test is
    // then skipped with that text as its reason. MaxIniFileSize + 1 is one byte past that limit.
    const QString cannot = makeBadFile(kind, pack, QStringLiteral("[A.class]\nStart=开始\n").toUtf8(),
                                       orvane::MaxIniFileSize + 1);
    if (!cannot.isEmpty())
        QSKIP(qPrintable(cannot));

    const ProcessResult r = runCli({QStringLiteral("apply"), QStringLiteral("--pack"), pack, file});

    QCOMPARE(r.exitCode, 1);
    // Nothing at all reaches standard output, not even a totals line.
    QCOMPARE(r.out, QByteArray());
    const QStringList err = linesOf(r.err);
    QCOMPARE(err.size(), 1);
    // The pack is named with the platform's own path separators.
    QVERIFY2(err.first().startsWith(QStringLiteral("orvane-cli: 无法读取语言包【") +
                                    QDir::toNativeSeparators(pack) + QStringLiteral("】：")),
             r.err.constData());
    QCOMPARE(readFile(file), original);
    QVERIFY(!QFileInfo::exists(file + QStringLiteral(".bak")));
}

// One line saved as GBK in a UTF-8 pack is told before anything else, and the pack is still applied.
void TestCliApply::mixedEncodingIsTold()
{
    const QString file = put(QStringLiteral("A.class"), makeClassBytes({"Start"}));
    const QString pack =
        put(QStringLiteral("p.ini"), QStringLiteral("[A.class]\nStart=Go\nQuit=退出\n").toUtf8() +
                                         gb18030(QStringLiteral("Load=载入\n")) +
                                         QStringLiteral("Save=保存\n").toUtf8());

    const ProcessResult r = runCli({QStringLiteral("apply"), QStringLiteral("--pack"), pack, file});

    QCOMPARE(r.exitCode, 0);
    QCOMPARE(linesOf(r.out).first(), QStringLiteral("语言包【p.ini】不是有效的UTF-8：第4行不是UTF-8编码，"
                                                    "整个文件已按GB18030读取，请检查该文件的编码"));
    // The warning does not stop the pack from being applied.
    QCOMPARE(readFile(file), makeClassBytes({"Go"}));
}

void TestCliApply::appliedClassRunsOnTheJvm()
{
    const QString java = QStandardPaths::findExecutable(QStringLiteral("java"));
    if (java.isEmpty())
        QSKIP("no java on this machine");
    // The three system properties ask the JVM to write its output as UTF-8, so the translated
    // lines can be compared as UTF-8 text.
    const QStringList javaArgs = {QStringLiteral("-Dfile.encoding=UTF-8"),
                                  QStringLiteral("-Dsun.stdout.encoding=UTF-8"),
                                  QStringLiteral("-Dstdout.encoding=UTF-8"),
                                  QStringLiteral("-cp"),
                                  dir_->path(),
                                  QStringLiteral("ModTexts")};
    // Copies a prebuilt class from the test data into the test folder, which is the classpath
    // given above.
    const QString file =
        put(QStringLiteral("ModTexts.class"), readFile(dataPath(QStringLiteral("java/ModTexts.class"))));

    const ProcessResult before = runProgram(java, javaArgs);
    QCOMPARE(before.exitCode, 0);
    const QStringList original = linesOf(before.out);
    QCOMPARE(original.size(), 9);
    QCOMPARE(original[0], QStringLiteral("Start"));

    // An empty translation empties the string; blanks and backslashes inside texts stay as they are.
    const QString pack =
        put(QStringLiteral("p.ini"), QStringLiteral("[ModTexts.class]\n"
                                                    "Start=开始\n"
                                                    "Press a key=按任意键\n"
                                                    "Iron Sword=\n"
                                                    "Open the gate=打开大门\n"
                                                    "Name:\tSteve=名字：\t史蒂夫\n"
                                                    "Saves in C:\\Games\\World=存档位于 C:\\游戏\n"
                                                    "Café=咖啡馆\n")
                                         .toUtf8());
    // Seven rows, all found: in these unquoted rows the tab and the single backslashes are taken
    // as written.
    const ProcessResult applied = runCli({QStringLiteral("apply"), QStringLiteral("--pack"), pack, file});
    QCOMPARE(applied.exitCode, 0);
    QCOMPARE(linesOf(applied.out).last(), QStringLiteral("语言文本总计7处，其中汉化成功7处！"));

    const ProcessResult after = runProgram(java, javaArgs);
    QVERIFY2(after.exitCode == 0, after.err.constData());
    QStringList expected = original;
    expected[0] = QStringLiteral("开始");
    expected[2] = QStringLiteral("按任意键");
    // The emptied Iron Sword string prints as an empty line.
    expected[3] = QString();
    expected[4] = QStringLiteral("打开大门");
    expected[5] = QStringLiteral("名字：\t史蒂夫");
    expected[6] = QStringLiteral("存档位于 C:\\游戏");
    expected[7] = QStringLiteral("咖啡馆");
    QCOMPARE(linesOf(after.out), expected);
}

// A class that prints "Start" and finds a class by it, in a method of 65,535 bytes of code: the
// display load given a constant of its own past entry 255 becomes an ldc_w, one byte more than a
// method may hold.
QByteArray fullMethodClass()
{
    ClassBuilder b;
    const int start = b.string(b.utf8("Start"));
    // Tag 9 is a field reference in the class file format; here it is System.out, which getstatic
    // needs.
    const int out = b.raw(9, u2(b.classNamed("java/lang/System")) +
                                 u2(b.nameAndType(b.utf8("out"), b.utf8("Ljava/io/PrintStream;"))));
    const int println = b.methodref(b.classNamed("java/io/PrintStream"),
                                    b.nameAndType(b.utf8("println"), b.utf8("(Ljava/lang/String;)V")));
    const int forName =
        b.methodref(b.classNamed("java/lang/Class"),
                    b.nameAndType(b.utf8("forName"), b.utf8("(Ljava/lang/String;)Ljava/lang/Class;")));
    // Integer constants, each with a different value, fill the pool to 300 entries, so a constant
    // added later gets an index above 255, which a one-byte ldc cannot name.
    while (b.poolCount() < 300)
        b.integer(quint32(b.poolCount()));
    QByteArray code;
    // Appends the opcode byte, then its operand bytes.
    const auto op = [&code](int opcode, const QByteArray &operands = {}) { code += char(opcode) + operands; };
    op(0xB2, u2(out));                                       // getstatic System.out
    op(0x12, QByteArray(1, char(start)));                    // ldc "Start"
    op(0xB6, u2(println));                                   // invokevirtual println
    // This second load feeds Class.forName and must keep Start. The display load before println is
    // the one that would need a constant of its own.
    op(0x12, QByteArray(1, char(start)));                    // ldc "Start"
    op(0xB8, u2(forName));                                   // invokestatic Class.forName
    op(0x57);                                                // pop
    // The instructions so far take 14 bytes: getstatic 3, ldc 2, invokevirtual 3, ldc 2,
    // invokestatic 3 and pop 1. So 65535 - 1 - 14 = 65520 nops, and the one-byte return brings the
    // total to exactly 65535.
    code += QByteArray(65535 - 1 - code.size(), char(0x00)); // nop
    op(0xB1);                                                // return
    b.method(b.utf8("run"), b.utf8("(I)V"), {b.codeAttribute(code, {}, {})});
    return b.build();
}

void TestCliApply::displayLoadsThatCannotMoveAreTold()
{
    const QByteArray original = fullMethodClass();
    const QString cls = put(u"Built.class"_qs, original);
    const QString pack = put(u"p.ini"_qs, "[Built.class]\nStart=开始\n");
    // The expected reason: a method of 65536 bytes, one more than allowed.
    const QString why = u"无法只替换显示处的文本（方法run(I)V的代码将有65536字节，超过65535字节）"_qs;

    // check finds what apply would refuse.
    const ProcessResult check = runCli({u"check"_qs, u"--pack"_qs, pack, cls});
    // check reports the refusal and exits with 3.
    QCOMPARE(check.exitCode, 3);
    // One tab-separated line: class path, class name, text, then the reason.
    QCOMPARE(linesOf(check.out), QStringList{cls + u"\tBuilt.class\tStart\t"_qs + why + u"，未替换"_qs});

    // apply and localise say why, and fail: the row was not translated.
    const QString logged = u"【Built.class】"_qs + why + u"，未汉化 Start"_qs;
    for (const QStringList &call : {QStringList{u"apply"_qs, u"--pack"_qs, pack, cls},
                                    QStringList{u"localise"_qs, u"--pack"_qs, pack, dir_->path()}}) {
        const ProcessResult r = runCli(call);
        QCOMPARE(r.exitCode, 1);
        // The line may come on either stream, with the program's prefix when on standard error, so
        // both streams are searched.
        const QStringList lines = linesOf(r.out) + linesOf(r.err);
        QVERIFY2(lines.contains(logged) || lines.contains(u"orvane-cli: "_qs + logged),
                 qPrintable(lines.join(u'\n')));
        // Neither apply nor localise writes the class.
        QCOMPARE(readFile(cls), original);
    }
}

// Builds main with a core application and no GUI to run every test slot.
QTEST_GUILESS_MAIN(TestCliApply)
#include "tst_cli_apply.moc"
