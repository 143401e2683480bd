// A translator's flow through the window's own controls: the keys (Ctrl+Enter, Up and Down in the
// replacement box, the shortcuts), the progress in the 替换文本 header and the tint of replaced rows, the
// colours of the language texts, where the file dialogs start and what "保存语言包" offers, and Qt's own
// texts in Chinese.

#include "FormHarness.h"
#include "KindClass.h"
#include "LanguageTextModel.h"
#include "QtTranslations.h"
#include "common/Settings.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>

using namespace orvane;
using namespace orvane::test;

namespace
{

const QList<QByteArray> kStrings = {"Start", "Options", "Quit", "Back"};

// The window with a class open, made active so that its shortcuts take keys.
struct FlowWindow : FormHarness {
    QTemporaryDir dir;
    QString classPath;

    explicit FlowWindow(const QByteArray &classBytes = makeClassBytes(kStrings))
    {
        classPath = dir.filePath(u"Menu.class"_qs);
        writeFile(classPath, classBytes);
        QApplication::setActiveWindow(&form);
        if (!QTest::qWaitForWindowActive(&form))
            qWarning("the window did not become active");
        openByDialog(classPath);
    }

    QLineEdit *edit() { return find<QLineEdit>("Edit_change"); }
    ClassListView *list() { return find<ClassListView>("ListView_class"); }
    QString header()
    {
        return classModel()->headerData(ClassListModel::ReplacementColumn, Qt::Horizontal).toString();
    }
    // Types a translation for a row and presses 替换.
    void replace(int row, const QString &text)
    {
        clickClassRow(row);
        edit()->setText(text);
        QTest::mouseClick(find("Button_change"), Qt::LeftButton);
    }
    bool replaced(int row) { return form.session().StringEntries[form.session().EntryOfRow(row)].Replaced; }
    QAbstractItemModel *textModel() { return find<QTableView>("ListView_text")->model(); }
    QStringList markers()
    {
        QStringList out;
        for (int r = 0; r < textModel()->rowCount(); ++r)
            out.append(textModel()->index(r, LanguageTextModel::MarkerColumn).data().toString());
        return out;
    }
    void chooseSection(int row)
    {
        auto *sections = find<QTableWidget>("ListView_inilist");
        const QRect cell = sections->visualRect(sections->model()->index(row, 0));
        QTest::mouseClick(sections->viewport(), Qt::LeftButton, {}, cell.center());
    }
    void importPack(const QString &path)
    {
        port.openChoices.append(path);
        QTest::mouseClick(find("Button_openini"), Qt::LeftButton);
    }
};

} // namespace

class TestWindowFlow : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void init()
    {
        for (const SettingValue<QString> &s : {settings::classFolder(), settings::packFolder()})
            QVERIFY(s.reset());
    }
    void replaceAndMoveOn_data();
    void replaceAndMoveOn();
    void upAndDownInTheBox_data();
    void upAndDownInTheBox();
    void shortcuts_data();
    void shortcuts();
    void progressHeader();
    void markerColours();
    void selectingNeverScrollsSideways();
    void dialogStarts_data();
    void dialogStarts();
    void qtTextsInChinese();
};

void TestWindowFlow::replaceAndMoveOn_data()
{
    QTest::addColumn<bool>("kinds");                // the class with a string of every kind, or kStrings
    QTest::addColumn<QList<int>>("replacedBefore"); // rows given a translation first
    QTest::addColumn<int>("row");                   // the row Ctrl+Enter is pressed on
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("selectedAfter");

    QTest::newRow("the next row") << false << QList<int>{} << 0 << u"开始"_qs << 1;
    QTest::newRow("replaced rows are passed over") << false << QList<int>{1, 2} << 0 << u"开始"_qs << 3;
    QTest::newRow("round to the top") << false << QList<int>{0, 3} << 2 << u"退出"_qs << 1;
    QTest::newRow("nothing left: the row stays") << false << QList<int>{0, 1, 2} << 3 << u"返回"_qs << 3;
    // A refused text stays on its row, to be mended.
    QTest::newRow("refused") << false << QList<int>{} << 0 << QString() << 0;
    // In the class of every kind, rows 1 to 3 are the unused and the shared strings, row 4 is the name
    // "Menu" and row 5 the text "Menu".
    QTest::newRow("names are passed over") << true << QList<int>{1, 2, 3} << 0 << u"你好"_qs << 5;
}

