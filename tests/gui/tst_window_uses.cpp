// What the window shows of each string's uses, over classes whose code hands their strings to known
// calls: the 用途 column and its tooltip, the "只显示界面文本" box with the other filters, its state kept
// between runs, and Ctrl+Enter walking only the rows on show.

#include "ClassBuilder.h"
#include "FixtureCopy.h"
#include "FormHarness.h"
#include "classfile/ClassReader.h"
#include "classfile/StringCodec.h"
#include "common/Settings.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextDocument>
#include <QToolTip>

using namespace orvane;
using namespace orvane::test;

namespace
{

// Compiled from tests/data/java/window/UseTexts.java. Its listed rows, by number: 2 "Hello there" 界面,
// 5 "run" 反射 (also the name of a method), 7 "gearbox" 代码, 9 "Broken gear" 异常, 10 "usetexts" 未知,
// 12 "Press any key" 未知, 16 "Welcome to the workshop" 界面 (returned to a println), 17 "Again and
// again" 界面 from twelve places; the other thirteen rows are names.
const QString kUseTexts = QStringLiteral("java/window/UseTexts.class");
const QStringList kDisplayRows{u"2"_qs, u"12"_qs, u"16"_qs, u"17"_qs};
const QStringList kTextRows{u"2"_qs, u"5"_qs, u"7"_qs, u"9"_qs, u"10"_qs, u"12"_qs, u"16"_qs, u"17"_qs};

void tick(QCheckBox *box)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
}

// The text a tooltip shows: one that looks like markup is rendered as markup.
QString shownAs(const QString &tip)
{
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}

// The String constant that the instruction at `offset` of the code of method `label` loads, or the empty
// text when that instruction is no ldc of a String.
QString loadedAt(const QByteArray &bytes, const QString &label, int offset)
{
    const ClassStructure s = ReadClassStructure(bytes);
    for (const MethodCode &code : s.codes) {
        if (MethodLabel(bytes, s, code.method) != label || offset < 0 || offset + 1 >= code.length)
            continue;
        const QByteArrayView instruction = QByteArrayView(bytes).sliced(code.offset + offset);
        int index = -1;
        if (quint8(instruction[0]) == 0x12)
            index = quint8(instruction[1]);
        else if (quint8(instruction[0]) == 0x13 && offset + 2 < code.length)
            index = quint8(instruction[1]) << 8 | quint8(instruction[2]);
        if (index <= 0 || index >= s.pool.size() || s.pool[index].tag != ConstantTag::String)
            return {};
        return DecodeModifiedUtf8(s.utf8Bytes(bytes, s.pool[index].first));
    }
    return {};
}

// A class whose one method, named with a line feed and markup, hands "Click to open" to a method of a
// class named with markup, which no consumer line names.
QByteArray makeMarkupClass()
{
    ClassBuilder b;
    const int text = b.string(b.utf8("Click to open"));
    const int shout = b.methodref(b.classNamed("<b>Gear</b>"),
                                  b.nameAndType(b.utf8("shout"), b.utf8("(Ljava/lang/String;)V")));
    const QByteArray code = QByteArray(1, '\x12') + char(text) + '\xB8' + u2(shout) + '\xB1';
    b.method(b.utf8("draw\n<i>all</i>"), b.utf8("()V"), {b.codeAttribute(code)});
    return b.build();
}

} // namespace

class TestWindowUses : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase();
    void init();
    void usesColumn_data();
    void usesColumn();
    void longListOfPlaces();
    void toolTipShowsNamesAsWritten();
    void columnShowsInABiggerWindow();
    void displayOnly_data();
    void displayOnly();
    void displayOnlyRemembered();
    void nextRowFollowsTheFilters_data();
    void nextRowFollowsTheFilters();
    void badConsumerLineIsLogged();

  private:
    // Opens UseTexts through "打开Class"; its path.
    QString openUseTexts(FormHarness &h);
    // The row that shows the entry of this text, or -1.
    static int rowOf(FormHarness &h, const QString &text);

    QTemporaryDir config_;
    QTemporaryDir dir_;
};

