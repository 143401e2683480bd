// A mod's jar in the core: its index rows, the jars of a mods folder, a class opened from the jar and
// saved back into it, and the one-click run over the jar, which writes it once at the end of the run
// (or not at all), with every other entry as it was.

#include "JarCheck.h"
#include "RecordingPort.h"
#include "TestSupport.h"
#include "common/FileWrite.h"
#include "modfolder/ModIndex.h"
#include "session/ClassSession.h"
#include "session/ModLocaliser.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>

using namespace orvane;
using namespace orvane::test;

namespace
{

const QByteArray kOriginal = makeClassBytes({"Start", "Quit"});
const QByteArray kLocalised = makeClassBytes({QStringLiteral("开始").toUtf8(), "Quit"});

// A mod's jar: a manifest, a resource, folder entries and classes at several depths; a/Foo.class is
// stored, the others deflated, some with data descriptors, extra fields and comments.
ZipRecipe modRecipe()
{
    ZipRecipe recipe;
    recipe.entries = {zipEntry("META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\nMain-Class: a.Foo\r\n\r\n"),
                      zipEntry("a/", {}, 0),
                      zipEntry("a/Foo.class", kOriginal, 0),
                      zipEntry("assets/mod/lang/en_us.json", "{\"item.sword\": \"Iron Sword\"}\n"),
                      zipEntry("b/c/Foo.class", kOriginal),
                      zipEntry("Bar.class", kOriginal),
                      zipEntry("Other.class", kOriginal),
                      zipEntry("Shout.CLASS", kOriginal),
                      zipEntry("odd.class/", {}, 0)};
    recipe.entries[0].descriptor = true;
    recipe.entries[2].localExtra = QByteArray("\xFE\xCA\x00\x00", 4);
    recipe.entries[2].centralExtra = recipe.entries[2].localExtra;
    recipe.entries[3].comment = "a resource";
    recipe.entries[4].descriptor = true;
    recipe.entries[5].time = 0x1234;
    recipe.entries[5].date = 0x4F21;
    recipe.comment = "the archive's comment";
    return recipe;
}

QByteArray modJar(const ZipRecipe &recipe = modRecipe())
{
    return buildZip(recipe).bytes;
}

// The compression method the central directory gives an entry.
quint16 methodOf(const QByteArray &jar, const QByteArray &name)
{
    for (const RawEntry &e : readRawZip(jar).entries) {
        if (e.name == name)
            return u16At(e.central, 10);
    }
    return 0xFFFF;
}

// Also sees each log line as it happens.
class WatchingPort : public RecordingPort
{
  public:
    std::function<void(const QString &)> onLog;
    void appendLog(const QString &line) override
    {
        RecordingPort::appendLog(line);
        if (onLog)
            onLog(line);
    }
};

} // namespace

Q_DECLARE_METATYPE(orvane::Answer)

class TestModJar : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void init();
    void cleanup();

    void indexListsTheJar_data();
    void indexListsTheJar();
    void jarsOfAModsFolder();
    void classOpensAndSavesInTheJar();
    void classSavedIntoASignedJar();
    void openRefusals();
    void saveTroubles_data();
    void saveTroubles();
    void oneClickOverTheJar_data();
    void oneClickOverTheJar();
    void jarReplacedDuringTheRun_data();
    void jarReplacedDuringTheRun();
    void damagedEntriesAreNamed_data();
    void damagedEntriesAreNamed();
    void jarDeletedDuringTheRun();

  private:
    QString at(const QString &relative) const { return dir_->at(relative); }
    QString put(const QString &relative, const QByteArray &bytes) { return dir_->put(relative, bytes); }

    std::unique_ptr<TempTree> dir_;
};

void TestModJar::init()
{
    dir_ = std::make_unique<TempTree>();
    QVERIFY(dir_->isValid());
}

void TestModJar::cleanup()
{
    dir_.reset();
}

