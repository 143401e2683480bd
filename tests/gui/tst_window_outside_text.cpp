// Text from outside — a pack's translations and section names, a web page, a jar's entry names, a
// message quoting them — is shown as written by every label and box of the window: never rendered as
// markup, so an <img> never makes the window read a file and an <a href="file:..."> is no link.

#include "FormHarness.h"
#include "LoopbackServer.h"
#include "ModWorkWindow.h"
#include "ReadProbe.h"
#include "StatusLabel.h"
#include "ZipBuilder.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>

using namespace orvane;
using namespace orvane::test;
using namespace Qt::StringLiterals;

namespace
{

QString image(const ReadProbe &probe)
{
    return u"<img src=\""_s + probe.path() + u"\">"_s;
}

QString fileLink(const ReadProbe &probe)
{
    return u"<a href=\""_s + QUrl::fromLocalFile(probe.path()).toString() + u"\">v9.9 点此</a>"_s;
}

// Every label of `top` that holds markup-like text shows it as plain text.
void verifyLabelsPlain(QWidget *top)
{
    for (QLabel *label : top->findChildren<QLabel *>()) {
        if (label->text().contains(u'<'))
            QVERIFY2(label->textFormat() == Qt::PlainText, qPrintable(label->objectName()));
    }
}

// An image whose address is written with entities, so it fits in a file or folder name.
QString imageInName(const ReadProbe &probe)
{
    return u"<img src=\""_s + QString(probe.path()).replace(u'/', u"&#47;"_s) + u"\">"_s;
}

// The text a tooltip shows: one Qt takes for markup is rendered as markup.
QString shownAs(const QString &tip)
{
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}

// Every tooltip of `top` and its children — of every widget, action, cell and column caption of every
// list — as Qt gets it, with where it is.
QList<std::pair<QString, QString>> everyToolTip(QWidget *top)
{
    QList<std::pair<QString, QString>> tips;
    QList<QWidget *> widgets = top->findChildren<QWidget *>();
    widgets.prepend(top);
    for (QWidget *w : std::as_const(widgets)) {
        tips.append({w->objectName(), w->toolTip()});
        for (const QAction *action : w->actions())
            tips.append({action->objectName(), action->toolTip()});
        auto *view = qobject_cast<QAbstractItemView *>(w);
        if (!view || !view->model())
            continue;
        const QAbstractItemModel *model = view->model();
        for (int c = 0; c < model->columnCount(); ++c)
            tips.append({view->objectName() + u" caption "_s + QString::number(c),
                         model->headerData(c, Qt::Horizontal, Qt::ToolTipRole).toString()});
        for (int r = 0; r < model->rowCount(); ++r) {
            for (int c = 0; c < model->columnCount(); ++c)
                tips.append({view->objectName() + QStringLiteral(" %1,%2").arg(r).arg(c),
                             model->index(r, c).data(Qt::ToolTipRole).toString()});
        }
    }
    return tips;
}

struct OutsideTextWindow : FormHarness {
    QTemporaryDir dir;

    QString put(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        writeFile(path, bytes);
        return path;
    }
    void importPack(const QByteArray &pack)
    {
        port.openChoices.append(put(u"pack.ini"_s, pack));
        QTest::mouseClick(find("Button_openini"), Qt::LeftButton);
    }
    void clickRow(QAbstractItemView *view, int row, bool twice)
    {
        const QModelIndex index = view->model()->index(row, view->model()->columnCount() - 1);
        const QPoint at = view->visualRect(index).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        if (twice)
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    }
};

} // namespace

class TestWindowOutsideText : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void packTexts_data();
    void packTexts();
    void noticePage();
    void pagesOnlyFromTheWeb_data();
    void pagesOnlyFromTheWeb();
    void realBoxes_data();
    void realBoxes();
    void statusLine_data();
    void statusLine();
    void modToolTips();
};

void TestWindowOutsideText::packTexts_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("a translation, applied by a double click") << u"translation"_s;
    QTest::newRow("a section name, clicked") << u"section"_s;
}

void TestWindowOutsideText::packTexts()
{
    QFETCH(QString, way);
    ReadProbe probe;
    OutsideTextWindow w;
    w.openByDialog(w.put(u"X.class"_s, makeClassBytes({"Start"})));
    const QString markup = image(probe);
    if (way == u"translation") {
        w.importPack("[X.class]\nStart=" + markup.toUtf8() + "\n");
        w.clickRow(w.find<QTableView>("ListView_text"), 0, true);
        QCOMPARE(w.classCell(0, ClassListModel::ReplacementColumn), markup);
    } else {
        w.importPack("[Other.class]\nA=b\n[" + markup.toUtf8() + ".class]\nStart=x\n");
        w.clickRow(w.find<QTableWidget>("ListView_inilist"), 1, false);
        QCOMPARE(w.statusText(), u"【"_s + markup + u".class】语言文本已选择"_s);
    }
    // Everything drawn, as the user would see it.
    w.form.grab();
    verifyLabelsPlain(&w.form);
    QVERIFY(!probe.wasRead());
}

