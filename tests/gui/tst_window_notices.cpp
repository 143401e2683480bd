// The publisher page through the window, against a server on 127.0.0.1: the start-up read, "检查更新",
// pages that fail, the notice board in RzURLLabel1 and its links.

#include "FormHarness.h"
#include "LoopbackServer.h"

#include <QAction>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>

using namespace orvane;
using namespace orvane::test;
using namespace Qt::StringLiterals;

// Needed so that QList<Answer> can be a QTest data column.
Q_DECLARE_METATYPE(orvane::Answer)

namespace
{

// The label's caption before any notice is shown; rotating with no notices leaves it in place.
const QString kInitialCaption = u"更多实用工具，请访问 Pellatra 官网"_s;

// Builds the notice page as UTF-8: visitors 15 and page views 40 in their markers, `version`
// inside the version marker, and two notices written as caption#link. For example, page("v3.6")
// offers v3.6 against the window's own v3.5.
QByteArray page(const QString &version)
{
    return (u"<html><body>\n<p>今日IP[15]</p><p>今日PV[40]</p>\n"
            "<b>[最新版本]"_s +
            version +
            u"[/最新版本]</b>\n<li>[公告]New dictionary#https://a.example/1[/公告]</li>"
            "<li>[公告]Forum#https://a.example/2[/公告]</li>\n</body></html>"_s)
        .toUtf8();
}

// Points the window at `address` for the notice page, with the start-up read on or off, while it lives.
struct NoticeEnvironment {
    // The timeout goes in as the variable's text, in milliseconds.
    NoticeEnvironment(const QString &address, bool atStart, const QByteArray &timeoutMs = "5000")
    {
        qputenv("ORVANE_URL_NOTICEPAGE", address.toUtf8());
        qputenv("ORVANE_NETWORK_READNOTICEPAGEATSTART", atStart ? "true" : "false");
        qputenv("ORVANE_NETWORK_REQUESTTIMEOUTMS", timeoutMs);
    }
    // The start-up read is written back as "false" rather than removed, so windows made later in
    // the same process stay off the network.
    ~NoticeEnvironment()
    {
        qunsetenv("ORVANE_URL_NOTICEPAGE");
        qputenv("ORVANE_NETWORK_READNOTICEPAGEATSTART", "false");
        qunsetenv("ORVANE_NETWORK_REQUESTTIMEOUTMS");
    }
};

// A copy of the page as a local file, which the window must never read.
QString writePageFile(const QByteArray &bytes)
{
    // Static, so the folder and the file outlive the call and stay in place for the rest of the
    // run.
    static QTemporaryDir folder;
    const QString path = folder.filePath(u"getOrvane.html"_s);
    writeFile(path, bytes);
    return path;
}

// The server records the path it was asked for, which the tests compare against "/getOrvane.html".
QString pageAddress(const LoopbackServer &server)
{
    return server.root() + u"/getOrvane.html"_s;
}

} // namespace

class TestWindowNotices : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void versionPanel();
    void noReadWhenTurnedOff();
    void startUpRead_data();
    void startUpRead();
    void checkForUpdate_data();
    void checkForUpdate();
    void failedPages_data();
    void failedPages();
    void closingWhileLoading();
    void rotationInTheLabel();
    void captionsArePlainText();
    void noticeLinks_data();
    void noticeLinks();
};

void TestWindowNotices::versionPanel()
{
    FormHarness h;
    // v3.5 is the version every page below is compared with.
    QCOMPARE(h.form.findChild<QLabel *>(QStringLiteral("VersionPanel"))->text(), u"v3.5"_s);
}

void TestWindowNotices::noReadWhenTurnedOff()
{
    LoopbackServer server;
    QVERIFY(server.listening());
    // With the start-up read off, neither timer starts and the server never sees a request.
    NoticeEnvironment env(pageAddress(server), false);
    FormHarness h;
    QVERIFY(!h.form.findChild<QTimer *>(QStringLiteral("Timer2"))->isActive());
    QVERIFY(!h.form.findChild<QTimer *>(QStringLiteral("Timer1"))->isActive());
    QVERIFY(!h.form.publisherPageLoading());
    QVERIFY(server.targets.isEmpty());
}

