// How well the uses of strings match what mods do with them: stand-ins of the game's and libraries'
// APIs under their real names, in each naming a mod's jar is compiled against (Mojang's names, SRG ids,
// intermediary ids, MCP names), and small mods using them, are compiled here; each text of a mod is
// marked in its source with the uses it has (`"Quit"/*界面*/`), and the walk with the shipped consumers
// must find exactly those. Also the user's own consumer file: a line of it teaches a helper of the
// mod's own, and a bad line is reported by file and line.

#include "TestSupport.h"
#include "classfile/ClassReader.h"
#include "classfile/Consumers.h"
#include "classfile/StringCodec.h"
#include "classfile/StringUses.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <tuple>

using namespace orvane;
using namespace orvane::test;

namespace
{

// A child run of this program (see main) prints the uses of the texts of the classes under this folder,
// as the program's consumers give them, and why the user's consumer file was left out.
constexpr char kChildClasses[] = "ORVANE_TEST_USES_CHILD_CLASSES";

// One naming a mod is compiled against: its folder under tests/data/java/uses, the Java release a mod
// of those versions is built for, and the package of the mod's own classes.
struct Naming {
    const char *folder;
    const char *release;
    const char *modPackage;
};
constexpr Naming kNamings[] = {
    {"mojang", "17", "com/example/mojang"},
    {"srg", "17", "com/example/srg"},
    {"intermediary", "17", "com/example/fabric"},
    {"mcp", "8", "com/example/legacy"},
};

// A text's mark: the uses it has, and where the walk is known to find others, what it finds and why.
struct Mark {
    StringUses uses = 0;
    StringUses walkFinds = 0;
    QString why;
};

// A text of a mod: its mark, and the uses the walk found.
struct Row {
    QString naming;
    QString text;
    Mark mark;
    StringUses found = 0;
};

QString javaUnescape(const QString &literal)
{
    QString text;
    for (qsizetype i = 0; i < literal.size(); ++i) {
        if (literal[i] != u'\\' || i + 1 == literal.size()) {
            text += literal[i];
            continue;
        }
        const QChar next = literal[++i];
        text += next == u'n' ? QChar(u'\n') : next == u't' ? QChar(u'\t') : next;
    }
    return text;
}

// The uses a mark's words name ("界面,日志"); false when a word names no use.
bool usesOf(const QString &words, StringUses &uses)
{
    for (const QString &word : words.split(u',', Qt::SkipEmptyParts)) {
        const StringUse use = StringUseFromWord(word.trimmed());
        if (!use)
            return false;
        uses |= use;
    }
    return true;
}

// The marked texts of the Java sources under `folder`: each literal followed by a comment of its uses
// (`/*界面*/`), or of its uses, what the walk finds instead and why (`/*界面 | 未知: why*/`). A text
// marked more than once has the union of its marks. Fails on a mark that names no use.
bool readMarks(const QString &folder, QHash<QString, Mark> &marks)
{
    static const QRegularExpression marked(
        QStringLiteral("\"((?:[^\"\\\\\\n]|\\\\.)*)\"\\s*/\\*([^*]*)\\*/"));
    for (QDirIterator it(folder, {QStringLiteral("*.java")}, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString path = it.next();
        const QString source = QString::fromUtf8(readFile(path));
        for (auto m = marked.globalMatch(source); m.hasNext();) {
            const QRegularExpressionMatch match = m.next();
            const QString comment = match.captured(2);
            const qsizetype bar = comment.indexOf(u'|');
            const qsizetype colon = comment.indexOf(u':', bar);
            Mark &mark = marks[javaUnescape(match.captured(1))];
            bool named = usesOf(comment.left(bar), mark.uses);
            if (bar >= 0) {
                named = named && colon > bar && usesOf(comment.mid(bar + 1, colon - bar - 1), mark.walkFinds);
                mark.why = comment.mid(colon + 1).trimmed();
            }
            if (!named) {
                qWarning("%s: the mark “%s” names no use", qPrintable(path), qPrintable(comment));
                return false;
            }
        }
    }
    return true;
}

// The uses of every text of the classes under `folder`, as the walk finds them with `consumers`; a
// text in several classes has the union of its uses.
QHash<QString, StringUses> usesOfTexts(const QString &folder, const ConsumerTable &consumers)
{
    QHash<QString, StringUses> texts;
    for (QDirIterator it(folder, {QStringLiteral("*.class")}, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();) {
        const QByteArray bytes = readFile(it.next());
        const ClassStructure structure = ReadClassStructure(bytes);
        if (!structure.wellFormed) {
            qWarning("%s: %s", qPrintable(it.filePath()), qPrintable(structure.problem));
            continue;
        }
        const std::vector<EntryUses> uses = UsesOfStrings(bytes, structure, consumers);
        for (const int index : structure.utf8Indexes) {
            if (!(structure.pool[index].uses & UsedAsText))
                continue;
            const QString text = DecodeModifiedUtf8(structure.utf8Bytes(bytes, index));
            texts[text] |= size_t(index) < uses.size() ? uses[size_t(index)].uses : StringUses(0);
        }
    }
    return texts;
}

QString labelOf(StringUses uses)
{
    return uses ? StringUsesLabel(uses) : QStringLiteral("（无）");
}

// What a child run prints: a line "text<TAB>uses" for each text, and "problem<TAB>why" for each problem.
int runChild()
{
    const QString folder = qEnvironmentVariable(kChildClasses);
    const QHash<QString, StringUses> texts = usesOfTexts(folder, ProgramConsumers());
    QByteArray out;
    for (auto it = texts.cbegin(); it != texts.cend(); ++it)
        out += it.key().toUtf8() + '\t' + StringUsesLabel(it.value()).toUtf8() + '\n';
    for (const QString &problem : ProgramConsumerProblems())
        out += "problem\t" + problem.toUtf8() + '\n';
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    return 0;
}

} // namespace

class TestStringUsesAccuracy : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase();

    void textHasItsUses_data();
    void textHasItsUses();
    void displayTextsAreFound();
    void userFileTeachesAConsumer_data();
    void userFileTeachesAConsumer();

  private:
    bool compile(const QString &release, const QStringList &folders, const QString &out);

    QString javac_;
    QTemporaryDir classes_;
    QList<Row> rows_;
};

bool TestStringUsesAccuracy::compile(const QString &release, const QStringList &folders, const QString &out)
{
    QStringList sources;
    for (const QString &folder : folders) {
        for (QDirIterator it(dataPath(QStringLiteral("java/uses/") + folder), {QStringLiteral("*.java")},
                             QDir::Files, QDirIterator::Subdirectories);
             it.hasNext();)
            sources.append(it.next());
    }
    // A concatenation is built with StringBuilder whatever the release, as mods built for Java 8 do;
    // each piece of it stays a text of its own, so each can carry its mark.
    const ProcessResult r = runProgram(
        javac_, QStringList{QStringLiteral("--release"), release, QStringLiteral("-XDstringConcat=inline"),
                            QStringLiteral("-encoding"), QStringLiteral("UTF-8"), QStringLiteral("-nowarn"),
                            QStringLiteral("-d"), out} +
                    sources);
    if (r.exitCode != 0)
        qWarning("javac ended with %d: %s", r.exitCode, r.err.constData());
    return r.exitCode == 0;
}

void TestStringUsesAccuracy::initTestCase()
{
    javac_ = QStandardPaths::findExecutable(QStringLiteral("javac"));
    if (javac_.isEmpty())
        QSKIP("javac is not on PATH");
    QVERIFY(classes_.isValid());
    const ConsumerTable &consumers = ProgramConsumers();
    QVERIFY2(!consumers.isEmpty(), qPrintable(ProgramConsumerProblems().join(u'\n')));
    for (const Naming &naming : kNamings) {
        const QString folder = QString::fromLatin1(naming.folder);
        const QString out = classes_.filePath(folder);
        QVERIFY(compile(QString::fromLatin1(naming.release), {QStringLiteral("lib"), folder}, out));
        QHash<QString, Mark> marks;
        QVERIFY(readMarks(
            dataPath(QStringLiteral("java/uses/%1/%2").arg(folder, QString::fromLatin1(naming.modPackage))),
            marks));
        const QHash<QString, StringUses> found =
            usesOfTexts(QDir(out).filePath(QString::fromLatin1(naming.modPackage)), consumers);
        for (auto it = found.cbegin(); it != found.cend(); ++it)
            QVERIFY2(marks.contains(it.key()),
                     qPrintable(QStringLiteral("%1: “%2” has no mark").arg(folder, it.key())));
        for (auto it = marks.cbegin(); it != marks.cend(); ++it) {
            QVERIFY2(found.contains(it.key()),
                     qPrintable(QStringLiteral("%1: “%2” is marked but in no class").arg(folder, it.key())));
            rows_.append({folder, it.key(), it.value(), found.value(it.key())});
        }
    }
    std::sort(rows_.begin(), rows_.end(), [](const Row &a, const Row &b) {
        return std::tie(a.naming, a.text) < std::tie(b.naming, b.text);
    });
}

void TestStringUsesAccuracy::textHasItsUses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("found");
    QTest::addColumn<QString>("walkFinds"); // what the walk is known to find instead; empty for none
    QTest::addColumn<QString>("why");
    for (const Row &row : std::as_const(rows_)) {
        QTest::addRow("%s: %s", qPrintable(row.naming), qPrintable(row.text))
            << row.text << labelOf(row.mark.uses) << labelOf(row.found)
            << (row.mark.walkFinds ? labelOf(row.mark.walkFinds) : QString()) << row.mark.why;
    }
}

