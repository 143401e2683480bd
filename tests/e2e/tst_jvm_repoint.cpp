// Loads a player reads get a String constant of their own, on a real JVM that verifies every class:
// the fixtures show the translation where they show the text and still find the members the text
// names, and classes of the installed JDK, with one load of each text they load more than once
// repointed, still link.

#include "TestSupport.h"
#include "classfile/ClassReader.h"
#include "classfile/Instructions.h"
#include "classfile/LoadRepoint.h"
#include "classfile/StringCodec.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <map>

using namespace orvane;
using namespace orvane::test;

namespace
{

using Translations = QList<std::pair<QString, QString>>; // text → translation

// The packages of java.base the JDK proof takes: a few hundred classes with texts loaded at many
// places, switches, handlers and long methods.
const QString kJdkClasses = QStringLiteral("regex:/java.base/java/(lang|io|net|util|util/regex|util/"
                                           "concurrent|text|time|time/format)/[^/]*\\.class");

// The classes the JVM needs to start and so never verifies, whatever -Xverify says: rewritten, they
// would prove nothing.
const QStringList kNeverVerified = {u"java/lang/Object.class"_qs, u"java/lang/Class.class"_qs,
                                    u"java/lang/String.class"_qs, u"java/lang/Throwable.class"_qs};

// "owner.name" of the method a call instruction names.
QString calledMethod(QByteArrayView bytes, const ClassStructure &s, int ref)
{
    if (ref <= 0 || ref >= s.poolCount)
        return {};
    const ConstantEntry &method = s.pool[ref];
    const int owner = s.pool[method.first].first;
    const int name = s.pool[method.second].first;
    return DecodeModifiedUtf8(s.utf8Bytes(bytes, owner)) + u'.' +
           DecodeModifiedUtf8(s.utf8Bytes(bytes, name));
}

// The first call that the value loaded at `offset` reaches when the code runs straight on from there
// (through gotos); empty when a store, a branch, a return or a throw comes first.
QString firstCall(QByteArrayView bytes, const ClassStructure &s, const DecodedCode &code, qint32 offset)
{
    const auto &ins = code.instructions;
    const auto indexOf = [&](qint32 at) {
        return size_t(std::lower_bound(ins.cbegin(), ins.cend(), at,
                                       [](const Instruction &in, qint32 o) { return in.offset < o; }) -
                      ins.cbegin());
    };
    size_t i = indexOf(offset) + 1;
    for (int steps = 0; steps < 64 && i < ins.size(); ++steps) {
        const Instruction &in = ins[i];
        if (!in.wide && (in.opcode == OpGoto || in.opcode == OpGotoW)) {
            i = indexOf(in.target);
            continue;
        }
        if (in.opcode >= 0xb6 &&
            in.opcode <= 0xb9) // invokevirtual, invokespecial, invokestatic, invokeinterface
            return calledMethod(bytes, s, in.index);
        const bool store = (in.opcode >= 0x36 && in.opcode <= 0x56) || in.opcode == 0xb3 || in.opcode == 0xb5;
        const bool leaves =
            (in.opcode >= 0xac && in.opcode <= 0xb1) || in.opcode == 0xbf || in.opcode == OpInvokeDynamic;
        if (store || leaves || in.target >= 0)
            return {};
        ++i;
    }
    return {};
}

// The calls of the fixtures that show their argument to the player.
bool showsText(const QString &call)
{
    return call.endsWith(u".show") || call.endsWith(u".println") || call.endsWith(u"$Label.<init>");
}

// The String constants of a class that hold `text`.
QList<int> stringsOf(QByteArrayView bytes, const ClassStructure &s, const QString &text)
{
    QList<int> strings;
    for (int k = 1; k < s.poolCount; ++k) {
        if (s.pool[k].tag == ConstantTag::String &&
            DecodeModifiedUtf8(s.utf8Bytes(bytes, s.pool[k].first)) == text)
            strings.append(k);
    }
    return strings;
}

// The loads of String constant `string` in file order.
QList<StringLoad> loadsOf(QByteArrayView bytes, const ClassStructure &s, int string)
{
    QList<StringLoad> loads;
    for (const StringLoad &load : StringLoadsFrom(bytes, s, string)) {
        if (load.stringIndex == string)
            loads.append(load);
    }
    return loads;
}

} // namespace

Q_DECLARE_METATYPE(Translations)

class TestJvmRepoint : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase();

    void fixturesShowTheTranslation_data();
    void fixturesShowTheTranslation();
    void jdkClassesStillLink();

  private:
    bool compile(const QString &release, const QStringList &sources, const QString &out);
    ProcessResult runJava(const QStringList &args);

    // The fixtures compiled for a release, by release.
    QString compiled(const QString &release);

    QString java_, javac_;
    QTemporaryDir compiled_;
};