void TestWindowNotices::startUpRead_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QList<Answer>>("answers");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<int>("notices");
    QTest::addColumn<bool>("downloadOpened");

    // Built from the page's markers: 15 visitors and 40 page views.
    const QString usage = u"【今日使用人数】：15人  【今日累计使用】：40次"_s;
    QTest::newRow("same version") << page(u"v3.5"_s) << QList<Answer>{} << usage << QStringList{} << 2
                                  << false;
    QTest::newRow("newer version, No")
        << page(u"v3.6"_s) << QList<Answer>{Answer::No} << u"发现有新版本v3.6，建议更新！"_s
        << QStringList{u"发现新版本v3.6，是否前往Pellatra下载？"_s} << 2 << false;
    // Only a later version is offered; the page may lag behind a release.
    QTest::newRow("older version") << page(u"v3.4"_s) << QList<Answer>{} << usage << QStringList{} << 2
                                   << false;
    // v3.10 counts as newer than v3.5, so the numbers after the dot are compared as numbers;
    // compared as text, "v3.1…" would sort before "v3.5".
    QTest::newRow("later version, Yes")
        << page(u"v3.10"_s) << QList<Answer>{Answer::Yes} << u"发现有新版本v3.10，建议更新！"_s
        << QStringList{u"发现新版本v3.10，是否前往Pellatra下载？"_s} << 2 << true;
    // A blank before the version is ignored, so this page reads as the same version.
    QTest::newRow("leading blank, same version")
        << page(u" v3.5"_s) << QList<Answer>{} << usage << QStringList{} << 2 << false;
    // Only the visitors marker is present: the page-view count is left empty in the status, and
    // there are no notices.
    QTest::newRow("visitors only") << u"今日IP[3]"_s.toUtf8() << QList<Answer>{}
                                   << u"【今日使用人数】：3人  【今日累计使用】：次"_s << QStringList{} << 0
                                   << false;
    // Without any marker the status stays empty.
    QTest::newRow("no markers") << QByteArray("<html>hello</html>") << QList<Answer>{} << QString()
                                << QStringList{} << 0 << false;
}

void TestWindowNotices::startUpRead()
{
    QFETCH(QByteArray, body);
    QFETCH(QList<Answer>, answers);
    LoopbackServer server;
    server.contentType = "text/html; charset=utf-8";
    server.body = body;
    NoticeEnvironment env(pageAddress(server), true);
    FormHarness h;
    h.port.answers = answers;
    // Timer2 runs from construction while the start-up read waits; once the page is read, Timer1
    // starts with a 5000 ms interval and Timer2 has stopped. This happens even for pages with no
    // notices.
    QVERIFY(h.form.findChild<QTimer *>(QStringLiteral("Timer2"))->isActive());
    QTRY_VERIFY(h.form.findChild<QTimer *>(QStringLiteral("Timer1"))->isActive());
    QVERIFY(!h.form.findChild<QTimer *>(QStringLiteral("Timer2"))->isActive());
    QCOMPARE(h.form.findChild<QTimer *>(QStringLiteral("Timer1"))->interval(), 5000);
    // Exactly one request, for the page's path.
    QCOMPARE(server.targets, QList<QByteArray>{"/getOrvane.html"});
    QTEST(h.statusText(), "status");
    QTEST(h.port.questions, "questions");
    // Every question asked is a yes/no question.
    QVERIFY(std::all_of(h.port.questionKinds.cbegin(), h.port.questionKinds.cend(),
                        [](QuestionKind k) { return k == QuestionKind::YesNo; }));
    QTEST(int(h.form.notices().size()), "notices");
    QCOMPARE(h.form.noticeIndex(), 0);
    QFETCH(bool, downloadOpened);
    // Only a Yes opens the product page; No or no question opens nothing.
    QCOMPARE(h.openedUrls,
             downloadOpened ? QList<QUrl>{QUrl(WebAddressUrl(WebAddress::ProductPage))} : QList<QUrl>{});
    // Until the first tick the label keeps its initial caption.
    QCOMPARE(h.find<QLabel>("RzURLLabel1")->text(), kInitialCaption);
    if (!h.form.notices().isEmpty()) {
        // The caption and link are split at the '#' of the first notice.
        QCOMPARE(h.form.notices().first(), (NoticeEntry{u"New dictionary"_s, u"https://a.example/1"_s}));
        QCOMPARE(h.form.todayPageViews(), u"40"_s);
    }
}

void TestWindowNotices::checkForUpdate_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QList<Answer>>("answers");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("questionCount");
    QTest::addColumn<bool>("downloadOpened");

    QTest::newRow("up to date") << page(u"v3.5"_s) << QList<Answer>{} << u"当前已经是最新版本"_s << 0
                                << false;
    QTest::newRow("other version, Yes")
        << page(u"v3.6"_s) << QList<Answer>{Answer::Yes} << u"发现有新版本v3.6，建议更新！"_s << 1 << true;
    QTest::newRow("other version, No")
        << page(u"v3.6"_s) << QList<Answer>{Answer::No} << u"发现有新版本v3.6，建议更新！"_s << 1 << false;
    // An older page version is reported as up to date, the same as an equal one.
    QTest::newRow("older version") << page(u"v3.4"_s) << QList<Answer>{} << u"当前已经是最新版本"_s << 0
                                   << false;
    QTest::newRow("no marker") << QByteArray("今日IP[1]") << QList<Answer>{}
                               << u"检查更新失败：网页上没有最新版本的信息"_s << 0 << false;
    // Text in the marker that is not a version is quoted whole in the failure message, and no
    // question is asked.
    QTest::newRow("no version in the marker")
        << page(u"<a href=\"file:///etc/passwd\">v9.9 点此</a>"_s) << QList<Answer>{}
        << u"检查更新失败：网页上的版本号无法识别：<a href=\"file:///etc/passwd\">v9.9 点此</a>"_s << 0
        << false;
}

