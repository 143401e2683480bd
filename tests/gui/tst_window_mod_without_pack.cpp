// A mod opened without a language pack: a jar, a class folder or a mods folder of jars, opened by the
// mod buttons, dropped on either list, chosen in "打开Class" or named on the command line, lists its
// classes that hold display texts, most first, with their counts; a double click opens one from where
// it lives. A cancelled survey keeps the list; with a pack the list is the pack's; one-click needs a
// pack; extraction and reveal work on the listed classes; the counts column shows beside the names.

#include "FormHarness.h"
#include "LanguageTextModel.h"
#include "RecordingDesktop.h"
#include "ZipBuilder.h"
#include "modwork/ModSurvey.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>

using namespace orvane;
using namespace orvane::test;

namespace
{

// The classes of the mod. UseTexts is compiled: 4 of its rows are on show under "只显示界面文本" and 8
// under "只显示文本". The others are no well-formed class, so every row counts as a text and those that
// read like a sentence as display texts: Menu 3 of 4, Keys none of 2.
QByteArray useTexts()
{
    return readFile(dataPath(u"java/window/UseTexts.class"_qs));
}
const QByteArray kMenu = makeClassBytes({"Start game", "Options", "Quit", "modid"});
const QByteArray kKeys = makeClassBytes({"modid", "key.category.mymod"});
const QString kUseTextsCounts = u"界面 4 / 文本 8"_qs;
const QString kMenuCounts = u"界面 3 / 文本 4"_qs;

// The window with a folder of its own for the mods and the program.
struct ModWindow : FormHarness {
    TempTree dir;
    RecordingDesktop desktop;

    ModWindow()
    {
        form.setDesktopPort(&desktop);
        form.setProgramFolder(dir.at(u"program"_qs));
    }

    QString at(const QString &relative) const { return dir.at(relative); }
    QString put(const QString &relative, const QByteArray &bytes) { return dir.put(relative, bytes); }
    QString logText() { return find<QPlainTextEdit>("Memo1")->toPlainText(); }
    QStringList modColumn(int column)
    {
        QStringList cells;
        for (int row = 0; row < modList()->rowCount(); ++row) {
            const QTableWidgetItem *item = modList()->item(row, column);
            cells.append(item ? item->text() : QString());
        }
        return cells;
    }
    QStringList classTexts() { return classColumn(ClassListModel::TextColumn); }

    // The mod in each of its shapes: a jar, the same classes unpacked, and a mods folder of two jars.
    QString makeMod(const QString &shape)
    {
        if (shape == u"jar")
            return put(u"mod.jar"_qs, zipOf({zipEntry("a/Keys.class", kKeys), zipEntry("a/Menu.class", kMenu),
                                             zipEntry("b/UseTexts.class", useTexts()),
                                             zipEntry("assets/lang/en_us.json", "{}\n")}));
        if (shape == u"folder") {
            put(u"unpacked/a/Keys.class"_qs, kKeys);
            put(u"unpacked/a/Menu.class"_qs, kMenu);
            put(u"unpacked/b/UseTexts.class"_qs, useTexts());
            return at(u"unpacked"_qs);
        }
        put(u"mods/a.jar"_qs, zipOf({zipEntry("a/Keys.class", kKeys), zipEntry("a/Menu.class", kMenu)}));
        put(u"mods/b.jar"_qs, zipOf({zipEntry("b/UseTexts.class", useTexts())}));
        return at(u"mods"_qs);
    }

    void importPack(const QByteArray &ini)
    {
        port.openChoices.append(put(u"pack.ini"_qs, ini));
        QTest::mouseClick(find("Button_openini"), Qt::LeftButton);
    }
    void openFolder(const QString &folder)
    {
        port.folderChoices.append(folder);
        QTest::mouseClick(find("Button_openmod"), Qt::LeftButton);
    }
    void openJar(const QString &jar)
    {
        port.openChoices.append(jar);
        QTest::mouseClick(find("Button_openjar"), Qt::LeftButton);
    }
    // Opens the mod the way a user can: "dialog" by the button for its kind, "modlist" and "classlist"
    // by a drop on that list, "openclass" through "打开Class", "argv" as `orvane MOD`.
    bool open(const QString &how, const QString &mod)
    {
        if (how == u"dialog") {
            if (QFileInfo(mod).isDir())
                openFolder(mod);
            else
                openJar(mod);
        } else if (how == u"modlist") {
            return dropFiles(modList()->viewport(), {mod});
        } else if (how == u"classlist") {
            return dropFiles(find<ClassListView>("ListView_class")->viewport(), {mod});
        } else if (how == u"openclass") {
            openByDialog(mod);
        } else {
            form.openCommandLine({u"orvane"_qs, mod});
        }
        return true;
    }
};

} // namespace