void TestModJar::indexListsTheJar_data()
{
    QTest::addColumn<QStringList>("sections");
    QTest::addColumn<QStringList>("entries"); // the rows' entries, in order
    QTest::addColumn<bool>("found");

    QTest::newRow("sections' order, then the archive's")
        << QStringList{u"Bar.class"_qs, u"Foo.class"_qs, u"Gone.class"_qs}
        << QStringList{u"Bar.class"_qs, u"a/Foo.class"_qs, u"b/c/Foo.class"_qs} << true;
    // Found as a class in any letter case, named by its section exactly; a folder entry is no class.
    QTest::newRow("names in other letter cases")
        << QStringList{u"Shout.CLASS"_qs, u"bar.class"_qs, u"odd.class"_qs} << QStringList{u"Shout.CLASS"_qs}
        << true;
    QTest::newRow("classes the pack does not name") << QStringList{u"Gone.class"_qs} << QStringList() << true;
}

void TestModJar::indexListsTheJar()
{
    QFETCH(QStringList, sections);
    QFETCH(QStringList, entries);
    QFETCH(bool, found);

    const QString jar = put(u"mods/mod.jar"_qs, modJar());
    const Result<ModIndexResult> indexed = IndexModJar(jar, sections);
    QVERIFY2(indexed, qPrintable(indexed.reason()));
    const ModIndexResult &index = indexed.value();
    QCOMPARE(index.foundClassFiles, found);
    QStringList rows;
    for (const ModClassEntry &row : index.ModClassList) {
        rows.append(row.Path);
        QCOMPARE(row.FileName, row.Path.mid(row.Path.lastIndexOf(u'/') + 1));
    }
    QStringList expected;
    for (const QString &entry : std::as_const(entries))
        expected.append(jar + u"!/"_qs + entry);
    QCOMPARE(rows, expected);
    QCOMPARE(JarEntriesOf(index.ModClassList, jar), entries);
}

void TestModJar::jarsOfAModsFolder()
{
    const QString jar = put(u"mods/b.jar"_qs, modJar());
    put(u"mods/A.jar"_qs, "a");
    put(u"mods/c.JAR"_qs, "c");
    put(u"mods/.hidden.jar"_qs, "h");
    put(u"mods/notes.txt"_qs, "n");
    put(u"mods/pack.zip"_qs, "z");
    put(u"mods/sub/d.jar"_qs, "d");
    QVERIFY(QFile::link(jar, at(u"mods/link.jar"_qs)));

    QCOMPARE(JarsInFolder(at(u"mods"_qs)),
             (QStringList{at(u"mods/A.jar"_qs), at(u"mods/b.jar"_qs), at(u"mods/c.JAR"_qs)}));
    // The folder holds no class file: the index says so, and so it counts as a mods folder.
    QVERIFY(!IndexModFolder(at(u"mods"_qs), {u"Foo.class"_qs}).foundClassFiles);
}

