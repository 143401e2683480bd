// The web translation: the encoded text, the exact request the service gets, and what is taken from
// its answer, against a server of the test's own on 127.0.0.1.

#include "LoopbackServer.h"
#include "TestSupport.h"
#include "aids/WebTranslation.h"
#include "net/TranslationRequest.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace orvane;
using namespace orvane::test;
using namespace Qt::StringLiterals;

namespace
{

// Fixed suffix every request carries after the text, with source en and target zh_cn as the tests
// pass them.
const QString kQueryTail = u"&hl=zh_cn&sl=en&tl=zh_cn&ie=UTF-8&oe=UTF-8&multires=1&ssel=0&tsel=0&sc=1"_s;

// Options with a time limit (10 s by default, 1 s in failures) and the answer size cap
// kTranslationAnswerLimit.
WebOptions shortOptions(int ms = 10000)
{
    WebOptions options;
    options.timeout = std::chrono::milliseconds(ms);
    options.maxBytes = kTranslationAnswerLimit;
    return options;
}

} // namespace

class TestWebTranslation : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void percentEncode_data();
    void percentEncode();
    void requestTarget_data();
    void requestTarget();
    void answer_data();
    void answer();
    void answerOfManyBracketsIsQuick();
    void serverAnswers_data();
    void serverAnswers();
    void failures_data();
    void failures();
    void cli_data();
    void cli();
};

void TestWebTranslation::percentEncode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("encoded");
    // Every UTF-8 byte becomes %XX with upper-case hex, letters included. 中 becomes its three
    // UTF-8 bytes.
    QTest::newRow("letters") << u"abc"_s << u"%61%62%63"_s;
    QTest::newRow("blank") << u" "_s << u"%20"_s;
    QTest::newRow("words") << u"Hello world"_s << u"%48%65%6C%6C%6F%20%77%6F%72%6C%64"_s;
    QTest::newRow("Chinese") << u"中"_s << u"%E4%B8%AD"_s;
    // Empty text encodes to an empty string.
    QTest::newRow("empty") << QString() << QString();
}

void TestWebTranslation::percentEncode()
{
    QFETCH(QString, text);
    QFETCH(QString, encoded);
    QCOMPARE(PercentEncodeUtf8(text), encoded);
}

void TestWebTranslation::requestTarget_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("encoded");
    QTest::addColumn<QString>("sent"); // Qt's URL sends letters and digits as themselves (RFC 3986 6.2.2.2)
    QTest::newRow("Iron Sword") << u"Iron Sword"_s << u"%49%72%6F%6E%20%53%77%6F%72%64"_s
                                << u"Iron%20Sword"_s;
    QTest::newRow("blanks only") << u"   "_s << u"%20%20%20"_s << u"%20%20%20"_s;
    QTest::newRow("reserved characters")
        << u"a&b=c#d?"_s << u"%61%26%62%3D%63%23%64%3F"_s << u"a%26b%3Dc%23d%3F"_s;
    QTest::newRow("Chinese") << u"铁剑"_s << u"%E9%93%81%E5%89%91"_s << u"%E9%93%81%E5%89%91"_s;
}

void TestWebTranslation::requestTarget()
{
    QFETCH(QString, text);
    QFETCH(QString, encoded);
    QFETCH(QString, sent);
    const QString root = u"http://127.0.0.1:1"_s;
    // The built URL carries the fully encoded text between the fixed prefix and kQueryTail.
    QCOMPARE(TranslationRequestUrl(root, text, u"en", u"zh_cn"),
             root + u"/translate_a/t?client=t&text="_s + encoded + kQueryTail);

    // The second half checks what actually arrives on the wire, as recorded by the loopback
    // server.
    LoopbackServer server;
    QVERIFY(server.listening());
    // A minimal body that FindTranslationInAnswer accepts, so the request counts as answered.
    server.body = "[[[\"x\",";
    const TranslationResult result =
        RequestTranslation(server.root(), text, u"en"_s, u"zh_cn"_s, shortOptions());
    QVERIFY2(result.answered, qPrintable(result.error));
    // Exactly one request reaches the server.
    QCOMPARE(server.targets.size(), 1);
    // On the wire, letters and digits arrive as themselves, while blanks and reserved characters
    // stay percent-encoded.
    QCOMPARE(QString::fromLatin1(server.targets.first()),
             u"/translate_a/t?client=t&text="_s + sent + kQueryTail);
}

