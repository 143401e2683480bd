// The publisher page without the window: its markers, the usage line, the version check, the notice
// rotation tick by tick, the decoding of the page and which notice links may be opened.

#include "notices/NoticeBoard.h"

#include <QTest>

using namespace orvane;
using namespace Qt::StringLiterals;

using OptText = std::optional<QString>;
using Notices = QList<NoticeEntry>;
// Registers the optional-text and notice-list aliases with Qt's meta-type system, so
// QTest::addColumn and QFETCH can carry them as table columns.
Q_DECLARE_METATYPE(OptText)
Q_DECLARE_METATYPE(Notices)

class TestNoticeBoard : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    // Each check is a pair: the _data slot fills a table of named rows, and QTest runs the slot
    // without the suffix once per row, fetching the columns by name.
    void markers_data();
    void markers();
    void usageLine_data();
    void usageLine();
    void versionCheck_data();
    void versionCheck();
    void updateTexts();
    void rotation_data();
    void rotation();
    void decoding_data();
    void decoding();
    void links_data();
    void links();
};

// Each row gives a page text and what ReadPublisherMarkers must find in it. An absent marker is a
// disengaged optional, while a marker with nothing inside is an engaged optional holding an empty
// string.
void TestNoticeBoard::markers_data()
{
    QTest::addColumn<QString>("markup");
    QTest::addColumn<OptText>("pageViews");
    QTest::addColumn<OptText>("visitors");
    QTest::addColumn<OptText>("version");
    QTest::addColumn<Notices>("notices");

    // A disengaged optional, meaning the marker is absent from the page.
    const OptText none;
    // Markers are found inside any surrounding HTML, and notices are kept in page order.
    QTest::newRow("example page")
        << u"<body><p>今日IP[15]</p><p>今日PV[40]</p>\n<b>[最新版本]v3.6[/最新版本]</b>\n"
           "<li>[公告]New dictionary#address-1[/公告]</li><li>[公告]Forum#address-2[/公告]</li></body>"_s
        << OptText(u"40"_s) << OptText(u"15"_s) << OptText(u"v3.6"_s)
        << Notices{{u"New dictionary"_s, u"address-1"_s}, {u"Forum"_s, u"address-2"_s}};
    QTest::newRow("no markers") << u"<html><body>nothing here [公告] 今日IP 15</body></html>"_s << none
                                << none << none << Notices{};
    QTest::newRow("empty page") << QString() << none << none << none << Notices{};
    // Only the first '#' splits a notice, so 'A#B#C' yields caption A and link B#C.
    QTest::newRow("notice holding #")
        << u"[公告]A#B#C[/公告]"_s << none << none << none << Notices{{u"A"_s, u"B#C"_s}};
    // A notice whose text spans a line feed is dropped entirely. Parsing goes on, so the next
    // notice in the same text is still found.
    QTest::newRow("notice across two lines")
        << u"[公告]A#\nB[/公告] [公告]C#D[/公告]"_s << none << none << none << Notices{{u"C"_s, u"D"_s}};
    // A carriage return breaks a marker as a line feed does. So do U+2029 and U+0085 in the next
    // two rows, and each of these rows finds nothing.
    QTest::newRow("notice across a CR line break")
        << u"[公告]A\r#B[/公告]"_s << none << none << none << Notices{};
    QTest::newRow("notice across a paragraph separator")
        << u"[公告]A#\u2029B[/公告]"_s << none << none << none << Notices{};
    QTest::newRow("version across a next-line character")
        << u"[最新版本]v3\u00856[/最新版本]"_s << none << none << none << Notices{};
    // The two counts are read independently, so visitors is found even when the page-view marker
    // is missing.
    QTest::newRow("visitors without page views")
        << u"今日IP[7]"_s << none << OptText(u"7"_s) << none << Notices{};
    // Values are taken raw: entities stay undecoded and surrounding spaces stay, in the counts,
    // the version and the notices alike.
    QTest::newRow("entities kept verbatim, nothing trimmed")
        << u"今日IP[ 1&amp;2 ] [最新版本] v3.5&nbsp;[/最新版本] [公告]&lt;b&gt;#http://x/?a=1&amp;b=2[/公告]"_s
        << none << OptText(u" 1&amp;2 "_s) << OptText(u" v3.5&nbsp;"_s)
        << Notices{{u"&lt;b&gt;"_s, u"http://x/?a=1&amp;b=2"_s}};
    // Trace: the first 今日PV[...] wins, giving 1. 今日IP[]] closes at the first ']', giving an
    // engaged empty value. The version stops at its first closing marker, giving a.
    QTest::newRow("first occurrence, shortest value")
        << u"今日PV[1] 今日PV[2] 今日IP[]] [最新版本]a[/最新版本]b[/最新版本]"_s << OptText(u"1"_s)
        << OptText(QString()) << OptText(u"a"_s) << Notices{};
    // Marker names match case-sensitively, so lower-case pv and ip are not markers.
    QTest::newRow("case-sensitive markers") << u"今日pv[1] 今日ip[2]"_s << none << none << none << Notices{};
    // A '#' at the start or end gives an empty caption or an empty link, and such notices are
    // still kept.
    QTest::newRow("empty caption and link") << u"[公告]#[/公告][公告]x#[/公告]"_s << none << none << none
                                            << Notices{{QString(), QString()}, {u"x"_s, QString()}};
}