void TestWindowOutsideText::noticePage()
{
    ReadProbe probe;
    LoopbackServer server;
    server.contentType = "text/html; charset=utf-8";
    server.body = (u"今日IP["_s + image(probe) + u"]\n[公告]"_s + image(probe) +
                   u"#https://a.example/[/公告]\n[最新版本]"_s + fileLink(probe) + u"[/最新版本]\n"_s)
                      .toUtf8();
    qputenv("ORVANE_URL_NOTICEPAGE", (server.root() + u"/getOrvane.html"_s).toUtf8());
    qputenv("ORVANE_NETWORK_READNOTICEPAGEATSTART", "true");
    OutsideTextWindow w;
    QTRY_VERIFY(w.form.findChild<QTimer *>(QStringLiteral("Timer1"))->isActive());
    QCOMPARE(w.statusText(), u"【今日使用人数】："_s + image(probe) + u"人  【今日累计使用】：次"_s);
    w.form.rotateNotice();
    QCOMPARE(w.find<QLabel>("RzURLLabel1")->text(), image(probe));
    // The version marker holds no version: no update box, and its link is never offered.
    QVERIFY(w.port.questions.isEmpty());
    w.find<QAction>("N15")->trigger();
    QTRY_VERIFY(!w.form.publisherPageLoading());
    QCOMPARE(w.statusText(), u"检查更新失败：网页上的版本号无法识别："_s + fileLink(probe));
    QTest::mouseClick(w.find<QLabel>("StatusMessagePanel"), Qt::LeftButton);
    w.form.grab();
    qunsetenv("ORVANE_URL_NOTICEPAGE");
    qputenv("ORVANE_NETWORK_READNOTICEPAGEATSTART", "false");
    verifyLabelsPlain(&w.form);
    QVERIFY(w.openedUrls.isEmpty());
    QVERIFY(!probe.wasRead());
}

void TestWindowOutsideText::pagesOnlyFromTheWeb_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opened");
    QTest::newRow("web page") << u"https://www.example.org/"_s << true;
    QTest::newRow("local file") << u"file:///etc/passwd"_s << false;
    QTest::newRow("a path") << u"/usr/bin/xterm"_s << false;
    QTest::newRow("another scheme") << u"javascript:alert(1)"_s << false;
}

void TestWindowOutsideText::pagesOnlyFromTheWeb()
{
    QFETCH(QString, address);
    QFETCH(bool, opened);
    qputenv("ORVANE_URL_PUBLISHERHOME", address.toUtf8());
    FormHarness h;
    h.find<QAction>("Orvane2")->trigger();
    qunsetenv("ORVANE_URL_PUBLISHERHOME");
    QCOMPARE(h.openedUrls, opened ? QList<QUrl>{QUrl(address)} : QList<QUrl>{});
    if (!opened) {
        QCOMPARE(h.port.errors.size(), 1);
        QVERIFY2(h.port.errors.first().contains(u"WebAddresses/PublisherHome"_s),
                 qPrintable(h.port.errors.first()));
    }
}

void TestWindowOutsideText::realBoxes_data()
{
    QTest::addColumn<QString>("box");
    QTest::newRow("error, naming a jar entry") << u"error"_s;
    QTest::newRow("information") << u"inform"_s;
    QTest::newRow("question") << u"ask"_s;
}

void TestWindowOutsideText::realBoxes()
{
    QFETCH(QString, box);
    ReadProbe probe;
    // No port: the window shows its own message boxes.
    MainWindow form(nullptr);
    form.setPartingBoxShown(false);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QString text =
        u"【mod.jar】中的条目【a/"_s + image(probe) + fileLink(probe) + u".class】压缩方式不支持"_s;
    QString shown;
    Qt::TextFormat format = Qt::AutoText;
    bool seen = false;
    QTimer::singleShot(0, &form, [&] {
        auto *message = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!message)
            return;
        seen = true;
        message->grab();
        const QLabel *label = message->findChild<QLabel *>(u"qt_msgbox_label"_s);
        shown = label ? label->text() : QString();
        format = label ? label->textFormat() : Qt::AutoText;
        message->done(0);
    });
    if (box == u"error")
        form.showError(text);
    else if (box == u"inform")
        form.inform(text, u"提示"_s);
    else
        form.ask(text, QuestionKind::YesNo);
    QVERIFY(seen);
    QCOMPARE(shown, text);
    QCOMPARE(format, Qt::PlainText);
    QVERIFY(!probe.wasRead());
}

