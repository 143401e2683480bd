// The publisher page's marker search and decoding on any bytes: every value stands on one line, a notice
// caption holds no "#", and the rotation step over the notices found stays within them.

#include "notices/NoticeBoard.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{

bool crossesLine(const QString &text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\n' || u == u'\r' || u == 0x0b || u == 0x0c || u == 0x85 || u == 0x2028 || u == 0x2029)
            return true;
    }
    return false;
}

bool badValue(const std::optional<QString> &value)
{
    return value && crossesLine(*value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    // The first line of the input plays the Content-Type header, the rest the page.
    const qsizetype split = body.indexOf('\n');
    const QByteArray contentType = split < 0 ? QByteArray() : body.left(split);
    const QString markup = orvane::DecodePage(split < 0 ? body : body.mid(split + 1), contentType);

    const orvane::PublisherPage page = orvane::ReadPublisherMarkers(markup);
    if (badValue(page.pageViews) || badValue(page.visitors) || badValue(page.latestVersion))
        std::abort();
    for (const orvane::NoticeEntry &notice : page.notices)
        if (crossesLine(notice.Caption) || crossesLine(notice.Url) || notice.Caption.contains(u'#'))
            std::abort();

    int index = 0;
    for (qsizetype tick = 0; tick <= page.notices.size() + 1; ++tick) {
        const std::optional<orvane::NoticeEntry> shown = orvane::RotateNotice(page.notices, index);
        if (index < 0 || index > page.notices.size() || (shown && !page.notices.contains(*shown)))
            std::abort();
    }
    (void)orvane::IsSafeNoticeLink(page.notices.isEmpty() ? markup : page.notices.first().Url);
    return 0;
}