void TestStringUsesAccuracy::textHasItsUses()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QFETCH(QString, found);
    QFETCH(QString, walkFinds);
    QFETCH(QString, why);
    // A shape the walk does not read yet: the mark says what it finds and why. When it finds the
    // right uses, the expected failure passes and this test fails, so the mark is taken back.
    if (!walkFinds.isEmpty() && found == walkFinds)
        QEXPECT_FAIL("", qPrintable(QStringLiteral("the walk finds %1: %2").arg(walkFinds, why)), Continue);
    QVERIFY2(found == expected,
             qPrintable(QStringLiteral("“%1”: expected %2, found %3").arg(text, expected, found)));
}

void TestStringUsesAccuracy::displayTextsAreFound()
{
    // Precision: of the texts the walk offers for translation (界面 or 配置), how many are such texts.
    // Recall: of the texts a player reads, how many are offered, or at least not ruled out (未知).
    constexpr StringUses readable = UseDisplay | UseConfig;
    int offered = 0, offeredRight = 0, readableTexts = 0, readableKept = 0;
    for (const Row &row : std::as_const(rows_)) {
        if (row.found & readable) {
            ++offered;
            offeredRight += (row.mark.uses & readable) ? 1 : 0;
        }
        if (row.mark.uses & readable) {
            ++readableTexts;
            readableKept += (row.found & (readable | UseUnknown)) ? 1 : 0;
        }
    }
    QVERIFY(offered > 0 && readableTexts > 0);
    const double precision = double(offeredRight) / offered;
    const double recall = double(readableKept) / readableTexts;
    qInfo("precision %d/%d = %.1f%%, recall %d/%d = %.1f%% (%lld texts)", offeredRight, offered,
          100 * precision, readableKept, readableTexts, 100 * recall, qlonglong(rows_.size()));
    QVERIFY2(precision >= 0.85, "fewer than 85% of the texts offered for translation are texts");
    QVERIFY2(recall >= 0.90, "fewer than 90% of the texts a player reads are offered");
}