void TestJvmRepoint::initTestCase()
{
    java_ = QStandardPaths::findExecutable(QStringLiteral("java"));
    javac_ = QStandardPaths::findExecutable(QStringLiteral("javac"));
    QVERIFY(compiled_.isValid());
}

QString TestJvmRepoint::compiled(const QString &release)
{
    const QString out = compiled_.filePath(release);
    if (QFileInfo::exists(out))
        return out;
    QStringList sources;
    for (const QString &name :
         QDir(dataPath(QStringLiteral("java/repoint"))).entryList({QStringLiteral("*.java")}))
        sources.append(dataPath(QStringLiteral("java/repoint/") + name));
    return compile(release, sources, out) ? out : QString();
}

bool TestJvmRepoint::compile(const QString &release, const QStringList &sources, const QString &out)
{
    const ProcessResult r = runProgram(
        javac_, QStringList{QStringLiteral("--release"), release, QStringLiteral("-g"),
                            QStringLiteral("-encoding"), QStringLiteral("UTF-8"), QStringLiteral("-d"), out} +
                    sources);
    if (r.exitCode != 0)
        qWarning("javac ended with %d: %s", r.exitCode, r.err.constData());
    return r.exitCode == 0;
}

ProcessResult TestJvmRepoint::runJava(const QStringList &args)
{
    const ProcessResult r =
        runProgram(java_, QStringList{QStringLiteral("-Xverify:all"), QStringLiteral("-Dfile.encoding=UTF-8"),
                                      QStringLiteral("-Dsun.stdout.encoding=UTF-8"),
                                      QStringLiteral("-Dstdout.encoding=UTF-8")} +
                              args);
    if (r.exitCode != 0)
        qWarning("java ended with %d:\n%s\n%s", r.exitCode, r.out.constData(), r.err.constData());
    return r;
}

void TestJvmRepoint::fixturesShowTheTranslation_data()
{
    QTest::addColumn<QString>("release");
    QTest::addColumn<QString>("mainClass");
    QTest::addColumn<bool>("widens"); // the pool is so full that the display loads become ldc_w
    QTest::addColumn<QStringList>("printed");

    const QString start = QStringLiteral("开始");
    const QString stop = QStringLiteral("停止");
    const QStringList flow = {start,
                              u"table shown"_qs,
                              u"Start"_qs,
                              stop,
                              u"table shown"_qs,
                              u"Stop"_qs,
                              u"table none"_qs,
                              start,
                              u"lookup shown"_qs,
                              u"Start"_qs,
                              stop,
                              u"lookup shown"_qs,
                              u"Stop"_qs,
                              start,
                              start,
                              u"2"_qs,
                              start,
                              start, // guarded(false): the try, then the finally
                              start,
                              stop,
                              u"Stop"_qs, // the exception's message keeps its text
                              start,
                              start,
                              u"switch on start"_qs,
                              stop,
                              u"switch on stop"_qs};
    // Each call shows "Start", and again when the kind is over 10.
    const QStringList crowded = {start,
                                 u"Start"_qs,
                                 start,
                                 u"one"_qs,
                                 start,
                                 u"two"_qs,
                                 start,
                                 u"other"_qs,
                                 start,
                                 start,
                                 u"other"_qs,
                                 start,
                                 u"minus fifty"_qs,
                                 start,
                                 start,
                                 u"five thousand"_qs,
                                 u"140 Bronze Ingot 13"_qs};
    for (const char *release : {"8", "17"}) {
        QTest::addRow("printed and found by name, Java %s", release)
            << QString::fromLatin1(release) << u"RepointStart"_qs << false << QStringList{start, u"Start"_qs};
        QTest::addRow("branches, switches, handlers, choices, Java %s", release)
            << QString::fromLatin1(release) << u"RepointFlow"_qs << false << flow;
        QTest::addRow("a pool of more than 256 entries, Java %s", release)
            << QString::fromLatin1(release) << u"RepointCrowded"_qs << true << crowded;
    }
}