void TestWindowOutsideText::statusLine_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("drawn"); // what the panel draws, when it is wide enough
    QTest::newRow("plain") << u"打开【X.class】文件成功！"_s << u"打开【X.class】文件成功！"_s;
    QTest::newRow("line break") << u"第一行\n第二行"_s << u"第一行↵第二行"_s;
    QTest::newRow("control character") << u"a\u0001b"_s << u"a␁b"_s;
    QTest::newRow("right-to-left override") << u"今日IP[\u202Ecba]"_s << u"今日IP[[U+202E]cba]"_s;
    QTest::newRow("markup") << u"<b>粗</b>"_s << u"<b>粗</b>"_s;
}

void TestWindowOutsideText::statusLine()
{
    QFETCH(QString, message);
    QFETCH(QString, drawn);
    FormHarness h;
    auto *panel = dynamic_cast<StatusLabel *>(h.find<QLabel>("StatusMessagePanel"));
    QVERIFY(panel);
    h.form.setStatus(message);
    // The message stays whole; only the drawing marks and cuts it.
    QCOMPARE(h.statusText(), message);
    QCOMPARE(panel->shownText(), drawn);

    // A message longer than the panel is cut in the middle, keeping both ends; the tooltip has it all.
    const QString longMessage = u"开头"_s + QString(400, u'中') + u"结尾"_s;
    h.form.setStatus(longMessage);
    const QString shown = panel->shownText();
    QVERIFY(shown.startsWith(u"开头"_s) && shown.endsWith(u"结尾"_s) && shown.contains(u'…'));
    QVERIFY(panel->fontMetrics().horizontalAdvance(shown) <= panel->contentsRect().width());
    QHelpEvent hover(QEvent::ToolTip, panel->rect().center(), panel->mapToGlobal(panel->rect().center()));
    QCoreApplication::sendEvent(panel, &hover);
    QVERIFY2(QToolTip::text().contains(longMessage), qPrintable(QToolTip::text()));
}

void TestWindowOutsideText::modToolTips()
{
    ReadProbe probe;
    OutsideTextWindow w;
    // The tag is in the jar's name, in the folder of a class, and in the mod id of a language file.
    const QString tag = imageInName(probe);
    const QString jar = w.put(
        tag + u".jar"_s, zipOf({zipEntry((tag + u"/Menu.class"_s).toUtf8(), makeClassBytes({"Start game"})),
                                zipEntry((u"assets/"_s + tag + u"/lang/en_us.json"_s).toUtf8(),
                                         "{\"menu.start\": \"Start game\"}\n")}));
    w.port.openChoices.append(jar);
    QTest::mouseClick(w.find("Button_openjar"), Qt::LeftButton);
    QCOMPARE(w.modList()->rowCount(), 1);
    w.find<QAction>("Action_wholemod")->trigger();
    auto *window = w.form.findChild<ModWorkWindow *>(u"ModWorkWindow"_s);
    QVERIFY(window);

    const QList<std::pair<QString, QString>> tips = everyToolTip(&w.form);
    int carrying = 0;
    for (const auto &[where, tip] : tips) {
        if (shownAs(tip).contains(tag))
            ++carrying;
        // Rich text is only ever our own escaping of the text, never the tag itself.
        if (Qt::mightBeRichText(tip))
            QVERIFY2(!tip.contains(u"<img"_s), qPrintable(where + u": "_s + tip));
    }
    // The mod list's name, the class column and the key column name the jar, and show it as written.
    QVERIFY2(carrying >= 3, qPrintable(QString::number(carrying)));

    // Hovered, as the user would: no tooltip reads the file the tag names.
    const auto hover = [](QAbstractItemView *view, int row, int column) {
        const QModelIndex index = view->model()->index(row, column);
        view->scrollTo(index);
        const QPoint at = view->visualRect(index).center();
        QHelpEvent help(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(view->viewport(), &help);
        QTRY_VERIFY(QToolTip::isVisible());
        QVERIFY2(QToolTip::text() == index.data(Qt::ToolTipRole).toString(), qPrintable(QToolTip::text()));
        QVERIFY2(shownAs(QToolTip::text()).contains(u"<img"_s), qPrintable(QToolTip::text()));
        QToolTip::hideText();
    };
    hover(w.modList(), 0, 0);
    hover(window->findChild<QTableView *>(u"ListView_wholemod"_s), 0, ModWorkListModel::ClassColumn);
    window->findChild<QTabWidget *>(u"TabWidget_wholemod"_s)->setCurrentIndex(1);
    hover(window->findChild<QTableView *>(u"ListView_langfile"_s), 0, LangListModel::KeyColumn);
    QVERIFY(!probe.wasRead());
}

QTEST_MAIN(TestWindowOutsideText)
#include "tst_window_outside_text.moc"
