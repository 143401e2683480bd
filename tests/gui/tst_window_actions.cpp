// The window's own small commands: the log labels, the edit boxes' double click, the menu items that
// open pages or show a box, closing the window (the unsaved-changes question and the box at exit), and
// the file dialog filters.

#include "ClickLabel.h"
#include "FileFilter.h"
#include "FormHarness.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace orvane;
using namespace orvane::test;

class TestWindowActions : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void logLabels();
    void labelHover_data();
    void labelHover();
    void doubleClickSelectsAll_data();
    void doubleClickSelectsAll();
    void pageItems_data();
    void pageItems();
    void linkLabelOpensItsAddress();
    void boxItems_data();
    void boxItems();
    void closing_data();
    void closing();
    void fileFilters_data();
    void fileFilters();
};

// Clicking Label7 is expected to copy the log box's whole text to the clipboard, and clicking
// Label6 to empty the box; each step checks the status message, which differs between the two, so
// the labels cannot be mixed up.
void TestWindowActions::logLabels()
{
    FormHarness h;
    auto *memo = h.find<QPlainTextEdit>("Memo1");
    // Whatever the log holds when the window opens is the baseline that every copy below is
    // compared against.
    const QString contact = memo->toPlainText();
    // The clipboard is first given a different text, so a click that copied nothing would leave
    // "before" there and fail the comparison.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));

    QTest::mouseClick(h.find("Label7"), Qt::LeftButton);
    QCOMPARE(h.statusText(), QStringLiteral("记录复制成功"));
    QCOMPARE(QGuiApplication::clipboard()->text(), contact);

    // After one appended line the copy must be the old text, a single newline, then the new line:
    // contact + "\n" + the appended text.
    h.form.appendLog(QStringLiteral("【Foo】未汉化"));
    QTest::mouseClick(h.find("Label7"), Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), contact + u"\n【Foo】未汉化"_qs);

    QTest::mouseClick(h.find("Label6"), Qt::LeftButton);
    QCOMPARE(h.statusText(), QStringLiteral("记录清空完成"));
    QVERIFY(memo->toPlainText().isEmpty());

    // Copying the emptied log still reports success.
    h.form.setStatus(QString());
    QTest::mouseClick(h.find("Label7"), Qt::LeftButton);
    QCOMPARE(h.statusText(), QStringLiteral("记录复制成功"));

    // A press that leaves the label before it is let go is no click.
    h.form.setStatus(QString());
    QWidget *label6 = h.find("Label6");
    QTest::mousePress(label6, Qt::LeftButton);
    // The release point is 20 pixels past the label's right edge (x = width + 20), so it lies
    // outside the label whatever the label's width.
    QTest::mouseRelease(label6, Qt::LeftButton, {}, QPoint(label6->width() + 20, 2));
    QVERIFY(h.statusText().isEmpty());
}

void TestWindowActions::labelHover_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("Label6") << u"Label6"_qs;
    QTest::newRow("Label7") << u"Label7"_qs;
}

// The enter and leave events are sent straight to the label instead of moving the mouse, so the
// result does not depend on where the real pointer is.
void TestWindowActions::labelHover()
{
    QFETCH(QString, name);
    FormHarness h;
    auto *label = h.form.findChild<ClickLabel *>(name);
    QVERIFY(label);
    // The resting colour is checked before any event, so a label that started red could not pass
    // on the leave step alone.
    QCOMPARE(label->TextColor(), QColor(Qt::blue));
    const QPointF inside(2, 2);
    QEnterEvent enter(inside, inside, label->mapToGlobal(inside));
    QCoreApplication::sendEvent(label, &enter);
    QCOMPARE(label->TextColor(), QColor(Qt::red));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(label, &leave);
    QCOMPARE(label->TextColor(), QColor(Qt::blue));
}

void TestWindowActions::doubleClickSelectsAll_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("Edit_change") << u"Edit_change"_qs;
    QTest::newRow("Edit_search") << u"Edit_search"_qs;
}

void TestWindowActions::doubleClickSelectsAll()
{
    QFETCH(QString, name);
    FormHarness h;
    auto *edit = h.form.findChild<QLineEdit *>(name);
    QVERIFY(edit);
    edit->setText(QStringLiteral("Open the door 开门"));
    // A double click on a word would select only that word; here it takes the whole text.
    QTest::mouseDClick(edit, Qt::LeftButton, {}, QPoint(6, edit->height() / 2));
    // The text has several words and a space, so a selection of the whole text cannot be mistaken
    // for a selection of one word.
    QCOMPARE(edit->selectedText(), edit->text());
}