void TestJvmRepoint::fixturesShowTheTranslation()
{
    if (java_.isEmpty() || javac_.isEmpty())
        QSKIP("java and javac are not both on PATH");
    QFETCH(QString, release);
    QFETCH(QString, mainClass);
    QFETCH(bool, widens);
    QFETCH(QStringList, printed);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString classes = compiled(release);
    QVERIFY(!classes.isEmpty());
    for (const QString &name : QDir(classes).entryList({mainClass + QStringLiteral("*.class")}, QDir::Files))
        QVERIFY(QFile::copy(QDir(classes).filePath(name), dir.filePath(name)));
    const Translations translations = {{u"Start"_qs, u"开始"_qs}, {u"Stop"_qs, u"停止"_qs}};

    int repointed = 0, widened = 0;
    for (const QString &name : QDir(dir.path()).entryList({QStringLiteral("*.class")}, QDir::Files)) {
        const QString path = dir.filePath(name);
        QByteArray bytes = readFile(path);
        for (const auto &[text, translation] : translations) {
            const ClassStructure s = ReadClassStructure(bytes);
            QVERIFY2(s.wellFormed, qPrintable(s.problem));
            for (const int string : stringsOf(bytes, s, text)) {
                const ClassStructure now = ReadClassStructure(bytes);
                QList<LoadSite> shown;
                for (const StringLoad &load : loadsOf(bytes, now, string)) {
                    const CodeAttribute *code = nullptr;
                    for (const CodeAttribute &c : now.codeAttributes) {
                        if (c.method == load.method)
                            code = &c;
                    }
                    QVERIFY(code);
                    const Result<DecodedCode> decoded =
                        DecodeCode(QByteArrayView(bytes).sliced(code->codeOffset, code->codeLength));
                    QVERIFY(decoded);
                    if (showsText(firstCall(bytes, now, decoded.value(), load.offset)))
                        shown.append({load.method, load.offset});
                }
                if (shown.isEmpty())
                    continue;
                const Result<RepointedLoads> r =
                    RepointLoads(bytes, string, shown, {}, EncodeModifiedUtf8(translation));
                QVERIFY2(r, qPrintable(r.reason()));
                // Undone, the class is what it was.
                const Result<RestoredLoads> restored =
                    RestoreLoads(r.value().bytes, r.value().stringIndex, string, r.value().widened);
                QVERIFY2(restored, qPrintable(restored.reason()));
                QCOMPARE(restored.value().bytes, bytes);
                repointed += int(shown.size());
                widened += int(std::count(r.value().widened.cbegin(), r.value().widened.cend(), true));
                bytes = r.value().bytes;
            }
        }
        QVERIFY(writeFile(path, bytes));
    }
    QVERIFY(repointed > 0);
    QCOMPARE(widened > 0, widens);

    const ProcessResult r = runJava({QStringLiteral("-cp"), dir.path(), mainClass});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(linesOf(r.out), printed);
}

