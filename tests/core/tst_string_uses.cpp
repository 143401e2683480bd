// What the code does with each string: the consumer file as the program reads it, and the walk that
// follows each loaded string through the stack, locals, fields, helpers, builders and arrays of a
// class compiled here (for Java 8, where javac builds strings with StringBuilder, and for Java 17,
// where it concatenates with invokedynamic) to the call, field or annotation that takes it.

#include "TestSupport.h"
#include "classfile/ClassReader.h"
#include "classfile/Consumers.h"
#include "classfile/StringCodec.h"
#include "classfile/StringUses.h"

#include <QDirIterator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace orvane;
using namespace orvane::test;

namespace
{

// The calls the fixture's stand-ins make, and the Java ones it uses.
const char kConsumers[] = R"(# the fixture's own consumers
t/Show	text	*	0	display
t/Show	texts	*	0	界面
t/Log	line	*	*	log
t/Keys	key	*	0	key
t/Marker	value	@	*	annotation
java/lang/StringBuilder	<init>	(Ljava/lang/String;)V	0	flow
java/lang/StringBuilder	append	*	0	flow
java/lang/StringBuilder	append	*	this	flow
java/lang/StringBuilder	toString	*	this	flow
java/lang/String	format	*	*	flow
java/lang/String	equals	*	*	code
java/lang/String	equals	*	this	code
java/lang/Class	getMethod	*	0	reflection
*Exception	<init>	*	0	exception
)";

// The uses of the text `text` in the class at `path`; "no such text" when no Utf8 entry holds it.
QString usesOf(const QByteArray &bytes, const ClassStructure &s, const std::vector<EntryUses> &uses,
               const QString &text)
{
    for (int index : s.utf8Indexes) {
        if (DecodeModifiedUtf8(s.utf8Bytes(bytes, index)) == text)
            return StringUsesLabel(uses[size_t(index)].uses);
    }
    return QStringLiteral("no such text");
}

} // namespace

class TestStringUses : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase();

    void consumerFileLines_data();
    void consumerFileLines();
    void badConsumerLines_data();
    void badConsumerLines();
    void closestConsumerWins();

    void usesOfFixtureTexts_data();
    void usesOfFixtureTexts();
    void sitesNameTheCallAndMethod();
    void codeThatCannotBeDecoded();

  private:
    QString javac_;
    QTemporaryDir dir_;
    QHash<QString, QString> classes_; // release → class folder
    ConsumerTable consumers_;
};

void TestStringUses::initTestCase()
{
    Result<ConsumerTable> table = ConsumerTable::parse(kConsumers, QStringLiteral("fixture.txt"));
    QVERIFY2(table.ok(), qPrintable(table.reason()));
    consumers_ = std::move(table).value();

    javac_ = QStandardPaths::findExecutable(QStringLiteral("javac"));
    if (javac_.isEmpty())
        return;
    QVERIFY(dir_.isValid());
    QStringList sources;
    QDirIterator it(dataPath(QStringLiteral("java/uses-walk")), {QStringLiteral("*.java")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        sources.append(it.next());
    for (const QString &release : {QStringLiteral("8"), QStringLiteral("17")}) {
        const QString out = dir_.filePath(release);
        const ProcessResult r =
            runProgram(javac_, QStringList{QStringLiteral("--release"), release, QStringLiteral("-encoding"),
                                           QStringLiteral("UTF-8"), QStringLiteral("-d"), out} +
                                   sources);
        QVERIFY2(r.exitCode == 0, r.err.constData());
        classes_.insert(release, out);
    }
}

void TestStringUses::consumerFileLines_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("owner");
    QTest::addColumn<int>("argument");
    QTest::addColumn<int>("uses");
    QTest::addColumn<bool>("flows");

    QTest::newRow("tabs, a word") << QByteArray("a/B\tc\t(Ljava/lang/String;)V\t0\tdisplay")
                                  << QByteArray("a/B") << 0 << int(UseDisplay) << false;
    QTest::newRow("blanks, the Chinese word")
        << QByteArray("  a/B  c  *  2   资源 ") << QByteArray("a/B") << 2 << int(UseResource) << false;
    QTest::newRow("the object, flow")
        << QByteArray("a/B c * this flow") << QByteArray("a/B") << ReceiverArgument << 0 << true;
    QTest::newRow("any argument, a pattern")
        << QByteArray("*Exception <init> * * exception") << QByteArray("*Exception") << AnyArgument
        << int(UseException) << false;
    QTest::newRow("after a BOM and a comment")
        << QByteArray("\xEF\xBB\xBF# consumers\n\na/B c @ * annotation") << QByteArray("a/B") << AnyArgument
        << int(UseAnnotation) << false;
}

void TestStringUses::consumerFileLines()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, owner);
    QFETCH(int, argument);
    QFETCH(int, uses);
    QFETCH(bool, flows);
    const Result<ConsumerTable> table = ConsumerTable::parse(line, QStringLiteral("c.txt"));
    QVERIFY2(table.ok(), qPrintable(table.reason()));
    QCOMPARE(table.value().lines().size(), 1);
    const Consumer &c = table.value().lines().first();
    QCOMPARE(c.owner, owner);
    QCOMPARE(c.argument, argument);
    QCOMPARE(int(c.uses), uses);
    QCOMPARE(c.flows, flows);
}

