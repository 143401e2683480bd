// The window as it starts, and enlarged: every control's place, caption, state and hint; the lists'
// columns; the status bar; the log; the menus; the dictionary panel's start rule; how the controls
// follow a bigger window.

#include "ClickLabel.h"
#include "FormHarness.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableWidget>
#include <QTextDocument>
#include <QTextLayout>

using namespace orvane;
using namespace orvane::test;

class TestWindowLayout : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void controls_data();
    void controls();
    void windowFrame();
    void listColumns_data();
    void listColumns();
    void listsAreReports();
    void statusPanels_data();
    void statusPanels();
    void logAndLabels();
    void menuItems_data();
    void menuItems();
    void contextMenus_data();
    void contextMenus();
    void dictionaryPanel_data();
    void dictionaryPanel();
    void grownLayout_data();
    void grownLayout();
};

// Each row is a size for the window to grow to. A zero height means the window keeps the height it
// opened with, so that row only widens it. grownLayout then sets taller to false and drops the
// checks that the heights grew.
void TestWindowLayout::grownLayout_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("enlarged") << QSize(1600, 1000);
    QTest::newRow("maximised on a full HD screen") << QSize(1920, 1050);
    QTest::newRow("a little wider only") << QSize(1100, 0); // 0: the height it opens with
}

namespace
{

// The controls of a container that may not overlap each other: every child shown.
QList<QWidget *> shownChildren(QWidget *container)
{
    // Only direct children are collected. A control nested in a group box is therefore compared
    // only with its own siblings, when that group box is the container. Hidden children are left
    // out, so only what is on screen is checked for overlap.
    QList<QWidget *> out;
    for (QWidget *w : container->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w->isVisible())
            out.append(w);
    }
    return out;
}

// Where a control sits from its group's corner that it keeps.
enum class Corner { TopLeft, BottomLeft, BottomRight };
// The result is the distance from the group's edge or edges that the control stays level with. It
// is measured in the parent's coordinates, so it can be compared before and after a resize.
QPoint offsetFrom(QWidget *w, Corner corner)
{
    // QRect::right() and bottom() are inclusive on both rectangles, so the off-by-one cancels. For
    // example, a GroupBox1 width of 524 gives right() 523. Button_search at x 458 with width 55
    // gives right() 512, so the gap is 11.
    const QRect group = w->parentWidget()->rect();
    const QRect r = w->geometry();
    switch (corner) {
    case Corner::TopLeft:
        return r.topLeft();
    case Corner::BottomLeft:
        // For a bottom-left control the x is kept as it is, because the left edge does not move.
        // Only the gap to the bottom edge is computed. For example, a group height of 506 gives
        // bottom() 505, and a control at y 469 with height 29 gives bottom() 497, so the gap is 8.
        return QPoint(r.left(), group.bottom() - r.bottom());
    case Corner::BottomRight:
        // BottomRight leaves the switch and is handled by the return after it, so every path ends
        // in a return.
        break;
    }
    return QPoint(group.right() - r.right(), group.bottom() - r.bottom());
}

} // namespace

