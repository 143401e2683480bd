// The survey of a whole mod: what a path is, every class of a jar, a folder or a mods folder read in
// the mod's order with the rows the class list would show, problems named and the others read, the
// display list's order, and a survey stopped from its progress.

#include "RecordingPort.h"
#include "TestSupport.h"
#include "ZipBuilder.h"
#include "classfile/ClassModel.h"
#include "classfile/ClassStore.h"
#include "modwork/ModSurvey.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace orvane;
using namespace orvane::test;

namespace
{

// Reads a test class file from the java folder of the test data, for example "ModTexts.class".
QByteArray fixture(const QString &relative)
{
    return readFile(dataPath(QStringLiteral("java/") + relative));
}

// The rows a class opened on its own shows: what the survey must count for it.
QList<StringEntry> rowsOpenedAlone(const QByteArray &bytes)
{
    // Loads the bytes through a ClassModel with a recording port, as when a single class is
    // opened, so its StringEntries are what each surveyed class's counts and kept entries are
    // checked against.
    LoadedClass loaded;
    loaded.image = HexImage(bytes);
    RecordingPort port;
    ClassModel model(port);
    model.loadClass(std::move(loaded));
    return model.StringEntries;
}

// Keeps the survey's order, so comparing these lists checks the order as well as which classes
// were found.
QStringList pathsOf(const QList<SurveyedClass> &classes)
{
    QStringList paths;
    for (const SurveyedClass &c : classes)
        paths.append(c.path);
    return paths;
}

// Resolves what kind of source the path is, then runs a surveyor on it. A refusal at either step
// is logged with its reason and gives a default result, so the caller's own comparisons then
// report the failure.
ModSurveyResult survey(const QString &path, bool keep = false)
{
    const Result<ModSource> source = ModSourceOf(path);
    if (!source) {
        qWarning("%s", qPrintable(source.reason()));
        return {};
    }
    ModSurveyor surveyor;
    // With keep false the survey only counts, and the jar test then expects every class's loaded
    // entries to be empty.
    surveyor.setKeepClasses(keep);
    Result<ModSurveyResult> result = surveyor.run(source.value());
    if (!result) {
        qWarning("%s", qPrintable(result.reason()));
        return {};
    }
    return std::move(result.value());
}

} // namespace

class TestModSurvey : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    // Runs before each test function and each data row, so every case starts in a new temporary
    // folder and the previous folder is removed.
    void init() { dir_ = std::make_unique<QTemporaryDir>(); }

    void sourceOfAPath_data();
    void sourceOfAPath();
    void jarClassesCountedAsOpenedAlone_data();
    void jarClassesCountedAsOpenedAlone();
    void modsFolderReadsEveryJarAndNamesTheRefused();
    void folderNamesWhatIsNoClass();
    void refusedJarIsTheFailure();
    void displayListOrder();
    void cancelFromProgress();

  private:
    // Only valid after init has created the temporary folder.
    QString path(const QString &relative) const { return dir_->filePath(relative); }
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestModSurvey::sourceOfAPath_data()
{
    QTest::addColumn<QString>("name");
    // The kind is held as an int so that -1 can stand for a refused path.
    QTest::addColumn<int>("kind"); // -1: refused
    QTest::newRow("folder") << QStringLiteral("mods") << int(ModSource::Folder);
    // The extension's case does not matter, and a zip counts as a jar.
    QTest::newRow("jar") << QStringLiteral("a.JAR") << int(ModSource::Jar);
    QTest::newRow("zip") << QStringLiteral("a.zip") << int(ModSource::Jar);
    // A lone class file and a path that does not exist are both refused.
    QTest::newRow("class") << QStringLiteral("A.class") << -1;
    QTest::newRow("missing") << QStringLiteral("gone.jar") << -1;
}

void TestModSurvey::sourceOfAPath()
{
    QFETCH(QString, name);
    QFETCH(int, kind);
    // Every candidate is created for each row, so only "gone.jar" is absent.
    QDir().mkpath(path(QStringLiteral("mods")));
    // The files hold just "x", yet the jar and zip are still accepted, so the kind here follows
    // the name and not the content.
    for (const QString &file : {u"a.JAR"_qs, u"a.zip"_qs, u"A.class"_qs})
        QVERIFY(writeFile(path(file), "x"));
    const Result<ModSource> source = ModSourceOf(path(name));
    if (kind < 0) {
        QVERIFY(!source);
        // A refusal's reason names the path in the platform's native separators.
        QVERIFY2(source.reason().contains(QDir::toNativeSeparators(path(name))), qPrintable(source.reason()));
        return;
    }
    // The reason is read only when the result failed.
    QVERIFY2(source, qPrintable(source ? QString() : source.reason()));
    QCOMPARE(int(source.value().kind), kind);
    QCOMPARE(source.value().path, path(name));
}