class TestWindowModWithoutPack : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void listsTheDisplayClasses_data();
    void listsTheDisplayClasses();
    void commandLine_data();
    void commandLine();
    void nothingToList_data();
    void nothingToList();
    void cancelKeepsTheList();
    void withAPackTheListIsThePacks();
    void oneClickNeedsAPack_data();
    void oneClickNeedsAPack();
    void extractionAndReveal();
    void countsBesideTheNames_data();
    void countsBesideTheNames();
};

void TestWindowModWithoutPack::listsTheDisplayClasses_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QStringList>("paths"); // below the test folder, most display texts first

    const QStringList inJar{u"mod.jar!/b/UseTexts.class"_qs, u"mod.jar!/a/Menu.class"_qs};
    QTest::newRow("a jar by its button") << u"jar"_qs << u"dialog"_qs << inJar;
    QTest::newRow("a jar dropped on the mod list") << u"jar"_qs << u"modlist"_qs << inJar;
    QTest::newRow("a jar dropped on the class list") << u"jar"_qs << u"classlist"_qs << inJar;
    QTest::newRow("a jar chosen in 打开Class") << u"jar"_qs << u"openclass"_qs << inJar;
    QTest::newRow("a jar on the command line") << u"jar"_qs << u"argv"_qs << inJar;
    const QStringList unpacked{u"unpacked/b/UseTexts.class"_qs, u"unpacked/a/Menu.class"_qs};
    QTest::newRow("a class folder by its button") << u"folder"_qs << u"dialog"_qs << unpacked;
    QTest::newRow("a class folder on the command line") << u"folder"_qs << u"argv"_qs << unpacked;
    // Each class under its own jar.
    const QStringList mods{u"mods/b.jar!/b/UseTexts.class"_qs, u"mods/a.jar!/a/Menu.class"_qs};
    QTest::newRow("a mods folder by the folder button") << u"mods"_qs << u"dialog"_qs << mods;
    QTest::newRow("a mods folder on the command line") << u"mods"_qs << u"argv"_qs << mods;
}

void TestWindowModWithoutPack::listsTheDisplayClasses()
{
    QFETCH(QString, shape);
    QFETCH(QString, how);
    QFETCH(QStringList, paths);

    ModWindow w;
    const QString mod = w.makeMod(shape);
    // A class on show stays: opening a mod fills the mod list only.
    const QString open = w.put(u"Open.class"_qs, makeClassBytes({"Hello"}));
    w.openByDialog(open);

    QVERIFY(w.open(how, mod));

    QStringList names;
    for (QString &path : paths) {
        path = w.at(path);
        names.append(QFileInfo(path).fileName());
    }
    QCOMPARE(w.modColumn(0), names);
    QCOMPARE(w.modColumn(1), paths);
    QCOMPARE(w.modColumn(MainWindow::kModCountsColumn), (QStringList{kUseTextsCounts, kMenuCounts}));
    QVERIFY(!w.modList()->isColumnHidden(MainWindow::kModCountsColumn));
    // The path column is too narrow to read: a name's hint says where the class is.
    QCOMPARE(w.modList()->item(1, 0)->toolTip(), paths[1] + u'\n' + kMenuCounts);
    QCOMPARE(w.statusText(),
             u"已列出【"_qs + QDir::toNativeSeparators(mod) + u"】中含界面文本的2个class（共3个class）"_qs);
    QVERIFY(w.port.informs.isEmpty());
    QVERIFY(w.port.errors.isEmpty());
    QCOMPARE(w.form.session().ClassFileName, open);
    QCOMPARE(w.classTexts(), QStringList{u"Hello"_qs});

    // The window keeps every class the survey read, with its rows, those without display texts too.
    const std::shared_ptr<const ModSurveyResult> survey = w.form.modSurvey();
    QVERIFY(survey);
    QCOMPARE(survey->classes.size(), 3);
    for (const SurveyedClass &c : survey->classes)
        QVERIFY2(!c.loaded.entries.isEmpty(), qPrintable(c.path));

    // A double click opens each class from where it lives; in a mods folder, from its own jar.
    w.doubleClickModRow(1);
    QCOMPARE(w.statusText(), u"打开【Menu.class】文件成功！"_qs);
    QCOMPARE(w.classTexts(), (QStringList{u"Start game"_qs, u"Options"_qs, u"Quit"_qs, u"modid"_qs}));
    w.doubleClickModRow(0);
    QCOMPARE(w.statusText(), u"打开【UseTexts.class】文件成功！"_qs);
    QVERIFY(w.classTexts().contains(u"Hello there"_qs));
    QCOMPARE(w.form.session().location().path(), paths[0]);
}

