// What ListView_class shows of each string, through the window's own controls: the 类型 column and
// its grey rows, the "只显示文本" box with the replaced-only view and the search, its state kept
// between runs, and texts shown and typed with visible marks.

#include "ClassBytes.h"
#include "FormHarness.h"
#include "classfile/StringKind.h"
#include "common/Settings.h"
#include "text/VisibleText.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>

using namespace orvane;
using namespace orvane::test;

namespace
{

// One string of each kind, in this order; the search tests look for "ta" and for marks.
const QList<QByteArray> kKindTexts = {"Alpha text",    "Beta name",        "Gamma shared", "Delta unused",
                                      "Epsilon stray", "Zeta \x02 recipe", "Eta\tunknown"};
const QList<StringKind> kEveryKind = {StringKind::Text,   StringKind::Name,  StringKind::Shared,
                                      StringKind::Unused, StringKind::Stray, StringKind::Recipe,
                                      StringKind::Unknown};

void tick(QCheckBox *box)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
}

// The lightest of the darkest pixels: how dark the darkest ink in `rect` of `image` is (0 black).
int darkestInk(const QImage &image, const QRect &rect)
{
    int darkest = 255;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x)
            darkest = std::min(darkest, qGray(image.pixel(x, y)));
    }
    return darkest;
}

} // namespace

class TestWindowView : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase();
    void init();
    void kindColumn_data();
    void kindColumn();
    void kindColumnBesideTheScrollBar();
    void textsOnly_data();
    void textsOnly();
    void textsOnlyRemembered();
    void marksInTheList_data();
    void marksInTheList();
    void marksDrawnInGrey();
    void typedMarksAreWritten_data();
    void typedMarksAreWritten();

  private:
    // Opens a class of these strings and gives its entries these kinds, as the session's reader would.
    QString openWithKinds(FormHarness &h, const QList<QByteArray> &texts, const QList<StringKind> &kinds);

    QTemporaryDir config_;
    QTemporaryDir dir_;
};

void TestWindowView::initTestCase()
{
    // The box writes its setting: this run keeps it in a folder of its own, away from other test runs.
    QVERIFY(config_.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_.path()));
    qunsetenv("ORVANE_VIEW_SHOWTEXTSONLY");
    qunsetenv("ORVANE_SETTINGS");
    QVERIFY(userSettingsPath().startsWith(config_.path()));
}

void TestWindowView::init()
{
    QFile::remove(userSettingsPath());
}

QString TestWindowView::openWithKinds(FormHarness &h, const QList<QByteArray> &texts,
                                      const QList<StringKind> &kinds)
{
    const QString path = writeClass(dir_, QStringLiteral("View.class"), texts);
    h.openByDialog(path);
    ClassSession &s = h.form.session();
    if (s.StringEntries.size() != kinds.size())
        qWarning("the scan listed %d strings, not %d", int(s.StringEntries.size()), int(kinds.size()));
    for (int i = 0; i < kinds.size() && i < s.StringEntries.size(); ++i)
        s.StringEntries[i].Kind = kinds[i];
    s.FillClassList(s.ShowReplacedOnly);
    return path;
}

void TestWindowView::kindColumn_data()
{
    QTest::addColumn<StringKind>("kind");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("tip");
    QTest::addColumn<bool>("grey");

    QTest::newRow("text") << StringKind::Text << u"文本"_qs << u"文本：游戏中显示的字符串常量，可以翻译"_qs
                          << false;
    QTest::newRow("name") << StringKind::Name << u"名称"_qs
                          << u"名称：类、方法或字段的名称或描述符，翻译会让class无法运行"_qs << true;
    QTest::newRow("shared") << StringKind::Shared << u"共用"_qs
                            << u"共用：既是显示文本又是名称，替换时只改文本"_qs << false;
    QTest::newRow("unused") << StringKind::Unused << u"未用"_qs << u"未用：常量池中没有被引用的字符串"_qs
                            << false;
    QTest::newRow("stray") << StringKind::Stray << u"字节"_qs
                           << u"字节：不是常量池字符串，而是代码或其他数据中的字节，不能替换"_qs << true;
    QTest::newRow("recipe") << StringKind::Recipe << u"拼接"_qs
                            << u"拼接：字符串拼接的模板，\\u0001 和 \\u0002 是参数位置"_qs << false;
    QTest::newRow("unknown") << StringKind::Unknown << u"未知"_qs << u"未知：无法解析该class的结构"_qs
                             << false;
}

