// What the code does with each string, on the command line and against a pack: 'strings --uses' with
// its sixth and seventh columns, and the guard that keeps a string the code only finds something by
// (here a class name handed to Class.forName) from every pack row — apply, check — and from
// 'replace' without --force, while a translator typing a text is asked first.

#include "RecordingPort.h"
#include "TestSupport.h"
#include "session/ClassSession.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace orvane;
using namespace orvane::test;

namespace
{

// The line of `strings --uses` whose text column is `text`, split into its columns.
QStringList columnsOf(const QStringList &lines, const QString &text)
{
    for (const QString &line : lines) {
        const QStringList columns = line.split(u'\t');
        if (columns.size() > 3 && columns[3] == text)
            return columns;
    }
    return {};
}

} // namespace

class TestCliUses : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase();
    void init();

    void stringsWithUses_data();
    void stringsWithUses();
    void packRowsKeepGuardedStrings();
    void neededTextsKeepTheirText();
    void replaceNeedsForce();
    void typedTextIsAskedAbout_data();
    void typedTextIsAskedAbout();
    void displayLoadsGetTheirOwnConstant();
    void textsGivenThemselvesKeepTheClass_data();
    void textsGivenThemselvesKeepTheClass();
    void ownConstantsUndoneInAnyOrder_data();
    void ownConstantsUndoneInAnyOrder();
    void badLineOfUserConsumersIsTold();

  private:
    QString javac_;
    QTemporaryDir compiled_;
    QByteArray classBytes_;
    std::unique_ptr<QTemporaryDir> dir_;
    QString classPath_;
};

void TestCliUses::initTestCase()
{
    javac_ = QStandardPaths::findExecutable(QStringLiteral("javac"));
    if (javac_.isEmpty())
        return;
    QVERIFY(compiled_.isValid());
    const ProcessResult r =
        runProgram(javac_, {QStringLiteral("--release"), QStringLiteral("8"), QStringLiteral("-d"),
                            compiled_.path(), dataPath(QStringLiteral("java/uses-guard/Guarded.java"))});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    classBytes_ = readFile(compiled_.filePath(QStringLiteral("Guarded.class")));
    QVERIFY(!classBytes_.isEmpty());
}

void TestCliUses::init()
{
    if (javac_.isEmpty())
        QSKIP("javac is not on PATH");
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    classPath_ = dir_->filePath(QStringLiteral("Guarded.class"));
    QVERIFY(writeFile(classPath_, classBytes_));
}

void TestCliUses::stringsWithUses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("uses");
    QTest::addColumn<QString>("consumers");

    QTest::newRow("shown") << u"Hello there"_qs << u"文本"_qs << u"界面"_qs
                           << u"java/io/PrintStream.println(Ljava/lang/String;)V 参数1"_qs;
    QTest::newRow("found by reflection")
        << u"Loaded Later"_qs << u"文本"_qs << u"反射"_qs
        << u"java/lang/Class.forName(Ljava/lang/String;)Ljava/lang/Class; 参数1"_qs;
    QTest::newRow("shown and a method's name")
        << u"Start"_qs << u"共用"_qs << u"界面,反射"_qs
        << u"java/io/PrintStream.println(Ljava/lang/String;)V 参数1; "
           "java/lang/Class.getMethod(Ljava/lang/String;[Ljava/lang/Class;)Ljava/lang/reflect/Method; 参数1"_qs;
    QTest::newRow("a name") << u"main"_qs << u"名称"_qs << QString() << QString();
}

void TestCliUses::stringsWithUses()
{
    QFETCH(QString, text);
    QFETCH(QString, kind);
    QFETCH(QString, uses);
    QFETCH(QString, consumers);
    const ProcessResult withUses = runCli({QStringLiteral("strings"), QStringLiteral("--uses"), classPath_});
    QCOMPARE(withUses.exitCode, 0);
    const ProcessResult withKinds =
        runCli({QStringLiteral("strings"), QStringLiteral("--kinds"), classPath_});
    const QStringList columns = columnsOf(linesOf(withUses.out), text);
    QCOMPARE(columns.size(), 7);
    QCOMPARE(columns[4], kind);
    QCOMPARE(columns[5], uses);
    QCOMPARE(columns[6], consumers);
    // The columns of --kinds stand unchanged before them.
    QCOMPARE(columns.mid(0, 5), columnsOf(linesOf(withKinds.out), text));
}