void TestWindowModWithoutPack::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments"); // after the program; "@" stands for the test folder
    QTest::addColumn<QString>("loaded");        // the class open afterwards, below the test folder
    QTest::addColumn<int>("modRows");
    QTest::addColumn<QString>("status");

    QTest::newRow("nothing named") << QStringList() << u"Open.class"_qs << 0
                                   << u"打开【Open.class】文件成功！"_qs;
    QTest::newRow("a class") << QStringList{u"@/Other.class"_qs} << u"Other.class"_qs << 0
                             << u"打开【Other.class】文件成功！"_qs;
    QTest::newRow("a class, relative to the working folder")
        << QStringList{u"Other.class"_qs} << u"Other.class"_qs << 0 << u"打开【Other.class】文件成功！"_qs;
    QTest::newRow("a jar, relative to the working folder")
        << QStringList{u"mod.jar"_qs} << u"Open.class"_qs << 2
        << u"已列出【@/mod.jar】中含界面文本的2个class（共3个class）"_qs;
    QTest::newRow("the first of two") << QStringList{u"@/Other.class"_qs, u"@/mod.jar"_qs}
                                      << u"Other.class"_qs << 0 << u"打开【Other.class】文件成功！"_qs;
    QTest::newRow("not there") << QStringList{u"@/gone.class"_qs} << u"Open.class"_qs << 0
                               << u"【@/gone.class】不存在"_qs;
    QTest::newRow("a file that is no class")
        << QStringList{u"@/notes.txt"_qs} << u"Open.class"_qs << 0 << u"【@/notes.txt】不是class文件"_qs;
}

// `orvane FILE`: what main() hands the window.
void TestWindowModWithoutPack::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, loaded);
    QFETCH(int, modRows);
    QFETCH(QString, status);

    ModWindow w;
    w.makeMod(u"jar"_qs);
    w.put(u"Other.class"_qs, makeClassBytes({"Other"}));
    w.put(u"notes.txt"_qs, "notes");
    w.openByDialog(w.put(u"Open.class"_qs, makeClassBytes({"Hello"})));
    const QString working = QDir::currentPath();
    QVERIFY(QDir::setCurrent(w.dir.path()));

    w.form.openCommandLine(QStringList{u"orvane"_qs} + arguments.replaceInStrings(u"@"_qs, w.dir.path()));
    QVERIFY(QDir::setCurrent(working));

    QCOMPARE(w.form.session().ClassFileName, w.at(loaded));
    QCOMPARE(w.modList()->rowCount(), modRows);
    QCOMPARE(w.statusText(), status.replace(u"@"_qs, QDir::toNativeSeparators(w.dir.path())));
    QVERIFY(w.port.errors.isEmpty());
}

void TestWindowModWithoutPack::nothingToList_data()
{
    QTest::addColumn<QString>("opened"); // below the test folder
    QTest::addColumn<bool>("emptied");   // else the list stays as it was
    QTest::addColumn<QString>("status"); // "@" stands for the test folder
    QTest::addColumn<QStringList>("informs");
    QTest::addColumn<QString>("error"); // how the error box starts

    QTest::newRow("a jar whose classes have no display text")
        << u"keys.jar"_qs << true << u"【@/keys.jar】的1个class中没有界面文本，列表已清空"_qs << QStringList()
        << QString();
    QTest::newRow("a jar without classes")
        << u"empty.jar"_qs << false << QString()
        << QStringList{u"该jar文件内未找到class文件，请检查后再打开！"_qs} << QString();
    QTest::newRow("a folder without classes or jars")
        << u"texts"_qs << false << QString()
        << QStringList{u"该文件夹内未找到class文件或jar文件，请检查后再打开！"_qs} << QString();
    QTest::newRow("a jar the archive refuses")
        << u"broken.jar"_qs << false << QString() << QStringList() << u"【"_qs;
}