void TestWindowView::kindColumn()
{
    QFETCH(StringKind, kind);
    QFETCH(QString, label);
    QFETCH(QString, tip);
    QFETCH(bool, grey);

    FormHarness h;
    openWithKinds(h, {"Hello", "Quit"}, {kind, StringKind::Text});
    QAbstractItemModel *model = h.classModel();
    QCOMPARE(model->columnCount(), ClassListModel::ColumnCount);
    QCOMPARE(model->headerData(ClassListModel::KindColumn, Qt::Horizontal).toString(), u"类型"_qs);
    const QString headerTip =
        model->headerData(ClassListModel::KindColumn, Qt::Horizontal, Qt::ToolTipRole).toString();
    QVERIFY(headerTip.contains(u"名称"_qs) && headerTip.contains(u"字节"_qs));

    const QModelIndex kindCell = model->index(0, ClassListModel::KindColumn);
    QCOMPARE(kindCell.data().toString(), label);
    QCOMPARE(kindCell.data(Qt::ToolTipRole).toString(), tip);
    QVERIFY(!h.find<QTableView>("ListView_class")->isColumnHidden(ClassListModel::KindColumn));
    // The whole row is grey, or none of it; the other row keeps the list's colour.
    for (int c = 0; c < ClassListModel::ColumnCount; ++c) {
        const QVariant foreground = model->index(0, c).data(Qt::ForegroundRole);
        QCOMPARE(foreground.isValid(), grey);
        if (grey)
            QCOMPARE(foreground.value<QBrush>().color(), QColor(Qt::gray));
        QVERIFY(!model->index(1, c).data(Qt::ForegroundRole).isValid());
    }
    // Only the kind's cell explains itself.
    QVERIFY(!model->index(0, ClassListModel::TextColumn).data(Qt::ToolTipRole).isValid());
}

void TestWindowView::kindColumnBesideTheScrollBar()
{
    QList<QByteArray> texts;
    for (int i = 0; i < 60; ++i)
        texts.append("String number " + QByteArray::number(i));
    FormHarness h;
    openWithKinds(h, texts, QList<StringKind>(texts.size(), StringKind::Text));
    auto *view = h.find<QTableView>("ListView_class");
    // The view lays out its scroll bars once the events of the open are through.
    QTRY_VERIFY(view->verticalScrollBar()->isVisible());
    // The last column ends inside the viewport, so 类型 is never cut off and nothing scrolls sideways.
    const int right = view->columnViewportPosition(ClassListModel::KindColumn) +
                      view->columnWidth(ClassListModel::KindColumn);
    QVERIFY2(right <= view->viewport()->width(),
             qPrintable(u"%1 > %2"_qs.arg(right).arg(view->viewport()->width())));
    QVERIFY(!view->horizontalScrollBar()->isVisible());
}

void TestWindowView::textsOnly_data()
{
    QTest::addColumn<bool>("kindsKnown");     // else every row is Unknown, as for a class that cannot be read
    QTest::addColumn<QList<int>>("replaced"); // entries replaced before the boxes are ticked
    QTest::addColumn<QStringList>("clicks");  // "texts" / "replaced": the box clicked, in order
    QTest::addColumn<QStringList>("numbers"); // the 序号 column afterwards
    QTest::addColumn<bool>("replacedOnly");   // CheckBox1 afterwards
    QTest::addColumn<QString>("status");      // the status line afterwards ("" for none)
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QStringList>("hits"); // 序号 of each row the search finds, until it runs out

    const QStringList textRows{u"1"_qs, u"3"_qs, u"4"_qs, u"6"_qs, u"7"_qs};
    QTest::newRow("texts only, search skips the hidden rows")
        << true << QList<int>() << QStringList{u"texts"_qs} << textRows << false << QString() << u"ta"_qs
        << QStringList{u"4"_qs, u"6"_qs, u"7"_qs};
    QTest::newRow("ticked and unticked again")
        << true << QList<int>() << QStringList{u"texts"_qs, u"texts"_qs}
        << QStringList{u"1"_qs, u"2"_qs, u"3"_qs, u"4"_qs, u"5"_qs, u"6"_qs, u"7"_qs} << false << QString()
        << u"ta"_qs << QStringList{u"2"_qs, u"4"_qs, u"6"_qs, u"7"_qs};
    QTest::newRow("a class that could not be read keeps every row")
        << false << QList<int>() << QStringList{u"texts"_qs}
        << QStringList{u"1"_qs, u"2"_qs, u"3"_qs, u"4"_qs, u"5"_qs, u"6"_qs, u"7"_qs} << false << QString()
        << u"name"_qs << QStringList{u"2"_qs};
    QTest::newRow("both boxes: replaced texts")
        << true << QList<int>{1, 2, 5} << QStringList{u"replaced"_qs, u"texts"_qs}
        << QStringList{u"3"_qs, u"6"_qs} << true << QString() << u"a"_qs << QStringList{u"3"_qs, u"6"_qs};
    QTest::newRow("both boxes, ticked the other way round")
        << true << QList<int>{1, 2, 5} << QStringList{u"texts"_qs, u"replaced"_qs}
        << QStringList{u"3"_qs, u"6"_qs} << true << QString() << u"Beta"_qs << QStringList();
    QTest::newRow("replaced-only with only hidden rows replaced")
        << true << QList<int>{1, 4} << QStringList{u"texts"_qs, u"replaced"_qs} << textRows << false
        << u"没有替换过的项目"_qs << u"Eta→"_qs << QStringList{u"7"_qs};
    QTest::newRow("texts only hides every replaced row")
        << true << QList<int>{1} << QStringList{u"replaced"_qs, u"texts"_qs} << textRows << false
        << u"没有替换过的项目"_qs << u"{常量}"_qs << QStringList{u"6"_qs};
    QTest::newRow("unticking texts keeps the replaced-only view")
        << true << QList<int>{1, 2} << QStringList{u"texts"_qs, u"replaced"_qs, u"texts"_qs}
        << QStringList{u"2"_qs, u"3"_qs} << true << QString() << u"e"_qs << QStringList{u"2"_qs, u"3"_qs};
}