void TestCliUses::packRowsKeepGuardedStrings()
{
    const QString pack = dir_->filePath(QStringLiteral("p.ini"));
    QVERIFY(writeFile(
        pack, "[Guarded.class]\nHello there=你好\nLoaded Later=稍后加载\nStart=开始\nQuiet mode=安静模式\n"));

    const ProcessResult check = runCli({QStringLiteral("check"), QStringLiteral("--pack"), pack, classPath_});
    QCOMPARE(linesOf(check.out),
             QStringList{classPath_ +
                         u"\tGuarded.class\tLoaded Later\t只用于反射/注解/键名/资源/代码，不会汉化"_qs});

    const ProcessResult apply = runCli({QStringLiteral("apply"), QStringLiteral("--pack"), pack, classPath_});
    QVERIFY2(linesOf(apply.err).contains(
                 u"orvane-cli: 【Guarded.class】只用于反射/注解/键名/资源/代码，未汉化 Loaded Later"_qs) ||
                 linesOf(apply.out).contains(
                     u"【Guarded.class】只用于反射/注解/键名/资源/代码，未汉化 Loaded Later"_qs),
             apply.out.constData());
    const QStringList after = linesOf(runCli({QStringLiteral("strings"), classPath_}).out);
    QCOMPARE(columnsOf(after, u"Loaded Later"_qs).size(), 4); // kept as it was
    QCOMPARE(columnsOf(after, u"你好"_qs).size(), 4);         // the shown text translated

    // The class still finds what it looks up by the kept string, and by the text that is printed and
    // also names the method getMethod finds: only its printing load took the translation.
    const QString java = QStandardPaths::findExecutable(QStringLiteral("java"));
    if (!java.isEmpty()) {
        const ProcessResult run = runProgram(java, {QStringLiteral("-Xverify:all"), QStringLiteral("-cp"),
                                                    dir_->path(), QStringLiteral("Guarded")});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(linesOf(run.out), (QStringList{u"你好"_qs, u"开始"_qs, u"Stop"_qs, u"安静模式"_qs}));
    }

    // Applied again, the pack changes nothing: what is left of the texts whose display loads took a
    // translation is what the code needs as it is.
    const QByteArray applied = readFile(classPath_);
    const ProcessResult again = runCli({QStringLiteral("apply"), QStringLiteral("--pack"), pack, classPath_});
    QCOMPARE(readFile(classPath_), applied);
    const QStringList lines = linesOf(again.out) + linesOf(again.err);
    QVERIFY2(lines.contains(u"【Guarded.class】显示处已是译文，其余只用于代码，未改动 Quiet mode"_qs) ||
                 lines.contains(
                     u"orvane-cli: 【Guarded.class】显示处已是译文，其余只用于代码，未改动 Quiet mode"_qs),
             qPrintable(lines.join(u'\n')));
    QCOMPARE(linesOf(runCli({QStringLiteral("check"), QStringLiteral("--pack"), pack, classPath_}).out)
                 .filter(u"Quiet mode"_qs),
             QStringList{classPath_ +
                         u"\tGuarded.class\tQuiet mode\t显示处已是译文，其余只用于代码，不会改动"_qs});
}

