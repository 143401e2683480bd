// A mod's jar in the window: "打开MOD文件(jar)" and a jar dropped on the mod list fill it, a double click
// opens a class from the jar and "保存Class" writes it back, the one-click run writes the jar once
// (also after a Cancel), extraction reads classes out of the jar, reveal shows the jar, and a jar the
// JDK built runs localised.

#include "FormHarness.h"
#include "JarCheck.h"
#include "JdkJar.h"
#include "LanguageTextModel.h"
#include "RecordingDesktop.h"
#include "common/FileWrite.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>

using namespace orvane;
using namespace orvane::test;

namespace
{

// Both class images carry the same two strings and differ only in the first one, so comparing an
// entry's bytes with these two tells a localised class from an untouched one.
const QByteArray kOriginal = makeClassBytes({"Start", "Quit"});
const QByteArray kLocalised = makeClassBytes({QStringLiteral("开始").toUtf8(), "Quit"});

// The window with a program folder of its own and a jar of `classes` classes C0.class ... in folders,
// each holding "Start" and "Quit", beside a resource (its data failing its CRC when `damagedResource`);
// the pack translates "Start" of each.
struct JarWindow : FormHarness {
    // Holds the program folder, the jar, the pack and any files a test adds; every path in the
    // fixture is made under it.
    TempTree dir;
    // Records reveal and open-folder requests in shownItems and openedFolders, which the tests
    // compare instead of touching a real desktop.
    RecordingDesktop desktop;
    QString jar;
    // The jar's bytes as first written, used as the expected content of the .bak backup and of any
    // entry a run must leave raw.
    QByteArray original;
    // Class entry names in jar order; row() joins each with the jar path to form the path the mod
    // list shows.
    QStringList entries;

    // The manifest comes first, so recipe.entries[1] is always en_us.json, the resource that
    // damagedResource targets. With classes = 3 the entries are mod/part0/C0.class,
    // mod/part1/C1.class and mod/part0/C2.class.
    explicit JarWindow(int classes = 3, bool damagedResource = false)
    {
        form.setDesktopPort(&desktop);
        form.setProgramFolder(dir.at(QStringLiteral("program")));
        ZipRecipe recipe;
        recipe.entries = {zipEntry("META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\n\r\n"),
                          zipEntry("assets/lang/en_us.json", "{}\n")};
        QByteArray pack;
        for (int i = 0; i < classes; ++i) {
            entries.append(QStringLiteral("mod/part%1/C%2.class").arg(i % 2).arg(i));
            recipe.entries.append(zipEntry(entries.last().toUtf8(), kOriginal));
            // Each class gets its own pack section keyed by its file name, so every class in the
            // jar has a translation for "Start".
            pack += "[C" + QByteArray::number(i) + ".class]\nStart=开始\n";
        }
        // Flipping the lowest bit makes the declared CRC differ from the real one by exactly one
        // bit, while the data itself stays readable.
        if (damagedResource)
            recipe.entries[1].declaredCrc = crc32(recipe.entries[1].data) ^ 1;
        original = buildZip(recipe).bytes;
        jar = put(u"mods/mod.jar"_qs, original);
        // The pack path is queued as the open dialog's answer, and Button_openini takes it at
        // once, so the pack is loaded before any test opens the jar.
        port.openChoices.append(put(u"pack.ini"_qs, pack));
        QTest::mouseClick(find("Button_openini"), Qt::LeftButton);
    }

    QString at(const QString &relative) const { return dir.at(relative); }
    QString put(const QString &relative, const QByteArray &bytes) { return dir.put(relative, bytes); }
    // For example, row(1) is ".../mods/mod.jar!/mod/part1/C1.class".
    QString row(int i) const { return jar + u"!/"_qs + entries[i]; }
    QStringList modPaths()
    {
        QStringList paths;
        for (const ModClassEntry &r : form.modClassList())
            paths.append(r.Path);
        return paths;
    }
    // An empty path queues no answer, so the dialog has nothing to return; the cancelled-dialog
    // row of jarFillsTheList relies on this.
    void openJar(const QString &path)
    {
        if (!path.isEmpty())
            port.openChoices.append(path);
        QTest::mouseClick(find("Button_openjar"), Qt::LeftButton);
    }
    // Applies the replacement to class row 0 of the open class without saving, so DataModified is
    // what the following save acts on.
    void replaceFirstRow(const QString &text)
    {
        clickClassRow(0);
        find<QLineEdit>("Edit_change")->setText(text);
        QTest::mouseClick(find("Button_change"), Qt::LeftButton);
    }
};

} // namespace