void TestModSurvey::jarClassesCountedAsOpenedAlone_data()
{
    QTest::addColumn<int>("copies");
    QTest::addColumn<bool>("keep");
    QTest::newRow("a few, counts only") << 1 << false;
    QTest::newRow("a few, kept") << 1 << true;
    // More than one batch of classes, classified on several threads: the order and each class's
    // counts must not depend on which thread took it.
    QTest::newRow("many, kept") << 300 << true;
}

void TestModSurvey::jarClassesCountedAsOpenedAlone()
{
    QFETCH(int, copies);
    QFETCH(bool, keep);
    // Expected paths are built copy by copy, so result class i comes from classes[i % 2].
    const QList<QByteArray> classes = {fixture(u"ModTexts.class"_qs), fixture(u"RgmcpTexts.class"_qs)};
    // A folder entry and a resource come before the classes; neither may show up among the
    // surveyed classes.
    QList<ZipEntryRecipe> entries = {zipEntry("assets/", {}), zipEntry("assets/mod/lang/en_us.json", "{}")};
    QStringList expected;
    for (int copy = 0; copy < copies; ++copy) {
        for (int c = 0; c < classes.size(); ++c) {
            // The extension is upper case, for example "pkg3/C1.CLASS" for copy 3 and class 1, and
            // it must still be read as a class.
            const QByteArray name =
                "pkg" + QByteArray::number(copy) + "/C" + QByteArray::number(c) + ".CLASS";
            entries.append(zipEntry(name, classes[c]));
            // Built in the zip's entry order, which the survey has to keep whatever thread
            // classified each class.
            expected.append(JarEntryPath(path(u"mod.jar"_qs), QString::fromUtf8(name)));
        }
    }
    QVERIFY(writeFile(path(u"mod.jar"_qs), zipOf(entries)));

    const ModSurveyResult result = survey(path(u"mod.jar"_qs), keep);
    QVERIFY(result.foundClassFiles);
    QVERIFY(result.problems.isEmpty());
    QCOMPARE(int(result.source.kind), int(ModSource::Jar));
    QCOMPARE(pathsOf(result.classes), expected);
    for (int i = 0; i < result.classes.size(); ++i) {
        const SurveyedClass &c = result.classes[i];
        const QList<StringEntry> alone = rowsOpenedAlone(classes[i % classes.size()]);
        const SurveyCounts want = CountRows(alone);
        QCOMPARE(c.counts.rows, want.rows);
        QCOMPARE(c.counts.display, want.display);
        QCOMPARE(c.counts.texts, want.texts);
        // The per-use counts are compared as a whole.
        QVERIFY(c.counts.byUse == want.byUse);
        // Entries are held only when the survey keeps classes; otherwise the list stays empty.
        QCOMPARE(c.loaded.entries.size(), keep ? alone.size() : 0);
        if (keep) {
            // A kept class's location is the one its surveyed path gives.
            QCOMPARE(c.loaded.location, ClassLocation::fromPath(c.path));
            for (int e = 0; e < alone.size(); ++e) {
                QCOMPARE(c.loaded.entries[e].Text, alone[e].Text);
                QCOMPARE(c.loaded.entries[e].Uses, alone[e].Uses);
            }
        }
    }
    // The fixture mod shows texts a player reads.
    QVERIFY(result.classes.first().counts.display > 0);
}

void TestModSurvey::modsFolderReadsEveryJarAndNamesTheRefused()
{
    const QString mods = path(u"mods"_qs);
    QDir().mkpath(mods);
    // "b.jar" is written before "A.jar", so the expected order below comes from the survey and not
    // from the order of writing.
    QVERIFY(writeFile(mods + u"/b.jar"_qs, zipOf({zipEntry("B.class", fixture(u"RgmcpTexts.class"_qs))})));
    QVERIFY(writeFile(mods + u"/A.jar"_qs, zipOf({zipEntry("A.class", fixture(u"ModTexts.class"_qs))})));
    // Not an archive at all: named among the problems, and the other jars are read.
    QVERIFY(writeFile(mods + u"/broken.jar"_qs, "PK\x03\x04 not really"));
    // Not a jar, so it is neither listed nor counted as a problem.
    QVERIFY(writeFile(mods + u"/notes.txt"_qs, "x"));

    const ModSurveyResult result = survey(mods);
    QCOMPARE(int(result.source.kind), int(ModSource::ModsFolder));
    // Jars are listed with "A.jar" before "b.jar", and "broken.jar" is included even though it
    // cannot be read.
    QCOMPARE(result.source.jars,
             QStringList({mods + u"/A.jar"_qs, mods + u"/b.jar"_qs, mods + u"/broken.jar"_qs}));
    QCOMPARE(pathsOf(result.classes), QStringList({JarEntryPath(mods + u"/A.jar"_qs, u"A.class"_qs),
                                                   JarEntryPath(mods + u"/b.jar"_qs, u"B.class"_qs)}));
    // The unreadable jar is the only problem; its classes are simply absent.
    QCOMPARE(result.problems.size(), 1);
    QVERIFY2(result.problems.first().contains(u"broken.jar"_qs), qPrintable(result.problems.first()));
}

