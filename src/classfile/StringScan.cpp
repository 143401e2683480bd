#include "classfile/StringScan.h"

#include "classfile/StringCodec.h"

#include <array>
#include <cstring>
#include <string_view>
#include <vector>

namespace orvane
{
namespace
{

// Texts that mark package names, method descriptors and resource names rather than display text:
// 'java', ';)', 'init>', '(II)', '(I)', '()', 'III)', '.name', '.lang', '.png', ')V', and the bytes
// 00 and 01. Each of them holds one of the bytes 00 01 j ) > . at a fixed place, and those bytes are
// rare in display text, so one pass stops only at them and looks around for the whole texts there.
constexpr auto kAnchors = [] {
    std::array<bool, 256> anchors{};
    for (const char c : std::string_view("\0\x01j)>.", 6))
        anchors[static_cast<unsigned char>(c)] = true;
    return anchors;
}();

// True when `text` starts `back` bytes before `p`, all of it between `begin` and `end`.
bool standsAt(const char *begin, const char *end, const char *p, ptrdiff_t back, std::string_view text)
{
    return p - begin >= back && end - (p - back) >= ptrdiff_t(text.size()) &&
           std::memcmp(p - back, text.data(), text.size()) == 0;
}

bool looksLikeDisplayText(const char *begin, const char *end)
{
    for (const char *p = begin; p < end; ++p) {
        if (!kAnchors[static_cast<unsigned char>(*p)])
            continue;
        switch (*p) {
        case 'j':
            if (standsAt(begin, end, p, 0, "java"))
                return false;
            break;
        case ')':
            if (standsAt(begin, end, p, 1, ";)") || standsAt(begin, end, p, 1, "()") ||
                standsAt(begin, end, p, 2, "(I)") || standsAt(begin, end, p, 3, "(II)") ||
                standsAt(begin, end, p, 3, "III)") || standsAt(begin, end, p, 0, ")V"))
                return false;
            break;
        case '>':
            if (standsAt(begin, end, p, 4, "init>"))
                return false;
            break;
        case '.':
            if (standsAt(begin, end, p, 0, ".name") || standsAt(begin, end, p, 0, ".lang") ||
                standsAt(begin, end, p, 0, ".png"))
                return false;
            break;
        default: // 00 or 01
            return false;
        }
    }
    return true;
}

} // namespace

QList<StringEntry> ScanClassStrings(const HexImage &image)
{
    // A direct scan over the bytes finds what the pattern "01 00 (.{2}?)" finds over the hex text:
    // every match starts on a byte boundary, so the matches are the byte runs 01 00 L, left to right,
    // each next search resuming right after L. The accepted runs are gathered first, so the table is
    // built at its final size instead of growing entry by entry.
    struct Found {
        qsizetype first; // offset of the string's first byte
        int length;      // L
        int available;   // bytes of it before the end of the file
    };
    std::vector<Found> found;
    const QByteArray &bytes = image.bytes();
    const char *data = bytes.constData();
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    while (i + 2 < size) {
        const void *hit = std::memchr(data + i, 0x01, size_t(size - 2 - i));
        if (!hit)
            break;
        const qsizetype at = static_cast<const char *>(hit) - data;
        if (data[at + 1] != 0) {
            i = at + 1;
            continue;
        }
        const int length = static_cast<unsigned char>(data[at + 2]);
        const qsizetype first = at + 3;
        i = first; // the next search starts right after the length byte
        if (length <= 1)
            continue;
        const qsizetype available = std::min<qsizetype>(length, size - first);
        if (!looksLikeDisplayText(data + first, data + first + available))
            continue;
        found.push_back({first, length, int(available)});
        // Only the bytes of "RGMCP" decode to the text RGMCP: nothing else gives ASCII letters.
        if (std::string_view(data + first, size_t(available)) == "RGMCP")
            break;
    }

    QList<StringEntry> entries(qsizetype(found.size()));
    for (size_t k = 0; k < found.size(); ++k) {
        const Found &f = found[k];
        StringEntry &entry = entries[qsizetype(k)];
        entry.Text = DecodeModifiedUtf8(QByteArrayView(data + f.first, f.available));
        entry.Length = f.length;
        entry.Position = HexPositionOf(f.first - 1);
        entry.OpenedOffset = f.first;
        entry.OpenedLength = f.available;
    }
    return entries;
}

} // namespace orvane