void TestWindowView::textsOnly()
{
    QFETCH(bool, kindsKnown);
    QFETCH(QList<int>, replaced);
    QFETCH(QStringList, clicks);
    QFETCH(QStringList, numbers);
    QFETCH(bool, replacedOnly);
    QFETCH(QString, status);
    QFETCH(QString, keyword);
    QFETCH(QStringList, hits);

    FormHarness h;
    // The replacements are made while the kinds are unknown: this class is only strings, not a class the
    // JVM could load, so a shared or stray row could not take a replacement once its kind is set.
    openWithKinds(h, kKindTexts, QList<StringKind>(kKindTexts.size(), StringKind::Unknown));
    ClassSession &s = h.form.session();
    for (const int entry : replaced)
        QVERIFY(s.ReplaceEntry(entry, u"译文"_qs));
    for (int i = 0; kindsKnown && i < kEveryKind.size(); ++i)
        s.StringEntries[i].Kind = kEveryKind[i];
    s.FillClassList(s.ShowReplacedOnly);
    auto *textsOnlyBox = h.find<QCheckBox>("CheckBox_textsOnly");
    auto *replacedOnlyBox = h.find<QCheckBox>("CheckBox1");
    h.form.setStatus(QString());
    for (const QString &click : clicks)
        tick(click == u"texts" ? textsOnlyBox : replacedOnlyBox);

    QCOMPARE(textsOnlyBox->isChecked(), clicks.count(u"texts"_qs) % 2 == 1);
    QCOMPARE(h.classColumn(ClassListModel::NumberColumn), numbers);
    QCOMPARE(replacedOnlyBox->isChecked(), replacedOnly);
    QCOMPARE(h.statusText(), status);
    // Every entry maps to the row that shows it, and a hidden one to none.
    for (int entry = 0; entry < s.StringEntries.size(); ++entry) {
        const int row = int(numbers.indexOf(QString::number(entry + 1)));
        QCOMPARE(s.RowOfEntry(entry), row);
        if (row >= 0)
            QCOMPARE(s.EntryOfRow(row), entry);
    }

    // The search walks the rows on show, in the texts as they are shown.
    h.find<QLineEdit>("Edit_search")->setText(keyword);
    for (const QString &hit : hits) {
        QTest::mouseClick(h.find("Button_search"), Qt::LeftButton);
        QCOMPARE(h.classCell(h.selectedClassRow(), ClassListModel::NumberColumn), hit);
    }
    h.form.setStatus(QString());
    QTest::mouseClick(h.find("Button_search"), Qt::LeftButton);
    QCOMPARE(h.statusText(), hits.isEmpty() ? u"未找到关键词"_qs : u"已经搜索到最后一行"_qs);
}

