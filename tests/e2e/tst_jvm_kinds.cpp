// Every class the session writes stays a class the JVM runs: the committed fixtures and a small mod
// compiled here for Java 8 and 11 get every text, shared, unused and recipe string translated, are
// saved, and are loaded, verified, linked and initialised by a real JVM; and a shared string split
// through the session prints its translation while the member it names is still found.

#include "FixtureCopy.h"
#include "RecordingPort.h"
#include "TestSupport.h"
#include "session/ClassSession.h"

#include <QDir>
#include <QDirIterator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace orvane;
using namespace orvane::test;

namespace
{

using Replacements = QList<std::pair<QString, QString>>; // listed text → replacement

// The class names of the .class files under `root`, as Class.forName takes them.
QStringList classNamesUnder(const QString &root)
{
    // Each path relative to root loses its six-character .class ending and has its slashes turned
    // into dots, so pkg/Foo$Bar.class becomes pkg.Foo$Bar; module-info is skipped as it names no
    // class to load, and the sort fixes the order the expected output follows.
    QStringList names;
    QDirIterator it(root, {QStringLiteral("*.class")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = QDir(root).relativeFilePath(it.next());
        if (!relative.endsWith(u"module-info.class"))
            names.append(relative.chopped(6).replace(u'/', u'.'));
    }
    names.sort();
    return names;
}

} // namespace

// Registered so Replacements can be a QTest data column.
Q_DECLARE_METATYPE(Replacements)

class TestJvmKinds : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase();

    void translatedClassesLoad_data();
    void translatedClassesLoad();
    void splitThroughTheSessionRuns_data();
    void splitThroughTheSessionRuns();

  private:
    // Runs java with the JVM checking every class; the lines it printed, or none when it failed.
    ProcessResult runJava(const QStringList &classPath, const QStringList &args);
    // javac into `out`; false (with a warning) when it fails.
    bool compile(const QString &release, const QStringList &sources, const QString &out);

    QString java_, javac_;
};

void TestJvmKinds::initTestCase()
{
    // Either is empty when not on PATH, and each test that needs it skips.
    java_ = QStandardPaths::findExecutable(QStringLiteral("java"));
    javac_ = QStandardPaths::findExecutable(QStringLiteral("javac"));
    // KindTexts's own configuration comment annotation, taught as a user teaches it.
    QVERIFY(teachConsumers("KindTexts$Comment\tcomment\t@\t*\tconfig\n"));
}

ProcessResult TestJvmKinds::runJava(const QStringList &classPath, const QStringList &args)
{
    // -Xverify:all makes the JVM verify every class it loads, and the class path entries are
    // joined with the platform's separator, a colon on Unix and a semicolon on Windows.
    const ProcessResult r =
        runProgram(java_, QStringList{QStringLiteral("-Xverify:all"), QStringLiteral("-Dfile.encoding=UTF-8"),
                                      QStringLiteral("-Dsun.stdout.encoding=UTF-8"),
                                      QStringLiteral("-Dstdout.encoding=UTF-8"), QStringLiteral("-cp"),
                                      classPath.join(QDir::listSeparator())} +
                              args);
    if (r.exitCode != 0)
        qWarning("java ended with %d:\n%s\n%s", r.exitCode, r.out.constData(), r.err.constData());
    return r;
}

bool TestJvmKinds::compile(const QString &release, const QStringList &sources, const QString &out)
{
    // --release fixes both the class file version and the library the sources may use; -g adds the
    // debug tables, so the saved classes carry those attributes too.
    const ProcessResult r = runProgram(
        javac_, QStringList{QStringLiteral("--release"), release, QStringLiteral("-g"),
                            QStringLiteral("-encoding"), QStringLiteral("UTF-8"), QStringLiteral("-d"), out} +
                    sources);
    if (r.exitCode != 0)
        qWarning("javac ended with %d: %s", r.exitCode, r.err.constData());
    return r.exitCode == 0;
}

void TestJvmKinds::translatedClassesLoad_data()
{
    QTest::addColumn<QString>(
        "source"); // committed classes under tests/data/java, or a release to compile for
    QTest::addColumn<bool>("batch");

    // Each source runs twice, once replacing entry by entry and once in one batch, giving six
    // rows.
    for (const bool batch : {false, true}) {
        const char *how = batch ? ", in one batch" : "";
        QTest::addRow("committed fixtures%s", how) << QStringLiteral("fixtures") << batch;
        QTest::addRow("mod compiled for Java 8%s", how) << QStringLiteral("8") << batch;
        QTest::addRow("mod compiled for Java 11%s", how) << QStringLiteral("11") << batch;
    }
}

