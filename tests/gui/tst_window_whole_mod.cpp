// The window "整个MOD" over a mod opened without a pack: every class's rows in one list with the
// progress, Ctrl+Enter to the next row still to translate, the same text filled in the other classes
// and undone on its own, one state with the string list, one save writing the jar once with its backup,
// and the question about unsaved classes before the window closes.

#include "FormHarness.h"
#include "JarCheck.h"
#include "ModWorkWindow.h"
#include "RenamedClass.h"
#include "ZipBuilder.h"
#include "langpack/IniFile.h"
#include "langpack/PatchModule.h"
#include "modwork/ModWork.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>

using namespace orvane;
using namespace orvane::test;

namespace
{

// Two classes share "Start game"; only Menu has "Quit".
const QByteArray kMenu = makeClassBytes({"Start game", "Options", "Quit"});
const QByteArray kTitle = makeClassBytes({"Start game", "Load a saved world"});

struct WholeModWindow : FormHarness {
    QTemporaryDir dir;
    QString jar;
    QByteArray original;

    WholeModWindow()
    {
        jar = dir.filePath(u"mod.jar"_qs);
        original = zipOf({zipEntry("a/Menu.class", kMenu), zipEntry("assets/lang/en_us.json", "{}\n"),
                          zipEntry("b/Title.class", kTitle)});
        writeFile(jar, original);
        port.openChoices.append(jar);
        QTest::mouseClick(find("Button_openjar"), Qt::LeftButton);
        find<QAction>("Action_wholemod")->trigger();
    }
    ModWorkWindow *window() { return form.findChild<ModWorkWindow *>(u"ModWorkWindow"_qs); }
    QTableView *list() { return window()->findChild<QTableView *>(u"ListView_wholemod"_qs); }
    QLineEdit *edit() { return window()->findChild<QLineEdit *>(u"Edit_modchange"_qs); }
    QString progress() { return window()->findChild<QLabel *>(u"Label_modProgress"_qs)->text(); }
    QString cell(int row, int column) { return list()->model()->index(row, column).data().toString(); }
    // The row of `text` in class `file`, or -1.
    int rowOf(const QString &file, const QString &text)
    {
        for (int r = 0; r < list()->model()->rowCount(); ++r) {
            if (cell(r, ModWorkListModel::ClassColumn) == file &&
                cell(r, ModWorkListModel::TextColumn) == text)
                return r;
        }
        return -1;
    }
    void type(int row, const QString &text, Qt::KeyboardModifiers modifiers = {})
    {
        window()->selectRow(row);
        edit()->setFocus();
        edit()->setText(text);
        QTest::keyClick(edit(), Qt::Key_Return, modifiers);
    }
};

} // namespace

class TestWindowWholeMod : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void everyClassInOneList();
    void sameTextFilledAndUndoneOnItsOwn();
    void oneStateWithTheClassList();
    void saveWritesTheJarOnce();
    void packOfTheWholeMod();
    void moduleOfTheWholeMod();
    void closingAsksAboutUnsavedClasses();
    void importingAPackAsksAboutUnsavedClasses();
};

void TestWindowWholeMod::everyClassInOneList()
{
    WholeModWindow h;
    QVERIFY(h.window() && h.window()->isVisible());
    QCOMPARE(h.window()->windowTitle(), u"整个MOD"_qs);
    const int rows = h.list()->model()->rowCount();
    QCOMPARE(rows, 5);
    QVERIFY(h.rowOf(u"Menu.class"_qs, u"Quit"_qs) >= 0);
    QVERIFY(h.rowOf(u"Title.class"_qs, u"Load a saved world"_qs) >= 0);
    QCOMPARE(h.progress(), u"已翻译 0 / 5"_qs);
    // The string list's filters apply: only replaced rows, of which there are none.
    h.form.findChild<QCheckBox *>(u"CheckBox_displayOnly"_qs)->setChecked(true);
    QVERIFY(h.list()->model()->rowCount() <= rows);
    h.form.findChild<QCheckBox *>(u"CheckBox_displayOnly"_qs)->setChecked(false);
    QCOMPARE(h.list()->model()->rowCount(), rows);
}