void TestWindowLayout::grownLayout()
{
    QFETCH(QSize, size);

    FormHarness h;
    // This is the size at startup, which windowFrame requires to equal the minimum size. The test
    // returns to it at the end.
    const QSize opened = h.form.size();
    if (size.height() == 0)
        size.setHeight(opened.height());
    // Every named control's geometry is taken before the resize. It is used for the area gains and
    // for the check that shrinking back restores each control exactly.
    QHash<QString, QRect> designed;
    for (QWidget *w : h.form.findChildren<QWidget *>()) {
        // The window's own controls, not the parts Qt names inside them.
        if (!w->objectName().isEmpty() && !w->objectName().startsWith(u"qt_"_qs))
            designed.insert(w->objectName(), w->geometry());
    }
    // Each entry names a control and the corner it must stay level with when the window grows.
    const struct {
        const char *name;
        Corner corner;
    } kKept[] = {
        {"Button_openini", Corner::TopLeft},
        {"Button_clearini", Corner::TopLeft},
        {"Button_openmod", Corner::TopLeft},
        {"Label3", Corner::TopLeft},
        {"Label4", Corner::TopLeft},
        {"Button_openclass", Corner::TopLeft},
        {"Button_saveclass", Corner::TopLeft},
        {"Button_getclass", Corner::TopLeft},
        {"Button_saveini", Corner::TopLeft},
        {"Button_savetxt", Corner::TopLeft},
        {"CheckBox1", Corner::TopLeft},
        {"CheckBox_textsOnly", Corner::TopLeft},
        {"CheckBox_displayOnly", Corner::TopLeft},
        {"Label1", Corner::BottomLeft},
        {"Button1_fanyi", Corner::BottomLeft},
        {"Button_txt", Corner::BottomLeft},
        {"Button_change", Corner::BottomRight},
        {"Label2", Corner::BottomRight},
        {"Edit_search", Corner::BottomRight},
        {"CheckBox2", Corner::BottomRight},
        {"Button_search", Corner::BottomRight},
    };
    // kept[k] holds the offset for kKept[k]; the later comparison relies on this matching order.
    QList<QPoint> kept;
    for (const auto &k : kKept)
        kept.append(offsetFrom(h.find(k.name), k.corner));

    // The resize may be applied asynchronously by the window system. QTRY_COMPARE polls until the
    // size matches or the timeout passes.
    h.form.resize(size);
    QTRY_COMPARE(h.form.size(), size);
    QCoreApplication::processEvents(); // the list header fills its width after the resize

    // No control covers another in its group, in the window or in the status bar.
    QList<QWidget *> containers{h.find("ClientArea"), h.find("StatusBar1")};
    // Every group box is added as a container, so the controls inside each group are checked
    // against each other as well.
    for (const auto &view : h.form.findChildren<QGroupBox *>())
        containers.append(view);
    for (QWidget *container : containers) {
        const QList<QWidget *> shown = shownChildren(container);
        for (int i = 0; i < shown.size(); ++i) {
            // Each shown control must lie wholly inside its container's rect. Both rectangles are
            // in the container's coordinates.
            QVERIFY(container->rect().contains(shown[i]->geometry()));
            // Starting at i + 1 checks each pair once.
            for (int j = i + 1; j < shown.size(); ++j)
                QVERIFY2(!shown[i]->geometry().intersects(shown[j]->geometry()),
                         qPrintable(shown[i]->objectName() + u" covers "_qs + shown[j]->objectName()));
        }
    }
    // The buttons keep their places in their groups.
    for (int k = 0; k < int(std::size(kKept)); ++k)
        QVERIFY2(offsetFrom(h.find(kKept[k].name), kKept[k].corner) == kept[k], kKept[k].name);

    // The lists and the log got the room, the class list most.
    const auto gain = [&](const char *name) {
        // The gain is the change in area in pixels. For a name missing from designed, value()
        // returns an empty QRect, so the before area would be zero.
        const QSize now = h.find(name)->size();
        const QSize before = designed.value(QString::fromLatin1(name)).size();
        return now.width() * now.height() - before.width() * before.height();
    };
    // This is false for the width-only row, where the height stays as opened.
    const bool taller = size.height() > opened.height();
    for (const char *name :
         {"ListView_inilist", "ListView_mod", "ListView_text", "Memo1", "ListView_class"}) {
        const QRect before = designed.value(QString::fromLatin1(name));
        QVERIFY2(h.find(name)->width() > before.width(), name);
        // The height must grow only when the window got taller. Otherwise the second operand lets
        // the check pass.
        QVERIFY2(h.find(name)->height() > before.height() || !taller, name);
        // The class list is compared with each of the other four, but not with itself.
        if (qstrcmp(name, "ListView_class") != 0)
            QVERIFY2(gain("ListView_class") > gain(name), name);
    }
    // Its columns fill its width exactly: nothing to scroll sideways to, and the texts got the room.
    auto *classList = h.find<QTableView>("ListView_class");
    // Hidden columns add nothing. The visible widths must add up exactly to the viewport width, so
    // no sideways scrolling is possible.
    int columns = 0;
    for (int c = 0; c < classList->model()->columnCount(); ++c)
        columns += classList->isColumnHidden(c) ? 0 : classList->columnWidth(c);
    QCOMPARE(columns, classList->viewport()->width());
    // These bounds are the designed widths from listColumns_data (184, 174 and 55). Each of these
    // columns must therefore be wider than at startup, while the number column stays fixed at 42.
    QVERIFY(classList->columnWidth(ClassListModel::TextColumn) > 184);
    QVERIFY(classList->columnWidth(ClassListModel::ReplacementColumn) > 174);
    QVERIFY(classList->columnWidth(ClassListModel::UsesColumn) > 55);
    // The uses column may grow, but it must stay narrower than the string column.
    QVERIFY(classList->columnWidth(ClassListModel::UsesColumn) <
            classList->columnWidth(ClassListModel::TextColumn));
    QCOMPARE(classList->columnWidth(ClassListModel::NumberColumn), 42);
    auto *texts = h.find<QTableView>("ListView_text");
    // 105 is the designed width of the third column of ListView_text, so that column must have
    // widened too.
    QVERIFY(texts->columnWidth(2) > 105);

    // Back at the size it opened with, every control is where it was.
    h.form.resize(opened);
    QTRY_COMPARE(h.form.size(), opened);
    QCoreApplication::processEvents();
    // Every control recorded before the resize is looked up again by name, and its geometry must
    // equal the recorded one.
    for (auto it = designed.cbegin(); it != designed.cend(); ++it) {
        QWidget *w = h.form.findChild<QWidget *>(it.key());
        QVERIFY2(w->geometry() == it.value(), qPrintable(it.key()));
    }
    // 34 and 55 are the designed widths of the kind and uses columns in listColumns_data.
    QCOMPARE(classList->columnWidth(ClassListModel::KindColumn), 34);
    // 用途 gave its gain back: nothing to scroll sideways to at the designed size either.
    QCOMPARE(classList->columnWidth(ClassListModel::UsesColumn), 55);
    // A maximum of zero means the horizontal scroll bar has no range.
    QCOMPARE(classList->horizontalScrollBar()->maximum(), 0);
}