void TestWindowUses::initTestCase()
{
    // The box writes its setting: this run keeps it in a folder of its own, away from other test runs.
    QVERIFY(config_.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_.path()));
    qunsetenv("ORVANE_VIEW_SHOWDISPLAYONLY");
    qunsetenv("ORVANE_VIEW_SHOWTEXTSONLY");
    qunsetenv("ORVANE_SETTINGS");
    QVERIFY(userSettingsPath().startsWith(config_.path()));
    // The user's consumer file: a line no class here calls, and one that is no consumer line.
    QVERIFY(QDir().mkpath(config_.filePath(u"Orvane"_qs)));
    QVERIFY(writeFile(config_.filePath(u"Orvane/consumers.txt"_qs),
                      "com/example/Nowhere say * 0 display\nHello there\n"));
}

void TestWindowUses::init()
{
    QFile::remove(userSettingsPath());
}

QString TestWindowUses::openUseTexts(FormHarness &h)
{
    const QString path = copyFixture(kUseTexts, dir_.path());
    h.openByDialog(path);
    return path;
}

int TestWindowUses::rowOf(FormHarness &h, const QString &text)
{
    return int(h.classColumn(ClassListModel::TextColumn).indexOf(text));
}

void TestWindowUses::usesColumn_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("uses");     // the cell
    QTest::addColumn<QString>("consumer"); // the tooltip's first line after the uses; empty: no tooltip
    QTest::addColumn<QString>("method");   // where the string is loaded

    const QString main = u"main([Ljava/lang/String;)V"_qs;
    QTest::newRow("shown") << u"Hello there"_qs << u"界面"_qs
                           << u"java/io/PrintStream.println(Ljava/lang/String;)V 参数1"_qs << main;
    QTest::newRow("shown after a return")
        << u"Welcome to the workshop"_qs << u"界面"_qs
        << u"java/io/PrintStream.println(Ljava/lang/String;)V 参数1"_qs << u"welcome()Ljava/lang/String;"_qs;
    QTest::newRow("reflection")
        << u"run"_qs << u"反射"_qs
        << u"java/lang/Class.getMethod(Ljava/lang/String;[Ljava/lang/Class;)Ljava/lang/reflect/Method; 参数1"_qs
        << main;
    QTest::newRow("compared") << u"gearbox"_qs << u"代码"_qs
                              << u"java/lang/String.equals(Ljava/lang/Object;)Z 参数1"_qs << main;
    QTest::newRow("thrown") << u"Broken gear"_qs << u"异常"_qs
                            << u"java/lang/IllegalStateException.<init>(Ljava/lang/String;)V 参数1"_qs
                            << main;
    QTest::newRow("a call no consumer names")
        << u"usetexts"_qs << u"未知"_qs << u"UseTexts.keep(Ljava/lang/String;)V 参数1"_qs << main;
    QTest::newRow("a name") << u"println"_qs << QString() << QString() << QString();
}

void TestWindowUses::usesColumn()
{
    QFETCH(QString, text);
    QFETCH(QString, uses);
    QFETCH(QString, consumer);
    QFETCH(QString, method);

    FormHarness h;
    const QString path = openUseTexts(h);
    QAbstractItemModel *model = h.classModel();
    QCOMPARE(model->headerData(ClassListModel::UsesColumn, Qt::Horizontal).toString(), u"用途"_qs);
    QVERIFY(model->headerData(ClassListModel::UsesColumn, Qt::Horizontal, Qt::ToolTipRole)
                .toString()
                .contains(u"界面"_qs));
    const int row = rowOf(h, text);
    QVERIFY(row >= 0);
    const QModelIndex cell = model->index(row, ClassListModel::UsesColumn);
    QCOMPARE(cell.data().toString(), uses);
    if (consumer.isEmpty()) {
        QVERIFY(!cell.data(Qt::ToolTipRole).isValid());
        return;
    }
    // One place: what takes the string, then the method and the offset of the instruction that loads it.
    const QStringList lines = shownAs(cell.data(Qt::ToolTipRole).toString()).split(u'\n');
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], uses + u'：' + consumer);
    const QString where = u"  在 "_qs + method + u" 偏移"_qs;
    QVERIFY2(lines[1].startsWith(where), qPrintable(lines[1]));
    bool isNumber = false;
    const int offset = lines[1].mid(where.size()).toInt(&isNumber);
    QVERIFY(isNumber);
    QCOMPARE(loadedAt(readFile(path), method, offset), text);
    // Only the 用途 cell names the places.
    QVERIFY(!model->index(row, ClassListModel::TextColumn).data(Qt::ToolTipRole).isValid());
}