void TestWindowView::textsOnlyRemembered()
{
    const QString path = writeClass(dir_, QStringLiteral("Kept.class"), kKindTexts);
    {
        FormHarness h;
        // Starting reads the setting but writes nothing.
        QVERIFY(!QFile::exists(userSettingsPath()));
        auto *box = h.find<QCheckBox>("CheckBox_textsOnly");
        QVERIFY(!box->isChecked());
        QVERIFY(box->isEnabled());
        tick(box);
        QVERIFY(box->isChecked());
        QCOMPARE(settings::showTextsOnly().value(), true);
        QCOMPARE(settings::showTextsOnly().source(), SettingSource::UserFile);
    }
    {
        FormHarness h;
        auto *box = h.find<QCheckBox>("CheckBox_textsOnly");
        QVERIFY(box->isChecked());
        QVERIFY(h.form.session().ShowTextsOnly);
        // The next class opens filtered.
        h.openByDialog(path);
        for (int i = 0; i < kEveryKind.size(); ++i)
            h.form.session().StringEntries[i].Kind = kEveryKind[i];
        h.form.session().FillClassList(false);
        QCOMPARE(h.classColumn(ClassListModel::NumberColumn),
                 (QStringList{u"1"_qs, u"3"_qs, u"4"_qs, u"6"_qs, u"7"_qs}));
        tick(box);
        QCOMPARE(settings::showTextsOnly().value(), false);
        QCOMPARE(h.classRows(), kEveryKind.size());
    }
    FormHarness h;
    QVERIFY(!h.find<QCheckBox>("CheckBox_textsOnly")->isChecked());
    QVERIFY(!h.form.session().ShowTextsOnly);
}

void TestWindowView::marksInTheList_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<StringKind>("kind");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QList<int>>("marks"); // (start, length) pairs

    QTest::newRow("blanks at the start")
        << QByteArray("  Options") << StringKind::Text << u"··Options"_qs << QList<int>{0, 2};
    QTest::newRow("a tab at the end")
        << QByteArray("Language\t") << StringKind::Text << u"Language→"_qs << QList<int>{8, 1};
    QTest::newRow("a line feed and a carriage return")
        << QByteArray("a\r\nb") << StringKind::Unused << u"a\u240D↵b"_qs << QList<int>{1, 2};
    QTest::newRow("a real dot at the start")
        << QByteArray("\xC2\xB7Title") << StringKind::Text << u"\\·Title"_qs << QList<int>{0, 1};
    QTest::newRow("a recipe's constant")
        << QByteArray("Hi \x02!") << StringKind::Recipe << u"Hi {常量}!"_qs << QList<int>{3, 4};
    QTest::newRow("the same bytes in a text")
        << QByteArray("Hi \x02!") << StringKind::Text << u"Hi \u2402!"_qs << QList<int>{3, 1};
    QTest::newRow("plain text") << QByteArray("Open the door") << StringKind::Name << u"Open the door"_qs
                                << QList<int>();
}

void TestWindowView::marksInTheList()
{
    QFETCH(QByteArray, text);
    QFETCH(StringKind, kind);
    QFETCH(QString, shown);
    QFETCH(QList<int>, marks);

    FormHarness h;
    openWithKinds(h, {"Hello", text}, {StringKind::Text, kind});
    const QModelIndex cell = h.classModel()->index(1, ClassListModel::TextColumn);
    QCOMPARE(cell.data().toString(), shown);
    QCOMPARE(cell.data(ClassListModel::MarksRole).value<QList<int>>(), marks);
    // The cell's value is the text itself.
    QCOMPARE(cell.data(Qt::EditRole).toString(), h.form.session().StringEntries[1].Text);
    // Selecting the row shows the same in Edit_change, and a search for what is shown finds it.
    h.clickClassRow(1);
    QCOMPARE(h.find<QLineEdit>("Edit_change")->text(), shown);
    h.clickClassRow(0);
    h.find<QLineEdit>("Edit_search")->setText(shown);
    QTest::mouseClick(h.find("Button_search"), Qt::LeftButton);
    QCOMPARE(h.selectedClassRow(), 1);

    // A replacement shows with its marks too.
    QVERIFY(h.form.session().ReplaceEntry(1, h.form.session().StringEntries[1].Text));
    const QModelIndex replacement = h.classModel()->index(1, ClassListModel::ReplacementColumn);
    QCOMPARE(replacement.data().toString(), shown);
    QCOMPARE(replacement.data(ClassListModel::MarksRole).value<QList<int>>(), marks);

    // Undoing the row puts the text back in Edit_change as the list shows it.
    QVERIFY(h.form.session().ReplaceEntry(1, u"译文"_qs));
    h.clickClassRow(0);
    h.clickClassRow(1);
    QCOMPARE(h.find<QLineEdit>("Edit_change")->text(), u"译文"_qs);
    h.find<QAction>("N4")->trigger();
    QCOMPARE(h.find<QLineEdit>("Edit_change")->text(), shown);
}