class TestWindowJar : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void jarFillsTheList_data();
    void jarFillsTheList();
    void classOpensAndSavesInTheJar();
    void oneClickWritesTheJarOnce();
    void oneClickCancelWritesWhatWasDone();
    void oneClickNamesDamagedEntries();
    void extractionAndReveal();
    void jarOfTheJdkRunsLocalised();
};

void TestWindowJar::jarFillsTheList_data()
{
    QTest::addColumn<QString>("how");    // "dialog" or "drop"
    QTest::addColumn<QString>("chosen"); // the file chosen; empty: the dialog is cancelled
    QTest::addColumn<bool>("filled");
    QTest::addColumn<QString>("told"); // how the box, error or status line that says why starts

    QTest::newRow("by the dialog") << u"dialog"_qs << u"mods/mod.jar"_qs << true << QString();
    QTest::newRow("dropped") << u"drop"_qs << u"mods/mod.jar"_qs << true << QString();
    QTest::newRow("dialog cancelled") << u"dialog"_qs << QString() << false << QString();
    // The first 150 bytes of a real jar cut its archive short; the single message about it is
    // expected to name the file.
    QTest::newRow("a jar the archive refuses")
        << u"dialog"_qs << u"broken.jar"_qs << false << u"broken.jar"_qs;
    QTest::newRow("a jar without class files")
        << u"drop"_qs << u"texts.zip"_qs << false << u"该jar文件内未找到class文件，请检查后再打开！"_qs;
    QTest::newRow("a dropped file that is no jar")
        << u"drop"_qs << u"pack.ini"_qs << false << u"您拖拽的文件不是jar或zip格式文件"_qs;
}

void TestWindowJar::jarFillsTheList()
{
    QFETCH(QString, how);
    QFETCH(QString, chosen);
    QFETCH(bool, filled);
    QFETCH(QString, told);

    JarWindow w;
    // broken.jar, texts.zip and old/C0.class are written for the rows that pick them; a row with
    // an empty chosen uses none.
    w.put(u"broken.jar"_qs, w.original.left(150));
    w.put(u"texts.zip"_qs, zipOf({zipEntry("readme.txt", "x")}));
    w.put(u"old/C0.class"_qs, kOriginal);
    w.port.folderChoices.append(w.at(u"old"_qs));
    // A folder is opened first, so the failing rows can show that the earlier list survives a
    // refused jar.
    QTest::mouseClick(w.find("Button_openmod"), Qt::LeftButton);
    const QStringList before = w.modPaths();
    QCOMPARE(before, QStringList{w.at(u"old/C0.class"_qs)});
    // Statuses from opening the folder are dropped, so `said` counts only what the jar step
    // reports.
    w.port.statuses.clear();

    const QString path = chosen.isEmpty() ? QString() : w.at(chosen);
    if (how == u"dialog") {
        w.openJar(path);
        QCOMPARE(w.port.openFilters.last(), u"MOD文件(*.jar;*.zip)|*.jar;*.zip"_qs);
    } else {
        QVERIFY(w.dropFiles(w.modList(), {path}));
    }

    if (filled) {
        // The three rows follow the entry order, each as jar!/entry.
        QCOMPARE(w.modPaths(), (QStringList{w.row(0), w.row(1), w.row(2)}));
        QCOMPARE(w.form.modJar(), w.jar);
        // Column 0 shows the bare file name, while column 1 shows the full jar!/entry path.
        QCOMPARE(w.modList()->item(0, 0)->text(), u"C0.class"_qs);
        QCOMPARE(w.modList()->item(1, 1)->text(), w.row(1));
    } else {
        QCOMPARE(w.modPaths(), before);
        QVERIFY(w.form.modJar().isEmpty());
    }
    // Errors, informs and statuses are pooled, so a row with a non-empty `told` demands exactly
    // one message of any kind.
    const QStringList said = w.port.errors + w.port.informs + w.port.statuses;
    if (told.isEmpty()) {
        QVERIFY2(said.isEmpty(), qPrintable(said.join(u'|')));
    } else {
        QCOMPARE(said.size(), 1);
        QVERIFY2(said.first().contains(told), qPrintable(said.first()));
    }
}

