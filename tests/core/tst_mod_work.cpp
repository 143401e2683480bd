// The whole mod at work: the rows of every class, a translation offered to the same texts and undone
// on its own, one state with the string list's session, and one save (a jar written once with its
// backup and every other entry as it was; only the class files that changed, each with its backup).

#include "JarCheck.h"
#include "RecordingPort.h"
#include "TestSupport.h"
#include "ZipBuilder.h"
#include "modwork/ModWork.h"
#include "session/ClassSession.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace orvane;
using namespace orvane::test;

namespace
{

QByteArray fixture(const QString &relative)
{
    return readFile(dataPath(QStringLiteral("java/") + relative));
}

// The entry of `text` in class `cls`, or -1.
int entryOf(const ModWork &work, int cls, const QString &text)
{
    const QList<StringEntry> &list = work.entries(cls);
    for (int e = 0; e < list.size(); ++e) {
        if (list[e].Text == text)
            return e;
    }
    return -1;
}

} // namespace

class TestModWork : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void init();

    void sameTextsAreOffered();
    void oneStateWithTheSession();
    void saveWritesTheJarOnce();
    void saveWritesOnlyChangedClassFiles();
    void saveLeavesOutABrokenSignature_data();
    void saveLeavesOutABrokenSignature();
    void jarChangedOnDisk_data();
    void jarChangedOnDisk();
    void packHasASectionPerClass();

  private:
    // Surveys `path` and loads it into work_, attached to session_.
    bool loadMod(const QString &path);
    QString path(const QString &relative) const { return dir_->filePath(relative); }
    // A jar of two copies of the fixture class and a resource; the classes are A and B, in that order.
    QString twoClassJar();

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<RecordingPort> port_;
    std::unique_ptr<ClassSession> session_;
    std::unique_ptr<ModWork> work_;
};

void TestModWork::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    port_ = std::make_unique<RecordingPort>();
    work_.reset();
    session_ = std::make_unique<ClassSession>(*port_);
    work_ = std::make_unique<ModWork>(*port_);
    work_->attach(session_.get());
    session_->setModWork(work_.get());
}

bool TestModWork::loadMod(const QString &mod)
{
    const Result<ModSource> source = ModSourceOf(mod);
    if (!source)
        return false;
    ModSurveyor surveyor;
    surveyor.setKeepClasses(true);
    const Result<ModSurveyResult> survey = surveyor.run(source.value());
    if (!survey)
        return false;
    work_->load(survey.value());
    work_->setFilters(false, false, false);
    return true;
}

QString TestModWork::twoClassJar()
{
    const QString jar = path(u"mod.jar"_qs);
    writeFile(jar,
              zipOf({zipEntry("a/A.class", fixture(u"ModTexts.class"_qs)), zipEntry("README.txt", "read me"),
                     zipEntry("b/B.class", fixture(u"ModTexts.class"_qs))}));
    return jar;
}

void TestModWork::sameTextsAreOffered()
{
    QVERIFY(loadMod(twoClassJar()));
    QCOMPARE(work_->classCount(), 2);
    const int a = entryOf(*work_, 0, u"Press a key"_qs), b = entryOf(*work_, 1, u"Press a key"_qs);
    QVERIFY(a >= 0 && b >= 0);
    QCOMPARE(work_->translatedRows(), 0);

    QVERIFY(ReplaceTyped(work_->edit(0), a, u"按任意键"_qs));
    const QList<ModWork::Row> filled = work_->offerToSameTexts(0, a);
    QCOMPARE(filled, QList<ModWork::Row>{(ModWork::Row{1, b})});
    QCOMPARE(work_->entries(1)[b].Replacement, u"按任意键"_qs);
    QVERIFY(work_->filledFromOther(1, b));
    QVERIFY(!work_->filledFromOther(0, a));
    QCOMPARE(work_->translatedRows(), 2);
    // A row that has its translation already keeps it.
    QVERIFY(ReplaceTyped(work_->edit(1), entryOf(*work_, 1, u"Iron Sword"_qs), u"铁剑"_qs));
    QVERIFY(ReplaceTyped(work_->edit(0), entryOf(*work_, 0, u"Iron Sword"_qs), u"铁之剑"_qs));
    QVERIFY(work_->offerToSameTexts(0, entryOf(*work_, 0, u"Iron Sword"_qs)).isEmpty());
    QCOMPARE(work_->entries(1)[entryOf(*work_, 1, u"Iron Sword"_qs)].Replacement, u"铁剑"_qs);

    // The filled row is undone on its own; the row it came from keeps its translation.
    QVERIFY(work_->undo(1, b));
    QVERIFY(!work_->entries(1)[b].Replaced);
    QVERIFY(!work_->filledFromOther(1, b));
    QVERIFY(work_->entries(0)[a].Replaced);
    // Ctrl+Enter's next row is one without a translation.
    const int next = work_->nextUntranslatedRow(work_->rowOf(0, a));
    QVERIFY(next >= 0);
    QVERIFY(!work_->entryOf(work_->rows()[next]).Replaced);
}