void TestJvmKinds::translatedClassesLoad()
{
    if (java_.isEmpty() || javac_.isEmpty())
        QSKIP("java and javac are not both on PATH");
    QFETCH(QString, source);
    QFETCH(bool, batch);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // LoadEvery is compiled for Java 8 into a folder of its own, so it is neither opened,
    // translated nor listed among the loaded names.
    const QString loader = dir.filePath(QStringLiteral("loader"));
    const QString classes = dir.filePath(QStringLiteral("classes"));
    QVERIFY(QDir().mkpath(classes));
    QVERIFY(compile(QStringLiteral("8"), {dataPath(QStringLiteral("java/loader/LoadEvery.java"))}, loader));
    if (source == u"fixtures") {
        QDirIterator it(dataPath(QStringLiteral("java")), {QStringLiteral("*.class")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            // Paths are taken relative to the data root, so they start with java/ as copyFixture
            // takes them; module-info is left out as in classNamesUnder.
            const QString relative = QDir(dataPath(QString())).relativeFilePath(it.next());
            if (!relative.endsWith(u"module-info.class"))
                QVERIFY(!copyFixture(relative, classes).isEmpty());
        }
    } else {
        // Every source under java/loading is compiled for the row's release straight into the
        // classes folder.
        QStringList sources;
        QDirIterator it(dataPath(QStringLiteral("java/loading")), {QStringLiteral("*.java")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            sources.append(it.next());
        QVERIFY(compile(source, sources, classes));
    }
    const QStringList names = classNamesUnder(classes);
    QVERIFY(names.size() >= 7);

    int translated = 0, split = 0, recipes = 0;
    QDirIterator it(classes, {QStringLiteral("*.class")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Each class gets its own port and session and is saved in place over its copy.
        RecordingPort port;
        ClassSession session(port);
        QCOMPARE(session.OpenClassFile(path), OpenOutcome::Loaded);
        QList<std::pair<int, QString>> sequence;
        for (int i = 0; i < session.StringEntries.size(); ++i) {
            const StringEntry &e = session.StringEntries[i];
            QVERIFY2(e.Kind != StringKind::Unknown, qPrintable(path));
            // The default text carries the entry's index and an emoji outside the Basic
            // Multilingual Plane; entry 3 gets 译文3号 😀.
            QString text = QStringLiteral("译文%1号 😀").arg(i);
            switch (e.Kind) {
            // A recipe keeps every U+0001 and U+0002 of the original in order, each followed by a
            // middle dot after a leading 译, so Energy: U+0001 FE becomes 译, U+0001, middle dot;
            // these are the slots string concatenation fills from arguments and constants.
            case StringKind::Recipe:
                ++recipes;
                text = QStringLiteral("译");
                for (const QChar c : e.Text) {
                    if (c == QChar(1) || c == QChar(2))
                        text += c + QStringLiteral("·");
                }
                break;
            case StringKind::Shared:
                // Shared entries take the default text and are counted, as at least one must be
                // split.
                ++split;
                break;
            case StringKind::Text:
            case StringKind::Unused:
                // Every fourth entry, 0, 4, 8 and so on, gets the long tail; the others keep the
                // short text.
                if (i % 4 == 0)
                    text += QString(90, u'长'); // more than 255 bytes
                break;
            default:
                // Other kinds are left as they are: continue skips the append.
                continue;
            }
            sequence.append({i, text});
        }
        translated += int(sequence.size());
        // Both ways must succeed for every pair: ReplaceEntries returns one result per pair, each
        // must be true, and the port's status explains a failure.
        if (batch) {
            for (const Replaced &replaced : session.ReplaceEntries(sequence))
                QVERIFY2(replaced, qPrintable(port.status()));
        } else {
            for (const auto &[entry, text] : std::as_const(sequence))
                QVERIFY2(session.ReplaceEntry(entry, text), qPrintable(port.status()));
        }
        QVERIFY(session.SaveClassFile(SaveCaller::SaveButton));
    }
    QVERIFY(translated > 0);
    QVERIFY(split > 0);
    // Only the Java 8 build has no recipe strings, as javac compiles concatenation to recipes from
    // Java 9 on; the fixtures and the Java 11 build must have some.
    QCOMPARE(recipes > 0, source != u"8");

    // The loader and the translated classes share the class path, and every name is passed; the
    // JVM must print ok and the name for each, in that order, and exit 0.
    const ProcessResult r = runJava({loader, classes}, QStringList{QStringLiteral("LoadEvery")} + names);
    QCOMPARE(r.exitCode, 0);
    QStringList expected;
    for (const QString &name : names)
        expected.append(QStringLiteral("ok ") + name);
    QCOMPARE(linesOf(r.out), expected);
}

void TestJvmKinds::splitThroughTheSessionRuns_data()
{
    QTest::addColumn<QString>("fixture"); // a folder under tests/data/java
    QTest::addColumn<QString>("edited");  // the class of it that is edited
    QTest::addColumn<Replacements>("replacements");
    QTest::addColumn<QString>("mainClass");
    QTest::addColumn<QStringList>("printed");

    // Shared by both KindTexts rows; Energy's replacement brings an emoji outside the Basic
    // Multilingual Plane.
    const Replacements texts = {{QStringLiteral("Start"), QStringLiteral("开始")},
                                {QStringLiteral("Energy"), QStringLiteral("能量 😀")},
                                {QStringLiteral("Welcome to the workshop"), QStringLiteral("欢迎来到工坊")}};
    // Edits KindTexts and runs it: the three replaced texts print translated, the other three as
    // they were.
    QTest::newRow("texts and shared strings")
        << QStringLiteral("kinds") << QStringLiteral("KindTexts") << texts << QStringLiteral("KindTexts")
        << QStringList{QStringLiteral("开始"),         QStringLiteral("能量 😀"),
                       QStringLiteral("欢迎来到工坊"), QStringLiteral("Iron Ingot"),
                       QStringLiteral("Gold Ingot"),   QStringLiteral("Unknown metal")};
    // The caller links Start and reflects on Energy by their names, which kept their entries.
    QTest::newRow("members still found by name")
        << QStringLiteral("kinds") << QStringLiteral("KindTexts") << texts << QStringLiteral("KindCaller")
        << QStringList{QStringLiteral("开始"), QStringLiteral("开始"), QStringLiteral("能量 😀"),
                       QStringLiteral("开始")};
    // The last recipe is also the constant whose length the class prints.
    QTest::newRow("recipes")
        << QStringLiteral("recipe") << QStringLiteral("KindRecipe")
        << Replacements{{QStringLiteral("Energy: \u0001 FE"), QStringLiteral("能量：\u0001 FE")},
                        {QStringLiteral("Level \u0001 reached"), QStringLiteral("达到\u0001级")}}
        << QStringLiteral("KindRecipe")
        << QStringList{QStringLiteral("能量：40 FE"), QStringLiteral("Stored 40 FE of \u0001 marked"),
                       QStringLiteral("达到40级"), QStringLiteral("4")};
}

void TestJvmKinds::splitThroughTheSessionRuns()
{
    if (java_.isEmpty())
        QSKIP("java is not on PATH");
    QFETCH(QString, fixture);
    QFETCH(QString, edited);
    QFETCH(Replacements, replacements);
    QFETCH(QString, mainClass);
    QFETCH(QStringList, printed);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dataPath(QStringLiteral("java/") + fixture);
    // Every class of the fixture folder is copied, so the edited class and the one that calls it
    // share the class path.
    for (const QString &name : QDir(folder).entryList({QStringLiteral("*.class")}, QDir::Files))
        QVERIFY(!copyFixture(QStringLiteral("java/%1/%2").arg(fixture, name), dir.path()).isEmpty());
    const QString path = dir.filePath(edited + QStringLiteral(".class"));
    RecordingPort port;
    ClassSession session(port);
    QCOMPARE(session.OpenClassFile(path), OpenOutcome::Loaded);
    for (const auto &[text, replacement] : std::as_const(replacements)) {
        int entry = -1;
        // The last entry with an equal text is taken, since the search does not stop early.
        for (int i = 0; i < session.StringEntries.size(); ++i) {
            if (session.StringEntries[i].Text == text)
                entry = i;
        }
        QVERIFY2(entry >= 0, qPrintable(text));
        // ReplaceCommand takes a row of the list, not an entry index, so RowOfEntry turns one into
        // the other; its success is read back from the entry's Replaced flag.
        session.ReplaceCommand(session.RowOfEntry(entry), replacement);
        QVERIFY2(session.StringEntries[entry].Replaced, qPrintable(port.status()));
    }
    // No question may be put through the port, so splitting a shared string and editing recipes go
    // through without asking.
    QVERIFY(port.questions.isEmpty());
    QVERIFY(session.SaveClassFile(SaveCaller::SaveButton));

    // Only the folder with the saved classes is on the class path, and the main class's printed
    // lines must match the row exactly.
    const ProcessResult r = runJava({dir.path()}, {mainClass});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(linesOf(r.out), printed);
}

QTEST_GUILESS_MAIN(TestJvmKinds)
#include "tst_jvm_kinds.moc"