void TestWindowLayout::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parentName");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("geometry"); // an empty size checks only the place
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("hint");

    // A null string is used for controls with no caption. For a line edit it requires empty text,
    // and list views and the log are not compared against it.
    const QString none;
    // The hint defaults to empty, so a row without one requires the control's tool tip to be
    // empty.
    const auto row = [](const char *name, const char *parent, const QString &caption, QRect geometry,
                        bool enabled, const QString &hint = {}) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(parent) << caption << geometry
                            << enabled << hint;
    };
    row("GroupBox2", "ClientArea", QStringLiteral("语言包"), {6, 7, 156, 258}, true);
    row("Button_openini", "GroupBox2", QStringLiteral("导入"), {19, 20, 49, 29}, true);
    row("Button_clearini", "GroupBox2", QStringLiteral("清空"), {87, 21, 49, 25}, false);
    row("ListView_inilist", "GroupBox2", none, {9, 56, 137, 193}, true);
    row("GroupBox4", "ClientArea", QStringLiteral("Mod Class 列表"), {6, 272, 155, 241}, true);
    row("Button_openmod", "GroupBox4", QStringLiteral("打开MOD文件夹"), {25, 16, 105, 26}, false);
    row("Button_openjar", "GroupBox4", QStringLiteral("打开MOD文件(jar)"), {25, 45, 105, 26}, false,
        QStringLiteral("打开MOD的jar或zip文件，也可以把jar文件拖到下面的列表里"));
    row("ListView_mod", "GroupBox4", none, {9, 76, 137, 157}, true);
    row("GroupBox3", "ClientArea", QStringLiteral("语言文本"), {171, 7, 257, 370}, true);
    // A zero size makes controls() check only the position of these labels, not their width or
    // height.
    row("Label3", "GroupBox3", QStringLiteral("语言文本与Class文件匹配情况："), {26, 28, 0, 0}, true);
    row("Label4", "GroupBox3", QStringLiteral("未匹配"), {194, 28, 0, 0}, true);
    row("ListView_text", "GroupBox3", none, {8, 56, 241, 305}, true);
    row("GroupBox5", "ClientArea", QStringLiteral("记录"), {171, 384, 257, 105}, true);
    // These two labels sit at y 0 in their group, level with its top edge.
    row("Label7", "GroupBox5", QStringLiteral("复制"), {192, 0, 0, 0}, true);
    row("Label6", "GroupBox5", QStringLiteral("清空"), {224, 0, 0, 0}, true);
    row("Memo1", "GroupBox5", none, {8, 20, 241, 73}, true);
    row("RzURLLabel1", "ClientArea", QStringLiteral("更多实用工具，请访问 Pellatra 官网"),
        {171, 497, 257, 13}, true);
    row("GroupBox1", "ClientArea", QStringLiteral("汉化工具"), {437, 7, 524, 506}, true);
    row("Button_openclass", "GroupBox1", QStringLiteral("打开Class"), {16, 19, 73, 29}, true,
        QStringLiteral("打开Class (Ctrl+O)"));
    row("Button_saveclass", "GroupBox1", QStringLiteral("保存Class"), {96, 19, 73, 29}, false,
        QStringLiteral("保存Class (Ctrl+S)"));
    row("Button_getclass", "GroupBox1", QStringLiteral("打开所在文件夹"), {197, 19, 96, 29}, false);
    row("Button_saveini", "GroupBox1", QStringLiteral("保存语言包"), {306, 9, 88, 22}, false);
    row("Button_savetxt", "GroupBox1", QStringLiteral("添加到词典"), {306, 32, 88, 22}, false);
    row("CheckBox1", "GroupBox1", QStringLiteral("只显示替换项目"), {405, 27, 105, 17}, false);
    row("CheckBox_textsOnly", "GroupBox1", QStringLiteral("只显示文本"), {405, 9, 105, 17}, true,
        QStringLiteral("只列出可以翻译的字符串（文本、共用、未用、拼接），隐藏名称和字节"));
    row("CheckBox_displayOnly", "GroupBox1", QStringLiteral("只显示界面文本"), {405, 45, 105, 17}, true,
        QStringLiteral("只列出玩家会看到的字符串：用途含界面或配置的，以及用途未知而读起来像句子的；"
                       "隐藏日志、键名、资源、反射等"));
    row("ListView_class", "GroupBox1", none, {8, 64, 505, 353}, true);
    row("Label1", "GroupBox1", QStringLiteral("替换："), {13, 437, 0, 0}, true);
    row("Edit_change", "GroupBox1", none, {52, 428, 241, 32}, true, QStringLiteral("双击编辑框全选文本"));
    row("Button_change", "GroupBox1", QStringLiteral("替换"), {302, 426, 58, 35}, false,
        QStringLiteral("替换 (Enter)；替换并转到下一个未替换的行 (Ctrl+Enter)"));
    row("Label2", "GroupBox1", QStringLiteral("搜索："), {369, 437, 0, 0}, true);
    row("Edit_search", "GroupBox1", none, {407, 428, 105, 32}, true, QStringLiteral("双击编辑框全选文本"));
    row("Button1_fanyi", "GroupBox1", QStringLiteral("谷歌翻译"), {88, 469, 78, 29}, false,
        QStringLiteral("使用谷歌翻译"));
    row("Button_txt", "GroupBox1", QStringLiteral("查询词典"), {192, 469, 78, 29}, false,
        QStringLiteral("第一次点击，自动加载自定义词典"));
    row("CheckBox2", "GroupBox1", QStringLiteral("区分大小写"), {372, 471, 81, 25}, false);
    row("Button_search", "GroupBox1", QStringLiteral("搜索"), {458, 469, 55, 29}, false,
        QStringLiteral("搜索下一个；转到搜索框 (Ctrl+F)"));
}