void TestJvmRepoint::jdkClassesStillLink()
{
    if (java_.isEmpty() || javac_.isEmpty())
        QSKIP("java and javac are not both on PATH");
    // The classes of the JDK that runs them: bin/java's folder is in the JDK's home.
    const QDir home = QFileInfo(QFileInfo(java_).canonicalFilePath()).dir().filePath(QStringLiteral(".."));
    const QString modules = home.filePath(QStringLiteral("lib/modules"));
    const QString jimage = home.filePath(QStringLiteral("bin/jimage"));
    if (!QFileInfo::exists(modules) || !QFileInfo(jimage).isExecutable())
        QSKIP("the JDK of java on PATH has no lib/modules or bin/jimage");

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString extracted = dir.filePath(QStringLiteral("extracted"));
    const ProcessResult extract =
        runProgram(jimage, {QStringLiteral("extract"), QStringLiteral("--dir"), extracted,
                            QStringLiteral("--include"), kJdkClasses, modules});
    QVERIFY2(extract.exitCode == 0, extract.err.constData());
    const QString base = QDir(extracted).filePath(QStringLiteral("java.base"));
    const QString patch = dir.filePath(QStringLiteral("patch"));

    int classes = 0, rewritten = 0, loads = 0, widened = 0;
    QStringList refusals, names;
    // A rewritten class damaged on purpose, of a package no JVM needs to start.
    QString control;
    QByteArray damaged;
    QDirIterator it(base, {QStringLiteral("*.class")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(base).relativeFilePath(path);
        if (kNeverVerified.contains(relative))
            continue;
        const QByteArray original = readFile(path);
        const ClassStructure s = ReadClassStructure(original);
        QVERIFY2(s.wellFormed, qPrintable(relative + u": " + s.problem));
        ++classes;
        // The String constants loaded at two places or more, in pool order.
        std::map<int, int> counts;
        for (const StringLoad &load : StringLoadsFrom(original, s, 1))
            ++counts[load.stringIndex];

        struct Kept {
            int index, old;
            QList<bool> widened;
        };
        QList<Kept> kept;
        QByteArray bytes = original;
        for (const auto &[string, count] : counts) {
            if (count < 2)
                continue;
            const ClassStructure now = ReadClassStructure(bytes);
            const StringLoad first = loadsOf(bytes, now, string).first();
            const QString text = DecodeModifiedUtf8(now.utf8Bytes(bytes, now.pool[string].first));
            const Result<RepointedLoads> r = RepointLoads(bytes, string, {{first.method, first.offset}}, {},
                                                          EncodeModifiedUtf8(text + QStringLiteral("·译")));
            if (!r) {
                refusals.append(relative + u": " + r.reason());
                continue;
            }
            kept.append({r.value().stringIndex, string, r.value().widened});
            loads += 1;
            widened += r.value().widened.first();
            bytes = r.value().bytes;
        }
        if (kept.isEmpty())
            continue;
        ++rewritten;
        const QString target = QDir(patch).filePath(relative);
        QVERIFY(QDir().mkpath(QFileInfo(target).path()));
        QVERIFY(writeFile(target, bytes));
        const QString name = relative.chopped(6).replace(u'/', u'.');
        names.append(name);
        if (control.isEmpty() && kept.first().widened.first() && relative.startsWith(u"java/time/format/")) {
            // The first repointed load of this class loads the new text's Utf8 entry instead of its String
            // constant: the verifier refuses that, so a run that links it shows the classes are checked.
            const ClassStructure now = ReadClassStructure(bytes);
            for (const StringLoad &load : loadsOf(bytes, now, kept.first().index)) {
                if (control.isEmpty() && load.wide) {
                    control = relative;
                    damaged = bytes;
                    damaged[load.operand] = char((kept.first().index - 1) >> 8);
                    damaged[load.operand + 1] = char((kept.first().index - 1) & 0xFF);
                }
            }
        }

        // Undone one by one, first repoint first, the class is what it was: each undo renumbers the
        // entries the later repoints appended, and narrows the loads it widened.
        for (qsizetype k = 0; k < kept.size(); ++k) {
            const Result<RestoredLoads> restored =
                RestoreLoads(bytes, kept[k].index, kept[k].old, kept[k].widened);
            QVERIFY2(restored, qPrintable(relative + u": " + restored.reason()));
            bytes = restored.value().bytes;
            for (qsizetype later = k + 1; later < kept.size(); ++later)
                kept[later].index -= 2;
        }
        QVERIFY2(bytes == original, qPrintable(relative));
    }
    qInfo("%d classes of the JDK, %d rewritten, %d loads repointed, %d of them widened", classes, rewritten,
          loads, widened);
    for (const QString &refusal : std::as_const(refusals))
        qWarning("%s", qPrintable(refusal));
    QVERIFY(refusals.isEmpty());
    QVERIFY(rewritten >= 200);
    QVERIFY(widened > 0);
    QVERIFY(!control.isEmpty());

    const QString loader = dir.filePath(QStringLiteral("loader"));
    QVERIFY(compile(QStringLiteral("8"), {dataPath(QStringLiteral("java/loader/LinkEvery.java"))}, loader));
    const QString list = dir.filePath(QStringLiteral("classes.txt"));
    QVERIFY(writeFile(list, names.join(u'\n').toUtf8()));
    // The rewritten classes take the place of the JDK's own; the archive of the JDK's classes is not
    // used, so every one is read from the patch.
    const auto link = [&](const QString &patchFolder, const QString &classList) {
        return runJava({QStringLiteral("-Xshare:off"), QStringLiteral("--patch-module"),
                        QStringLiteral("java.base=") + patchFolder, QStringLiteral("-cp"), loader,
                        QStringLiteral("LinkEvery"), classList});
    };
    const ProcessResult linked = link(patch, list);
    QCOMPARE(linked.exitCode, 0);
    QCOMPARE(linesOf(linked.out), QStringList{QStringLiteral("linked %1").arg(names.size())});

    const QString broken = dir.filePath(QStringLiteral("broken"));
    const QString brokenPath = QDir(broken).filePath(control);
    QVERIFY(QDir().mkpath(QFileInfo(brokenPath).path()));
    QVERIFY(writeFile(brokenPath, damaged));
    const QString one = dir.filePath(QStringLiteral("control.txt"));
    QVERIFY(writeFile(one, control.chopped(6).replace(u'/', u'.').toUtf8()));
    const ProcessResult refused =
        runProgram(java_, {QStringLiteral("-Xverify:all"), QStringLiteral("-Xshare:off"),
                           QStringLiteral("--patch-module"), QStringLiteral("java.base=") + broken,
                           QStringLiteral("-cp"), loader, QStringLiteral("LinkEvery"), one});
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(refused.out.contains("java.lang.VerifyError"), refused.out.constData());
}

QTEST_GUILESS_MAIN(TestJvmRepoint)
#include "tst_jvm_repoint.moc"