void TestModWork::oneStateWithTheSession()
{
    const QString jar = twoClassJar();
    QVERIFY(loadMod(jar));
    const int a = entryOf(*work_, 0, u"Press a key"_qs);
    QVERIFY(ReplaceTyped(work_->edit(0), a, u"按任意键"_qs));

    // The string list opens class A as the mod holds it, not as the disk holds it.
    QCOMPARE(session_->OpenClassAt(work_->location(0)), OpenOutcome::Loaded);
    QCOMPARE(work_->heldClass(), 0);
    QVERIFY(session_->DataModified);
    QCOMPARE(session_->StringEntries[a].Replacement, u"按任意键"_qs);

    // What the string list does is the mod's state, and the other way round.
    const int sword = entryOf(*work_, 0, u"Iron Sword"_qs);
    session_->ReplaceCommand(session_->RowOfEntry(sword), u"铁剑"_qs);
    QCOMPARE(work_->entries(0)[sword].Replacement, u"铁剑"_qs);
    const int gate = entryOf(*work_, 0, u"Open the gate"_qs);
    QVERIFY(ReplaceTyped(work_->edit(0), gate, u"开门"_qs));
    QCOMPARE(session_->StringEntries[gate].Replacement, u"开门"_qs);

    // Opening class B asks nothing: A's changes stay in the mod's work.
    QCOMPARE(session_->AskUnsavedChanges(), Answer::Yes);
    QCOMPARE(session_->OpenClassAt(work_->location(1)), OpenOutcome::Loaded);
    QVERIFY(port_->questions.isEmpty());
    QCOMPARE(work_->heldClass(), 1);
    QCOMPARE(work_->entries(0)[sword].Replacement, u"铁剑"_qs);
    QCOMPARE(work_->modifiedClasses(), QList<int>{0});

    // Back to A: every change is there.
    QCOMPARE(session_->OpenClassAt(work_->location(0)), OpenOutcome::Loaded);
    QCOMPARE(session_->StringEntries[gate].Replacement, u"开门"_qs);
    QCOMPARE(session_->StringEntries[a].Replacement, u"按任意键"_qs);
    QVERIFY(session_->DataModified);
}