void TestModJar::classOpensAndSavesInTheJar()
{
    const QByteArray original = modJar();
    const QString jar = put(u"mods/mod.jar"_qs, original);
    RecordingPort port;
    ClassSession session(port);

    QCOMPARE(session.OpenClassAt(ClassLocation::fromPath(jar + u"!/b/c/Foo.class"_qs)), OpenOutcome::Loaded);
    QCOMPARE(session.ClassFileName, jar + u"!/b/c/Foo.class"_qs);
    QCOMPARE(session.ClassName(), u"Foo.class"_qs);
    QCOMPARE(port.status(), u"打开【Foo.class】文件成功！"_qs);
    QVERIFY(session.ReplaceEntry(0, u"开始"_qs));
    QVERIFY(session.ChangedSinceOpen());
    QVERIFY(session.SaveClassFile(SaveCaller::SaveButton));
    QCOMPARE(port.status(), u"保存【Foo.class】文件成功！"_qs);
    QVERIFY(!session.DataModified);
    QVERIFY(port.errors.isEmpty());

    // Only the class's entry changed, deflated; the jar as it was is the backup.
    QCOMPARE(readFile(jar + u".bak"_qs), original);
    QVERIFY(!QFileInfo::exists(at(u"mods/mod.jar!"_qs)));
    const QByteArray saved = readFile(jar);
    QCOMPARE(unchangedEntriesDiffer(original, saved, {"b/c/Foo.class"}), QString());
    QCOMPARE(methodOf(saved, "b/c/Foo.class"), quint16(8));
    QCOMPARE(jarEntryBytes(jar, u"b/c/Foo.class"_qs), kLocalised);

    // Undone and saved again, the class is as it was; reopened, it shows what was saved.
    QVERIFY(session.RestoreEntry(0));
    QVERIFY(session.SaveClassFile(SaveCaller::SaveButton));
    QCOMPARE(jarEntryBytes(jar, u"b/c/Foo.class"_qs), kOriginal);
    QVERIFY(session.ReplaceEntry(0, u"开始"_qs));
    QVERIFY(session.SaveClassFile(SaveCaller::SaveButton));
    ClassSession reopened(port);
    QCOMPARE(reopened.OpenClassAt(ClassLocation::inJarFile(jar, u"b/c/Foo.class"_qs)), OpenOutcome::Loaded);
    QCOMPARE(reopened.StringEntries.first().Text, u"开始"_qs);
    QVERIFY(port.questions.isEmpty());
}

// A class the jar's signature vouches for is saved into the jar without the signature, with a line.
void TestModJar::classSavedIntoASignedJar()
{
    ZipRecipe recipe = modRecipe();
    recipe.entries += {zipEntry("META-INF/X.SF", "Signature-Version: 1.0\r\n\r\nName: b/c/Foo.class\r\n"
                                                 "SHA-256-Digest: AAAA\r\n\r\n"),
                       zipEntry("META-INF/X.RSA", "\x30\x82")};
    const QByteArray original = modJar(recipe);
    const QString jar = put(u"mods/mod.jar"_qs, original);
    RecordingPort port;
    ClassSession session(port);
    QCOMPARE(session.OpenClassAt(ClassLocation::fromPath(jar + u"!/b/c/Foo.class"_qs)), OpenOutcome::Loaded);
    QVERIFY(session.ReplaceEntry(0, u"开始"_qs));

    QVERIFY(session.SaveClassFile(SaveCaller::SaveButton));

    QCOMPARE(port.log, QStringList{SignatureRemovedLine(u"mod.jar"_qs)});
    QCOMPARE(unchangedEntriesDiffer(original, readFile(jar), {"b/c/Foo.class"}, 0,
                                    {"META-INF/X.SF", "META-INF/X.RSA"}),
             QString());
    QCOMPARE(readFile(jar + u".bak"_qs), original);
}

void TestModJar::openRefusals()
{
    const QString jar = put(u"mod.jar"_qs, modJar());
    const QString broken = put(u"broken.jar"_qs, modJar().left(200));
    RecordingPort port;
    ClassSession session(port);

    // An entry the jar does not hold, or no class, is passed over silently, as a missing file is.
    for (const QString &entry : {u"Gone.class"_qs, u"assets/mod/lang/en_us.json"_qs, u"a/"_qs})
        QCOMPARE(session.OpenClassAt(ClassLocation::inJarFile(jar, entry)), OpenOutcome::NotAClass);
    QVERIFY(port.errors.isEmpty());
    // A jar the archive refuses, or one that is not there, is an error naming it.
    for (const QString &path : {broken, at(u"none.jar"_qs)}) {
        QCOMPARE(session.OpenClassAt(ClassLocation::inJarFile(path, u"a/Foo.class"_qs)), OpenOutcome::Failed);
        QVERIFY2(port.errors.last().contains(QFileInfo(path).fileName()), qPrintable(port.errors.last()));
    }
    QCOMPARE(port.errors.size(), 2);
    QVERIFY(session.ClassFileName.isEmpty());
    const Result<ModIndexResult> index = IndexModJar(broken, {u"Foo.class"_qs});
    QVERIFY(!index);
    QVERIFY2(index.reason().contains(u"broken.jar"_qs), qPrintable(index.reason()));
}

