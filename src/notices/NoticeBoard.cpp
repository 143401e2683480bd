/*
 * Reads the publisher page. DecodePage turns its bytes into a string using the charset from the
 * header, then from a <meta> tag, then UTF-8. ReadPublisherMarkers pulls the marker values and
 * notices out with regexes, and CompareVersion checks the version marker against the program's own
 * version, number by number. RotateNotice keeps its place in an index the caller owns, so the same
 * int must be passed on every tick. Each pattern is a function-local static, built once on first
 * use.
 */
#include "notices/NoticeBoard.h"

#include "common/WebAddresses.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

#include <algorithm>

namespace orvane
{

namespace
{

// (*ANY): every kind of line break ends a line, so "." never crosses one (CR, LF, CRLF, NEL, LS, PS...).
const QRegularExpression &pageViewsPattern()
{
    // The capture is lazy, so the first ']' after the opening ends the value; with two such
    // markers on a page only the first is read.
    static const QRegularExpression re(QStringLiteral("(*ANY)今日PV\\[(.*?)\\]"));
    return re;
}
const QRegularExpression &visitorsPattern()
{
    static const QRegularExpression re(QStringLiteral("(*ANY)今日IP\\[(.*?)\\]"));
    return re;
}
const QRegularExpression &versionPattern()
{
    static const QRegularExpression re(QStringLiteral("(*ANY)\\[最新版本\\](.*?)\\[/最新版本\\]"));
    return re;
}
const QRegularExpression &noticePattern()
{
    // The caption runs to the first '#', so it can hold none; the URL runs from there to the
    // closing tag, so a '#' inside the URL stays part of it.
    static const QRegularExpression re(QStringLiteral("(*ANY)\\[公告\\](.*?)#(.*?)\\[/公告\\]"));
    return re;
}

std::optional<QString> firstValue(const QRegularExpression &re, const QString &markup)
{
    // Only the first match counts, and an empty bracket yields an empty string, not nullopt.
    const QRegularExpressionMatch match = re.match(markup);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

// The charset parameter of a Content-Type value, or of the content attribute of a <meta http-equiv>.
QByteArray charsetParameter(const QByteArray &value)
{
    // The token stops at the first character outside letters, digits and ._:-, so a quote or ';'
    // ends it: text/html; charset="GBK" gives GBK.
    static const QRegularExpression re(QStringLiteral("charset\\s*=\\s*[\"']?([A-Za-z0-9._:-]+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    // Latin-1 maps each byte to one character, so the pattern sees the raw bytes whatever their
    // real encoding.
    const QRegularExpressionMatch match = re.match(QString::fromLatin1(value));
    return match.hasMatch() ? match.captured(1).toLatin1() : QByteArray();
}

QByteArray metaCharset(const QByteArray &body)
{
    // A page names its charset near its start; the first few KiB are enough to find it.
    const QByteArray head = body.left(4096);
    static const QRegularExpression re(QStringLiteral("<meta\\b[^>]*>"),
                                       QRegularExpression::CaseInsensitiveOption);
    // Whole <meta ...> tags are tested in page order and the first one carrying a charset wins, so
    // both the charset attribute and the http-equiv content form are found.
    QRegularExpressionMatchIterator it = re.globalMatch(QString::fromLatin1(head));
    while (it.hasNext()) {
        const QByteArray charset = charsetParameter(it.next().captured(0).toLatin1());
        if (!charset.isEmpty())
            return charset;
    }
    return {};
}

} // namespace

PublisherPage ReadPublisherMarkers(const QString &markup)
{
    PublisherPage page;
    page.pageViews = firstValue(pageViewsPattern(), markup);
    page.visitors = firstValue(visitorsPattern(), markup);
    page.latestVersion = firstValue(versionPattern(), markup);
    // Each search starts after the end of the previous occurrence.
    QRegularExpressionMatchIterator it = noticePattern().globalMatch(markup);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        page.notices.append({match.captured(1), match.captured(2)});
    }
    return page;
}

QString UsageLine(const PublisherPage &page, const QString &todayPageViews)
{
    // Only the visitor marker decides; the page-view figure comes from the caller, not from
    // page.pageViews.
    if (!page.visitors)
        return {};
    return QStringLiteral("【今日使用人数】：") + *page.visitors + QStringLiteral("人  【今日累计使用】：") +
           todayPageViews + QStringLiteral("次");
}

namespace
{

// The numbers of a version text, or nothing when it is not a dotted number. A number too big for 64 bits
// is no version either.
std::optional<QList<quint64>> versionNumbers(QStringView text)
{
    text = text.trimmed();
    // Only one leading v is dropped: "vv1" leaves "v1", which then fails the digit test.
    if (text.startsWith(u'v') || text.startsWith(u'V'))
        text = text.sliced(1);
    QList<quint64> numbers;
    // Splitting keeps empty parts, so "3..5", ".5" and an empty text each have an empty part and
    // are rejected.
    for (const QStringView part : text.split(u'.')) {
        const bool digitsOnly = !part.isEmpty() && std::all_of(part.cbegin(), part.cend(), [](QChar c) {
            return c >= u'0' && c <= u'9';
        });
        bool ok = false;
        // Only pure digits reach toULongLong, so signs, blanks and hex are refused; ok turns false
        // on overflow, as with twenty nines.
        const quint64 number = digitsOnly ? part.toULongLong(&ok) : 0;
        if (!ok)
            return std::nullopt;
        numbers.append(number);
    }
    return numbers;
}

} // namespace

UpdateOutcome CompareVersion(const std::optional<QString> &latestVersion, const QString &ownVersion)
{
    if (!latestVersion)
        return UpdateOutcome::NoMarker;
    const std::optional<QList<quint64>> latest = versionNumbers(*latestVersion);
    const std::optional<QList<quint64>> own = versionNumbers(ownVersion);
    if (!latest || !own)
        return UpdateOutcome::UnknownVersion;
    // Missing positions read as 0: latest 3.10 against own 3.9 finds 3 = 3, then 10 > 9, giving
    // NewerVersion; 3.5 against 3.5.0 runs to the end and gives SameVersion.
    for (qsizetype i = 0; i < std::max(latest->size(), own->size()); ++i) {
        const quint64 a = latest->value(i, 0), b = own->value(i, 0);
        if (a != b)
            return a > b ? UpdateOutcome::NewerVersion : UpdateOutcome::OlderVersion;
    }
    return UpdateOutcome::SameVersion;
}

QString NewVersionStatus(const QString &latestVersion)
{
    return QStringLiteral("发现有新版本") + latestVersion + QStringLiteral("，建议更新！");
}

QString NewVersionQuestion(const QString &latestVersion)
{
    return QStringLiteral("发现新版本") + latestVersion + QStringLiteral("，是否前往Pellatra下载？");
}

std::optional<NoticeEntry> RotateNotice(const QList<NoticeEntry> &entries, int &index)
{
    // An empty list leaves the index untouched.
    if (entries.isEmpty())
        return std::nullopt;
    // With two entries and index 0, successive ticks show entry 0, entry 1, nothing (index back to
    // 0), then entry 0 again; a negative index also resets without showing anything.
    if (index >= 0 && index < entries.size())
        return entries.at(index++);
    index = 0;
    return std::nullopt;
}

QString DecodePage(const QByteArray &body, const QByteArray &contentType)
{
    // The header's charset takes precedence, and the body is scanned only when the header names
    // none.
    QByteArray charset = charsetParameter(contentType);
    if (charset.isEmpty())
        charset = metaCharset(body);
    QStringDecoder decoder(charset.isEmpty() ? QByteArray("UTF-8") : charset,
                           QStringDecoder::Flag::Stateless);
    // An unknown name such as charset=foo gives an invalid decoder, which is replaced by UTF-8.
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8);
    return decoder.decode(body);
}

bool IsSafeNoticeLink(const QString &url)
{
    // StrictMode makes a malformed address fail to parse instead of being repaired; the scheme and
    // host rule is IsWebUrl's.
    return IsWebUrl(QUrl(url, QUrl::StrictMode));
}

} // namespace orvane