void TestWindowLayout::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, parentName);
    QFETCH(QString, caption);
    QFETCH(QRect, geometry);
    QFETCH(bool, enabled);
    QFETCH(QString, hint);

    FormHarness h;
    // findChild searches recursively by object name. The parent check below then pins down where
    // the control actually sits.
    QWidget *w = h.form.findChild<QWidget *>(name);
    QVERIFY(w);
    // Only the direct parent widget is compared, so a control moved into another group fails even
    // if its geometry matches.
    QCOMPARE(w->parentWidget()->objectName(), parentName);
    // QSize::isEmpty() is true when either dimension is zero or less, as in the label rows.
    if (geometry.size().isEmpty())
        QCOMPARE(w->pos(), geometry.topLeft());
    else
        QCOMPARE(w->geometry(), geometry);
    QCOMPARE(w->isEnabled(), enabled);
    QCOMPARE(w->toolTip(), hint);
    // The caption is compared against a group box's title, or against the text property of a
    // button, label or line edit. Other widgets, such as the lists and the log, have no caption
    // checked.
    if (auto *box = qobject_cast<QGroupBox *>(w))
        QCOMPARE(box->title(), caption);
    else if (qobject_cast<QAbstractButton *>(w) || qobject_cast<QLabel *>(w) || qobject_cast<QLineEdit *>(w))
        QCOMPARE(w->property("text").toString(), caption);
    // Every check box must start unchecked, whatever its caption.
    if (auto *check = qobject_cast<QCheckBox *>(w))
        QVERIFY(!check->isChecked());
}