// Texts that read like sentences while the code needs them as they are: an annotation's value (no
// consumer line names its element as text), a config entry's key, a word the code compares, shader
// source. No pack row reaches them, and extract writes none of them nor a text that is shown in one
// place and needed in another; the shown loads of a text an annotation or a compare keeps still take
// the translation.
void TestCliUses::neededTextsKeepTheirText()
{
    QTemporaryDir compiled;
    QVERIFY(compiled.isValid());
    QStringList sources;
    for (QDirIterator it(dataPath(QStringLiteral("java/uses-guard/needed")), {QStringLiteral("*.java")},
                         QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();)
        sources.append(it.next());
    const ProcessResult built =
        runProgram(javac_, QStringList{QStringLiteral("--release"), QStringLiteral("8"),
                                       QStringLiteral("-nowarn"), QStringLiteral("-d"), compiled.path()} +
                               sources);
    QVERIFY2(built.exitCode == 0, built.err.constData());
    const QString needed = compiled.filePath(QStringLiteral("Needed.class"));
    const QByteArray original = readFile(needed);

    const ProcessResult extract = runCli({QStringLiteral("extract"), compiled.path()});
    QCOMPARE(extract.exitCode, 0);
    const QString pack = QString::fromUtf8(extract.out);
    QVERIFY2(pack.contains(u"Whether the crystal glows at night="_qs), extract.out.constData());
    for (const QString &kept : {u"Shows how brightly the crystal glows"_qs, u"Glow At Night"_qs,
                                u"Infinity"_qs, u"uniform vec4 GlowColour;"_qs})
        QVERIFY2(!pack.contains(kept), qPrintable(kept + u" in the pack:\n"_qs + pack));

    const QString rows = dir_->filePath(QStringLiteral("needed.ini"));
    QVERIFY(writeFile(rows, "[Needed.class]\nShows how brightly the crystal glows=水晶有多亮\n"
                            "Glow At Night=夜间发光\nInfinity=无限\n"
                            "Whether the crystal glows at night=水晶是否在夜间发光\n"));
    const ProcessResult check = runCli({QStringLiteral("check"), QStringLiteral("--pack"), rows, needed});
    QCOMPARE(linesOf(check.out), QStringList{needed + u"\tNeeded.class\tGlow At Night\t"
                                                      u"只用于反射/注解/键名/资源/代码，不会汉化"_qs});
    // A module changes every load of a text in the class or in its method: a text that method also
    // needs as it is stays out, with a line saying so.
    const QString module = dir_->filePath(QStringLiteral("needed.json"));
    const ProcessResult exported = runCli({QStringLiteral("export"), QStringLiteral("--module"), module,
                                           QStringLiteral("--pack"), rows, compiled.path()});
    const QString written = QString::fromUtf8(readFile(module));
    QVERIFY2(written.contains(u"水晶是否在夜间发光"_qs) && written.contains(u"水晶有多亮"_qs),
             exported.err.constData());
    QVERIFY2(!written.contains(u"Infinity"_qs) && !written.contains(u"Glow At Night"_qs),
             qPrintable(written));
    QVERIFY2(linesOf(exported.out)
                 .contains(u"【Needed.class】代码按原文使用该文本，模块会一并替换，未写入模块 Infinity"_qs),
             exported.out.constData());

    const ProcessResult apply = runCli({QStringLiteral("apply"), QStringLiteral("--pack"), rows, needed});
    QVERIFY(readFile(needed) != original);
    const QString java = QStandardPaths::findExecutable(QStringLiteral("java"));
    if (java.isEmpty())
        return;
    const ProcessResult run =
        runProgram(java, {QStringLiteral("-Xverify:all"), QStringLiteral("-cp"), compiled.path(),
                          QStringLiteral("Needed"), QStringLiteral("Infinity")});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QCOMPARE(linesOf(run.out), (QStringList{u"comment 水晶是否在夜间发光"_qs, u"key Glow At Night"_qs,
                                            u"水晶有多亮"_qs, u"Shows how brightly the crystal glows"_qs,
                                            u"无限"_qs, u"true"_qs, u"2 lines"_qs}));
}

void TestCliUses::badLineOfUserConsumersIsTold()
{
    // The user teaches that the class name handed to Class.forName is shown; a line after it is no
    // consumer line at all.
    QTemporaryDir config;
    QVERIFY(QDir().mkpath(config.filePath(u"Orvane"_qs)));
    const QString userFile = config.filePath(u"Orvane/consumers.txt"_qs);
    QVERIFY(writeFile(userFile, "java/lang/Class forName * 0 display\nHello there\n"));
    const QByteArray sharedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    const ProcessResult r = runCli({QStringLiteral("strings"), QStringLiteral("--uses"), classPath_});
    qputenv("XDG_CONFIG_HOME", sharedConfig);
    QCOMPARE(r.exitCode, 0);
    // The bad line is named with its reason; the good line is kept.
    QCOMPARE(linesOf(r.err),
             QStringList{u"orvane-cli: "_qs + userFile +
                         u"第2行：应有5项（类 方法 描述符 参数 用途），这一行有2项，该行未采用"_qs});
    QCOMPARE(columnsOf(linesOf(r.out), u"Loaded Later"_qs).value(5), u"界面"_qs);
    QCOMPARE(columnsOf(linesOf(r.out), u"Hello there"_qs).value(5), u"界面"_qs);
}

void TestCliUses::replaceNeedsForce()
{
    const int number =
        columnsOf(linesOf(runCli({QStringLiteral("strings"), classPath_}).out), u"Loaded Later"_qs)
            .value(0)
            .toInt();
    QVERIFY(number > 0);
    const ProcessResult refused =
        runCli({QStringLiteral("replace"), classPath_, QString::number(number), QStringLiteral("稍后")});
    QCOMPARE(refused.exitCode, 1);
    QCOMPARE(
        linesOf(refused.err),
        QStringList{
            u"orvane-cli: 第 %1 "
            u"个字符串：该字符串只用于反射/注解/键名/资源/代码，代码按原文查找它，替换后MOD可能无法运行。"
            "加 --force 仍然替换，未替换"_qs.arg(number)});
    QCOMPARE(readFile(classPath_), classBytes_);
    const ProcessResult forced = runCli({QStringLiteral("replace"), QStringLiteral("--force"), classPath_,
                                         QString::number(number), QStringLiteral("稍后")});
    QCOMPARE(forced.exitCode, 0);
    QVERIFY(readFile(classPath_) != classBytes_);
}

void TestCliUses::typedTextIsAskedAbout_data()
{
    QTest::addColumn<QList<Answer>>("answers");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("no") << QList<Answer>{Answer::No} << false;
    QTest::newRow("yes") << QList<Answer>{Answer::Yes} << true;
}

void TestCliUses::typedTextIsAskedAbout()
{
    QFETCH(QList<Answer>, answers);
    QFETCH(bool, replaced);
    RecordingPort port;
    port.answers = answers;
    ClassSession session(port);
    QCOMPARE(session.OpenClassFile(classPath_), OpenOutcome::Loaded);
    int guarded = -1, shown = -1;
    for (int i = 0; i < session.StringEntries.size(); ++i) {
        if (session.StringEntries[i].Text == u"Loaded Later")
            guarded = i;
        if (session.StringEntries[i].Text == u"Hello there")
            shown = i;
    }
    QVERIFY(guarded >= 0 && shown >= 0);
    session.ReplaceCommand(session.RowOfEntry(guarded), QStringLiteral("稍后"));
    QCOMPARE(
        port.questions,
        QStringList{
            u"该字符串只用于反射/注解/键名/资源/代码，代码按原文查找它，替换后MOD可能无法运行。仍然替换吗？"_qs});
    QCOMPARE(session.StringEntries[guarded].Replaced, replaced);
    // A shown text is replaced without a question.
    port.questions.clear();
    session.ReplaceCommand(session.RowOfEntry(shown), QStringLiteral("你好"));
    QVERIFY(port.questions.isEmpty());
    QVERIFY(session.StringEntries[shown].Replaced);
}

void TestCliUses::displayLoadsGetTheirOwnConstant()
{
    RecordingPort port;
    ClassSession session(port);
    QCOMPARE(session.OpenClassFile(classPath_), OpenOutcome::Loaded);
    int start = -1;
    for (int i = 0; i < session.StringEntries.size(); ++i) {
        if (session.StringEntries[i].Text == u"Start")
            start = i;
    }
    QVERIFY(start >= 0);
    QVERIFY(session.needsOwnConstant(start));
    QVERIFY(session.ReplaceEntry(start, QStringLiteral("开始")));
    QVERIFY(session.hasOwnConstant(start));
    // Replaced again, the text's own constant takes the new text.
    QVERIFY(session.ReplaceEntry(start, QStringLiteral("开始吧")));
    QVERIFY(session.SaveClassFile(SaveCaller::SaveButton));
    const QString java = QStandardPaths::findExecutable(QStringLiteral("java"));
    if (!java.isEmpty()) {
        const ProcessResult run = runProgram(java, {QStringLiteral("-Xverify:all"), QStringLiteral("-cp"),
                                                    dir_->path(), QStringLiteral("Guarded")});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(linesOf(run.out),
                 (QStringList{u"Hello there"_qs, u"开始吧"_qs, u"Stop"_qs, u"Quiet mode"_qs}));
    }
    // Undo gives back the class as it was opened, and the row lists its own text again.
    QVERIFY(session.RestoreEntry(start));
    QVERIFY(!session.hasOwnConstant(start));
    QCOMPARE(session.ClassHexText.bytes(), classBytes_);
    QCOMPARE(session.StringEntries[start].Text, u"Start"_qs);
}

void TestCliUses::textsGivenThemselvesKeepTheClass_data()
{
    QTest::addColumn<bool>("batch");
    QTest::newRow("one by one") << false;
    QTest::newRow("in one batch") << true;
}

// A text loaded both where it is shown and where the code needs it as it is, given itself, needs no
// constant of its own: the class stays as it was opened, also when a pack gives every text itself.
void TestCliUses::textsGivenThemselvesKeepTheClass()
{
    QFETCH(bool, batch);
    RecordingPort port;
    ClassSession session(port);
    QCOMPARE(session.OpenClassFile(classPath_), OpenOutcome::Loaded);
    QList<std::pair<int, QString>> sequence;
    int start = -1;
    for (int i = 0; i < session.StringEntries.size(); ++i) {
        const StringEntry &e = session.StringEntries[i];
        if (e.Text == u"Start")
            start = i;
        if (e.Text == u"Start" || e.Text == u"Quiet mode" || e.Text == u"Hello there")
            sequence.append({i, e.Text});
    }
    QCOMPARE(sequence.size(), 3);
    QVERIFY(session.needsOwnConstant(start));
    if (batch) {
        for (const Replaced &replaced : session.ReplaceEntries(sequence))
            QVERIFY(replaced);
    } else {
        for (const auto &[entry, text] : std::as_const(sequence))
            QVERIFY(session.ReplaceEntry(entry, text));
    }
    QCOMPARE(session.ClassHexText.bytes(), classBytes_);
    QVERIFY(!session.hasOwnConstant(start));
    // Another text still goes to the display loads alone.
    QVERIFY(session.ReplaceEntry(start, QStringLiteral("开始")));
    QVERIFY(session.hasOwnConstant(start));

    // The same through a pack: nothing to save, no backup.
    const QString pack = dir_->filePath(QStringLiteral("p.ini"));
    QVERIFY(
        writeFile(pack, "[Guarded.class]\nStart=Start\nQuiet mode=Quiet mode\nHello there=Hello there\n"));
    const ProcessResult apply = runCli({QStringLiteral("apply"), QStringLiteral("--pack"), pack, classPath_});
    QCOMPARE(apply.exitCode, 0);
    QVERIFY2(linesOf(apply.out).contains(u"【Guarded.class】没有变化，未保存"_qs), apply.out.constData());
    QCOMPARE(readFile(classPath_), classBytes_);
    QVERIFY(!QFileInfo::exists(classPath_ + u".bak"_qs));
}

void TestCliUses::ownConstantsUndoneInAnyOrder_data()
{
    QTest::addColumn<bool>("firstUndoneFirst");
    QTest::newRow("the first made undone first") << true;
    QTest::newRow("the last made undone first") << false;
}

void TestCliUses::ownConstantsUndoneInAnyOrder()
{
    QFETCH(bool, firstUndoneFirst);
    RecordingPort port;
    ClassSession session(port);
    QCOMPARE(session.OpenClassFile(classPath_), OpenOutcome::Loaded);
    QHash<QString, int> entries;
    for (int i = 0; i < session.StringEntries.size(); ++i)
        entries.insert(session.StringEntries[i].Text, i);
    const int start = entries.value(u"Start"_qs, -1), stop = entries.value(u"Stop"_qs, -1);
    QVERIFY(start >= 0 && stop >= 0);
    QVERIFY(session.ReplaceEntry(start, QStringLiteral("开始")));
    QVERIFY(session.ReplaceEntry(stop, QStringLiteral("停止")));
    const QByteArray both = session.ClassHexText.bytes();
    // Undoing one leaves the class as if only the other had been made, whichever it is: the other's
    // constant moved down in the pool and is still the one its loads load.
    const int first = firstUndoneFirst ? start : stop;
    const int second = firstUndoneFirst ? stop : start;
    QVERIFY(session.RestoreEntry(first));
    QVERIFY(session.SaveClassFile(SaveCaller::SaveButton));
    const QString java = QStandardPaths::findExecutable(QStringLiteral("java"));
    if (!java.isEmpty()) {
        const ProcessResult run = runProgram(java, {QStringLiteral("-Xverify:all"), QStringLiteral("-cp"),
                                                    dir_->path(), QStringLiteral("Guarded")});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(linesOf(run.out), (QStringList{u"Hello there"_qs, first == start ? u"Start"_qs : u"开始"_qs,
                                                first == stop ? u"Stop"_qs : u"停止"_qs, u"Quiet mode"_qs}));
    }
    // The one left can still take another text, and its undo gives back the opened bytes.
    QVERIFY(session.ReplaceEntry(second, QStringLiteral("又一个")));
    QVERIFY(session.ClassHexText.bytes() != both);
    QVERIFY(session.RestoreEntry(second));
    QCOMPARE(session.ClassHexText.bytes(), classBytes_);
}

QTEST_GUILESS_MAIN(TestCliUses)
#include "tst_cli_uses.moc"