void TestWebTranslation::answer_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("translation"); // "-" for none
    // The translation is the first quoted string after the opening brackets, and later segments
    // are ignored.
    QTest::newRow("one segment") << QByteArray("[[[\"铁剑\",\"Iron Sword\",null]]]") << u"铁剑"_s;
    QTest::newRow("several segments, first taken")
        << QByteArray("[[[\"第一。\",\"First.\"],[\"第二\",\"Second\"]]]") << u"第一。"_s;
    // The translation is a JSON string: its escapes are decoded, and an escaped quote does not end it.
    QTest::newRow("escaped quote") << QByteArray(R"([[["他说\"好\",吗",")") << u"他说\"好\",吗"_s;
    QTest::newRow("unicode escape") << QByteArray(R"([[["\u003d",)") << u"="_s;
    QTest::newRow("escapes and quotes") << QByteArray(R"([[["\u003d\"好\",",)") << u"=\"好\","_s;
    QTest::newRow("backslash, slash, line feed, tab")
        << QByteArray(R"([[["a\\b\/c\nd\te",)") << u"a\\b/c\nd\te"_s;
    QTest::newRow("backslash before the closing quote") << QByteArray(R"([[["C:\\",)") << u"C:\\"_s;
    QTest::newRow("surrogate pair") << QByteArray(R"([[["\ud83d\ude00!",)") << u"\U0001F600!"_s;
    QTest::newRow("NUL escape") << QByteArray(R"([[["a\u0000b",)") << u"a\u0000b"_s;
    QTest::newRow("raw control character") << QByteArray("[[[\"a\x01"
                                                         "b\",")
                                           << u"a\u0001b"_s;
    // An escape JSON does not define, or a high surrogate without its low half, yields no
    // translation at all rather than part of one.
    QTest::newRow("unknown escape") << QByteArray(R"([[["a\qb",)") << u"-"_s;
    QTest::newRow("half a surrogate pair") << QByteArray(R"([[["\ud83d",)") << u"-"_s;
    // When a candidate string is not followed by a comma, the search moves on to a later [[["
    // start.
    QTest::newRow("quote without comma, later string") << QByteArray(R"([[["a"] [[["b",)") << u"b"_s;
    // A match must lie on one line. A backslash before a real line feed, a line feed, CR or U+2028
    // inside the string each end the candidate.
    QTest::newRow("escaped line break ends the line") << QByteArray("[[[\"a\\\nb\",") << u"-"_s;
    QTest::newRow("translation on a later line") << QByteArray("[[[\"\n铁剑\",") << u"-"_s;
    QTest::newRow("CR breaks the line") << QByteArray("[[[\"a\rb\",") << u"-"_s;
    QTest::newRow("U+2028 breaks the line") << QByteArray("[[[\"a\xE2\x80\xA8"
                                                          "b\",")
                                            << u"-"_s;
    // A failed line does not end the search, and a later line can still match.
    QTest::newRow("later line matches") << QByteArray("[[[\"a\n[[[\"b\",") << u"b"_s;
    QTest::newRow("no brackets") << QByteArray("<html>Error 500</html>") << u"-"_s;
    // An empty string is a found but empty translation, unlike the "-" rows where nothing is
    // found.
    QTest::newRow("empty translation") << QByteArray("[[[\"\",") << QString();
    // An invalid byte inside the string decodes to U+FFFD instead of failing the match.
    QTest::newRow("invalid UTF-8") << QByteArray("[[[\"\xFF\",") << u"\uFFFD"_s;
}

void TestWebTranslation::answer()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, translation);
    const std::optional<QString> found = FindTranslationInAnswer(answer);
    if (translation == u"-")
        QVERIFY(!found);
    else
        QCOMPARE(found.value_or(u"-"_s), translation);
}