void TestWindowModWithoutPack::nothingToList()
{
    QFETCH(QString, opened);
    QFETCH(bool, emptied);
    QFETCH(QString, status);
    QFETCH(QStringList, informs);
    QFETCH(QString, error);

    ModWindow w;
    w.put(u"keys.jar"_qs, zipOf({zipEntry("a/Keys.class", kKeys)}));
    w.put(u"empty.jar"_qs, zipOf({zipEntry("assets/lang/en_us.json", "{}\n")}));
    w.put(u"texts/readme.txt"_qs, "read me");
    w.put(u"broken.jar"_qs, "PK\x03\x04 cut short");
    w.openJar(w.makeMod(u"jar"_qs));
    const QStringList before = w.modColumn(1);
    QCOMPARE(before.size(), 2);
    w.port.statuses.clear();

    const QString path = w.at(opened);
    w.form.openPath(path);

    QCOMPARE(w.modColumn(1), emptied ? QStringList() : before);
    QCOMPARE(w.port.informs, informs);
    QCOMPARE(w.port.errors.size(), error.isEmpty() ? 0 : 1);
    if (!error.isEmpty())
        QVERIFY2(w.port.errors.first().startsWith(error) && w.port.errors.first().contains(u"broken.jar"_qs),
                 qPrintable(w.port.errors.first()));
    if (!status.isEmpty())
        QCOMPARE(w.statusText(), status.replace(u"@"_qs, QDir::toNativeSeparators(w.dir.path())));
    // A mod that was read is the mod now, listed or not; one that was not read leaves the survey before.
    QCOMPARE(w.form.modSurvey()->source.path, emptied ? path : w.at(u"mod.jar"_qs));
}

// "取消" while the survey runs: the list, its counts and the survey behind it stay as they were.
void TestWindowModWithoutPack::cancelKeepsTheList()
{
    ModWindow w;
    w.openJar(w.makeMod(u"jar"_qs));
    const QStringList paths = w.modColumn(1);
    const std::shared_ptr<const ModSurveyResult> survey = w.form.modSurvey();
    const QString folder = w.makeMod(u"folder"_qs);
    bool pressed = false;
    // Pressed while the survey waits for the window to take its first step.
    w.port.onStatus = [&](const QString &status) {
        auto *dialog = w.form.findChild<QProgressDialog *>(u"LongRunProgress"_qs);
        if (pressed || !dialog || !status.startsWith(u"正在读取"_qs))
            return;
        pressed = true;
        dialog->findChild<QPushButton *>()->click();
    };

    w.openFolder(folder);

    QVERIFY(pressed);
    QCOMPARE(w.statusText(), u"已取消打开MOD文件夹，列表未改变"_qs);
    QCOMPARE(w.modColumn(1), paths);
    QCOMPARE(w.modColumn(MainWindow::kModCountsColumn), (QStringList{kUseTextsCounts, kMenuCounts}));
    QCOMPARE(w.form.modSurvey(), survey);
    QVERIFY(w.port.informs.isEmpty());
}

// With a pack the list is the pack's, without counts and without a survey; importing a pack empties a
// surveyed list.
void TestWindowModWithoutPack::withAPackTheListIsThePacks()
{
    ModWindow w;
    const QString jar = w.makeMod(u"jar"_qs);
    w.openJar(jar);
    QVERIFY(w.form.modSurvey());

    w.importPack("[Keys.class]\nmodid=模组\n");
    QCOMPARE(w.modList()->rowCount(), 0);
    QVERIFY(!w.form.modSurvey());
    QVERIFY(w.modList()->isColumnHidden(MainWindow::kModCountsColumn));

    w.openJar(jar);
    QCOMPARE(w.modColumn(0), QStringList{u"Keys.class"_qs});
    QCOMPARE(w.modColumn(1), QStringList{jar + u"!/a/Keys.class"_qs});
    QCOMPARE(w.modColumn(MainWindow::kModCountsColumn), QStringList{QString()});
    QVERIFY(w.modList()->isColumnHidden(MainWindow::kModCountsColumn));
    QVERIFY(!w.form.modSurvey());
    QCOMPARE(w.port.folderPrompts, QStringList());
    w.openFolder(w.makeMod(u"folder"_qs));
    QCOMPARE(w.port.folderPrompts, QStringList{u"请选择语言包对应的Mod文件夹"_qs});
    QCOMPARE(w.modColumn(1), QStringList{w.at(u"unpacked/a/Keys.class"_qs)});
}

void TestWindowModWithoutPack::oneClickNeedsAPack_data()
{
    QTest::addColumn<QByteArray>("pack"); // empty: none imported

    QTest::newRow("no pack") << QByteArray();
    QTest::newRow("a pack without class sections") << QByteArray("[General]\nStart=开始\n");
}

