// Real mods, localised as a user would localise them, keep every string their code needs: each jar of
// the sample folder gets the pack `orvane-cli extract` makes of it with every translation changed to
// "汉·" and the original, and is localised with it; an independent reader (ASM, through
// tests/data/java/loadcheck/LoadCheck.java) then names every changed text with the instruction that
// takes it. A text taken as a name the code looks something up by (a compared string, a map key, a
// config key, a translation key, a resource id, reflection, a shader name, an annotation value other
// than a config comment), a class ASM rejects, any other entry that changed, or a second run with the
// same pack that changes anything fails the jar. The judge itself is tried first on a jar whose
// changes are known. The sample jars are published mods the repository does not hold: the folder is
// ORVANE_SAMPLE_MODS, else the shared folder beside the source tree; without them that part is
// skipped, and without a JDK or Debian's ASM jars the whole test is.

#include "ClassBuilder.h"
#include "TestSupport.h"
#include "ZipBuilder.h"
#include "langpack/IniSyntax.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace orvane;
using namespace orvane::test;

namespace
{

// What every translation starts with, before the text it translates.
const QString kMark = QStringLiteral("汉·");

// Where Debian's libasm-java puts the jars LoadCheck is compiled against and runs with.
constexpr char kAsmFolder[] = "/usr/share/java";
constexpr const char *kAsmJars[] = {"asm.jar", "asm-tree.jar", "asm-analysis.jar", "asm-util.jar"};

// Calls that take a text as a name the code finds something by: a translation of it breaks the mod.
// Each field is a regular expression over the consumer LoadCheck prints (owner, method name, and
// recv or argN for the text's place).
struct NeedsText {
    const char *owner;
    const char *names;
    const char *place;
    const char *kind;
};
constexpr NeedsText kNeedsText[] = {
    {"java/lang/String",
     "equals|equalsIgnoreCase|contentEquals|regionMatches|startsWith|endsWith|contains|indexOf|lastIndexOf|"
     "compareTo|compareToIgnoreCase|hashCode|matches",
     ".*", "string comparison"},
    {"java/lang/String", "split|replace|replaceAll|replaceFirst", "arg0", "pattern"},
    {"java/lang/Object|java/util/Objects", "equals", ".*", "string comparison"},
    {"java/util/(Map|HashMap|LinkedHashMap|TreeMap|Hashtable|concurrent/ConcurrentHashMap)|"
     "com/google/common/collect/(ImmutableMap|ImmutableMap\\$Builder)",
     "get|put|containsKey|getOrDefault|remove|putIfAbsent|computeIfAbsent|computeIfPresent|compute|merge",
     "arg0", "map key"},
    {"java/util/(Collection|Set|HashSet|List)", "contains|remove|indexOf", "arg0", "collection lookup"},
    {"java/lang/Class",
     "forName|getMethod|getDeclaredMethod|getField|getDeclaredField|getResource|getResourceAsStream", "arg0",
     "reflection"},
    {"java/lang/ClassLoader", "loadClass|getResource|getResourceAsStream", "arg0", "reflection"},
    {"java/lang/invoke/MethodHandles\\$Lookup", "find.*", "arg1", "reflection"},
    {"java/lang/Enum", "valueOf", "arg1", "enum name"},
    {"java/lang/(Integer|Long|Short|Byte|Float|Double|Boolean)", "parse.*|valueOf|decode", "arg0", "number"},
    {"java/util/regex/Pattern", "compile|matches", "arg0", "pattern"},
    {"java/lang/System", "getProperty|getenv|setProperty", "arg0", "property name"},
    {"net/minecraft/resources/ResourceLocation", ".*", ".*", "resource id"},
    {"net/minecraft/network/chat/Component", "translatable|translatableWithFallback|translatableEscape",
     "arg0", "translation key"},
    {"net/minecraft/client/resources/language/I18n", "get|exists", "arg0", "translation key"},
    {"net/minecraft/locale/Language", "getOrDefault|has", "arg0", "translation key"},
    {"net/minecraft/client/KeyMapping", "<init>", ".*", "translation key"},
    {"net/neoforged/neoforge/common/ModConfigSpec\\$Builder|net/minecraftforge/common/"
     "ForgeConfigSpec\\$Builder",
     "define.*|push|translation", "arg0", "config key"},
    {"net/minecraft/nbt/CompoundTag", "get.*|put.*|contains|remove", "arg0", "nbt key"},
    {"com/google/gson/JsonObject", "get.*|has|add|addProperty|remove", "arg0", "json key"},
    {"org/lwjgl/opengl/.*", ".*", ".*", "shader name"},
    {"net/minecraft/client/renderer/ShaderInstance", "getUniform|safeGetUniform", "arg0", "shader name"},
};

// Annotation elements that hold a config comment, text a player reads beside a setting; every other
// annotation value names something.
constexpr const char *kCommentAnnotations[] = {
    "@net/minecraftforge/common/config/Config$Comment.value",
    "@dev/toma/configuration/config/Configurable$Comment.value",
};

// The kind of name a consumer needs its text as, or an empty text when a translation suits it.
QString neededAs(const QString &consumer)
{
    static const QRegularExpression call(QStringLiteral("^INVOKE\\w+ ([^.]+)\\.([^(]+)\\(\\S* (\\S+)$"));
    const QRegularExpressionMatch m = call.match(consumer);
    if (!m.hasMatch())
        return {};
    for (const NeedsText &row : kNeedsText) {
        const auto whole = [](const char *pattern, const QString &text) {
            return QRegularExpression(QStringLiteral("^(?:%1)$").arg(QLatin1String(pattern)))
                .match(text)
                .hasMatch();
        };
        if (whole(row.owner, m.captured(1)) && whole(row.names, m.captured(2)) &&
            whole(row.place, m.captured(3)))
            return QLatin1String(row.kind);
    }
    return {};
}

// A consumer for the summary: the called class without its package and the method without its
// descriptor ("ModConfigSpec$Builder.define arg0"), or the instruction as printed.
QString shortConsumer(const QString &consumer)
{
    static const QRegularExpression call(
        QStringLiteral("^INVOKE\\w+ (?:[^ .]*/)?([^ ./]+\\.[^(]+)\\(\\S* (\\S+)$"));
    const QRegularExpressionMatch m = call.match(consumer);
    return m.hasMatch() ? m.captured(1) + u' ' + m.captured(2) : consumer;
}

// "name ×count" for each, in name order.
QString counted(const QMap<QString, int> &counts)
{
    QStringList parts;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        parts.append(QStringLiteral("%1 ×%2").arg(it.key()).arg(it.value()));
    return parts.join(QStringLiteral(", "));
}

// The pack with every translation changed to kMark and its text, written as the pack's own syntax
// writes a value so that it reads back as exactly that; comments, sections and keys stay as written.
QByteArray markedPack(const QByteArray &pack)
{
    QStringList lines = QString::fromUtf8(pack).split(u'\n');
    for (QString &line : lines) {
        const LineParts parts = splitLine(line);
        if (parts.kind != LineKind::Entry)
            continue;
        QString scratch;
        const QString text = readValue(parts.second, scratch).toString();
        line = line.left(line.indexOf(u'=') + 1) + writtenValue(QString(kMark + text));
    }
    return lines.join(u'\n').toUtf8();
}

// The folder of the sample jars: ORVANE_SAMPLE_MODS when set, else the shared one beside the clone.
QString sampleFolder()
{
    const QString set = qEnvironmentVariable("ORVANE_SAMPLE_MODS");
    return set.isEmpty() ? QStringLiteral(ORVANE_SAMPLE_MODS_DIR) : set;
}

// A class whose one method returns a loaded constant: a String, or a class, which a method returning
// a String may not return.
QByteArray returningClass(bool loadsClass)
{
    ClassBuilder b;
    const int text = b.string(b.utf8("probe-text"));
    const int type = b.classNamed("probe/Text");
    const QByteArray code =
        QByteArray(1, char(0x12)) + char(loadsClass ? type : text) + char(0xB0); // ldc, areturn
    b.method(b.utf8("give"), b.utf8("()Ljava/lang/String;"), {b.codeAttribute(code)});
    return b.build();
}

} // namespace