void TestModJar::saveTroubles_data()
{
    QTest::addColumn<QString>("trouble");
    QTest::addColumn<Answer>("answer"); // to the question about another program's change
    QTest::addColumn<bool>("saved");

    QTest::newRow("changed by another program, No keeps its jar") << u"rewritten"_qs << Answer::No << false;
    QTest::newRow("changed by another program, Yes writes the class into it")
        << u"rewritten"_qs << Answer::Yes << true;
    QTest::newRow("the jar is gone") << u"gone"_qs << Answer::Yes << false;
    QTest::newRow("the backup cannot be made") << u"backup is a folder"_qs << Answer::Yes << false;
}

void TestModJar::saveTroubles()
{
    QFETCH(QString, trouble);
    QFETCH(Answer, answer);
    QFETCH(bool, saved);

    const QString jar = put(u"mod.jar"_qs, modJar());
    RecordingPort port;
    ClassSession session(port);
    QCOMPARE(session.OpenClassAt(ClassLocation::inJarFile(jar, u"a/Foo.class"_qs)), OpenOutcome::Loaded);
    QVERIFY(session.ReplaceEntry(0, u"开始"_qs));
    // Another program writes the jar anew, with one more entry.
    ZipRecipe recipe = modRecipe();
    recipe.entries.append(zipEntry("added.txt", "added by another program"));
    const QByteArray theirs = modJar(recipe);
    if (trouble == u"rewritten")
        QVERIFY(WriteFileAtomically(jar, theirs).ok());
    else if (trouble == u"gone")
        QVERIFY(QFile::remove(jar));
    else
        QVERIFY(QDir().mkdir(jar + u".bak"_qs));
    const QByteArray before = readFile(jar);

    port.answers = {answer};
    const Saved result = session.SaveClassFile(SaveCaller::SaveButton);
    QCOMPARE(result.ok(), saved);

    QCOMPARE(port.questions,
             trouble == u"rewritten"
                 ? QStringList{u"【mod.jar!/a/Foo.class】在打开后已被其他程序修改，是否覆盖？"_qs}
                 : QStringList());
    if (!saved) {
        QCOMPARE(readFile(jar), before);
        QCOMPARE(result.failure(), trouble == u"rewritten" ? SaveStop::KeptChanged : SaveStop::Failed);
        QVERIFY(session.DataModified);
        QVERIFY(!port.status().contains(u"成功"_qs));
        QCOMPARE(port.errors.size(), trouble == u"rewritten" ? 0 : 1);
        if (!port.errors.isEmpty())
            QVERIFY2(port.errors.first().contains(u"mod.jar!/a/Foo.class"_qs) &&
                         port.errors.first().contains(trouble == u"gone" ? jar : jar + u".bak"_qs),
                     qPrintable(port.errors.first()));
        return;
    }
    QCOMPARE(readFile(jar + u".bak"_qs), theirs);
    QCOMPARE(unchangedEntriesDiffer(theirs, readFile(jar), {"a/Foo.class"}), QString());
    QCOMPARE(jarEntryBytes(jar, u"a/Foo.class"_qs), kLocalised);
    // What was written is known: the next save asks nothing.
    port.questions.clear();
    QVERIFY(session.ReplaceEntry(1, u"退出"_qs));
    QVERIFY(session.SaveClassFile(SaveCaller::SaveButton));
    QVERIFY(port.questions.isEmpty());
}