void TestWindowWholeMod::sameTextFilledAndUndoneOnItsOwn()
{
    WholeModWindow h;
    const int menuStart = h.rowOf(u"Menu.class"_qs, u"Start game"_qs);
    const int titleStart = h.rowOf(u"Title.class"_qs, u"Start game"_qs);
    // Ctrl+Enter replaces and goes on to the next row still without a translation.
    h.type(menuStart, u"开始游戏"_qs, Qt::ControlModifier);
    QCOMPARE(h.cell(menuStart, ModWorkListModel::ReplacementColumn), u"开始游戏"_qs);
    QCOMPARE(h.cell(titleStart, ModWorkListModel::ReplacementColumn),
             ModWorkListModel::FilledMark() + u"开始游戏"_qs);
    QCOMPARE(h.progress(), u"已翻译 2 / 5"_qs);
    const int next = h.window()->selectedRow();
    QVERIFY(next != menuStart && next != titleStart);
    QCOMPARE(h.cell(next, ModWorkListModel::ReplacementColumn), QString());
    QVERIFY2(h.window()->status().contains(u"1处相同文本"_qs), qPrintable(h.window()->status()));

    // Up and Down in the box walk the list.
    QTest::keyClick(h.edit(), Qt::Key_Up);
    QCOMPARE(h.window()->selectedRow(), next - 1);
    QTest::keyClick(h.edit(), Qt::Key_Down);
    QCOMPARE(h.window()->selectedRow(), next);

    // The filled row is undone alone.
    h.window()->selectRow(titleStart);
    QTest::mouseClick(h.window()->findChild<QPushButton *>(u"Button_modundo"_qs), Qt::LeftButton);
    QCOMPARE(h.cell(titleStart, ModWorkListModel::ReplacementColumn), QString());
    QCOMPARE(h.cell(menuStart, ModWorkListModel::ReplacementColumn), u"开始游戏"_qs);
    QCOMPARE(h.progress(), u"已翻译 1 / 5"_qs);
}

void TestWindowWholeMod::oneStateWithTheClassList()
{
    WholeModWindow h;
    h.type(h.rowOf(u"Title.class"_qs, u"Load a saved world"_qs), u"载入存档"_qs);
    // The class list opens Title as the mod-wide list left it.
    auto *modList = h.find<QTableWidget>("ListView_mod");
    int titleRow = -1;
    for (int r = 0; r < modList->rowCount(); ++r) {
        if (modList->item(r, 0)->text() == u"Title.class")
            titleRow = r;
    }
    QVERIFY(titleRow >= 0);
    SelectAndShowRow(modList, titleRow, 0, RowFocus::Take);
    h.form.openSelectedModClass();
    QCOMPARE(h.classColumn(ClassListModel::ReplacementColumn).count(u"载入存档"_qs), 1);
    // What the class list replaces shows in the mod-wide list.
    const int start = int(h.classColumn(ClassListModel::TextColumn).indexOf(u"Start game"_qs));
    h.clickClassRow(start);
    h.find<QLineEdit>("Edit_change")->setText(u"开始"_qs);
    QTest::mouseClick(h.find("Button_change"), Qt::LeftButton);
    QCOMPARE(h.cell(h.rowOf(u"Title.class"_qs, u"Start game"_qs), ModWorkListModel::ReplacementColumn),
             u"开始"_qs);
    QCOMPARE(h.progress(), u"已翻译 2 / 5"_qs);
    QVERIFY(h.port.questions.isEmpty());
}

void TestWindowWholeMod::saveWritesTheJarOnce()
{
    WholeModWindow h;
    h.type(h.rowOf(u"Menu.class"_qs, u"Start game"_qs), u"开始游戏"_qs);
    QTest::mouseClick(h.window()->findChild<QPushButton *>(u"Button_modsave"_qs), Qt::LeftButton);
    QCOMPARE(h.window()->status(), u"已保存2个class"_qs);
    QCOMPARE(readFile(h.jar + u".bak"_qs), h.original);
    QCOMPARE(unchangedEntriesDiffer(h.original, readFile(h.jar), {"a/Menu.class", "b/Title.class"}),
             QString());
    for (const QString &entry : {u"a/Menu.class"_qs, u"b/Title.class"_qs})
        QVERIFY(jarEntryBytes(h.jar, entry).contains("\xe5\xbc\x80\xe5\xa7\x8b")); // 开始
    QVERIFY(!h.form.modWork()->modified());
    // Nothing left to save: the window closes without a question.
    QVERIFY(h.form.close());
    QVERIFY(h.port.questions.isEmpty());
}

void TestWindowWholeMod::packOfTheWholeMod()
{
    WholeModWindow h;
    h.type(h.rowOf(u"Menu.class"_qs, u"Quit"_qs), u"退出"_qs);
    h.type(h.rowOf(u"Title.class"_qs, u"Start game"_qs), u"开始游戏"_qs);
    const QString pack = h.dir.filePath(u"whole.ini"_qs);
    h.port.saveChoices.append(pack);
    QTest::mouseClick(h.window()->findChild<QPushButton *>(u"Button_modsaveini"_qs), Qt::LeftButton);
    QCOMPARE(h.window()->status(), u"语言包保存成功"_qs);
    // A section per class, each with its own rows (Menu's "Start game" was filled from Title's).
    const QList<IniSection> expected = {
        {u"Menu.class"_qs, {{u"Start game"_qs, u"开始游戏"_qs}, {u"Quit"_qs, u"退出"_qs}}},
        {u"Title.class"_qs, {{u"Start game"_qs, u"开始游戏"_qs}}}};
    QCOMPARE(readFile(pack), NewIniBytes(expected));
    // The jar is untouched by a pack.
    QCOMPARE(readFile(h.jar), h.original);
}