void TestWindowUses::longListOfPlaces()
{
    FormHarness h;
    const QString path = openUseTexts(h);
    const int row = rowOf(h, u"Again and again"_qs);
    QVERIFY(row >= 0);
    const QModelIndex cell = h.classModel()->index(row, ClassListModel::UsesColumn);
    QCOMPARE(cell.data().toString(), u"界面"_qs);
    const QStringList lines = shownAs(cell.data(Qt::ToolTipRole).toString()).split(u'\n');
    // Ten of the twelve places, each on two lines, and a count of the rest.
    QCOMPARE(lines.size(), 2 * ClassListModel::MostUseSitesShown + 1);
    QCOMPARE(lines.last(), u"…另有2处"_qs);
    QSet<int> offsets;
    const QString where = u"  在 chorus()V 偏移"_qs;
    for (int i = 0; i < ClassListModel::MostUseSitesShown; ++i) {
        QCOMPARE(lines[2 * i], u"界面：java/io/PrintStream.println(Ljava/lang/String;)V 参数1"_qs);
        QVERIFY2(lines[2 * i + 1].startsWith(where), qPrintable(lines[2 * i + 1]));
        const int offset = lines[2 * i + 1].mid(where.size()).toInt();
        QCOMPARE(loadedAt(readFile(path), u"chorus()V"_qs, offset), u"Again and again"_qs);
        offsets.insert(offset);
    }
    QCOMPARE(offsets.size(), ClassListModel::MostUseSitesShown);
}

void TestWindowUses::toolTipShowsNamesAsWritten()
{
    const QString path = dir_.filePath(u"Markup.class"_qs);
    QVERIFY(writeFile(path, makeMarkupClass()));
    FormHarness h;
    h.openByDialog(path);
    const int row = rowOf(h, u"Click to open"_qs);
    QVERIFY(row >= 0);
    const QModelIndex cell = h.classModel()->index(row, ClassListModel::UsesColumn);
    QCOMPARE(cell.data().toString(), u"未知"_qs);
    // The class's names are shown as written: no markup rendered, the line feed a mark.
    QCOMPARE(shownAs(cell.data(Qt::ToolTipRole).toString()),
             u"未知：<b>Gear</b>.shout(Ljava/lang/String;)V 参数1\n  在 draw↵<i>all</i>()V 偏移0"_qs);
}

void TestWindowUses::columnShowsInABiggerWindow()
{
    FormHarness h;
    openUseTexts(h);
    auto *list = h.find<QTableView>("ListView_class");
    // At the designed size it has the room 替换文本 gave it, and nothing scrolls sideways.
    QCOMPARE(list->columnWidth(ClassListModel::UsesColumn), 55);
    QCOMPARE(list->horizontalScrollBar()->maximum(), 0);

    h.form.resize(1600, 1000);
    QTRY_COMPARE(h.form.size(), QSize(1600, 1000));
    QCoreApplication::processEvents();
    const int row = rowOf(h, u"Hello there"_qs);
    const QModelIndex cell = h.classModel()->index(row, ClassListModel::UsesColumn);
    const QRect rect = list->visualRect(cell);
    QVERIFY(list->viewport()->rect().contains(rect));
    QVERIFY(rect.width() >= list->fontMetrics().horizontalAdvance(u"界面,日志"_qs));
    QCOMPARE(list->horizontalScrollBar()->maximum(), 0);
    // Hovering the cell shows its places.
    QHelpEvent hover(QEvent::ToolTip, rect.center(), list->viewport()->mapToGlobal(rect.center()));
    QCoreApplication::sendEvent(list->viewport(), &hover);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), cell.data(Qt::ToolTipRole).toString());
    QToolTip::hideText();
}