void TestModJar::oneClickOverTheJar_data()
{
    QTest::addColumn<QString>("trouble");
    QTest::addColumn<bool>("written"); // whether the jar changed
    QTest::addColumn<QStringList>("log");

    const QString missing = u"【Foo.class】未找到 Missing"_qs;
    QTest::newRow("changed classes written once") << QString() << true << QStringList{missing, missing};
    QTest::newRow("nothing found: nothing written, no backup")
        << u"nothing found"_qs << false
        << QStringList{u"【Foo.class】未找到 Elsewhere"_qs, u"【Foo.class】未找到 Elsewhere"_qs};
    QTest::newRow("a signature over a changed class is removed, and told after the write")
        << u"signed"_qs << true
        << QStringList{missing, missing,
                       u"【mod.jar】已签名：改动的class在签名范围内，已移除签名文件（原文件保存在.bak）"_qs};
    QTest::newRow("a signature over none of the changed classes stays")
        << u"signed elsewhere"_qs << true << QStringList{missing, missing};
    QTest::newRow("a row the jar no longer holds is skipped")
        << u"row gone"_qs << true
        << QStringList{missing, u"已跳过【@!/b/c/Foo.class】：jar中没有这个文件"_qs};
    QTest::newRow("the backup cannot be made: nothing written")
        << u"backup is a folder"_qs << false << QStringList{missing, missing};
    QTest::newRow("cancelled: the classes done are written") << u"cancel"_qs << true << QStringList{missing};
}