void TestWindowLayout::windowFrame()
{
    FormHarness h;
    QWidget *client = h.find("ClientArea");
    auto *bar = h.find<QStatusBar>("StatusBar1");
    // The client area must be the main window's central widget, which sits between the menu bar
    // and the status bar.
    QCOMPARE(h.form.centralWidget(), client);
    // The existing comment's 538 rows are these 519 plus the status bar's 19.
    QCOMPARE(client->size(), QSize(974, 519));
    // The status bar fills the last 19 rows of the 974 x 538 client area below the menu bar.
    QCOMPARE(bar->geometry(), QRect(0, client->geometry().top() + 519, 974, 19));
    // QRect::bottom() is inclusive, so the client area starts on the row just below the menu bar.
    QCOMPARE(client->geometry().top(), h.find<QMenuBar>("MainMenu1")->geometry().bottom() + 1);
    QVERIFY(!bar->isSizeGripEnabled());
    // It opens at its smallest size, and may be enlarged and maximised.
    QCOMPARE(h.form.minimumSize(), h.form.size());
    // The maximum must exceed the opened size in both directions, so the window can grow in width
    // and height.
    QVERIFY(h.form.maximumWidth() > 974 && h.form.maximumHeight() > h.form.height());
    QVERIFY(h.form.windowFlags() & Qt::WindowMaximizeButtonHint);
    QVERIFY(h.form.windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(h.form.windowTitle().startsWith(QStringLiteral("Orvane mod汉化工具【")));
    QVERIFY(h.form.windowTitle().contains(QStringLiteral("Pellatra")));
}

void TestWindowLayout::listColumns_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("captions");
    // The widths are exact pixel values. A zero width in the class list belongs to the length and
    // position columns.
    QTest::addColumn<QList<int>>("widths");

    QTest::newRow("ListView_inilist") << QStringLiteral("ListView_inilist")
                                      << QStringList{QStringLiteral("语言包内class列表")} << QList<int>{130};
    QTest::newRow("ListView_mod") << QStringLiteral("ListView_mod")
                                  << QStringList{QStringLiteral("MOD中对应Class列表"), QStringLiteral("路径")}
                                  << QList<int>{130, 1};
    QTest::newRow("ListView_text") << QStringLiteral("ListView_text")
                                   << QStringList{QStringLiteral("替"), QStringLiteral("原文本"),
                                                  QStringLiteral("汉化文本")}
                                   << QList<int>{29, 100, 105};
    QTest::newRow("ListView_class") << QStringLiteral("ListView_class")
                                    << QStringList{QStringLiteral(" 序号"),    QStringLiteral("字符串"),
                                                   QStringLiteral("替换文本"), QStringLiteral("长度"),
                                                   QStringLiteral("位置"),     QStringLiteral("类型"),
                                                   QStringLiteral("用途")}
                                    << QList<int>{42, 184, 174, 0, 0, 34, 55};
}

void TestWindowLayout::listColumns()
{
    QFETCH(QString, name);
    QFETCH(QStringList, captions);
    QFETCH(QList<int>, widths);

    FormHarness h;
    auto *view = h.form.findChild<QTableView *>(name);
    QVERIFY(view);
    QCOMPARE(view->model()->columnCount(), captions.size());
    // Every list starts with no rows.
    QCOMPARE(view->model()->rowCount(), 0);
    for (int c = 0; c < captions.size(); ++c) {
        QCOMPARE(view->model()->headerData(c, Qt::Horizontal).toString(), captions[c]);
        // Each column must have exactly its designed width, before any resize.
        QCOMPARE(view->columnWidth(c), widths[c]);
        // The user cannot drag a column wider or narrower.
        QCOMPARE(view->horizontalHeader()->sectionResizeMode(c), QHeaderView::Fixed);
    }
}