class TestSampleMods : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase();

    void judgeNamesWhatTakesEachText();

    void localisedJarKeepsCodeTexts_data();
    void localisedJarKeepsCodeTexts();

  private:
    QString java_;
    QString classPath_; // ASM, the compiled LoadCheck and Probe
    QTemporaryDir judge_;
    QStringList jars_;
};

void TestSampleMods::initTestCase()
{
    java_ = QStandardPaths::findExecutable(QStringLiteral("java"));
    const QString javac = QStandardPaths::findExecutable(QStringLiteral("javac"));
    if (java_.isEmpty() || javac.isEmpty())
        QSKIP("java and javac are not both on PATH");
    QStringList classPath;
    for (const char *jar : kAsmJars) {
        const QString path = QDir(QLatin1String(kAsmFolder)).filePath(QLatin1String(jar));
        if (!QFileInfo::exists(path))
            QSKIP(qPrintable(QStringLiteral("%1 is missing (Debian's libasm-java)").arg(path)));
        classPath.append(path);
    }
    QVERIFY(judge_.isValid());
    const ProcessResult compiled =
        runProgram(javac, {QStringLiteral("-encoding"), QStringLiteral("UTF-8"), QStringLiteral("-g:none"),
                           QStringLiteral("-cp"), classPath.join(QDir::listSeparator()), QStringLiteral("-d"),
                           judge_.path(), dataPath(QStringLiteral("java/loadcheck/LoadCheck.java")),
                           dataPath(QStringLiteral("java/loadcheck/Probe.java"))});
    QVERIFY2(compiled.exitCode == 0, compiled.err.constData());
    classPath.append(judge_.path());
    classPath_ = classPath.join(QDir::listSeparator());

    const QDir folder(sampleFolder());
    for (const QString &name : folder.entryList({QStringLiteral("*.jar")}, QDir::Files, QDir::Name))
        jars_.append(folder.filePath(name));
}