void TestModJar::oneClickOverTheJar()
{
    QFETCH(QString, trouble);
    QFETCH(bool, written);
    QFETCH(QStringList, log);

    ZipRecipe recipe = modRecipe();
    const bool signedJar = trouble.startsWith(u"signed");
    if (signedJar)
        recipe.entries +=
            {zipEntry("META-INF/X.SF", "Signature-Version: 1.0\r\n\r\nName: " +
                                           QByteArray(trouble == u"signed" ? "b/c/Foo" : "Bar") +
                                           ".class\r\nSHA-256-Digest: AAAA\r\n\r\n"),
             zipEntry("META-INF/X.RSA", "\x30\x82")};
    const QByteArray original = modJar(recipe);
    const QString jar = put(u"mods/mod.jar"_qs, original);
    if (trouble == u"backup is a folder")
        QVERIFY(QDir().mkpath(jar + u".bak"_qs));
    const QString pack =
        put(u"p.ini"_qs, trouble == u"nothing found" ? "[Foo.class]\nElsewhere=别处\n"
                                                     : "[Foo.class]\nStart=开始\nMissing=缺\n");
    const QStringList entries = JarEntriesOf(IndexModJar(jar, {u"Foo.class"_qs}).value().ModClassList, jar);
    QCOMPARE(entries, (QStringList{u"a/Foo.class"_qs, u"b/c/Foo.class"_qs}));
    if (trouble == u"row gone") {
        recipe.entries.removeAt(4);
        QVERIFY(writeFile(jar, modJar(recipe)));
    }
    const QByteArray before = readFile(jar);
    const FileState beforeState = FileState::of(jar);

    WatchingPort port;
    ModLocaliser localiser(port);
    QVERIFY(localiser.importPack(pack));
    // The jar stays as it was while the classes are worked through, and when the signature is told.
    bool untouchedMeanwhile = true;
    const auto check = [&] {
        untouchedMeanwhile = untouchedMeanwhile && FileState::of(jar).sameVersion(beforeState) &&
                             readFile(jar) == before && !QFileInfo(jar + u".bak"_qs).isFile();
    };
    // The line of a removed signature comes once the jar is written.
    port.onLog = [&](const QString &line) {
        if (!line.contains(u"已签名"_qs))
            check();
    };
    localiser.setProgress([&](int row, int, const QString &path) {
        check();
        QCOMPARE(path, jar + u"!/"_qs + entries[row]);
        if (trouble == u"cancel" && row == 1)
            localiser.cancel();
    });
    QList<ClassResult> results;
    localiser.setClassFinished([&](const ClassResult &r) { results.append(r); });

    const LocaliseTotals totals = localiser.runJar(jar, entries);

    QVERIFY(untouchedMeanwhile);
    log.replaceInStrings(u"@"_qs, jar);
    QCOMPARE(port.log, log);
    QCOMPARE(totals.ClassCount, 2);
    QCOMPARE(totals.Cancelled, trouble == u"cancel");
    QVERIFY(readRawZip(readFile(jar)).ok);
    if (!written) {
        QCOMPARE(readFile(jar), before);
        QVERIFY(FileState::of(jar).sameVersion(beforeState));
        QCOMPARE(totals.ClassesWritten, 0);
    }
    if (trouble == u"backup is a folder") {
        QVERIFY(totals.Ended);
        QCOMPARE(port.errors.size(), 1);
        QVERIFY2(port.errors.first().contains(u"mod.jar"_qs), qPrintable(port.errors.first()));
        QVERIFY(!port.status().contains(u"成功"_qs));
        // The class the run ends with keeps its replacement, to be saved again.
        QVERIFY(localiser.session().DataModified);
        return;
    }
    QVERIFY(port.errors.isEmpty());
    QVERIFY(!totals.Ended);
    if (!written) {
        QVERIFY(!QFileInfo::exists(jar + u".bak"_qs));
        QCOMPARE(results.size(), 2);
        QCOMPARE(results[0].Step, ClassStep::NotWritten);
        QCOMPARE(totals.LanguageTextTotal, 2);
        QCOMPARE(totals.LocalisedTotal, 0);
        return;
    }

    // Written once: a new file, the jar as it was before the run its backup.
    QVERIFY(!FileState::of(jar).sameVersion(beforeState));
    QCOMPARE(readFile(jar + u".bak"_qs), before);
    const int localised = trouble.isEmpty() || signedJar ? 2 : 1;
    QCOMPARE(totals.ClassesWritten, localised);
    QCOMPARE(totals.LocalisedTotal, localised);
    QCOMPARE(totals.LanguageTextTotal, 2 * localised);
    QCOMPARE(totals.ClassesSkipped, trouble == u"row gone" ? 1 : 0);
    QCOMPARE(results.first().Path, jar + u"!/a/Foo.class"_qs);
    QCOMPARE(results.first().Step, ClassStep::Saved);
    QCOMPARE(port.status(), u"保存【mod.jar】文件成功！写入了%1个class"_qs.arg(localised));

    QCOMPARE(jarEntryBytes(jar, u"a/Foo.class"_qs), kLocalised);
    // The class after the cancel, or the one that is gone, is no changed entry.
    QCOMPARE(jarEntryBytes(jar, u"b/c/Foo.class"_qs), trouble == u"cancel" ? kOriginal
                                                      : localised == 2     ? kLocalised
                                                                           : QByteArray());
    const QList<QByteArray> signature = {"META-INF/X.SF", "META-INF/X.RSA"};
    QCOMPARE(totals.SignatureRemoved, trouble == u"signed" ? QStringList{u"mod.jar"_qs} : QStringList());
    QCOMPARE(LocaliseSummaryText(totals, QString()).contains(u"【mod.jar】已签名"_qs), trouble == u"signed");
    QCOMPARE(unchangedEntriesDiffer(before, readFile(jar), {"a/Foo.class", "b/c/Foo.class"}, 0,
                                    trouble == u"signed" ? signature : QList<QByteArray>()),
             QString());
    if (localised == 1 && trouble == u"cancel")
        QCOMPARE(unchangedEntriesDiffer(before, readFile(jar), {"a/Foo.class"}), QString());

    // The class the run ends with counts as saved in the jar as written.
    QCOMPARE(localiser.session().ClassFileName, jar + u"!/"_qs + (localised == 2 ? entries[1] : entries[0]));
    QVERIFY(!localiser.session().DataModified);
    port.questions.clear();
    QVERIFY(localiser.session().SaveClassFile(SaveCaller::SaveButton));
    QVERIFY(port.questions.isEmpty());
}

void TestModJar::jarReplacedDuringTheRun_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::newRow("kept as the other program left it") << Answer::No;
    QTest::newRow("written over, the other program's entries kept") << Answer::Yes;
}