void TestModWork::saveWritesTheJarOnce()
{
    const QString jar = twoClassJar();
    const QByteArray before = readFile(jar);
    QVERIFY(loadMod(jar));
    QVERIFY(ReplaceTyped(work_->edit(0), entryOf(*work_, 0, u"Press a key"_qs), u"按任意键"_qs));
    work_->offerToSameTexts(0, entryOf(*work_, 0, u"Press a key"_qs));
    // Class B is the session's now, with its filled row.
    QCOMPARE(session_->OpenClassAt(work_->location(1)), OpenOutcome::Loaded);
    QCOMPARE(work_->modifiedClasses(), QList<int>({0, 1}));

    int asked = 0;
    const ModWork::SaveReport report = work_->saveAll([&](const QString &) {
        ++asked;
        return true;
    });
    QCOMPARE(report.classesWritten, 2);
    QVERIFY2(report.failures.isEmpty(), qPrintable(report.failures.join(u'\n')));
    QCOMPARE(asked, 0);
    QCOMPARE(readFile(jar + u".bak"_qs), before);
    const QByteArray after = readFile(jar);
    QCOMPARE(unchangedEntriesDiffer(before, after, {"a/A.class", "b/B.class"}), QString());
    for (const QString &entry : {u"a/A.class"_qs, u"b/B.class"_qs}) {
        const QByteArray bytes = jarEntryBytes(jar, entry);
        QVERIFY(bytes.contains("\xe6\x8c\x89\xe4\xbb\xbb\xe6\x84\x8f\xe9\x94\xae")); // 按任意键
        QVERIFY(!bytes.contains("Press a key"));
    }
    QVERIFY(!work_->modified());
    QVERIFY(!session_->DataModified);

    // Saved work is not written again, and a later change is compared with the jar as written now.
    QCOMPARE(work_->saveAll([](const QString &) { return false; }).classesWritten, 0);
    QVERIFY(ReplaceTyped(work_->edit(0), entryOf(*work_, 0, u"Open the gate"_qs), u"开门"_qs));
    const ModWork::SaveReport again = work_->saveAll([&](const QString &) {
        ++asked;
        return false;
    });
    QCOMPARE(asked, 0);
    QCOMPARE(again.classesWritten, 1);
    QVERIFY(jarEntryBytes(jar, u"b/B.class"_qs).contains("\xe6\x8c\x89")); // B's row as saved before
    // The backup still holds the mod as it came, not the first save.
    QCOMPARE(readFile(jar + u".bak"_qs), before);
}

void TestModWork::saveWritesOnlyChangedClassFiles()
{
    const QString mod = path(u"mod"_qs);
    QDir().mkpath(mod + u"/a"_qs);
    const QByteArray original = fixture(u"ModTexts.class"_qs);
    QVERIFY(writeFile(mod + u"/a/A.class"_qs, original));
    QVERIFY(writeFile(mod + u"/B.class"_qs, original));
    QVERIFY(loadMod(mod));
    const int cls = work_->classAt(ClassLocation::fromPath(mod + u"/B.class"_qs));
    QVERIFY(cls >= 0);
    QVERIFY(ReplaceTyped(work_->edit(cls), entryOf(*work_, cls, u"Café"_qs), u"咖啡馆"_qs));

    const ModWork::SaveReport report = work_->saveAll([](const QString &) { return false; });
    QCOMPARE(report.classesWritten, 1);
    QCOMPARE(readFile(mod + u"/B.class.bak"_qs), original);
    QVERIFY(readFile(mod + u"/B.class"_qs).contains("\xe5\x92\x96\xe5\x95\xa1")); // 咖啡
    QVERIFY(!QFile::exists(mod + u"/a/A.class.bak"_qs));
    QCOMPARE(readFile(mod + u"/a/A.class"_qs), original);

    // A class file's backup is the file just before the latest save.
    const QByteArray saved = readFile(mod + u"/B.class"_qs);
    QVERIFY(ReplaceTyped(work_->edit(cls), entryOf(*work_, cls, u"Iron Sword"_qs), u"铁剑"_qs));
    QCOMPARE(work_->saveAll([](const QString &) { return false; }).classesWritten, 1);
    QCOMPARE(readFile(mod + u"/B.class.bak"_qs), saved);
}

void TestModWork::saveLeavesOutABrokenSignature_data()
{
    QTest::addColumn<QByteArray>("digestOf"); // the entry the manifest holds a digest of
    QTest::addColumn<bool>("removed");

    QTest::newRow("the signature vouches for the changed class") << QByteArray("a/A.class") << true;
    QTest::newRow("the signature vouches for another entry") << QByteArray("README.txt") << false;
}