// QTEST compares each field of the parsed page against the column of the same name in the current
// row.
void TestNoticeBoard::markers()
{
    QFETCH(QString, markup);
    const PublisherPage page = ReadPublisherMarkers(markup);
    QTEST(page.pageViews, "pageViews");
    QTEST(page.visitors, "visitors");
    QTEST(page.latestVersion, "version");
    QTEST(page.notices, "notices");
}

// The line reports both counts. A missing page-view count leaves its slot empty, and with no
// visitor count the whole line is empty.
void TestNoticeBoard::usageLine_data()
{
    QTest::addColumn<QString>("markup");
    QTest::addColumn<QString>("line");
    QTest::newRow("both counts") << u"今日IP[15]今日PV[40]"_s
                                 << u"【今日使用人数】：15人  【今日累计使用】：40次"_s;
    QTest::newRow("no page views") << u"今日IP[15]"_s << u"【今日使用人数】：15人  【今日累计使用】：次"_s;
    QTest::newRow("no visitors") << u"今日PV[40]"_s << QString();
}

void TestNoticeBoard::usageLine()
{
    QFETCH(QString, markup);
    const PublisherPage page = ReadPublisherMarkers(markup);
    // The page-view count is passed on its own and defaults to an empty string when the marker is
    // absent, which yields the empty slot before 次 in the second row.
    QTEST(UsageLine(page, page.pageViews.value_or(QString())), "line");
}