void TestModSurvey::folderNamesWhatIsNoClass()
{
    const QString mod = path(u"mod"_qs);
    // Classes in nested folders are found.
    QDir().mkpath(mod + u"/a/b"_qs);
    QVERIFY(writeFile(mod + u"/a/b/Texts.class"_qs, fixture(u"ModTexts.class"_qs)));
    // Text that is not a class and an empty file, both named ".class", each give one problem,
    // while the real class is still read.
    QVERIFY(writeFile(mod + u"/Fake.class"_qs, "not a class"));
    QVERIFY(writeFile(mod + u"/Empty.class"_qs, ""));

    const ModSurveyResult result = survey(mod);
    QCOMPARE(int(result.source.kind), int(ModSource::Folder));
    QVERIFY(result.foundClassFiles);
    QCOMPARE(pathsOf(result.classes), QStringList{mod + u"/a/b/Texts.class"_qs});
    QCOMPARE(result.problems.size(), 2);
    for (const QString &line : result.problems)
        QVERIFY2(line.contains(u"Fake.class"_qs) || line.contains(u"Empty.class"_qs), qPrintable(line));

    // A folder with neither classes nor jars holds no class file.
    QDir().mkpath(path(u"empty"_qs));
    // A folder with no content gives a result with no classes found.
    const ModSurveyResult none = survey(path(u"empty"_qs));
    QVERIFY(!none.foundClassFiles);
    QVERIFY(none.classes.isEmpty());
}

void TestModSurvey::refusedJarIsTheFailure()
{
    QVERIFY(writeFile(path(u"bad.jar"_qs), "PK\x03\x04 not really"));
    ModSurveyor surveyor;
    // A single jar that cannot be read fails the whole run, with a reason that names the file,
    // unlike a jar inside a mods folder.
    const Result<ModSurveyResult> result = surveyor.run({ModSource::Jar, path(u"bad.jar"_qs), {}});
    QVERIFY(!result);
    QVERIFY2(result.reason().contains(u"bad.jar"_qs), qPrintable(result.reason()));
}

void TestModSurvey::displayListOrder()
{
    // Only the path and the display count matter to the display list's order.
    const auto withDisplay = [](const QString &p, int display) {
        SurveyedClass c;
        c.path = p;
        c.counts.display = display;
        return c;
    };
    const QList<SurveyedClass> classes = {withDisplay(u"none"_qs, 0), withDisplay(u"two"_qs, 2),
                                          withDisplay(u"five"_qs, 5), withDisplay(u"two again"_qs, 2)};
    // Only classes with a display count above zero are kept, highest first, with ties kept in
    // their original order: five (index 2), two (1), two again (3); "none" is left out.
    QCOMPARE(DisplayListOrder(classes), QList<int>({2, 1, 3}));
    SurveyCounts counts;
    counts.display = 12;
    counts.texts = 40;
    // Shows the display count and the text count as one label.
    QCOMPARE(CountsText(counts), u"界面 12 / 文本 40"_qs);
}

void TestModSurvey::cancelFromProgress()
{
    QList<ZipEntryRecipe> entries;
    // 600 classes, so stopping once ten are done is clearly well before the end.
    for (int i = 0; i < 600; ++i)
        entries.append(zipEntry("C" + QByteArray::number(i) + ".class", fixture(u"ModTexts.class"_qs)));
    QVERIFY(writeFile(path(u"mod.jar"_qs), zipOf(entries)));
    ModSurveyor surveyor;
    int lastDone = 0;
    // The callback gets the done and total counts, and done must never pass total. Once ten are
    // done it asks the surveyor to stop from inside the callback.
    surveyor.setProgress([&](int done, int total, const QString &) {
        lastDone = done;
        QVERIFY(done <= total);
        if (done >= 10)
            surveyor.cancel();
    });
    const Result<ModSurveyResult> result = surveyor.run({ModSource::Jar, path(u"mod.jar"_qs), {}});
    // A stopped survey still succeeds, marked cancelled, and returns no classes.
    QVERIFY(result);
    QVERIFY(result.value().cancelled);
    QVERIFY(result.value().classes.isEmpty());
    // Stopped soon after, not at the end of the jar.
    QVERIFY2(lastDone < 600, qPrintable(QString::number(lastDone)));
}

QTEST_GUILESS_MAIN(TestModSurvey)
#include "tst_mod_survey.moc"