// The judge itself, on a jar whose changes are known: each changed text with what takes it, a class
// ASM cannot read, one it rejects, and other entries changed, gone and added.
void TestSampleMods::judgeNamesWhatTakesEachText()
{
    const QByteArray probe = readFile(judge_.filePath(QStringLiteral("Probe.class")));
    const QByteArray note = readFile(judge_.filePath(QStringLiteral("Probe$Note.class")));
    QVERIFY(!probe.isEmpty() && !note.isEmpty());
    // Same length, so nothing but the texts moves.
    const QByteArray changedProbe = QByteArray(probe).replace("probe-", "PROBE-");
    TempTree tree;
    const QString before =
        tree.put(QStringLiteral("before.jar"),
                 zipOf({zipEntry("Probe.class", probe), zipEntry("Probe$Note.class", note),
                        zipEntry("Copy.class", probe), zipEntry("Built.class", returningClass(false)),
                        zipEntry("data.txt", "one"), zipEntry("gone.txt", "gone")}));
    const QString after = tree.put(
        QStringLiteral("after.jar"),
        zipOf({zipEntry("Probe.class", changedProbe), zipEntry("Probe$Note.class", note),
               zipEntry("Copy.class", probe.left(100)), zipEntry("Built.class", returningClass(true)),
               zipEntry("data.txt", "two"), zipEntry("added.txt", "added")}));

    const ProcessResult judged =
        runProgram(java_, {QStringLiteral("-cp"), classPath_, QStringLiteral("LoadCheck"), before, after});
    QCOMPARE(judged.exitCode, 1);
    QStringList lines = linesOf(judged.out);
    for (QString &line : lines) {
        // Why ASM refuses a class is its own wording.
        if (const qsizetype verify = line.indexOf(QStringLiteral("\tVERIFY ")); verify >= 0)
            line.truncate(verify + 7);
    }
    lines.sort();
    QStringList expected{
        QStringLiteral("Built\tgive()Ljava/lang/String;\t-\t-\tVERIFY"),
        QStringLiteral("Copy.class\t-\t-\t-\tVERIFY"),
        QStringLiteral("Probe\t@Probe$Note.value\tprobe-note\tPROBE-note\tANNOTATION"),
        QStringLiteral("Probe\tcompare(Ljava/lang/String;)Z\tprobe-compare\tPROBE-compare\t"
                       "INVOKEVIRTUAL java/lang/String.equals(Ljava/lang/Object;)Z arg0"),
        QStringLiteral("Probe\tgive()Ljava/lang/String;\tprobe-return\tPROBE-return\tARETURN"),
        QStringLiteral("Probe\tkeep()V\tprobe-field\tPROBE-field\tPUTSTATIC Probe.field"),
        QStringLiteral("Probe\tlist()[Ljava/lang/Object;\tprobe-array\tPROBE-array\tAASTORE"),
        QStringLiteral("Probe\tthroughLocals()Z\tprobe-local\tPROBE-local\t"
                       "INVOKEVIRTUAL java/lang/String.startsWith(Ljava/lang/String;)Z recv"),
        QStringLiteral("added.txt\t-\t-\t-\tENTRY added"),
        QStringLiteral("data.txt\t-\t-\t-\tENTRY changed"),
        QStringLiteral("gone.txt\t-\t-\t-\tENTRY missing"),
    };
    expected.sort();
    QCOMPARE(lines, expected);
}

void TestSampleMods::localisedJarKeepsCodeTexts_data()
{
    QTest::addColumn<QString>("original");
    if (jars_.isEmpty())
        QSKIP(qPrintable(
            QStringLiteral("no sample mod jars in %1 (set ORVANE_SAMPLE_MODS)").arg(sampleFolder())));
    for (const QString &jar : std::as_const(jars_))
        QTest::newRow(qPrintable(QFileInfo(jar).fileName())) << jar;
}