void TestWindowLayout::listsAreReports()
{
    FormHarness h;
    const auto views = h.form.findChildren<QTableView *>();
    // The form must hold exactly four table views, and every one must behave the same way.
    QCOMPARE(views.size(), 4);
    for (QTableView *view : views) {
        QVERIFY2(view->showGrid(), qPrintable(view->objectName()));
        QCOMPARE(view->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(view->selectionMode(), QAbstractItemView::SingleSelection);
        // There is no in-place editing. Changes to the strings go through the form's own controls.
        QCOMPARE(view->editTriggers(), QAbstractItemView::NoEditTriggers);
        // The vertical header is hidden, so no row numbers are shown beside the rows.
        QVERIFY(view->verticalHeader()->isHidden());
        // The selected row stays marked while another control has the focus.
        QCOMPARE(view->palette().color(QPalette::Inactive, QPalette::Highlight),
                 view->palette().color(QPalette::Active, QPalette::Highlight));
    }
}

void TestWindowLayout::statusPanels_data()
{
    // This is the index passed to statusPanel(). Index 5, the message panel, is checked in every
    // row as well.
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");

    QTest::newRow("0") << 0 << QStringLiteral("StatusPanel0") << QStringLiteral("[版本]") << 42;
    QTest::newRow("1") << 1 << QStringLiteral("VersionPanel") << QStringLiteral("v3.5") << 64;
    QTest::newRow("2") << 2 << QStringLiteral("StatusPanel2") << QStringLiteral("[自定义词典]") << 82;
    QTest::newRow("3") << 3 << QStringLiteral("DictionaryStatePanel") << QStringLiteral("未发现") << 180;
    QTest::newRow("4") << 4 << QStringLiteral("StatusPanel4") << QStringLiteral("[提示文本]") << 70;
}

void TestWindowLayout::statusPanels()
{
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(int, width);

    FormHarness h;
    QLabel *panel = h.form.statusPanel(index);
    QVERIFY(panel);
    QCOMPARE(panel->objectName(), name);
    QCOMPARE(panel->text(), text);
    QCOMPARE(panel->width(), width);
    QCOMPARE(panel->parentWidget(), h.find("StatusBar1"));

    // The message panel starts empty and takes what is left of the bar, however long its text.
    QLabel *message = h.form.statusPanel(5);
    QCOMPARE(message->objectName(), QStringLiteral("StatusMessagePanel"));
    QVERIFY(message->text().isEmpty());
    // The message panel must reach to within 60 pixels of the right end of the 974-pixel bar.
    const int right = message->geometry().right();
    QVERIFY(right > 974 - 60);
    // A 300-character status is far wider than the bar. It must not widen the bar, move the
    // message panel's right edge, or squeeze the fixed panel.
    h.form.setStatus(QString(300, u'字'));
    // Pending layout events are processed before the bar, the message panel and the fixed panel
    // are measured.
    QCoreApplication::processEvents();
    QCOMPARE(h.find<QStatusBar>("StatusBar1")->width(), 974);
    QCOMPARE(message->geometry().right(), right);
    QCOMPARE(panel->width(), width);

    // A Chinese line, with the fallback face it needs, is not cut off at the bottom: the whole "_" and
    // "g" show.
    for (QLabel *l : {panel, message}) {
        // This text mixes Chinese with the descenders of "_" and "g". It is laid out as one line
        // in the label's own font.
        l->setText(QStringLiteral("打开【Big_gear.class】文件成功！"));
        QTextLayout layout(l->text(), l->font());
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        // The line height is rounded up before the comparison, so a fractional line height must
        // still fit inside the label's contents rect.
        QVERIFY2(l->contentsRect().height() >= std::ceil(line.height()), qPrintable(l->objectName()));
        // Vertical centring keeps the text inside the panel even when its contents rect is taller
        // than the line.
        QCOMPARE(l->alignment() & Qt::AlignVertical_Mask, Qt::AlignVCenter);
    }
}

void TestWindowLayout::logAndLabels()
{
    FormHarness h;
    auto *memo = h.find<QPlainTextEdit>("Memo1");
    QVERIFY(memo->isReadOnly());
    QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // The log's base colour is a fixed light grey rather than the palette default.
    QCOMPARE(memo->palette().color(QPalette::Base), QColor(0xEB, 0xEB, 0xEB));
    // The log opens with four lines, the first naming Pellatra.
    const QStringList lines = memo->toPlainText().split(u'\n');
    QCOMPARE(lines.size(), 4);
    QVERIFY(lines[0].contains(QStringLiteral("Pellatra")));
    // A long line stays one line, reached by scrolling sideways.
    QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::NoWrap);
    // At startup no line is wider than the log, so the scroll bar has no range.
    QCOMPARE(memo->horizontalScrollBar()->maximum(), 0);
    // The appended entry is over 200 characters long. Processing events lets the scroll range
    // update before the check.
    h.form.appendLog(QStringLiteral("【Foo.class】未找到 ") + QString(200, u'长'));
    QCoreApplication::processEvents();
    QVERIFY(memo->horizontalScrollBar()->maximum() > 0);
    // Five lines means the long entry added exactly one line and was not wrapped into several.
    QCOMPARE(memo->document()->lineCount(), 5);

    QCOMPARE(LabelColor(h.find<QLabel>("Label4")), QColor(Qt::red));
    QCOMPARE(LabelColor(h.find<QLabel>("Label6")), QColor(Qt::blue));
    QCOMPARE(LabelColor(h.find<QLabel>("Label7")), QColor(Qt::blue));
    auto *link = h.find<QLabel>("RzURLLabel1");
    // The link label is coloured like the unmatched label, but it is underlined and centred.
    QCOMPARE(LabelColor(link), QColor(Qt::red));
    QVERIFY(link->font().underline());
    QCOMPARE(link->alignment(), Qt::AlignCenter);
}