void TestStringUses::badConsumerLines_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("reason");

    QTest::newRow("four fields") << QByteArray("# head\na/B c * 0\n")
                                 << u"c.txt第2行：应有5项（类 方法 描述符 参数 用途），这一行有4项"_qs;
    QTest::newRow("six fields") << QByteArray("a/B c * 0 log extra")
                                << u"c.txt第1行：应有5项（类 方法 描述符 参数 用途），这一行有6项"_qs;
    QTest::newRow("argument no number") << QByteArray("ok/A b * 0 log\na/B c * first log")
                                        << u"c.txt第2行：参数应是从0起的序号、this或*，而不是“first”"_qs;
    QTest::newRow("negative argument")
        << QByteArray("a/B c * -3 log") << u"c.txt第1行：参数应是从0起的序号、this或*，而不是“-3”"_qs;
    QTest::newRow("unknown use") << QByteArray("a/B c * 0 shown") << u"c.txt第1行：不认识的用途“shown”"_qs;
    QTest::newRow("annotation object")
        << QByteArray("a/B c @ this key") << u"c.txt第1行：注解的元素没有this"_qs;
}

void TestStringUses::badConsumerLines()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, reason);
    const Result<ConsumerTable> table = ConsumerTable::parse(text, QStringLiteral("c.txt"));
    QVERIFY(!table.ok());
    QCOMPARE(table.reason(), reason);
}

void TestStringUses::closestConsumerWins()
{
    Result<ConsumerTable> shipped = ConsumerTable::parse("a/* say * * log\n"
                                                         "a/B say * * code\n"
                                                         "a/B say (Ljava/lang/String;)V * display\n"
                                                         "a/B say (Ljava/lang/String;)V 1 key\n"
                                                         "a/B Ann @ * annotation\n",
                                                         QStringLiteral("shipped"));
    QVERIFY(shipped.ok());
    ConsumerTable table = shipped.value();
    const auto usesOf = [&](const char *owner, const char *descriptor, int argument) {
        const Consumer *c = table.find(owner, "say", descriptor, argument);
        return c ? int(c->uses) : 0;
    };
    QCOMPARE(usesOf("a/C", "()V", 0), int(UseLog));                       // the pattern alone
    QCOMPARE(usesOf("a/B", "(I)V", 0), int(UseCode));                     // the exact owner
    QCOMPARE(usesOf("a/B", "(Ljava/lang/String;)V", 0), int(UseDisplay)); // the exact descriptor
    QCOMPARE(usesOf("a/B", "(Ljava/lang/String;)V", 1), int(UseKey));     // the exact argument
    QCOMPARE(usesOf("b/B", "()V", 0), 0);                                 // none
    QVERIFY(!table.find("a/B", "Ann", "()V", 0));                         // elements are not calls
    QCOMPARE(int(table.findAnnotation("a/B", "Ann")->uses), int(UseAnnotation));

    // A user's line with the same owner, name, descriptor and argument replaces the shipped one; others
    // are added.
    Result<ConsumerTable> user =
        ConsumerTable::parse("a/B say * * resource\nx/Y z * 0 config\n", QStringLiteral("user"));
    QVERIFY(user.ok());
    table.merge(user.value());
    QCOMPARE(table.lines().size(), 6);
    QCOMPARE(usesOf("a/B", "(I)V", 0), int(UseResource));
    QCOMPARE(int(table.find("x/Y", "z", "()V", 0)->uses), int(UseConfig));
}