void TestWebTranslation::answerOfManyBracketsIsQuick()
{
    // Each start fails on the same long line; tried one by one from every start, this takes hours.
    const QByteArray line = QByteArray("[[[\"").repeated(1 << 19);
    // 1 << 19 gives 524288 repetitions of the four-byte start, 2 MiB on one line, with no match.
    QVERIFY(!FindTranslationInAnswer(line));
    // Adding a good line after the long failed one proves the search still reaches and parses it.
    QCOMPARE(FindTranslationInAnswer(QByteArray(line + "\n[[[\"end\",")), std::optional<QString>(u"end"_s));
}

void TestWebTranslation::serverAnswers_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("translation"); // "-" for none
    QTest::newRow("200") << 200 << QByteArray("[[[\"铁剑\",\"Iron Sword\"]]]") << u"铁剑"_s;
    QTest::newRow("unchanged") << 200 << QByteArray("[[[\"Iron Sword\",\"Iron Sword\"]]]") << u"Iron Sword"_s;
    // 8 MiB of filler after a match: the answer is cut at the size limit, and the translation at
    // its start is still found.
    QByteArray huge = "[[[\"大\",";
    huge += QByteArray(8 * 1024 * 1024, 'x');
    QTest::newRow("huge answer, cut") << 200 << huge << u"大"_s;
    // Here the match lies past the filler, beyond the cut, so nothing is found although the
    // request still counts as answered.
    QTest::newRow("huge answer, match beyond the cut")
        << 200 << QByteArray(8 * 1024 * 1024, 'x') + "[[[\"远\"," << u"-"_s;
}

void TestWebTranslation::serverAnswers()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, translation);
    LoopbackServer server;
    server.status = status;
    server.body = body;
    const TranslationResult result =
        RequestTranslation(server.root(), u"Iron Sword"_s, u"en"_s, u"zh_cn"_s, shortOptions());
    // answered and translation are separate: a reply can be answered yet carry no translation.
    QVERIFY2(result.answered, qPrintable(result.error));
    if (translation == u"-")
        QVERIFY(!result.translation);
    else
        QCOMPARE(result.translation.value_or(u"-"_s), translation);
}

void TestWebTranslation::failures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("never answers") << u"silent"_s << u"没有应答"_s;
    QTest::newRow("connection refused") << u"refused"_s << u"无法连接翻译服务"_s;
    // An error page is no translation, even one that looks like it.
    QTest::newRow("500 whose body matches") << u"500"_s << u"翻译服务返回了错误：HTTP 500"_s;
    QTest::newRow("404 page") << u"404"_s << u"翻译服务返回了错误：HTTP 404"_s;
    QTest::newRow("empty translation") << u"empty"_s << u"翻译服务返回的译文为空"_s;
    QTest::newRow("answer shorter than announced") << u"short"_s << u"翻译服务的应答不完整"_s;
    QTest::newRow("local file as the root") << u"file"_s << u"WebAddresses/TranslationServiceRoot"_s;
    // A header without end: the time limit still ends the request, and ending it does not wait for
    // the server to stop.
    QTest::newRow("endless header") << u"endless"_s << u"没有应答"_s;
}