void TestWindowLayout::menuItems_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("caption"); // empty: left to the product, but not empty

    // The caption defaults to empty, which makes menuItems() require only some non-empty text.
    const auto row = [](const char *name, const char *menu, const QString &caption = {}) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(menu) << caption;
    };
    row("d1", "MainMenu1", QStringLiteral("Orvane系列软件"));
    row("Orvane1", "d1");
    row("class1", "d1");
    row("N17", "d1");
    row("h1", "MainMenu1", QStringLiteral("汉化补丁推荐"));
    row("Patch1", "h1");
    row("N9", "MainMenu1", QStringLiteral("网站导航"));
    row("Orvane2", "N9", QStringLiteral("Orvane官网"));
    row("N11", "N9", QStringLiteral("Minecraft中文论坛"));
    row("Minecraft1", "N9", QStringLiteral("Minecraft贴吧"));
    row("Minecraft2", "N9", QStringLiteral("Minecraft中文下载站"));
    row("N10", "MainMenu1", QStringLiteral("帮助说明"));
    row("N16", "N10", QStringLiteral("交流反馈"));
    row("N12", "N10", QStringLiteral("帮助文档"));
    // N14's expected holder is N12, so the sub-menu object under the N12 item must carry that
    // object name.
    row("N14", "N12", QStringLiteral("自定义词典使用说明"));
    row("N15", "N10", QStringLiteral("检查更新"));
    row("N13", "N10", QStringLiteral("关于软件"));
}

namespace
{

// The menu (or menu bar) that shows an action.
QString holderOf(QAction *action)
{
    // associatedObjects() lists the widgets the action was added to. The first menu or menu bar
    // found decides the result, and an action in neither gives an empty string.
    for (QObject *w : action->associatedObjects()) {
        if (qobject_cast<QMenu *>(w) || qobject_cast<QMenuBar *>(w))
            return w->objectName();
    }
    return {};
}

} // namespace

void TestWindowLayout::menuItems()
{
    QFETCH(QString, name);
    QFETCH(QString, menu);
    QFETCH(QString, caption);

    FormHarness h;
    auto *action = h.form.findChild<QAction *>(name);
    QVERIFY(action);
    QCOMPARE(holderOf(action), menu);
    // An empty caption in the data only requires that the item's text is not empty.
    if (caption.isEmpty())
        QVERIFY(!action->text().isEmpty());
    else
        QCOMPARE(action->text(), caption);
    // No item gets an access key of its own.
    QVERIFY(!action->text().contains(u'&'));
    // Every listed item must be enabled.
    QVERIFY(action->isEnabled());
}