void TestSampleMods::localisedJarKeepsCodeTexts()
{
    QFETCH(QString, original);
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString jar = work.filePath(QFileInfo(original).fileName());
    const QString pack = work.filePath(QStringLiteral("pack.ini"));
    const QByteArray originalBytes = readFile(original);
    QVERIFY(!originalBytes.isEmpty());
    QVERIFY(writeFile(jar, originalBytes));

    const ProcessResult extracted = runCli({QStringLiteral("extract"), jar});
    QVERIFY2(extracted.exitCode == 0, extracted.err.constData());
    QVERIFY(writeFile(pack, markedPack(extracted.out)));
    const QStringList localise{QStringLiteral("localise"), QStringLiteral("--pack"), pack, jar};
    const ProcessResult first = runCli(localise);
    QVERIFY2(first.exitCode == 0, QByteArray(first.out + first.err).constData());
    const QByteArray localised = readFile(jar);
    // A jar the pack does not change is not written, and so gets no backup.
    const QString backup = jar + QStringLiteral(".bak");
    const bool backedUp = QFileInfo::exists(backup);
    QCOMPARE(backedUp, localised != originalBytes);
    QVERIFY2(!backedUp || readFile(backup) == originalBytes, "the backup is not the original jar");

    const ProcessResult judged =
        runProgram(java_, {QStringLiteral("-cp"), classPath_, QStringLiteral("LoadCheck"), original, jar});
    QVERIFY2(judged.exitCode == 0 || judged.exitCode == 1, judged.err.constData());

    QStringList faults;
    QMap<QString, int> consumers, violations;
    int loads = 0, constants = 0, annotations = 0;
    for (const QString &line : linesOf(judged.out)) {
        const QStringList c = line.split(u'\t');
        if (c.size() != 5) {
            faults.append(
                QStringLiteral("LoadCheck printed a line of %1 columns: %2").arg(c.size()).arg(line));
            continue;
        }
        const QString &consumer = c[4];
        if (consumer.startsWith(u"VERIFY ") || consumer.startsWith(u"ENTRY ")) {
            faults.append(QStringLiteral("%1 %2: %3").arg(c[0], c[1], consumer));
            violations[consumer.section(u' ', 0, 0)]++;
            continue;
        }
        // Every text is changed to the pack's translation of it, or left as it was.
        if (c[3] != kMark + c[2])
            faults.append(QStringLiteral("%1 %2: “%3” became “%4”, which the pack does not say")
                              .arg(c[0], c[1], c[2], c[3]));
        QString kind;
        if (consumer == u"ANNOTATION") {
            ++annotations;
            // The innermost annotation of the element's path, without the places in arrays.
            static const QRegularExpression index(QStringLiteral("\\[\\d+\\]"));
            const QString element = c[1].mid(c[1].lastIndexOf(u'@')).remove(index);
            if (!std::any_of(std::begin(kCommentAnnotations), std::end(kCommentAnnotations),
                             [&element](const char *comment) { return element == QLatin1String(comment); }))
                kind = QStringLiteral("annotation value");
        } else if (consumer == u"CONSTANTVALUE") {
            ++constants;
        } else {
            ++loads;
            consumers[shortConsumer(consumer)]++;
            kind = neededAs(consumer);
        }
        if (!kind.isEmpty()) {
            violations[kind]++;
            faults.append(QStringLiteral("%1 %2: “%3” → “%4” is taken as a %5 by %6")
                              .arg(c[0], c[1], c[2], c[3], kind, consumer));
        }
    }

    // The same pack again finds nothing left to translate: the jar and its backup stay as they are.
    const ProcessResult second = runCli(localise);
    if (second.exitCode != 0)
        faults.append(QStringLiteral("the second run ended with %1: %2")
                          .arg(second.exitCode)
                          .arg(QString::fromUtf8(QByteArray(second.out + second.err))));
    if (readFile(jar) != localised)
        faults.append(QStringLiteral("the second run with the same pack changed the jar"));
    if (QFileInfo::exists(backup) != backedUp || (backedUp && readFile(backup) != originalBytes))
        faults.append(QStringLiteral("the second run with the same pack changed the backup"));

    qInfo("%d changed loads (one per instruction taking the text), %d field constants, %d annotation "
          "values; the loads taken by: %s",
          loads, constants, annotations, qPrintable(counted(consumers)));
    for (const QString &fault : std::as_const(faults))
        qWarning("%s", qPrintable(fault));
    QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 faults (%2); each is named above")
                                              .arg(faults.size())
                                              .arg(counted(violations))));
}

QTEST_GUILESS_MAIN(TestSampleMods)
#include "tst_sample_mods.moc"