void TestModWork::saveLeavesOutABrokenSignature()
{
    QFETCH(QByteArray, digestOf);
    QFETCH(bool, removed);

    const QString jar = path(u"mod.jar"_qs);
    const QByteArray before = zipOf(
        {zipEntry("META-INF/MANIFEST.MF",
                  "Manifest-Version: 1.0\r\n\r\nName: " + digestOf + "\r\nSHA-256-Digest: AAAA\r\n\r\n"),
         zipEntry("META-INF/MOD.SF", "Signature-Version: 1.0\r\n"), zipEntry("META-INF/MOD.RSA", "\x30\x82"),
         zipEntry("a/A.class", fixture(u"ModTexts.class"_qs)), zipEntry("README.txt", "read me")});
    QVERIFY(writeFile(jar, before));
    QVERIFY(loadMod(jar));
    QVERIFY(ReplaceTyped(work_->edit(0), entryOf(*work_, 0, u"Café"_qs), u"咖啡馆"_qs));

    const ModWork::SaveReport report = work_->saveAll([](const QString &) { return false; });

    QCOMPARE(report.classesWritten, 1);
    QCOMPARE(report.signatureRemoved, removed ? QStringList{jar} : QStringList());
    const QList<QByteArray> signature = {"META-INF/MOD.SF", "META-INF/MOD.RSA"};
    QCOMPARE(unchangedEntriesDiffer(before, readFile(jar), {"a/A.class"}, 0,
                                    removed ? signature : QList<QByteArray>()),
             QString());
    QCOMPARE(readFile(jar + u".bak"_qs), before);
}

void TestModWork::jarChangedOnDisk_data()
{
    QTest::addColumn<bool>("overwrite");
    QTest::newRow("kept") << false;
    QTest::newRow("written over") << true;
}

void TestModWork::jarChangedOnDisk()
{
    QFETCH(bool, overwrite);
    const QString jar = twoClassJar();
    QVERIFY(loadMod(jar));
    QVERIFY(ReplaceTyped(work_->edit(1), entryOf(*work_, 1, u"Press a key"_qs), u"按任意键"_qs));
    // Another program writes the jar meanwhile.
    QTest::qWait(20);
    const QByteArray other = zipOf({zipEntry("a/A.class", fixture(u"ModTexts.class"_qs)),
                                    zipEntry("README.txt", "changed elsewhere"),
                                    zipEntry("b/B.class", fixture(u"ModTexts.class"_qs))});
    QVERIFY(writeFile(jar, other));
    QStringList asked;
    const ModWork::SaveReport report = work_->saveAll([&](const QString &file) {
        asked.append(file);
        return overwrite;
    });
    QCOMPARE(asked, QStringList{jar});
    if (!overwrite) {
        QCOMPARE(report.kept, QStringList{jar});
        QCOMPARE(readFile(jar), other);
        QVERIFY(work_->modified());
        return;
    }
    QCOMPARE(report.classesWritten, 1);
    // The other entries are the jar's as it is now.
    QCOMPARE(jarEntryBytes(jar, u"README.txt"_qs), QByteArray("changed elsewhere"));
    QVERIFY(jarEntryBytes(jar, u"b/B.class"_qs).contains("\xe6\x8c\x89"));
    QVERIFY(!work_->modified());
}

void TestModWork::packHasASectionPerClass()
{
    QVERIFY(loadMod(twoClassJar()));
    QVERIFY(ReplaceTyped(work_->edit(0), entryOf(*work_, 0, u"Press a key"_qs), u"按任意键"_qs));
    QVERIFY(ReplaceTyped(work_->edit(1), entryOf(*work_, 1, u"Café"_qs), u"咖啡馆"_qs));
    const QList<IniSection> sections = work_->packSections();
    QCOMPARE(sections.size(), 2);
    QCOMPARE(sections[0].name, u"A.class"_qs);
    QCOMPARE(sections[0].pairs, (IniPairs{{u"Press a key"_qs, u"按任意键"_qs}}));
    QCOMPARE(sections[1].name, u"B.class"_qs);
    QCOMPARE(sections[1].pairs, (IniPairs{{u"Café"_qs, u"咖啡馆"_qs}}));
}

QTEST_GUILESS_MAIN(TestModWork)
#include "tst_mod_work.moc"