// Every row compares the page's version against v3.5. A missing marker, given as a disengaged
// optional, is told apart from a value that cannot be read as a version.
void TestNoticeBoard::versionCheck_data()
{
    QTest::addColumn<OptText>("latest");
    QTest::addColumn<UpdateOutcome>("outcome");
    QTest::newRow("no marker") << OptText() << UpdateOutcome::NoMarker;
    QTest::newRow("same") << OptText(u"v3.5"_s) << UpdateOutcome::SameVersion;
    QTest::newRow("newer") << OptText(u"v3.6"_s) << UpdateOutcome::NewerVersion;
    QTest::newRow("older") << OptText(u"v3.4"_s) << UpdateOutcome::OlderVersion;
    // Numbers, not texts: 3.10 comes after 3.9 and 3.5.
    QTest::newRow("two-digit minor") << OptText(u"v3.10"_s) << UpdateOutcome::NewerVersion;
    // Parts are compared left to right as numbers, so the major part decides first: 2 < 3 makes
    // v2.99 older.
    QTest::newRow("older major, bigger minor") << OptText(u"v2.99"_s) << UpdateOutcome::OlderVersion;
    // A missing part counts as zero. So v3.5.1 is newer than v3.5 because 1 > 0, while v3.5.0
    // equals it.
    QTest::newRow("patch on the same") << OptText(u"v3.5.1"_s) << UpdateOutcome::NewerVersion;
    QTest::newRow("trailing zero is the same") << OptText(u"v3.5.0"_s) << UpdateOutcome::SameVersion;
    // A leading zero, a leading blank, and a missing or upper-case 'v' are all tolerated and still
    // compare equal to v3.5.
    QTest::newRow("leading zero") << OptText(u"v3.05"_s) << UpdateOutcome::SameVersion;
    QTest::newRow("leading blank") << OptText(u" v3.5"_s) << UpdateOutcome::SameVersion;
    QTest::newRow("without v") << OptText(u"3.5"_s) << UpdateOutcome::SameVersion;
    QTest::newRow("upper case") << OptText(u"V3.5"_s) << UpdateOutcome::SameVersion;
    // Anything beyond an optional v and dot-separated digits is reported as unknown rather than
    // guessed. That covers empty text, trailing words, markup, an empty part and a number too
    // large for 64 bits.
    QTest::newRow("empty value") << OptText(QString()) << UpdateOutcome::UnknownVersion;
    QTest::newRow("words") << OptText(u"v3.6 beta"_s) << UpdateOutcome::UnknownVersion;
    QTest::newRow("markup") << OptText(u"<a href=\"file:///etc/passwd\">v9.9</a>"_s)
                            << UpdateOutcome::UnknownVersion;
    QTest::newRow("empty part") << OptText(u"v3..6"_s) << UpdateOutcome::UnknownVersion;
    QTest::newRow("beyond 64 bits") << OptText(u"v99999999999999999999"_s) << UpdateOutcome::UnknownVersion;
}

void TestNoticeBoard::versionCheck()
{
    QFETCH(OptText, latest);
    QTEST(CompareVersion(latest, u"v3.5"_s), "outcome");
}

// Both messages embed the version text unchanged at a fixed place.
void TestNoticeBoard::updateTexts()
{
    QCOMPARE(NewVersionStatus(u"v3.6"_s), u"发现有新版本v3.6，建议更新！"_s);
    QCOMPARE(NewVersionQuestion(u"v3.6"_s), u"发现新版本v3.6，是否前往Pellatra下载？"_s);
}

// Rows trace RotateNotice over consecutive ticks, starting from index 0.
void TestNoticeBoard::rotation_data()
{
    QTest::addColumn<Notices>("entries");
    QTest::addColumn<QStringList>("shown");  // per tick: the caption shown, "" for no change
    QTest::addColumn<QList<int>>("indices"); // per tick: NoticeIndex after it

    const Notices three{{u"A"_s, u"a"_s}, {u"B"_s, u"b"_s}, {u"C"_s, u"c"_s}};
    // With no notices nothing is ever shown, and the index stays 0.
    QTest::newRow("none") << Notices{} << QStringList{u""_s, u""_s, u""_s} << QList<int>{0, 0, 0};
    // With one notice the index alternates. Tick 1 shows A and moves to 1. Tick 2 finds the index
    // at the end, returns nothing and resets to 0. Tick 3 shows A again.
    QTest::newRow("one") << Notices{{u"A"_s, u"a"_s}} << QStringList{u"A"_s, u""_s, u"A"_s, u""_s, u"A"_s}
                         << QList<int>{1, 0, 1, 0, 1};
    // With three notices, A, B and C take the index to 1, 2 and 3. The fourth tick returns nothing
    // and resets to 0, then A and B resume, so a full cycle is one tick longer than the list.
    QTest::newRow("three") << three << QStringList{u"A"_s, u"B"_s, u"C"_s, u""_s, u"A"_s, u"B"_s}
                           << QList<int>{1, 2, 3, 0, 1, 2};
}

