#pragma once
// The publisher page without the window: the markers of its markup (usage counts, latest version,
// notices), the usage line and update texts built from them, the notice rotation step, how the page's
// bytes become markup, and which notice links may be opened.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace orvane
{

struct NoticeEntry {
    QString Caption; // shown in the notice label
    QString Url;     // opened by a click while the notice is shown

    bool operator==(const NoticeEntry &) const = default;
};

// What the markers of one page yield; a marker that is missing leaves its field empty (nullopt).
struct PublisherPage {
    std::optional<QString> pageViews;     // 今日PV[...]
    std::optional<QString> visitors;      // 今日IP[...]
    std::optional<QString> latestVersion; // [最新版本]...[/最新版本]
    QList<NoticeEntry> notices;           // every [公告]caption#url[/公告], in page order
};

// Searches the markup for the markers. Each marker stands on one line: "." crosses no line break of any
// kind. Values are verbatim: no entity is decoded, nothing trimmed.
PublisherPage ReadPublisherMarkers(const QString &markup);

// The usage line of the status line; empty when the page had no visitor marker.
QString UsageLine(const PublisherPage &page, const QString &todayPageViews);

enum class UpdateOutcome {
    NoMarker,       // the page names no version
    SameVersion,    // the page names this version
    NewerVersion,   // the page names a later version: the only one offered as an update
    OlderVersion,   // the page lags behind this version
    UnknownVersion, // the page's version is no dotted number
};
// Versions are dotted numbers, "v" or "V" before them and blanks around them allowed ("v3.5", "3.10"),
// compared number by number as numbers, missing numbers counting as 0 ("3.5" is "3.5.0").
UpdateOutcome CompareVersion(const std::optional<QString> &latestVersion, const QString &ownVersion);
QString NewVersionStatus(const QString &latestVersion);
QString NewVersionQuestion(const QString &latestVersion);

// One tick of the rotation over `entries`: the notice to show now, if any; `index` moves on (or back to
// 0 after the last notice, on a tick that shows nothing new).
std::optional<NoticeEntry> RotateNotice(const QList<NoticeEntry> &entries, int &index);

// The markup of an answer: the body decoded by the charset the Content-Type header names, else by the
// one a <meta> of the page names, else as UTF-8. An unknown charset is read as UTF-8.
QString DecodePage(const QByteArray &body, const QByteArray &contentType);

// Whether a notice's link may be handed to the browser: only an absolute http or https address with a
// host. Anything else (file:, javascript:, a path, a program) is not opened.
bool IsSafeNoticeLink(const QString &url);

} // namespace orvane