void TestWindowFlow::replaceAndMoveOn()
{
    QFETCH(bool, kinds);
    QFETCH(QList<int>, replacedBefore);
    QFETCH(int, row);
    QFETCH(QString, typed);
    QFETCH(int, selectedAfter);

    FlowWindow w(kinds ? makeKindClass() : makeClassBytes(kStrings));
    for (const int r : replacedBefore)
        w.replace(r, u"译%1"_qs.arg(r));
    w.clickClassRow(row);
    w.edit()->setFocus();
    w.edit()->setText(typed);
    QTest::keyClick(w.edit(), Qt::Key_Return, Qt::ControlModifier);

    QCOMPARE(w.replaced(row), !typed.isEmpty());
    QCOMPARE(w.selectedClassRow(), selectedAfter);
    QCOMPARE(w.form.focusWidget(), w.edit());
    if (selectedAfter != row) {
        // The next row's text is in the box, selected, so typing replaces it.
        QCOMPARE(w.edit()->text(), w.classCell(selectedAfter, ClassListModel::TextColumn));
        QCOMPARE(w.edit()->selectedText(), w.edit()->text());
    }
}

void TestWindowFlow::upAndDownInTheBox_data()
{
    QTest::addColumn<int>("from"); // -1: no row selected
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("to");

    QTest::newRow("down from no row") << -1 << int(Qt::Key_Down) << 0;
    QTest::newRow("down") << 1 << int(Qt::Key_Down) << 2;
    QTest::newRow("up") << 2 << int(Qt::Key_Up) << 1;
    QTest::newRow("up on the first row") << 0 << int(Qt::Key_Up) << 0;
    QTest::newRow("down on the last row") << 3 << int(Qt::Key_Down) << 3;
}

void TestWindowFlow::upAndDownInTheBox()
{
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, to);

    FlowWindow w;
    if (from >= 0)
        w.clickClassRow(from);
    w.edit()->setFocus();
    QTest::keyClick(w.edit(), Qt::Key(key));

    QCOMPARE(w.selectedClassRow(), to);
    QCOMPARE(w.edit()->text(), w.classCell(to, ClassListModel::TextColumn));
    QCOMPARE(w.form.focusWidget(), w.edit());
}

void TestWindowFlow::shortcuts_data()
{
    QTest::addColumn<QString>("focus"); // the control that has the focus when the key is pressed
    QTest::addColumn<int>("key");       // with Ctrl
    QTest::addColumn<int>("classDialogs");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<bool>("rowKeepsItsTranslation");
    QTest::addColumn<QString>("focusAfter");

    const QString list = u"ListView_class"_qs;
    const QString edit = u"Edit_change"_qs;
    const QString search = u"Edit_search"_qs;
    QTest::newRow("Ctrl+O opens a class") << list << int(Qt::Key_O) << 2 << false << true << list;
    QTest::newRow("Ctrl+O from the box") << edit << int(Qt::Key_O) << 2 << false << true << edit;
    QTest::newRow("Ctrl+S saves the class") << edit << int(Qt::Key_S) << 1 << true << true << edit;
    QTest::newRow("Ctrl+F goes to the search box") << list << int(Qt::Key_F) << 1 << false << true << search;
    QTest::newRow("Ctrl+Z undoes the row") << list << int(Qt::Key_Z) << 1 << false << false << list;
    // In an edit box the key undoes the typing there and never a translation.
    QTest::newRow("Ctrl+Z in the replacement box") << edit << int(Qt::Key_Z) << 1 << false << true << edit;
    QTest::newRow("Ctrl+Z in the search box") << search << int(Qt::Key_Z) << 1 << false << true << search;
}

void TestWindowFlow::shortcuts()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(int, classDialogs);
    QFETCH(bool, saved);
    QFETCH(bool, rowKeepsItsTranslation);
    QFETCH(QString, focusAfter);

    FlowWindow w;
    const QByteArray original = readFile(w.classPath);
    w.replace(0, u"开始"_qs);
    w.port.answers.append(Answer::No); // to the unsaved question before another class is opened
    auto *target = w.form.findChild<QWidget *>(focus);
    target->setFocus();
    QLineEdit *typedInto = qobject_cast<QLineEdit *>(target);
    const QString before = typedInto ? typedInto->text() : QString();
    if (typedInto)
        QTest::keyClicks(typedInto, u"xy"_qs);

    QTest::keyClick(target, Qt::Key(key), Qt::ControlModifier);

    QCOMPARE(w.port.openFilters.size(), classDialogs);
    QCOMPARE(readFile(w.classPath) != original, saved);
    QCOMPARE(w.replaced(0), rowKeepsItsTranslation);
    QCOMPARE(w.form.focusWidget()->objectName(), focusAfter);
    if (key == Qt::Key_Z && typedInto)
        QCOMPARE(typedInto->text(), before);
    if (key == Qt::Key_F)
        QCOMPARE(w.find<QLineEdit>("Edit_search")->selectedText(), w.find<QLineEdit>("Edit_search")->text());
    // The list's menu shows the key of its undo.
    QCOMPARE(w.form.findChild<QAction *>(QStringLiteral("N4"))->shortcut(),
             QKeySequence(Qt::CTRL | Qt::Key_Z));
}

