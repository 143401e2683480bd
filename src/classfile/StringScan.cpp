#include "classfile/StringScan.h"

#include "classfile/StringCodec.h"

#include <cstring>
#include <string_view>

namespace orvane {
namespace {

// Texts that mark package names, method descriptors and resource names rather than display text.
constexpr std::string_view kRejected[] = {
    "java", ";)", "init>", "(II)", "(I)", "()", "III)", ".name", ".lang", ".png", ")V",
};

bool looksLikeDisplayText(std::string_view s)
{
    if (s.find('\0') != std::string_view::npos || s.find('\x01') != std::string_view::npos)
        return false;
    for (const std::string_view bad : kRejected) {
        if (s.find(bad) != std::string_view::npos)
            return false;
    }
    return true;
}

} // namespace

QList<StringEntry> ScanClassStrings(const HexImage &image)
{
    // A direct scan over the bytes finds what the pattern "01 00 (.{2}?)" finds over the hex text:
    // every match starts on a byte boundary, so the matches are the byte runs 01 00 L, left to right,
    // each next search resuming right after L.
    QList<StringEntry> entries;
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
        const std::string_view text(data + first, size_t(available));
        if (!looksLikeDisplayText(text))
            continue;
        StringEntry entry;
        entry.Text = DecodeModifiedUtf8(QByteArrayView(text.data(), text.size()));
        entry.Length = length;
        entry.Position = HexPositionOf(at + 2);
        entry.OpenedOffset = first;
        entry.OpenedLength = int(available);
        const bool last = entry.Text == u"RGMCP";
        entries.append(std::move(entry));
        if (last)
            break;
    }
    return entries;
}

} // namespace orvane