void TestWindowUses::displayOnly_data()
{
    QTest::addColumn<QStringList>("replaced"); // texts replaced before any box is ticked
    QTest::addColumn<QStringList>("clicks");   // "display", "texts", "replaced": the box clicked, in order
    QTest::addColumn<QStringList>("numbers");  // the 序号 column afterwards
    QTest::addColumn<bool>("replacedOnly");    // CheckBox1 afterwards
    QTest::addColumn<QString>("status");       // the status line afterwards ("" for none)

    const QString none;
    const QString noReplaced = u"没有替换过的项目"_qs;
    QStringList every;
    for (int n = 1; n <= 21; ++n)
        every.append(QString::number(n));
    QTest::newRow("display only") << QStringList() << QStringList{u"display"_qs} << kDisplayRows << false
                                  << none;
    QTest::newRow("ticked and unticked again")
        << QStringList() << QStringList{u"display"_qs, u"display"_qs} << every << false << none;
    QTest::newRow("with texts only") << QStringList() << QStringList{u"texts"_qs, u"display"_qs}
                                     << kDisplayRows << false << none;
    QTest::newRow("texts only again after display only")
        << QStringList() << QStringList{u"display"_qs, u"texts"_qs, u"display"_qs} << kTextRows << false
        << none;
    QTest::newRow("with replaced only: the replaced texts for the player")
        << QStringList{u"Hello there"_qs, u"usetexts"_qs} << QStringList{u"replaced"_qs, u"display"_qs}
        << QStringList{u"2"_qs} << true << none;
    QTest::newRow("display only hides every replaced row")
        << QStringList{u"usetexts"_qs, u"Broken gear"_qs} << QStringList{u"replaced"_qs, u"display"_qs}
        << kDisplayRows << false << noReplaced;
    QTest::newRow("unticking it keeps the replaced-only view")
        << QStringList{u"Hello there"_qs, u"usetexts"_qs}
        << QStringList{u"replaced"_qs, u"display"_qs, u"display"_qs} << QStringList{u"2"_qs, u"10"_qs} << true
        << none;
}

void TestWindowUses::displayOnly()
{
    QFETCH(QStringList, replaced);
    QFETCH(QStringList, clicks);
    QFETCH(QStringList, numbers);
    QFETCH(bool, replacedOnly);
    QFETCH(QString, status);

    FormHarness h;
    openUseTexts(h);
    auto *displayOnlyBox = h.find<QCheckBox>("CheckBox_displayOnly");
    auto *textsOnlyBox = h.find<QCheckBox>("CheckBox_textsOnly");
    auto *replacedOnlyBox = h.find<QCheckBox>("CheckBox1");
    for (const QString &text : replaced) {
        h.clickClassRow(rowOf(h, text));
        h.find<QLineEdit>("Edit_change")->setText(u"译文"_qs);
        QTest::mouseClick(h.find("Button_change"), Qt::LeftButton);
    }
    h.form.setStatus(QString());
    for (const QString &click : clicks)
        tick(click == u"display" ? displayOnlyBox : click == u"texts" ? textsOnlyBox : replacedOnlyBox);

    QCOMPARE(displayOnlyBox->isChecked(), clicks.count(u"display"_qs) % 2 == 1);
    QCOMPARE(h.classColumn(ClassListModel::NumberColumn), numbers);
    QCOMPARE(replacedOnlyBox->isChecked(), replacedOnly);
    QCOMPARE(h.statusText(), status);
    // The header counts what is on show.
    const int replacedShown = int(std::count_if(replaced.cbegin(), replaced.cend(),
                                                [&](const QString &text) { return rowOf(h, text) >= 0; }));
    QCOMPARE(h.classModel()->headerData(ClassListModel::ReplacementColumn, Qt::Horizontal).toString(),
             u"替换文本 (%1/%2)"_qs.arg(replacedShown).arg(numbers.size()));
}