void TestWindowFlow::progressHeader()
{
    FlowWindow w;
    QSignalSpy announced(w.classModel(), &QAbstractItemModel::headerDataChanged);
    // Each step changes the count, and the list is told so that its header is drawn again.
    const auto expect = [&](const QString &header) {
        QCOMPARE(w.header(), header);
        QVERIFY(!announced.isEmpty());
        announced.clear();
        // Replaced rows, and only they, are tinted.
        for (int r = 0; r < w.classRows(); ++r) {
            const QVariant tint =
                w.classModel()->index(r, ClassListModel::TextColumn).data(Qt::BackgroundRole);
            QCOMPARE(tint.isValid(), w.replaced(r));
            if (tint.isValid())
                QCOMPARE(tint.value<QBrush>().color(), ClassListModel::ReplacedBackground());
        }
    };
    QCOMPARE(w.header(), u"替换文本 (0/4)"_qs);

    w.replace(1, u"选项"_qs);
    expect(u"替换文本 (1/4)"_qs);
    w.replace(1, u"设置"_qs); // a second translation of the row counts once
    expect(u"替换文本 (1/4)"_qs);
    w.replace(3, u"返回"_qs);
    expect(u"替换文本 (2/4)"_qs);
    QTest::mouseClick(w.find("CheckBox1"), Qt::LeftButton); // only the replaced rows on show
    expect(u"替换文本 (2/2)"_qs);
    QTest::mouseClick(w.find("CheckBox1"), Qt::LeftButton);
    expect(u"替换文本 (2/4)"_qs);
    w.clickClassRow(3);
    w.form.findChild<QAction *>(QStringLiteral("N4"))->trigger(); // 撤销该行汉化
    expect(u"替换文本 (1/4)"_qs);

    // A language pack applied as a batch.
    const QString pack = w.dir.filePath(u"p.ini"_qs);
    writeFile(pack, "[Menu.class]\nStart=开始\nQuit=退出\n");
    w.importPack(pack);
    w.form.selectTextRow(0);
    w.form.findChild<QAction *>(QStringLiteral("N2"))->trigger(); // 汉化全部
    expect(u"替换文本 (3/4)"_qs);

    // The names and bytes that 只显示文本 hides are not counted.
    FlowWindow kinds(makeKindClass());
    const int all = kinds.classRows();
    QTest::mouseClick(kinds.find("CheckBox_textsOnly"), Qt::LeftButton);
    QVERIFY(kinds.classRows() < all);
    QCOMPARE(kinds.header(), u"替换文本 (0/%1)"_qs.arg(kinds.classRows()));
    QTest::mouseClick(kinds.find("CheckBox_textsOnly"), Qt::LeftButton);

    // Another class starts from nothing.
    w.port.answers.append(Answer::No);
    w.openByDialog(kinds.classPath);
    QCOMPARE(w.header(), u"替换文本 (0/%1)"_qs.arg(all));
}

void TestWindowFlow::markerColours()
{
    FlowWindow w(makeClassBytes({"Start", "Options", "Start"}));
    const QString pack = w.dir.filePath(u"p.ini"_qs);
    writeFile(pack, "[Menu.class]\nOptions=选项\nStart=开始\nMissing=缺少\n[Other.class]\nQuit=退出\n");
    w.port.openChoices.append(pack);
    QTest::mouseClick(w.find("Button_openini"), Qt::LeftButton);
    QAbstractItemModel *texts = w.textModel();
    const auto colours = [&] {
        QList<QColor> out;
        for (int r = 0; r < texts->rowCount(); ++r) {
            for (int c = 0; c < LanguageTextModel::ColumnCount; ++c) {
                const QVariant brush = texts->index(r, c).data(Qt::ForegroundRole);
                const QColor colour = brush.isValid() ? brush.value<QBrush>().color() : QColor();
                // A marker colours its whole row.
                if (c > 0 && colour != out.last())
                    return QList<QColor>{};
                if (c == 0)
                    out.append(colour);
            }
        }
        return out;
    };
    // Loaded rows, still to be applied, keep the list's colour.
    QCOMPARE(colours(), QList<QColor>(3, QColor()));

    w.form.selectTextRow(0);
    w.form.findChild<QAction *>(QStringLiteral("N2"))->trigger(); // 汉化全部: applied, found twice, not found
    QCOMPARE(w.markers(), (QStringList{u"√"_qs, u"2"_qs, u"×"_qs}));
    QCOMPARE(colours(), (QList<QColor>{LanguageTextModel::AppliedColor(), LanguageTextModel::SeveralColor(),
                                       LanguageTextModel::NotFoundColor()}));

    // Another class's section on show reads "未匹配": its rows are grey.
    w.chooseSection(1);
    QCOMPARE(w.find<QLabel>("Label4")->text(), u"未匹配"_qs);
    QCOMPARE(colours(), QList<QColor>{LanguageTextModel::UnmatchedColor()});
}