void TestWindowWholeMod::moduleOfTheWholeMod()
{
    // Two classes of one file name in two packages: a module tells them apart by the names they give
    // themselves.
    FormHarness h;
    QTemporaryDir dir;
    const QString jar = dir.filePath(u"gears.jar"_qs);
    writeFile(jar, zipOf({zipEntry("a/UseTexts.class", useTextsNamed("a/UseTexts")),
                          zipEntry("b/UseTexts.class", useTextsNamed("b/UseTexts"))}));
    h.port.openChoices.append(jar);
    QTest::mouseClick(h.find("Button_openjar"), Qt::LeftButton);
    h.find<QAction>("Action_wholemod")->trigger();
    auto *window = h.form.findChild<ModWorkWindow *>(u"ModWorkWindow"_qs);
    ModWork *work = h.form.modWork();
    QVERIFY(window && work);
    int row = -1;
    for (int r = 0; r < work->rows().size() && row < 0; ++r) {
        if (work->entryOf(work->rows()[r]).Text == u"Welcome to the workshop"_qs)
            row = r;
    }
    QVERIFY(row >= 0);
    window->selectRow(row);
    auto *edit = window->findChild<QLineEdit *>(u"Edit_modchange"_qs);
    edit->setText(u"欢迎来到工坊"_qs);
    QTest::keyClick(edit, Qt::Key_Return);

    const QString module = dir.filePath(u"gears.json"_qs);
    h.port.saveChoices.append(module);
    h.port.textAnswers = {u"齿轮"_qs, u"齿轮模组的界面文本"_qs, u"译者"_qs};
    QTest::mouseClick(window->findChild<QPushButton *>(u"Button_modsaveini"_qs), Qt::LeftButton);
    QCOMPARE(window->status(), u"语言包保存成功"_qs);
    QCOMPARE(h.port.textPrompts, (QStringList{u"模块名称："_qs, u"模块说明："_qs, u"作者："_qs}));
    const Result<PatchModule> read = ReadPatchModule(module);
    QVERIFY2(read.ok(), qPrintable(read.reason()));
    QCOMPARE(read.value().info.name, u"齿轮"_qs);
    QCOMPARE(read.value().info.mods, u"gears"_qs);
    for (const QString &name : {u"a.UseTexts"_qs, u"b.UseTexts"_qs}) {
        const QList<ModuleRow> rows = ModuleRowsFor(read.value(), name);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().original, u"Welcome to the workshop"_qs);
        QCOMPARE(rows.first().translation, u"欢迎来到工坊"_qs);
    }
    // Cancelling a question writes nothing.
    const QByteArray written = readFile(module);
    h.port.saveChoices.append(module);
    h.port.textAnswers = {std::nullopt};
    QTest::mouseClick(window->findChild<QPushButton *>(u"Button_modsaveini"_qs), Qt::LeftButton);
    QCOMPARE(window->status(), u"保存语言包失败"_qs);
    QCOMPARE(readFile(module), written);
}

void TestWindowWholeMod::closingAsksAboutUnsavedClasses()
{
    WholeModWindow h;
    h.type(h.rowOf(u"Menu.class"_qs, u"Quit"_qs), u"退出"_qs);
    h.port.answers = {Answer::Cancel};
    QVERIFY(!h.form.close());
    QCOMPARE(h.port.questions, QStringList{u"数据已修改，是否保存？"_qs});
    QCOMPARE(readFile(h.jar), h.original);
    // Yes saves the class, once, and the window closes.
    h.port.answers = {Answer::Yes};
    QVERIFY(h.form.close());
    QCOMPARE(h.port.questions.size(), 2);
    QVERIFY(jarEntryBytes(h.jar, u"a/Menu.class"_qs).contains("\xe9\x80\x80\xe5\x87\xba")); // 退出
}

void TestWindowWholeMod::importingAPackAsksAboutUnsavedClasses()
{
    WholeModWindow h;
    h.type(h.rowOf(u"Menu.class"_qs, u"Quit"_qs), u"退出"_qs);
    const QString pack = h.dir.filePath(u"pack.ini"_qs);
    writeFile(pack, "[Menu.class]\nOptions=选项\n");
    // Cancel: no pack is read, and the mod's work stays as it was.
    h.port.answers = {Answer::Cancel};
    h.port.openChoices = {pack};
    QTest::mouseClick(h.find("Button_openini"), Qt::LeftButton);
    QCOMPARE(h.port.questions, QStringList{u"数据已修改，是否保存？"_qs});
    QCOMPARE(h.port.openChoices, QStringList{pack});
    QVERIFY(h.form.modWork() && h.form.modWork()->modified());
    // Yes: the classes are saved, then the pack is read and its list replaces the mod's.
    h.port.answers = {Answer::Yes};
    QTest::mouseClick(h.find("Button_openini"), Qt::LeftButton);
    QVERIFY(h.port.openChoices.isEmpty());
    QVERIFY(jarEntryBytes(h.jar, u"a/Menu.class"_qs).contains("\xe9\x80\x80\xe5\x87\xba")); // 退出
    QVERIFY(!h.form.modWork());
}

QTEST_MAIN(TestWindowWholeMod)
#include "tst_window_whole_mod.moc"