void TestWindowNotices::checkForUpdate()
{
    QFETCH(QByteArray, body);
    QFETCH(QList<Answer>, answers);
    QFETCH(int, questionCount);
    LoopbackServer server;
    server.body = body;
    // "检查更新" works also when the start-up read is off.
    NoticeEnvironment env(pageAddress(server), false);
    FormHarness h;
    h.port.answers = answers;
    // N15 sets the checking status at once, before any reply; QTRY then waits until the load ends.
    h.find<QAction>("N15")->trigger();
    QCOMPARE(h.statusText(), u"正在检查更新中……"_s);
    QTRY_VERIFY(!h.form.publisherPageLoading());
    QCOMPARE(server.targets, QList<QByteArray>{"/getOrvane.html"});
    QTEST(h.statusText(), "status");
    QCOMPARE(h.port.questions.size(), questionCount);
    QFETCH(bool, downloadOpened);
    QCOMPARE(h.openedUrls,
             downloadOpened ? QList<QUrl>{QUrl(WebAddressUrl(WebAddress::ProductPage))} : QList<QUrl>{});
    // The usage counts and the notices are not read by this command.
    QVERIFY(h.form.notices().isEmpty());
    QVERIFY(h.form.todayPageViews().isEmpty());
    // This command does not start the notice timer.
    QVERIFY(!h.form.findChild<QTimer *>(QStringLiteral("Timer1"))->isActive());
}

void TestWindowNotices::failedPages_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("never answers") << u"silent"_s << u"检查更新失败：网页在1秒内没有应答"_s;
    // Port 1 on the loopback address, where this row expects the connection to be refused.
    QTest::newRow("refused connection") << u"refused"_s << u"检查更新失败：无法连接："_s;
    // 5 MiB of padding takes the page past the 4 MiB limit named in the message.
    QTest::newRow("5 MiB page") << u"huge"_s << u"检查更新失败：网页超过4 MiB"_s;
    QTest::newRow("error status") << u"404"_s << u"检查更新失败：网页返回了错误：HTTP 404"_s;
    // A file: address for a real copy of the page, which the window must refuse to read.
    QTest::newRow("local file") << u"file"_s
                                << u"检查更新失败：设置WebAddresses/NoticePage的地址不是http或https网址"_s;
    // The server announces 100 bytes more than it sends, so the reply ends early.
    QTest::newRow("answer cut short") << u"short"_s << u"检查更新失败：网页的应答不完整："_s;
}

void TestWindowNotices::failedPages()
{
    QFETCH(QString, kind);
    LoopbackServer server;
    // Markers at the very start, so only the failure keeps them from being seen.
    server.body = page(u"v3.6"_s);
    QString address = pageAddress(server);
    if (kind == u"silent")
        server.silent = true;
    else if (kind == u"refused")
        address = u"http://127.0.0.1:1/getOrvane.html"_s;
    else if (kind == u"huge")
        server.body += QByteArray(5 * 1024 * 1024, 'x');
    else if (kind == u"file")
        address = QUrl::fromLocalFile(writePageFile(page(u"v3.6"_s))).toString();
    else if (kind == u"short")
        server.announcedLength = server.body.size() + 100;
    else
        server.status = 404;
    // A 1000 ms timeout, which the "never answers" message reflects as one second.
    NoticeEnvironment env(address, true, "1000");
    FormHarness h;
    // Timer1 starts even when the start-up read fails.
    QTRY_VERIFY(h.form.findChild<QTimer *>(QStringLiteral("Timer1"))->isActive());
    // A page without markers: nothing shown, no question, no notices, the label as it was.
    QVERIFY(h.port.statuses.isEmpty());
    QVERIFY(h.port.questions.isEmpty());
    QVERIFY(h.port.errors.isEmpty());
    QVERIFY(h.form.notices().isEmpty());
    // With no notices, a rotation keeps the initial caption, and the link stays the publisher's
    // home page.
    h.form.rotateNotice();
    QCOMPARE(h.find<QLabel>("RzURLLabel1")->text(), kInitialCaption);
    QCOMPARE(h.form.noticeUrl(), QUrl(WebAddressUrl(WebAddress::PublisherHome)));

    // "检查更新" on the same page says why it could not tell.
    h.find<QAction>("N15")->trigger();
    QTRY_VERIFY(!h.form.publisherPageLoading());
    QFETCH(QString, reason);
    // Only the start is compared, because some reasons end with detail added by the network layer
    // after the colon.
    QVERIFY2(h.statusText().startsWith(reason), qPrintable(h.statusText()));
    QVERIFY(h.port.questions.isEmpty());
    QVERIFY(h.openedUrls.isEmpty());
}