void TestWindowJar::classOpensAndSavesInTheJar()
{
    JarWindow w;
    w.openJar(w.jar);
    w.doubleClickModRow(1);
    // The session names the open class by its jar!/entry path, not by any file on disk.
    QCOMPARE(w.form.session().ClassFileName, w.row(1));
    QCOMPARE(w.statusText(), u"打开【C1.class】文件成功！【C1.class】语言文本已选择"_qs);
    QCOMPARE(w.classColumn(ClassListModel::TextColumn), (QStringList{u"Start"_qs, u"Quit"_qs}));

    w.replaceFirstRow(u"开始"_qs);
    QTest::mouseClick(w.find("Button_saveclass"), Qt::LeftButton);
    QCOMPARE(w.statusText(), u"保存【C1.class】文件成功！"_qs);
    QVERIFY(w.port.errors.isEmpty());
    // The first save copies the jar to .bak before rewriting it.
    QCOMPARE(readFile(w.jar + u".bak"_qs), w.original);
    QCOMPARE(jarEntryBytes(w.jar, w.entries[1]), kLocalised);
    QCOMPARE(jarEntryBytes(w.jar, w.entries[0]), kOriginal);

    // Another class, then this one again: it shows what was saved.
    w.doubleClickModRow(0);
    QCOMPARE(w.form.session().ClassFileName, w.row(0));
    // Reopening row 1 reads it back from the rewritten jar; because nothing is left unsaved, no
    // question is asked.
    w.doubleClickModRow(1);
    QCOMPARE(w.classColumn(ClassListModel::TextColumn), (QStringList{u"开始"_qs, u"Quit"_qs}));
    QVERIFY(w.port.questions.isEmpty());

    // Both reveals show the jar.
    QTest::mouseClick(w.find("Button_getclass"), Qt::LeftButton);
    // Both the button and menu item N3 on row 2 show the jar's own URI rather than an entry path.
    w.chooseModMenuItem(2, "N3");
    const QString jarUri = QUrl::fromLocalFile(w.jar).toString();
    QCOMPARE(w.desktop.shownItems, (QList<QStringList>{{jarUri}, {jarUri}}));
}

void TestWindowJar::oneClickWritesTheJarOnce()
{
    JarWindow w;
    w.openJar(w.jar);
    // A snapshot taken before the run, so the handler below can detect any write to the jar while
    // the run is still going.
    const FileState before = FileState::of(w.jar);
    QStringList announced;
    bool untouchedMeanwhile = true;
    QObject::connect(w.modList()->selectionModel(), &QItemSelectionModel::currentRowChanged, &w.form,
                     [&](const QModelIndex &current) {
                         // Rows changed outside the run, while no LongRunProgress dialog exists,
                         // are ignored.
                         if (!w.form.findChild<QProgressDialog *>(u"LongRunProgress"_qs))
                             return;
                         announced.append(w.modPaths().value(current.row()));
                         untouchedMeanwhile = untouchedMeanwhile && FileState::of(w.jar).sameVersion(before);
                     });
    // The run starts from the last row, so that selecting each row it works on is a change.
    w.port.answers = {Answer::Yes};
    // Yes answers the run's confirmation question, and the menu opens on row 2.
    w.chooseModMenuItem(2, "N8");

    // Every row is announced once and in list order, and the jar stays untouched until the run
    // ends.
    QCOMPARE(announced, w.modPaths());
    QVERIFY(untouchedMeanwhile);
    QVERIFY(w.port.errors.isEmpty());
    QCOMPARE(w.port.informs.size(), 1);
    QVERIFY2(w.port.informs.first().startsWith(
                 u"           一键汉化完成\r\r语言文本总计3处，其中汉化成功3处！\r\r"_qs),
             qPrintable(w.port.informs.first()));
    QVERIFY(!FileState::of(w.jar).sameVersion(before));
    QCOMPARE(readFile(w.jar + u".bak"_qs), w.original);
    const QByteArray now = readFile(w.jar);
    QList<QByteArray> changed;
    for (const QString &name : std::as_const(w.entries)) {
        QCOMPARE(jarEntryBytes(w.jar, name), kLocalised);
        changed.append(name.toUtf8());
    }
    // An empty string means that every entry outside `changed` is byte for byte as it was in the
    // original.
    QCOMPARE(unchangedEntriesDiffer(w.original, now, changed), QString());

    // The last class stays open, saved; a new replacement is saved into the jar again.
    QCOMPARE(w.form.session().ClassFileName, w.row(2));
    QCOMPARE(w.statusText(), u"保存【mod.jar】文件成功！写入了3个class"_qs);
    // After the run the open class is clean, so the save button is disabled until a new
    // replacement is made.
    QVERIFY(!w.form.session().DataModified);
    QVERIFY(!w.find("Button_saveclass")->isEnabled());
    w.replaceFirstRow(u"开工"_qs);
    QTest::mouseClick(w.find("Button_saveclass"), Qt::LeftButton);
    QCOMPARE(w.statusText(), u"保存【C2.class】文件成功！"_qs);
    QVERIFY(w.port.questions.size() == 1); // the run's own question, none about the jar
    QCOMPARE(jarEntryBytes(w.jar, w.entries[2]), makeClassBytes({QStringLiteral("开工").toUtf8(), "Quit"}));
    // The backup keeps the jar as it was before the first save.
    QCOMPARE(readFile(w.jar + u".bak"_qs), w.original);
    // The save went into the jar; no file appears at the jar!/entry path.
    QVERIFY(!QFileInfo::exists(w.row(2)));
}