void TestWindowUses::displayOnlyRemembered()
{
    {
        FormHarness h;
        // Unticked at the first start, and starting writes no setting.
        QVERIFY(!QFile::exists(userSettingsPath()));
        auto *box = h.find<QCheckBox>("CheckBox_displayOnly");
        QVERIFY(!box->isChecked());
        QVERIFY(box->isEnabled());
        QVERIFY(!h.form.session().ShowDisplayOnly);
        tick(box);
        QVERIFY(box->isChecked());
        QCOMPARE(settings::showDisplayOnly().value(), true);
        QCOMPARE(settings::showDisplayOnly().source(), SettingSource::UserFile);
        // The other box keeps its own setting.
        QCOMPARE(settings::showTextsOnly().value(), false);
    }
    {
        FormHarness h;
        auto *box = h.find<QCheckBox>("CheckBox_displayOnly");
        QVERIFY(box->isChecked());
        QVERIFY(!h.find<QCheckBox>("CheckBox_textsOnly")->isChecked());
        // The next class opens filtered.
        openUseTexts(h);
        QCOMPARE(h.classColumn(ClassListModel::NumberColumn), kDisplayRows);
        tick(box);
        QCOMPARE(settings::showDisplayOnly().value(), false);
        QCOMPARE(h.classRows(), 21);
    }
    FormHarness h;
    QVERIFY(!h.find<QCheckBox>("CheckBox_displayOnly")->isChecked());
    QVERIFY(!h.form.session().ShowDisplayOnly);
}

void TestWindowUses::nextRowFollowsTheFilters_data()
{
    QTest::addColumn<QStringList>("clicks"); // the boxes ticked first
    QTest::addColumn<QStringList>("replaced");
    QTest::addColumn<QString>("from"); // the row Ctrl+Enter is pressed on
    QTest::addColumn<QString>("next"); // the row selected afterwards

    // Without the box, the next text is the string the code finds a method by.
    QTest::newRow("no filter") << QStringList() << QStringList() << u"Hello there"_qs << u"run"_qs;
    QTest::newRow("display only: the mod id is passed over")
        << QStringList{u"display"_qs} << QStringList() << u"Hello there"_qs << u"Press any key"_qs;
    QTest::newRow("display only, replaced rows passed over")
        << QStringList{u"display"_qs} << QStringList{u"Press any key"_qs} << u"Hello there"_qs
        << u"Welcome to the workshop"_qs;
    QTest::newRow("display only, round to the top")
        << QStringList{u"display"_qs} << QStringList() << u"Again and again"_qs << u"Hello there"_qs;
    QTest::newRow("display and texts only") << QStringList{u"texts"_qs, u"display"_qs} << QStringList()
                                            << u"Press any key"_qs << u"Welcome to the workshop"_qs;
    QTest::newRow("display only, nothing left: the row stays")
        << QStringList{u"display"_qs}
        << QStringList{u"Hello there"_qs, u"Welcome to the workshop"_qs, u"Again and again"_qs}
        << u"Press any key"_qs << u"Press any key"_qs;
}

void TestWindowUses::nextRowFollowsTheFilters()
{
    QFETCH(QStringList, clicks);
    QFETCH(QStringList, replaced);
    QFETCH(QString, from);
    QFETCH(QString, next);

    FormHarness h;
    openUseTexts(h);
    auto *edit = h.find<QLineEdit>("Edit_change");
    for (const QString &text : replaced) {
        h.clickClassRow(rowOf(h, text));
        edit->setText(u"译文"_qs);
        QTest::mouseClick(h.find("Button_change"), Qt::LeftButton);
    }
    for (const QString &click : clicks)
        tick(h.find<QCheckBox>(click == u"display" ? "CheckBox_displayOnly" : "CheckBox_textsOnly"));
    h.clickClassRow(rowOf(h, from));
    edit->setFocus();
    edit->setText(u"你好"_qs);
    QTest::keyClick(edit, Qt::Key_Return, Qt::ControlModifier);

    QCOMPARE(h.classCell(rowOf(h, from), ClassListModel::ReplacementColumn), u"你好"_qs);
    QCOMPARE(h.classCell(h.selectedClassRow(), ClassListModel::TextColumn), next);
    QCOMPARE(edit->text(), next == from ? u"你好"_qs : next);
}

QTEST_MAIN(TestWindowUses)
void TestWindowUses::badConsumerLineIsLogged()
{
    FormHarness h;
    QCOMPARE(h.port.log,
             QStringList{config_.filePath(u"Orvane/consumers.txt"_qs) +
                         u"第2行：应有5项（类 方法 描述符 参数 用途），这一行有2项，该行未采用"_qs});
    // The window's own log shows it too.
    QVERIFY(h.find<QPlainTextEdit>("Memo1")->toPlainText().contains(u"第2行"_qs));
}

#include "tst_window_uses.moc"