void TestStringUses::usesOfFixtureTexts_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("uses");

    const QList<std::tuple<const char *, const char *, const char *>> cases = {
        {"Cases", "direct", "界面"},
        {"Cases", "stored", "界面"},   // a local read back in the same block
        {"Cases", "when yes", "界面"}, // both sides of a conditional, after the join
        {"Cases", "when no", "界面"},
        {"Cases", "built ", "界面"},          // into a builder's constructor, then toString
        {"Cases", "and more", "界面"},        // appended to it
        {"Cases", "formatted %s", "界面"},    // String.format's result
        {"Cases", "format argument", "界面"}, // in its argument array
        {"Cases", "logged {}", "日志"},
        {"Cases", "key.looked.up", "键名"}, // what the key lookup returns is not the key
        {"Cases", "run", "反射"},
        {"Cases", "first case", "代码"}, // a switch on strings compares them
        {"Cases", "second case", "代码"},
        {"Cases", "broken state", "异常"},
        {"Cases", "field value", "界面"},      // stored in a field, read and shown elsewhere
        {"Cases", "returned", "界面"},         // returned by a method the class calls
        {"Cases", "through a helper", "界面"}, // a parameter of the class's own method, past a branch
        {"Cases", "element one", "界面"},      // an array's elements
        {"Cases", "element two", "界面"},
        {"Cases", "far 0", "界面"}, // an array filled far from where it was made
        {"Cases", "far last", "界面"},
        {"Cases", "Both", "界面,反射"},       // one constant, two uses
        {"Cases", "taken elsewhere", "未知"}, // a call no consumer names
        {"Cases", "discarded", "未知"},
        {"Cases", "annotated", "注解"},
        {"Mode", "ALPHA", "代码"}, // an enum constant's name
        {"Cases", "cases", ""},    // a name is no text
    };
    for (const QString &release : {QStringLiteral("8"), QStringLiteral("17")}) {
        for (const auto &[className, text, uses] : cases) {
            QTest::addRow("Java %s: %s", qPrintable(release), text)
                << release + u"/t/" + QString::fromLatin1(className) + u".class" << QString::fromUtf8(text)
                << QString::fromUtf8(uses);
        }
    }
    // The compiler's concatenation: a recipe under Java 17, a builder under Java 8.
    QTest::newRow("Java 17: a recipe")
        << u"17/t/Cases.class"_qs << u"joined \u0001 by the compiler"_qs << u"界面"_qs;
    QTest::newRow("Java 8: joined by a builder") << u"8/t/Cases.class"_qs << u"joined "_qs << u"界面"_qs;
}

void TestStringUses::usesOfFixtureTexts()
{
    if (javac_.isEmpty())
        QSKIP("javac is not on PATH");
    QFETCH(QString, className);
    QFETCH(QString, text);
    QFETCH(QString, uses);
    const QByteArray bytes = readFile(dir_.filePath(className));
    const ClassStructure s = ReadClassStructure(bytes);
    QVERIFY2(s.wellFormed, qPrintable(s.problem));
    QCOMPARE(usesOf(bytes, s, UsesOfStrings(bytes, s, consumers_), text), uses);
}

void TestStringUses::sitesNameTheCallAndMethod()
{
    if (javac_.isEmpty())
        QSKIP("javac is not on PATH");
    const QByteArray bytes = readFile(dir_.filePath(QStringLiteral("17/t/Cases.class")));
    const ClassStructure s = ReadClassStructure(bytes);
    const std::vector<EntryUses> uses = UsesOfStrings(bytes, s, consumers_);
    QStringList both, elsewhere;
    for (int index : s.utf8Indexes) {
        const QString text = DecodeModifiedUtf8(s.utf8Bytes(bytes, index));
        for (const UseSite &site : uses[size_t(index)].sites) {
            const QString line =
                MethodLabel(bytes, s, site.method) + u' ' + StringUsesLabel(site.uses) + u' ' + site.consumer;
            if (text == u"Both")
                both.append(line);
            else if (text == u"taken elsewhere")
                elsewhere.append(line);
        }
    }
    QCOMPARE(
        both,
        (QStringList{
            u"cases(ZI[Ljava/lang/String;)V 界面 t/Show.text(Ljava/lang/String;)V 参数1"_qs,
            u"cases(ZI[Ljava/lang/String;)V 反射 java/lang/Class.getMethod(Ljava/lang/String;[Ljava/lang/Class;)Ljava/lang/reflect/Method; 参数1"_qs,
        }));
    QCOMPARE(
        elsewhere,
        QStringList{u"cases(ZI[Ljava/lang/String;)V 未知 t/Elsewhere.take(Ljava/lang/String;)V 参数1"_qs});
}

void TestStringUses::codeThatCannotBeDecoded()
{
    if (javac_.isEmpty())
        QSKIP("javac is not on PATH");
    // An opcode no class holds, written over the first instruction of every method: the class still
    // reads, and its texts are of unknown use rather than of none.
    QByteArray bytes = readFile(dir_.filePath(QStringLiteral("17/t/Cases.class")));
    const ClassStructure before = ReadClassStructure(bytes);
    for (const MethodCode &code : before.codes)
        bytes[code.offset] = char(0xCB);
    const ClassStructure s = ReadClassStructure(bytes);
    QVERIFY2(s.wellFormed, qPrintable(s.problem));
    const std::vector<EntryUses> uses = UsesOfStrings(bytes, s, consumers_);
    QCOMPARE(usesOf(bytes, s, uses, u"direct"_qs), u"未知"_qs);
    QCOMPARE(usesOf(bytes, s, uses, u"annotated"_qs), u"注解"_qs);
}

QTEST_GUILESS_MAIN(TestStringUses)
#include "tst_string_uses.moc"