// A list the survey filled names classes no pack has a section for: one-click does not run over it.
void TestWindowModWithoutPack::oneClickNeedsAPack()
{
    QFETCH(QByteArray, pack);

    ModWindow w;
    if (!pack.isEmpty())
        w.importPack(pack);
    const QString jar = w.makeMod(u"jar"_qs);
    const QByteArray before = readFile(jar);
    w.openJar(jar);
    QCOMPARE(w.modList()->rowCount(), 2);
    w.port.answers = {Answer::Yes};

    w.chooseModMenuItem(0, "N8");

    QCOMPARE(w.statusText(), u"一键汉化需要语言包：请先导入语言包，再打开MOD"_qs);
    QVERIFY(w.port.questions.isEmpty());
    QVERIFY(w.port.informs.isEmpty());
    QCOMPARE(readFile(jar), before);
    QVERIFY(!QFileInfo::exists(jar + u".bak"_qs));
}

// The listed classes of a mods folder are read out of their jars into a folder named after the mods
// folder; reveal shows each row's own jar.
void TestWindowModWithoutPack::extractionAndReveal()
{
    ModWindow w;
    w.openFolder(w.makeMod(u"mods"_qs));
    QCOMPARE(w.port.folderPrompts, QStringList{u"请选择MOD文件夹，或放有MOD jar文件的文件夹"_qs});
    QCOMPARE(w.modList()->rowCount(), 2);

    w.chooseModMenuItem(1, "N3");
    QCOMPARE(w.desktop.shownItems,
             QList<QStringList>{{QUrl::fromLocalFile(w.at(u"mods/a.jar"_qs)).toString()}});

    w.find<QAction>("N7")->trigger();
    const QString folder = w.at(u"program/Temp/mods"_qs);
    QCOMPARE(w.desktop.openedFolders, QStringList{folder});
    QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name),
             (QStringList{u"Menu.class"_qs, u"UseTexts.class"_qs}));
    QCOMPARE(readFile(folder + u"/Menu.class"_qs), kMenu);
    QCOMPARE(readFile(folder + u"/UseTexts.class"_qs), useTexts());
    QCOMPARE(w.statusText(), u"已经全部提取到程序目录下的Temp文件夹里的【mods】文件夹内"_qs);

    // A jar's classes go to a folder named after the jar.
    w.openJar(w.makeMod(u"jar"_qs));
    w.clickModRow(1);
    w.find<QAction>("N6")->trigger();
    QCOMPARE(QDir(w.at(u"program/Temp/mod"_qs)).entryList(QDir::Files), QStringList{u"Menu.class"_qs});
    QCOMPARE(w.statusText(), u"已经提取到程序目录下的Temp文件夹里的【mod】文件夹内"_qs);
}

void TestWindowModWithoutPack::countsBesideTheNames_data()
{
    QTest::addColumn<QSize>("size");   // empty: the size the window opens at
    QTest::addColumn<bool>("allSeen"); // the counts are seen without scrolling sideways

    QTest::newRow("designed size") << QSize() << false;
    QTest::newRow("maximised on a full HD screen") << QSize(1920, 1050) << true;
}

// The counts column fits a big class's counts; in a bigger window the name gives it room, and a name
// still shows.
void TestWindowModWithoutPack::countsBesideTheNames()
{
    QFETCH(QSize, size);
    QFETCH(bool, allSeen);

    ModWindow w;
    const int designedName = w.modList()->columnWidth(0);
    if (size.isValid()) {
        w.form.resize(size);
        QTRY_COMPARE(w.form.size(), size);
        QCoreApplication::processEvents();
    }
    const int packName = w.modList()->columnWidth(0);
    w.openJar(w.makeMod(u"jar"_qs));

    QTableWidget *list = w.modList();
    const int counts = list->columnWidth(MainWindow::kModCountsColumn);
    QVERIFY(counts > list->fontMetrics().horizontalAdvance(u"界面 123 / 文本 4567"_qs));
    QVERIFY(counts > list->horizontalHeader()->fontMetrics().horizontalAdvance(u"文本数量"_qs));
    QVERIFY(list->columnWidth(0) >= 80);
    const int used = list->columnWidth(0) + list->columnWidth(1) + counts;
    QCOMPARE(used <= list->viewport()->width(), allSeen);

    // With a pack the name takes the width again.
    w.importPack("[Menu.class]\nQuit=退出\n");
    QCOMPARE(list->columnWidth(0), packName);
    QCOMPARE(packName - designedName, std::max(0, list->width() - 137));
}

QTEST_MAIN(TestWindowModWithoutPack)
#include "tst_window_mod_without_pack.moc"