void TestWindowJar::oneClickCancelWritesWhatWasDone()
{
    JarWindow w(5);
    w.openJar(w.jar);
    QObject::connect(w.modList()->selectionModel(), &QItemSelectionModel::currentRowChanged, &w.form,
                     [&](const QModelIndex &current) {
                         auto *dialog = w.form.findChild<QProgressDialog *>(u"LongRunProgress"_qs);
                         // The run's dialog is cancelled as row 2 becomes current, so rows 0 and 1
                         // are done and rows 2 to 4 are not, which the summary counts as 2 handled
                         // and 3 untouched.
                         if (dialog && current.row() == 2)
                             dialog->findChild<QPushButton *>()->click();
                     });
    w.port.answers = {Answer::Yes};
    w.chooseModMenuItem(4, "N8");

    QCOMPARE(w.port.informs.size(), 1);
    QVERIFY2(
        w.port.informs.first().startsWith(u"           一键汉化已取消\r\r语言文本总计2处，其中汉化成功2处！\r"
                                          u"已处理2个class，其余3个未改动"_qs),
        qPrintable(w.port.informs.first()));
    QCOMPARE(readFile(w.jar + u".bak"_qs), w.original);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(jarEntryBytes(w.jar, w.entries[i]), i < 2 ? kLocalised : kOriginal);
    QCOMPARE(
        unchangedEntriesDiffer(w.original, readFile(w.jar), {w.entries[0].toUtf8(), w.entries[1].toUtf8()}),
        QString());
    // The last class processed before the cancel stays open and saved.
    QCOMPARE(w.form.session().ClassFileName, w.row(1));
    QVERIFY(!w.form.session().DataModified);
}

// A resource whose data fails its CRC: the jar is still written with every class, copying the resource
// as it was, and the record and the summary name it.
void TestWindowJar::oneClickNamesDamagedEntries()
{
    JarWindow w(3, true);
    w.openJar(w.jar);
    w.port.answers = {Answer::Yes};
    // The run is started from the menu on row 0 here; the outcome checked below is the same.
    w.chooseModMenuItem(0, "N8");

    QVERIFY(w.port.errors.isEmpty());
    const QString memo = w.find<QPlainTextEdit>("Memo1")->toPlainText();
    // The record line is matched as a whole line of Memo1.
    QVERIFY2(memo.split(u'\n').contains(
                 u"【mod.jar】中有1个条目已损坏（数据无法解压，或与声明的大小、CRC校验值不符）："
                 u"assets/lang/en_us.json。这些条目未汉化，在jar中保持原样"_qs),
             qPrintable(memo));
    QCOMPARE(w.port.informs.size(), 1);
    QVERIFY2(w.port.informs.first().contains(
                 u"\rjar中有1个条目已损坏，未汉化，保持原样：assets/lang/en_us.json\r"_qs),
             qPrintable(w.port.informs.first()));
    QCOMPARE(w.statusText(), u"保存【mod.jar】文件成功！写入了3个class"_qs);
    QList<QByteArray> changed;
    for (const QString &name : std::as_const(w.entries)) {
        QCOMPARE(jarEntryBytes(w.jar, name), kLocalised);
        changed.append(name.toUtf8());
    }
    // The damaged resource is among the unchanged entries, so its bytes, bad CRC included, are
    // copied raw.
    QCOMPARE(unchangedEntriesDiffer(w.original, readFile(w.jar), changed), QString());
}