void TestWindowNotices::closingWhileLoading()
{
    LoopbackServer server;
    server.silent = true;
    // A ten-minute timeout, so the silent server's request is still pending when the window
    // closes.
    NoticeEnvironment env(pageAddress(server), false, "600000");
    // Closing writes the window's position: into a configuration folder of this test's own, not the
    // one the other suites read while they run.
    QTemporaryDir config;
    const QByteArray sharedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    // Restores the shared folder even when a check returns early.
    const auto restore = qScopeGuard([&] { qputenv("XDG_CONFIG_HOME", sharedConfig); });
    FormHarness h;
    h.find<QAction>("N15")->trigger();
    // Waits until the request has reached the server, so that the close happens in the middle of a
    // load.
    QTRY_COMPARE(server.targets.size(), 1);
    QVERIFY(h.form.publisherPageLoading());
    // Closing ends the load. After the pending events run, the status still shows the checking
    // message, and no question or error reports the cancelled reply.
    QVERIFY(h.form.close());
    QVERIFY(!h.form.publisherPageLoading());
    QCoreApplication::processEvents();
    QCOMPARE(h.statusText(), u"正在检查更新中……"_s);
    QVERIFY(h.port.questions.isEmpty());
    QVERIFY(h.port.errors.isEmpty());
}

void TestWindowNotices::rotationInTheLabel()
{
    FormHarness h;
    auto *label = h.find<QLabel>("RzURLLabel1");
    h.form.setNotices({{u"A"_s, u"https://a.example/"_s},
                       {u"B"_s, u"https://b.example/"_s},
                       {u"C"_s, u"https://c.example/"_s}});
    // Five rotations over three notices show A, B, C, C, A: the last caption appears on two
    // rotations before the list wraps to the first.
    const QStringList captions{u"A"_s, u"B"_s, u"C"_s, u"C"_s, u"A"_s};
    for (const QString &caption : captions) {
        h.form.rotateNotice();
        QCOMPARE(label->text(), caption);
        QCOMPARE(h.form.noticeUrl(), QUrl(u"https://%1.example/"_s.arg(caption.toLower())));
    }
    // A click opens the link of the notice shown.
    QTest::mouseClick(label, Qt::LeftButton);
    // A was shown last, so its link is the one opened.
    QCOMPARE(h.openedUrls, QList<QUrl>{QUrl(u"https://a.example/"_s)});
}

void TestWindowNotices::captionsArePlainText()
{
    FormHarness h;
    auto *label = h.find<QLabel>("RzURLLabel1");
    h.form.setNotices({{u"<img src=x><b>bold</b>"_s, u"https://a.example/"_s}});
    h.form.rotateNotice();
    // Markup in a caption is shown as written; the label never renders it.
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(label->text(), u"<img src=x><b>bold</b>"_s);
}

void TestWindowNotices::noticeLinks_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("opened");
    QTest::newRow("https") << u"https://www.pellatra.example/news.html"_s << true;
    // Any http or https address is opened, loopback included.
    QTest::newRow("http") << u"http://127.0.0.1:9/x"_s << true;
    // Other schemes, bare paths and program paths are refused.
    QTest::newRow("file") << u"file:///etc/passwd"_s << false;
    QTest::newRow("javascript") << u"javascript:alert(1)"_s << false;
    QTest::newRow("local path") << u"/usr/bin/xterm"_s << false;
    QTest::newRow("program") << u"C:\\Windows\\System32\\calc.exe"_s << false;
}

void TestWindowNotices::noticeLinks()
{
    QFETCH(QString, link);
    QFETCH(bool, opened);
    FormHarness h;
    h.form.setNotices({{u"notice"_s, link}});
    h.form.rotateNotice();
    QTest::mouseClick(h.find("RzURLLabel1"), Qt::LeftButton);
    QCOMPARE(h.openedUrls.size(), opened ? 1 : 0);
    // A refused link leaves a status message; an opened one leaves the status empty.
    QCOMPARE(h.statusText(), opened ? QString() : u"公告链接不是网页地址，未打开"_s);
}

QTEST_MAIN(TestWindowNotices)
#include "tst_window_notices.moc"