// index is carried from tick to tick by reference, as a caller would keep it between timer events.
void TestNoticeBoard::rotation()
{
    QFETCH(Notices, entries);
    QFETCH(QStringList, shown);
    QFETCH(QList<int>, indices);
    int index = 0;
    for (int tick = 0; tick < shown.size(); ++tick) {
        const std::optional<NoticeEntry> entry = RotateNotice(entries, index);
        QCOMPARE(entry.has_value(), !shown[tick].isEmpty());
        if (entry) {
            QCOMPARE(entry->Caption, shown[tick]);
            // Each row's link is its caption in lower case, so one column checks both fields.
            QCOMPARE(entry->Url, shown[tick].toLower());
        }
        QCOMPARE(index, indices[tick]);
    }
}

// Rows fix DecodePage's charset choice. The header's charset comes first, then a meta tag in the
// body, and UTF-8 when neither names a charset or the name is not recognised.
void TestNoticeBoard::decoding_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QString>("markup");

    const QString text = u"[公告]é#x[/公告]"_s;
    QTest::newRow("no charset: UTF-8") << text.toUtf8() << QByteArray("text/html") << text;
    QTest::newRow("no header at all") << text.toUtf8() << QByteArray() << text;
    // A lone byte E9 is é in Latin-1 but invalid in UTF-8, so the expected text shows which
    // charset was used.
    QTest::newRow("header names Latin-1")
        << QByteArray("caf\xe9") << QByteArray("text/html; charset=ISO-8859-1") << u"café"_s;
    // The charset parameter matches case-insensitively and may be quoted.
    QTest::newRow("header quoted, upper case")
        << QByteArray("caf\xe9") << QByteArray("text/html; CHARSET=\"iso-8859-1\"") << u"café"_s;
    QTest::newRow("meta charset") << QByteArray("<meta charset=\"iso-8859-1\">caf\xe9")
                                  << QByteArray("text/html") << u"<meta charset=\"iso-8859-1\">café"_s;
    QTest::newRow("meta http-equiv")
        << QByteArray("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">\xe9")
        << QByteArray() << u"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">é"_s;
    // C3 A9 is é in UTF-8, while Latin-1 would give two characters. So this row shows the header's
    // charset overriding the meta tag.
    QTest::newRow("header wins over meta")
        << QByteArray("<meta charset=iso-8859-1>\xc3\xa9") << QByteArray("text/html; charset=utf-8")
        << u"<meta charset=iso-8859-1>é"_s;
    QTest::newRow("unknown charset: UTF-8")
        << text.toUtf8() << QByteArray("text/html; charset=no-such-charset") << text;
}

void TestNoticeBoard::decoding()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    QTEST(DecodePage(body, contentType), "markup");
}

// Only http and https links with a host are accepted, whatever the case of the scheme. File,
// javascript and ftp links, bare paths, relative names, UNC shares and the empty text are all
// refused.
void TestNoticeBoard::links_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("safe");
    QTest::newRow("https") << u"https://www.pellatra.example/news.html"_s << true;
    QTest::newRow("http with port") << u"http://127.0.0.1:8080/a?b=c"_s << true;
    QTest::newRow("upper-case scheme") << u"HTTPS://example.org/"_s << true;
    QTest::newRow("file") << u"file:///etc/passwd"_s << false;
    QTest::newRow("javascript") << u"javascript:alert(1)"_s << false;
    QTest::newRow("local path") << u"/usr/bin/xterm"_s << false;
    QTest::newRow("windows program") << u"C:\\Windows\\system32\\calc.exe"_s << false;
    QTest::newRow("relative") << u"news.html"_s << false;
    QTest::newRow("no host") << u"http:///path"_s << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("ftp") << u"ftp://example.org/"_s << false;
    QTest::newRow("smb share") << u"\\\\server\\share\\x.exe"_s << false;
}

void TestNoticeBoard::links()
{
    QFETCH(QString, url);
    QTEST(IsSafeNoticeLink(url), "safe");
}

// Runs the test class without creating a GUI application object.
QTEST_GUILESS_MAIN(TestNoticeBoard)
#include "tst_notice_board.moc"