void TestWindowActions::pageItems_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<WebAddress>("page");

    QTest::newRow("Orvane1") << u"Orvane1"_qs << WebAddress::ProductPage;
    QTest::newRow("class1") << u"class1"_qs << WebAddress::SiblingToolPage;
    QTest::newRow("Patch1") << u"Patch1"_qs << WebAddress::LanguagePatchPage;
    QTest::newRow("Orvane2") << u"Orvane2"_qs << WebAddress::PublisherHome;
    QTest::newRow("N11") << u"N11"_qs << WebAddress::ForumBoard;
    QTest::newRow("Minecraft1") << u"Minecraft1"_qs << WebAddress::MinecraftForum;
    QTest::newRow("Minecraft2") << u"Minecraft2"_qs << WebAddress::MinecraftDownload;
    QTest::newRow("N16") << u"N16"_qs << WebAddress::FeedbackPage;
    QTest::newRow("N14") << u"N14"_qs << WebAddress::DictionaryPage;
}

void TestWindowActions::pageItems()
{
    QFETCH(QString, item);
    QFETCH(WebAddress, page);

    // The address in effect is the one opened, also when a setting overrides the default.
    const QByteArray variable = "ORVANE_URL_" + WebAddressName(page).toUpper().toLatin1();
    // Each row's address contains its own item name, so an item that opened another item's page
    // would fail the comparison.
    const QString overridden = QStringLiteral("http://127.0.0.1:9/") + item + QStringLiteral(".html");
    qputenv(variable.constData(), overridden.toUtf8());
    // The harness is built after the variable is set, and the variable is removed only after the
    // trigger, so the override is in effect both at construction and when the action runs.
    FormHarness h;
    h.find<QAction>(item.toLatin1().constData())->trigger();
    qunsetenv(variable.constData());

    QCOMPARE(h.openedUrls, QList<QUrl>{QUrl(overridden)});
    // A page item must open its one address and show no box.
    QVERIFY(h.port.informs.isEmpty());
}

void TestWindowActions::linkLabelOpensItsAddress()
{
    FormHarness h;
    // No override is set here, so the label is expected to open the address WebAddressUrl gives
    // for PublisherHome.
    QTest::mouseClick(h.find("RzURLLabel1"), Qt::LeftButton);
    QCOMPARE(h.openedUrls, QList<QUrl>{QUrl(WebAddressUrl(WebAddress::PublisherHome))});
}

void TestWindowActions::boxItems_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text"); // empty: left to the product, but not empty

    QTest::newRow("N13 about") << u"N13"_qs << u"关于软件"_qs << QString();
    QTest::newRow("N17 notice") << u"N17"_qs << u"【Pellatra】公告"_qs << u"马上就来，敬请期待……"_qs;
}

void TestWindowActions::boxItems()
{
    QFETCH(QString, item);
    QFETCH(QString, title);
    QFETCH(QString, text);

    FormHarness h;
    h.find<QAction>(item.toLatin1().constData())->trigger();
    QCOMPARE(h.port.informTitles, QStringList{title});
    QCOMPARE(h.port.informs.size(), 1);
    // An empty expected text checks only for the name the box must contain, and leaves the rest of
    // the wording free.
    if (text.isEmpty())
        QVERIFY(h.port.informs[0].contains(QStringLiteral("Pellatra")));
    else
        QCOMPARE(h.port.informs[0], text);
    // A box item must open no page.
    QVERIFY(h.openedUrls.isEmpty());
}

void TestWindowActions::closing_data()
{
    // Each row gives the setup (exit box on or off, a replacement left unsaved, the answer given,
    // whether the save fails) and then the outcome (the window closed, the class file changed).
    QTest::addColumn<bool>("showExitBox");
    QTest::addColumn<bool>("modified"); // a replacement not yet saved
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("saveFails");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("saved");

    // Without a modification no question is asked, so the queued answer is never used.
    QTest::newRow("unmodified") << true << false << Answer::Yes << false << true << false;
    QTest::newRow("unmodified, exit box turned off")
        << false << false << Answer::Yes << false << true << false;
    QTest::newRow("modified, Yes saves and closes") << true << true << Answer::Yes << false << true << true;
    QTest::newRow("modified, No closes") << true << true << Answer::No << false << true << false;
    QTest::newRow("modified, Cancel stays open") << true << true << Answer::Cancel << false << false << false;
    QTest::newRow("modified, Yes, failed save stays open")
        << true << true << Answer::Yes << true << false << false;
}