// Another program saves the jar while the run works through its classes: the run reads on from the
// jar it opened and asks before it writes. No leaves the other program's jar alone; Yes writes the
// run's classes into the jar as it is now, so the other program's change to the rest stays.
void TestModJar::jarReplacedDuringTheRun()
{
    QFETCH(Answer, answer);

    const QString jar = put(u"mods/mod.jar"_qs, modJar());
    const QString pack = put(u"p.ini"_qs, "[Foo.class]\nStart=开始\n");
    const QStringList entries = JarEntriesOf(IndexModJar(jar, {u"Foo.class"_qs}).value().ModClassList, jar);
    ZipRecipe saved = modRecipe();
    saved.entries[3].data = "{\"item.sword\": \"Steel Sword\"}\n";
    const QByteArray theirs = modJar(saved);

    RecordingPort port;
    port.answers = {answer};
    ModLocaliser localiser(port);
    QVERIFY(localiser.importPack(pack));
    localiser.setProgress([&](int row, int, const QString &) {
        if (row == 1) {
            const Outcome written = WriteFileAtomically(jar, theirs);
            QVERIFY2(written, qPrintable(written ? QString() : written.reason()));
        }
    });
    const LocaliseTotals totals = localiser.runJar(jar, entries);

    QCOMPARE(port.questions, QStringList{u"【mod.jar】在打开后已被其他程序修改，是否覆盖？"_qs});
    QVERIFY(port.errors.isEmpty());
    QCOMPARE(totals.LocalisedTotal, 2);
    if (answer == Answer::No) {
        QVERIFY(totals.Ended);
        QVERIFY(totals.JarKeptChanged);
        QCOMPARE(totals.ClassesWritten, 0);
        QCOMPARE(readFile(jar), theirs);
        QVERIFY(!QFileInfo::exists(jar + u".bak"_qs));
        return;
    }
    QVERIFY(!totals.Ended);
    QCOMPARE(totals.ClassesWritten, 2);
    QCOMPARE(readFile(jar + u".bak"_qs), theirs);
    QCOMPARE(jarEntryBytes(jar, u"a/Foo.class"_qs), kLocalised);
    QCOMPARE(jarEntryBytes(jar, u"b/c/Foo.class"_qs), kLocalised);
    QCOMPARE(unchangedEntriesDiffer(theirs, readFile(jar), {"a/Foo.class", "b/c/Foo.class"}), QString());
}

void TestModJar::damagedEntriesAreNamed_data()
{
    QTest::addColumn<QList<int>>("damage"); // entries of modRecipe() whose CRC is made wrong
    QTest::addColumn<QByteArray>("pack");
    QTest::addColumn<QStringList>("damaged"); // as named, in the archive's order
    QTest::addColumn<int>("written");         // classes written into the jar; 0: not written

    const QByteArray localise = "[Foo.class]\nStart=开始\n";
    QTest::newRow("a resource the pack does not name")
        << QList<int>{3} << localise << QStringList{u"assets/mod/lang/en_us.json"_qs} << 2;
    QTest::newRow("a class the pack does not name, and one it names")
        << QList<int>{6, 4} << localise << QStringList{u"b/c/Foo.class"_qs, u"Other.class"_qs} << 1;
    QTest::newRow("a stored class of the run, nothing else changed")
        << QList<int>{2} << QByteArray("[Foo.class]\nElsewhere=别处\n") << QStringList{u"a/Foo.class"_qs}
        << 0;
}