void TestStringUsesAccuracy::userFileTeachesAConsumer_data()
{
    QTest::addColumn<QByteArray>("userFile"); // the user's consumers.txt; null for none
    QTest::addColumn<bool>("display");        // whether the helper's text is 界面
    QTest::addColumn<int>("badLine");         // the line the problem names; 0 for no problem
    // A bad line costs that line only: the lines around it still teach.

    const QByteArray teach = "com/example/user/FooText\tliteral\t*\t0\tdisplay\n";
    QTest::newRow("no file of the user's") << QByteArray() << false << 0;
    QTest::newRow("a line teaches the helper")
        << QByteArray("# the mod's own text helper\n" + teach) << true << 0;
    QTest::newRow("a line in Chinese words")
        << QByteArray("com/example/user/FooText literal * 0 界面\n") << true << 0;
    QTest::newRow("an argument that is no number, after a good line")
        << QByteArray(teach + "# next: a bad line\ncom/example/user/FooText\tliteral\t*\tfirst\tdisplay\n")
        << true << 3;
    QTest::newRow("a bad line before a good one") << QByteArray("Hello there\n" + teach) << true << 1;
    QTest::newRow("a use no word names")
        << QByteArray("com/example/user/FooText literal * 0 shown\n") << false << 1;
    QTest::newRow("four fields") << QByteArray("\n\ncom/example/user/FooText literal 0 display\n") << false
                                 << 3;
}

void TestStringUsesAccuracy::userFileTeachesAConsumer()
{
    QFETCH(QByteArray, userFile);
    QFETCH(bool, display);
    QFETCH(int, badLine);

    const QString classes = classes_.filePath(QStringLiteral("user"));
    if (!QFileInfo::exists(classes))
        QVERIFY(compile(QStringLiteral("8"), {QStringLiteral("user")}, classes));
    QTemporaryDir config;
    QVERIFY(config.isValid());
    const QString userPath = config.filePath(QStringLiteral("Orvane/consumers.txt"));
    if (!userFile.isNull()) {
        QVERIFY(QDir().mkpath(config.filePath(QStringLiteral("Orvane"))));
        QVERIFY(writeFile(userPath, userFile));
    }

    // The program reads its consumers once a run, so each file is read by a run of its own.
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    environment.insert(QString::fromLatin1(kChildClasses), classes);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(120000));
    QCOMPARE(child.exitCode(), 0);
    QHash<QString, QString> printed;
    QStringList problems;
    for (const QString &line : linesOf(child.readAllStandardOutput())) {
        const qsizetype tab = line.indexOf(u'\t');
        if (line.left(tab) == u"problem")
            problems.append(line.mid(tab + 1));
        else
            printed.insert(line.left(tab), line.mid(tab + 1));
    }

    QVERIFY2(printed.contains(QStringLiteral("Welcome aboard")), qPrintable(printed.keys().join(u'|')));
    QCOMPARE(printed.value(QStringLiteral("Welcome aboard")).split(u',').contains(u"界面"_qs), display);
    if (badLine == 0) {
        QCOMPARE(problems, QStringList());
    } else {
        QCOMPARE(problems.size(), 1);
        QVERIFY2(problems.first().startsWith(QStringLiteral("%1第%2行：").arg(userPath).arg(badLine)),
                 qPrintable(problems.first()));
    }
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(kChildClasses))
        return runChild();
    TestStringUsesAccuracy test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_string_uses_accuracy.moc"