void TestWebTranslation::failures()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    // Held by pointer so the refused case can destroy the server and close its port before the
    // request is sent.
    auto server = std::make_unique<LoopbackServer>();
    std::unique_ptr<EndlessHeaderServer> endless;
    // The root is read before any reset, so the refused case still aims at the port that was just
    // closed.
    QString root = server->root();
    QTemporaryDir folder;
    server->silent = kind == u"silent";
    if (kind == u"refused") {
        server.reset(); // the port is free again: nothing listens there
    } else if (kind == u"500" || kind == u"404") {
        server->status = kind.toInt();
        // A 500 whose body would parse as a translation checks that the HTTP status decides before
        // the body.
        server->body = kind == u"500" ? QByteArray("[[[\"坏\",") : QByteArray("<html>not found</html>");
    } else if (kind == u"empty") {
        server->body = "[[[\"\",\"Iron Sword\"]]]";
    } else if (kind == u"short") {
        server->body = "[[[\"铁剑\",";
        // The announced length of 100 exceeds the bytes sent, so the reply ends short of its
        // Content-Length.
        server->announcedLength = 100;
    } else if (kind == u"file") {
        // What the request would read there if a local file were taken.
        QVERIFY(QDir(folder.path()).mkpath(u"translate_a"_s));
        QVERIFY(writeFile(folder.filePath(u"translate_a/t"_s), "[[[\"秘密\","));
        // A file: URL as the root must be refused. The error names the
        // WebAddresses/TranslationServiceRoot setting, and the planted answer file is never read.
        root = QUrl::fromLocalFile(folder.path()).toString();
    } else if (kind == u"endless") {
        endless = std::make_unique<EndlessHeaderServer>();
        // The endless-header server replaces the root. The regular server stays alive but receives
        // nothing.
        root = endless->root();
    }
    QElapsedTimer clock;
    clock.start();
    // A one-second limit keeps the silent and endless cases short.
    const TranslationResult result =
        RequestTranslation(root, u"Iron Sword"_s, u"en"_s, u"zh_cn"_s, shortOptions(1000));
    // Qt waits five seconds for a connection that still reads when its manager goes; the request must
    // not. The margin is wide for a loaded machine.
    QVERIFY2(clock.elapsed() < 4000, qPrintable(QString::number(clock.elapsed())));
    // Each failure leaves the result unanswered, with no translation and an error containing the
    // expected reason.
    QVERIFY(!result.answered);
    QVERIFY(!result.translation);
    QVERIFY2(result.error.contains(reason), qPrintable(result.error));
}

void TestWebTranslation::cli_data()
{
    QTest::addColumn<QByteArray>("body"); // empty: nothing listens
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QString>("err");
    QTest::newRow("translated") << QByteArray("[[[\"铁剑\",") << 0 << QByteArray("铁剑\n") << QString();
    // On the command line, a translation equal to the source text counts as a failure with exit
    // code 1, unlike serverAnswers' "unchanged" row.
    QTest::newRow("unchanged") << QByteArray("[[[\"Iron Sword\",") << 1 << QByteArray() << u"翻译失败"_s;
    QTest::newRow("no answer") << QByteArray() << 1 << QByteArray() << u"无法连接翻译服务"_s;
    QTest::newRow("empty translation") << QByteArray("[[[\"\",") << 1 << QByteArray() << u"译文为空"_s;
    // A NUL in the translation does not cut what is printed.
    QTest::newRow("NUL in the translation")
        << QByteArray(R"([[["铁\u0000剑",)") << 0 << QByteArray("铁\0剑\n", 8) << QString();
}

void TestWebTranslation::cli()
{
    QFETCH(QByteArray, body);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, out);
    QFETCH(QString, err);
    auto server = std::make_unique<LoopbackServer>();
    server->body = body;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The tool is pointed at the loopback server through its environment.
    environment.insert(u"ORVANE_URL_TRANSLATIONSERVICEROOT"_s, server->root());
    // For the "no answer" row the root is taken first and the server then destroyed, so the tool
    // meets a closed port.
    if (body.isEmpty())
        server.reset();
    // The server answers from this thread's events, so the tool is waited for with them running.
    QProcess cli;
    cli.setProcessEnvironment(environment);
    cli.start(QStringLiteral(ORVANE_CLI_PATH), {u"translate"_s, u"Iron Sword"_s});
    QVERIFY(cli.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(cli.state() == QProcess::NotRunning, 120000);
    // Exit code 0 for a printed translation, 1 for each failure row.
    QCOMPARE(cli.exitCode(), exitCode);
    // For the NUL row the expected 8 bytes are 铁 (3), NUL (1), 剑 (3) and the line feed (1).
    QCOMPARE(cli.readAllStandardOutput(), out);
    QVERIFY(QString::fromUtf8(cli.readAllStandardError()).contains(err));
    // When a server was kept, the tool must have sent it exactly one request.
    if (server)
        QCOMPARE(server->targets.size(), 1);
}

QTEST_GUILESS_MAIN(TestWebTranslation)
#include "tst_web_translation.moc"