// A jar whose entries are damaged is still written with the good classes: a damaged class of the run is
// skipped with its reason, an entry copied as it is is checked on the way, and a line after the write
// names them all, as does the summary. Each stays as it was.
void TestModJar::damagedEntriesAreNamed()
{
    QFETCH(QList<int>, damage);
    QFETCH(QByteArray, pack);
    QFETCH(QStringList, damaged);
    QFETCH(int, written);

    ZipRecipe recipe = modRecipe();
    for (const int entry : damage)
        recipe.entries[entry].declaredCrc = crc32(recipe.entries[entry].data) ^ 1;
    const QByteArray before = modJar(recipe);
    const QString jar = put(u"mods/mod.jar"_qs, before);
    const QString packPath = put(u"p.ini"_qs, pack);
    const QStringList entries = JarEntriesOf(IndexModJar(jar, {u"Foo.class"_qs}).value().ModClassList, jar);

    RecordingPort port;
    ModLocaliser localiser(port);
    QVERIFY(localiser.importPack(packPath));
    const LocaliseTotals totals = localiser.runJar(jar, entries);

    QVERIFY(port.errors.isEmpty());
    QVERIFY(!totals.Ended);
    QCOMPARE(totals.DamagedEntries, damaged);
    QCOMPARE(port.log.last(),
             u"【mod.jar】中有%1个条目已损坏（数据无法解压，或与声明的大小、CRC校验值不符）：%2。"
             u"这些条目未汉化，在jar中保持原样"_qs.arg(damaged.size())
                 .arg(damaged.join(u"、"_qs)));
    QVERIFY2(LocaliseSummaryText(totals, {})
                 .contains(u"\rjar中有%1个条目已损坏，未汉化，保持原样：%2"_qs.arg(damaged.size())
                               .arg(damaged.join(u"、"_qs))),
             qPrintable(LocaliseSummaryText(totals, {})));
    // A damaged class of the run is skipped with the reason its read gave.
    const int skipped = int(std::count_if(entries.cbegin(), entries.cend(),
                                          [&](const QString &entry) { return damaged.contains(entry); }));
    QCOMPARE(totals.ClassesSkipped, skipped);
    for (const QString &entry : entries) {
        if (damaged.contains(entry))
            QVERIFY2(port.log.contains(
                         u"已跳过【%1!/%2】：【%1】中的条目【%2】无法读取：CRC校验不符，数据已损坏"_qs.arg(
                             jar, entry)),
                     qPrintable(port.log.join(u'\n')));
    }

    QCOMPARE(totals.ClassesWritten, written);
    if (written == 0) {
        QCOMPARE(readFile(jar), before);
        QVERIFY(!QFileInfo::exists(jar + u".bak"_qs));
        return;
    }
    QCOMPARE(port.status(), u"保存【mod.jar】文件成功！写入了%1个class"_qs.arg(written));
    // The good classes are in the jar; every other entry, the damaged ones included, as it was.
    QList<QByteArray> changed;
    for (const QString &entry : entries) {
        if (!damaged.contains(entry)) {
            QCOMPARE(jarEntryBytes(jar, entry), kLocalised);
            changed.append(entry.toUtf8());
        }
    }
    QCOMPARE(unchangedEntriesDiffer(before, readFile(jar), changed), QString());
    QCOMPARE(readFile(jar + u".bak"_qs), before);
}

// The jar is deleted while the run works through its classes: the run says the jar is no longer there,
// rather than asking about another program's change, and does not write it anew.
void TestModJar::jarDeletedDuringTheRun()
{
    const QString jar = put(u"mods/mod.jar"_qs, modJar());
    const QString pack = put(u"p.ini"_qs, "[Foo.class]\nStart=开始\n");
    const QStringList entries = JarEntriesOf(IndexModJar(jar, {u"Foo.class"_qs}).value().ModClassList, jar);

    RecordingPort port;
    port.answers = {Answer::Yes};
    ModLocaliser localiser(port);
    QVERIFY(localiser.importPack(pack));
    localiser.setProgress([&](int row, int, const QString &) {
        if (row == 1)
            QVERIFY(QFile::remove(jar));
    });
    const LocaliseTotals totals = localiser.runJar(jar, entries);

    QVERIFY(port.questions.isEmpty());
    QCOMPARE(port.errors.size(), 1);
    QVERIFY2(port.errors.first().startsWith(u"无法写入【"_qs + jar + u"】：jar文件已不存在"_qs),
             qPrintable(port.errors.first()));
    QVERIFY(totals.Ended);
    QCOMPARE(totals.ClassesWritten, 0);
    QVERIFY(!QFileInfo::exists(jar));
    QVERIFY(!QFileInfo::exists(jar + u".bak"_qs));
}

QTEST_GUILESS_MAIN(TestModJar)
#include "tst_mod_jar.moc"