void TestWindowFlow::selectingNeverScrollsSideways()
{
    const QByteArray longText(200, 'W');
    FlowWindow w(makeClassBytes({longText, "Short", longText}));
    w.replace(0, QString(120, u'长'));
    auto *list = w.list();
    // Clicking the last column, 类型, of every row.
    for (int r = 0; r < w.classRows(); ++r) {
        const QModelIndex kind = w.classModel()->index(r, ClassListModel::KindColumn);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(kind).center());
        QCOMPARE(w.selectedClassRow(), r);
        QCOMPARE(list->horizontalScrollBar()->value(), 0);
    }
    QCOMPARE(list->horizontalScrollBar()->maximum(), 0);
}

void TestWindowFlow::dialogStarts_data()
{
    QTest::addColumn<QString>("classFolder"); // remembered before the start; "@" is the test folder
    QTest::addColumn<QString>("packFolder");
    QTest::addColumn<bool>("importPack"); // @/packs/p.ini, with a section for the class
    QTest::addColumn<QString>("classStart");
    QTest::addColumn<QString>("saveStart");

    QTest::newRow("nothing remembered") << QString() << QString() << false << QString() << u"Menu.ini"_qs;
    QTest::newRow("the folders used last")
        << u"@/classes"_qs << u"@/packs"_qs << false << u"@/classes"_qs << u"@/packs/Menu.ini"_qs;
    QTest::newRow("a remembered folder since removed")
        << u"@/gone"_qs << u"@/gone"_qs << false << QString() << u"Menu.ini"_qs;
    QTest::newRow("the imported pack is offered")
        << QString() << u"@/classes"_qs << true << QString() << u"@/packs/p.ini"_qs;
}

void TestWindowFlow::dialogStarts()
{
    QFETCH(QString, classFolder);
    QFETCH(QString, packFolder);
    QFETCH(bool, importPack);
    QFETCH(QString, classStart);
    QFETCH(QString, saveStart);

    QTemporaryDir dir;
    const QString root = QDir::cleanPath(dir.path());
    for (const char *folder : {"classes", "packs", "work"})
        QVERIFY(QDir(root).mkpath(QString::fromLatin1(folder)));
    const QString pack = root + u"/packs/p.ini"_qs;
    writeFile(pack, "[Menu.class]\nStart=开始\n");
    const auto at = [&](QString path) { return path.replace(u'@', root); };
    if (!classFolder.isEmpty())
        QVERIFY(settings::classFolder().setValue(at(classFolder)));
    if (!packFolder.isEmpty())
        QVERIFY(settings::packFolder().setValue(at(packFolder)));

    FormHarness h;
    const QString classPath = root + u"/work/Menu.class"_qs;
    writeFile(classPath, makeClassBytes(kStrings));
    h.openByDialog(classPath);
    QCOMPARE(h.port.openStarts, QStringList{at(classStart)});
    if (importPack) {
        h.port.openChoices.append(pack);
        QTest::mouseClick(h.find("Button_openini"), Qt::LeftButton);
        QCOMPARE(h.port.openStarts.last(), at(packFolder));
    }
    h.clickClassRow(0);
    h.find<QLineEdit>("Edit_change")->setText(u"开始"_qs);
    QTest::mouseClick(h.find("Button_change"), Qt::LeftButton);
    QTest::mouseClick(h.find("Button_saveini"), Qt::LeftButton);
    QCOMPARE(h.port.saveStarts, QStringList{at(saveStart)});

    // The next class dialog starts where the last class was chosen.
    QTest::mouseClick(h.find("Button_openclass"), Qt::LeftButton);
    QCOMPARE(h.port.openStarts.last(), root + u"/work"_qs);
    QCOMPARE(settings::classFolder().value(), root + u"/work"_qs);
}

void TestWindowFlow::qtTextsInChinese()
{
    if (!InstallQtTranslations())
        QSKIP("Qt's Chinese translations (qtbase_zh_CN.qm) are not installed");
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), u"取消"_qs);
    // The edits' own context menu.
    QLineEdit edit;
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QVERIFY(!menu->actions().isEmpty());
    QVERIFY2(menu->actions().first()->text().startsWith(u"撤"_qs),
             qPrintable(menu->actions().first()->text()));
}

QTEST_MAIN(TestWindowFlow)
#include "tst_window_flow.moc"