void TestWindowJar::extractionAndReveal()
{
    JarWindow w;
    w.openJar(w.jar);
    // Clicking row 1 selects it, so N6 extracts only C1.class.
    QTest::mouseClick(w.modList()->viewport(), Qt::LeftButton, {}, w.modRowPoint(1));
    w.find<QAction>("N6")->trigger();
    const QString folder = w.at(u"program/Temp/pack"_qs);
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{u"C1.class"_qs});
    QCOMPARE(w.statusText(), u"已经提取到程序目录下的Temp文件夹里的【pack】文件夹内"_qs);

    // N7 extracts every class into the same folder, next to the earlier C1.class.
    w.find<QAction>("N7")->trigger();
    QCOMPARE(QDir(folder).entryList(QDir::Files),
             (QStringList{u"C0.class"_qs, u"C1.class"_qs, u"C2.class"_qs}));
    for (const QString &name : QDir(folder).entryList(QDir::Files))
        QCOMPARE(readFile(folder + u'/' + name), kOriginal);
    QCOMPARE(w.statusText(), u"已经全部提取到程序目录下的Temp文件夹里的【pack】文件夹内"_qs);
    // Each extraction opened the folder once.
    QCOMPARE(w.desktop.openedFolders, QStringList(2, folder));
    // Nothing was written into the jar.
    QCOMPARE(readFile(w.jar), w.original);
}

void TestWindowJar::jarOfTheJdkRunsLocalised()
{
    const Jdk jdk = Jdk::find();
    // Without a usable JDK the test is skipped, and the reason is reported.
    if (const QString missing = jdk.missing(); !missing.isEmpty())
        QSKIP(qPrintable(missing));
    FormHarness h;
    QTemporaryDir dir;
    h.form.setProgramFolder(dir.filePath(u"program"_qs));
    const QString jar = buildFixtureJar(jdk, dir.path());
    QVERIFY(!jar.isEmpty());
    const QStringList printed = runJar(jdk, jar);
    // The fixture's output before localisation forms the baseline for the run after.
    QCOMPARE(printed.size(), 9);
    const QString pack = dir.filePath(u"pack.ini"_qs);
    QVERIFY(writeFile(pack, QStringLiteral("[ModTexts.class]\nStart=开始\nCafé=咖啡馆\n").toUtf8()));
    // The answers are consumed in order: the pack goes to Button_openini and the jar to
    // Button_openjar.
    h.port.openChoices = {pack, jar};
    QTest::mouseClick(h.find("Button_openini"), Qt::LeftButton);
    QTest::mouseClick(h.find("Button_openjar"), Qt::LeftButton);
    QCOMPARE(h.form.modClassList().size(), 1);
    // The single class row must be selected before N8 is triggered.
    SelectAndShowRow(h.find<QTableWidget>("ListView_mod"), 0, 0, RowFocus::Take);
    h.port.answers = {Answer::Yes};
    h.find<QAction>("N8")->trigger();
    QVERIFY(h.port.errors.isEmpty());

    QStringList expected = printed;
    // Only the printed lines at 0 and 7 change, to the pack's translations of "Start" and "Café";
    // every other line must match the baseline.
    expected[0] = u"开始"_qs;
    expected[7] = u"咖啡馆"_qs;
    QCOMPARE(runJar(jdk, jar), expected);
}

QTEST_MAIN(TestWindowJar)
#include "tst_window_jar.moc"