void TestWindowView::marksDrawnInGrey()
{
    FormHarness h;
    openWithKinds(h, {"\t\t\t\t\t\t", "abcdef", "\t\t\t\t\t\t"},
                  {StringKind::Text, StringKind::Text, StringKind::Name});
    auto *view = h.find<QTableView>("ListView_class");
    view->clearSelection();
    view->setCurrentIndex({});
    QCoreApplication::processEvents();
    const QImage image = view->viewport()->grab().toImage();
    const auto cellRect = [&](int row) {
        return view->visualRect(h.classModel()->index(row, ClassListModel::TextColumn))
            .adjusted(2, 2, -2, -2);
    };
    const int marks = darkestInk(image, cellRect(0));
    const int text = darkestInk(image, cellRect(1));
    const int greyRowMarks = darkestInk(image, cellRect(2));
    // The text is drawn in the list's colour, the marks lighter but drawn, and lighter still in a grey row.
    QVERIFY2(text < 80, qPrintable(QString::number(text)));
    QVERIFY2(marks > text + 40 && marks < 200, qPrintable(QString::number(marks)));
    QVERIFY2(greyRowMarks > marks && greyRowMarks < 250, qPrintable(QString::number(greyRowMarks)));
}

void TestWindowView::typedMarksAreWritten_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<StringKind>("kind");
    QTest::addColumn<QString>("typed"); // null: the row's text as selecting it put it in Edit_change
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<bool>("warned"); // blanks at an end differ from the string's: the cell starts with ⚠

    QTest::newRow("the text as shown comes back whole")
        << QByteArray(" Language\t") << StringKind::Text << QString() << u" Language\t"_qs << false;
    QTest::newRow("marks typed at the ends")
        << QByteArray("  Options") << StringKind::Text << u"··选项→"_qs << u"  选项\t"_qs << true;
    QTest::newRow("a dot inside stays a dot")
        << QByteArray("John Smith") << StringKind::Text << u"约翰·史密斯"_qs << u"约翰·史密斯"_qs << false;
    QTest::newRow("an escaped dot at the start")
        << QByteArray("Title") << StringKind::Text << u"\\·标题·"_qs << u"·标题 "_qs << true;
    QTest::newRow("recipe tokens") << QByteArray("Hi \x02!") << StringKind::Recipe << u"{参数}：{常量}！"_qs
                                   << u"\x01：\x02！"_qs << false;
    QTest::newRow("an escaped token in a recipe")
        << QByteArray("Hi \x02!") << StringKind::Recipe << u"\\{参数}{常量}"_qs << u"{参数}\x02"_qs << false;
    QTest::newRow("tokens in a text are text")
        << QByteArray("Hi there") << StringKind::Text << u"{参数}"_qs << u"{参数}"_qs << false;
    QTest::newRow("a backslash before a mark")
        << QByteArray("Path") << StringKind::Text << u"C:\\\\→"_qs << u"C:\\\t"_qs << true;
}

void TestWindowView::typedMarksAreWritten()
{
    QFETCH(QByteArray, text);
    QFETCH(StringKind, kind);
    QFETCH(QString, typed);
    QFETCH(QString, replacement);
    QFETCH(bool, warned);

    FormHarness h;
    const QString path = openWithKinds(h, {"Hello", text}, {StringKind::Text, kind});
    h.clickClassRow(1);
    auto *edit = h.find<QLineEdit>("Edit_change");
    if (!typed.isNull()) {
        edit->clear();
        // Typed as the keyboard gives it, one character per key.
        for (const QChar c : typed)
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QCOMPARE(edit->text(), typed);
    }
    const QString shown = edit->text();
    QTest::mouseClick(h.find("Button_change"), Qt::LeftButton);

    ClassSession &s = h.form.session();
    QCOMPARE(s.StringEntries[1].Replacement, replacement);
    const QByteArray bytes = withLength(replacement.toUtf8());
    QCOMPARE(stringBytesAt(s, 1), bytes);
    // The cell and, once the row is selected again, Edit_change show what was typed.
    QCOMPARE(h.classCell(1, ClassListModel::ReplacementColumn), (warned ? u"⚠ "_qs : QString()) + shown);
    h.clickClassRow(0);
    h.clickClassRow(1);
    QCOMPARE(edit->text(), shown);

    QTest::mouseClick(h.find("Button_saveclass"), Qt::LeftButton);
    QVERIFY(!s.DataModified);
    QVERIFY(readFile(path).contains(bytes));
}

QTEST_MAIN(TestWindowView)
#include "tst_window_view.moc"