void TestWindowActions::closing()
{
    QFETCH(bool, showExitBox);
    QFETCH(bool, modified);
    QFETCH(Answer, answer);
    QFETCH(bool, saveFails);
    QFETCH(bool, closed);
    QFETCH(bool, saved);

    QTemporaryDir dir;
    // The class sits in its own mods folder so that the folder can later be replaced by a plain
    // file without touching the temporary directory itself.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("mods")));
    const QString path = writeClass(dir, QStringLiteral("mods/Exit.class"), {"Hello"});
    const QByteArray original = readFile(path);

    FormHarness h;
    h.form.setPartingBoxShown(showExitBox);
    h.openByDialog(path);
    // A replacement marks the session as modified, and that is what makes close ask about saving.
    if (modified) {
        h.clickClassRow(0);
        h.find<QLineEdit>("Edit_change")->setText(QStringLiteral("你好"));
        QTest::mouseClick(h.find("Button_change"), Qt::LeftButton);
    }
    if (saveFails) {
        // The class's folder became a plain file: nothing can be written beside the class.
        QVERIFY(QDir(dir.filePath(QStringLiteral("mods"))).removeRecursively());
        QVERIFY(writeFile(dir.filePath(QStringLiteral("mods")), "now a plain file"));
    }

    // This one answer is the one given to the unsaved-changes question; in unmodified rows it is
    // left unused.
    h.port.answers = {answer};
    // close() returns whether the window closed, so a Cancel or a failed save must make it return
    // false.
    QCOMPARE(h.form.close(), closed);

    QCOMPARE(h.form.isVisible(), !closed);
    QCOMPARE(h.port.questions, modified ? QStringList{u"数据已修改，是否保存？"_qs} : QStringList());
    // The box at exit only when the window really closes.
    QCOMPARE(h.port.informs, closed && showExitBox ? QStringList{u"1"_qs} : QStringList());
    // A failed save gives exactly one error box. The file check below is skipped in that case,
    // because the path now lies under a plain file and cannot be read.
    QCOMPARE(h.port.errors.size(), saveFails ? 1 : 0);
    if (!saveFails)
        QCOMPARE(readFile(path) != original, saved);
    // A window left open keeps its replacement, still to be saved.
    QCOMPARE(h.form.session().DataModified, modified && !saved);
    if (!closed)
        QCOMPARE(h.classCell(0, 2), QStringLiteral("你好"));
}

void TestWindowActions::fileFilters_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("expected");

    // A description that already holds its pattern in parentheses is kept as it is, and the
    // pattern part after | is dropped.
    QTest::newRow("patterns in the description")
        << u"class格式文件(*.class)|*.class"_qs << QStringList{u"class格式文件(*.class)"_qs};
    QTest::newRow("bare description") << u"语言包文件|*.ini"_qs << QStringList{u"语言包文件 (*.ini)"_qs};
    // Even when the description already holds the patterns, ;-separated, the patterns are appended
    // again, this time separated by spaces.
    QTest::newRow("several patterns")
        << u"文本(*.txt;*.log)|*.txt;*.log"_qs << QStringList{u"文本(*.txt;*.log) (*.txt *.log)"_qs};
    QTest::newRow("two entries") << u"A(*.a)|*.a|All|*.*"_qs << QStringList{u"A(*.a)"_qs, u"All (*.*)"_qs};
    // A lone description with no | gets (*) appended, which matches any file.
    QTest::newRow("no pattern") << u"Everything"_qs << QStringList{u"Everything (*)"_qs};
    // An empty filter gives an empty list, not a list with one empty entry.
    QTest::newRow("empty") << QString() << QStringList();
}

void TestWindowActions::fileFilters()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, expected);
    QCOMPARE(QtNameFilters(filter), expected);
}

QTEST_MAIN(TestWindowActions)
#include "tst_window_actions.moc"