void TestWindowLayout::contextMenus_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("popup");
    // For example, the entries written after a sub-menu item are its own items, in their own
    // order.
    QTest::addColumn<QStringList>("items"); // name=caption, in order; a sub-menu's items follow it

    QTest::newRow("ListView_text") << QStringLiteral("ListView_text") << QStringLiteral("PopupMenu1")
                                   << QStringList{QStringLiteral("N1=汉化该行"),
                                                  QStringLiteral("N2=汉化全部")};
    QTest::newRow("ListView_mod") << QStringLiteral("ListView_mod") << QStringLiteral("PopupMenu2")
                                  << QStringList{QStringLiteral("N8=一键汉化"),
                                                 QStringLiteral("N5=提取class文件"),
                                                 QStringLiteral("N6=提取所选class"),
                                                 QStringLiteral("N7=提取全部class"),
                                                 QStringLiteral("N3=打开所在文件夹"),
                                                 QStringLiteral("Action_wholemod=整个MOD")};
    QTest::newRow("ListView_class") << QStringLiteral("ListView_class") << QStringLiteral("PopupMenu3")
                                    << QStringList{QStringLiteral("N4=撤销该行汉化"),
                                                   QStringLiteral("c1=撤销全部汉化")};
}

void TestWindowLayout::contextMenus()
{
    QFETCH(QString, list);
    QFETCH(QString, popup);
    QFETCH(QStringList, items);

    FormHarness h;
    auto *view = h.form.findChild<QAbstractItemView *>(list);
    auto *menu = h.form.findChild<QMenu *>(popup);
    QVERIFY(view && menu);
    // With a custom policy, the view only emits customContextMenuRequested, and the form's handler
    // must open the popup.
    QCOMPARE(view->contextMenuPolicy(), Qt::CustomContextMenu);

    QStringList shown;
    // A std::function is needed because the lambda calls itself through walk. The walk goes depth
    // first, so each sub-menu's items come right after the item that opens it.
    const std::function<void(QMenu *)> walk = [&](QMenu *m) {
        for (QAction *a : m->actions()) {
            // Each entry is written as name=caption, the same format as the data rows.
            shown.append(a->objectName() + u'=' + a->text());
            if (a->menu())
                walk(a->menu());
        }
    };
    walk(menu);
    QCOMPARE(shown, items);

    // A right click on the list opens its menu.
    Q_EMIT view->customContextMenuRequested(QPoint(10, 10));
    // The popup may be shown asynchronously, so QTRY_VERIFY waits for it.
    QTRY_VERIFY(menu->isVisible());
    // Hiding the popup again keeps it from outliving the harness in this test.
    menu->hide();
}

void TestWindowLayout::dictionaryPanel_data()
{
    QTest::addColumn<bool>("inWorkingDirectory");
    QTest::addColumn<QString>("expected");
    QTest::newRow("file in the working directory") << true << QStringLiteral("未加载");
    // The program's folder does not count for this test, only the working directory.
    QTest::newRow("no file there") << false << QStringLiteral("未发现");
}

void TestWindowLayout::dictionaryPanel()
{
    QFETCH(bool, inWorkingDirectory);
    QFETCH(QString, expected);

    // The temporary directory is deleted when work goes out of scope, after the working directory
    // has been restored.
    QTemporaryDir work;
    QVERIFY(work.isValid());
    if (inWorkingDirectory)
        QVERIFY(writeFile(work.filePath(QStringLiteral("自定义词典.txt")), "apple=苹果\r\n"));
    // The old working directory is saved so later tests are not run from the temporary directory.
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));
    {
        FormHarness h;
        // The panel text is read just after construction, so it shows what was found in the
        // working directory at startup.
        QCOMPARE(h.find<QLabel>("DictionaryStatePanel")->text(), expected);
    }
    QVERIFY(QDir::setCurrent(before));
}

// QTEST_MAIN creates the application and runs every private slot. Each slot that has a matching
// _data slot runs once per data row.
QTEST_MAIN(TestWindowLayout)
#include "tst_window_layout.moc"
