#include "classfile/StringCodec.h"

#include "common/AsciiText.h"

#include <iterator>

namespace orvane
{
namespace
{

constexpr char16_t kReplacement = 0xFFFD;

bool isContinuation(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

} // namespace

QString DecodeModifiedUtf8(QByteArrayView bytes)
{
    // Most class strings are ASCII, which the Latin-1 conversion widens many bytes at a time.
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    // No sequence gives more UTF-16 units than it has bytes. A string up to the longest one the scan
    // lists is decoded on the stack and copied once at its exact size; a longer one in place.
    char16_t stack[256];
    QString large;
    char16_t *begin = stack;
    if (bytes.size() > qsizetype(std::size(stack))) {
        large = QString(bytes.size(), Qt::Uninitialized);
        begin = reinterpret_cast<char16_t *>(large.data());
    }
    char16_t *dst = begin;
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            *dst++ = b;
            ++i;
            continue;
        }
        // Two bytes: C2..DF xx, plus C0 80 for U+0000.
        if (b >= 0xC0 && b <= 0xDF) {
            if (i + 1 < n && isContinuation(p[i + 1]) && (b >= 0xC2 || (b == 0xC0 && p[i + 1] == 0x80))) {
                *dst++ = char16_t(((b & 0x1F) << 6) | (p[i + 1] & 0x3F));
                i += 2;
                continue;
            }
        } else if (b >= 0xE0 && b <= 0xEF) {
            // Three bytes, surrogates included: each is one UTF-16 unit, so a pair forms its character.
            const unsigned char min2 = b == 0xE0 ? 0xA0 : 0x80;
            if (i + 2 < n && p[i + 1] >= min2 && p[i + 1] <= 0xBF && isContinuation(p[i + 2])) {
                *dst++ = char16_t(((b & 0x0F) << 12) | ((p[i + 1] & 0x3F) << 6) | (p[i + 2] & 0x3F));
                i += 3;
                continue;
            }
        } else if (b >= 0xF0 && b <= 0xF4) {
            // Standard four-byte UTF-8 is not the JVM's form, but it is shown as the character it spells.
            const unsigned char min2 = b == 0xF0 ? 0x90 : 0x80;
            const unsigned char max2 = b == 0xF4 ? 0x8F : 0xBF;
            if (i + 3 < n && p[i + 1] >= min2 && p[i + 1] <= max2 && isContinuation(p[i + 2]) &&
                isContinuation(p[i + 3])) {
                const char32_t cp = ((b & 0x07) << 18) | ((p[i + 1] & 0x3F) << 12) |
                                    ((p[i + 2] & 0x3F) << 6) | (p[i + 3] & 0x3F);
                *dst++ = QChar::highSurrogate(cp);
                *dst++ = QChar::lowSurrogate(cp);
                i += 4;
                continue;
            }
        }
        // Not a valid sequence: one U+FFFD for the lead byte and the part of its sequence that was
        // valid so far (the maximal subpart); a stray byte gives one U+FFFD of its own.
        *dst++ = kReplacement;
        ++i;
        if (b >= 0xE0 && b <= 0xF4 && i < n) {
            const unsigned char min2 = b == 0xE0 ? 0xA0 : (b == 0xF0 ? 0x90 : 0x80);
            const unsigned char max2 = b == 0xF4 ? 0x8F : 0xBF;
            if (p[i] >= min2 && p[i] <= max2) {
                ++i;
                if (b >= 0xF0 && i < n && isContinuation(p[i]))
                    ++i;
            }
        }
    }
    if (begin == stack)
        return QString(reinterpret_cast<const QChar *>(stack), dst - begin);
    large.truncate(dst - begin);
    return large;
}

QString DecodeStringBytes(QByteArrayView hexText)
{
    QByteArray bytes;
    bytes.reserve(hexText.size() / 3 + 1);
    qsizetype i = 0;
    const qsizetype n = hexText.size();
    while (i < n) {
        while (i < n && hexText[i] == ' ')
            ++i;
        qsizetype j = i;
        while (j < n && hexText[j] != ' ')
            ++j;
        if (j > i) {
            int value = 0;
            for (qsizetype k = i; k < j; ++k) {
                const int d = hexValue(hexText[k]);
                value = (value * 16 + (d < 0 ? 0 : d)) & 0xFF;
            }
            bytes.append(char(value));
        }
        i = j;
    }
    return DecodeModifiedUtf8(bytes);
}

QByteArray EncodeModifiedUtf8(const QString &text)
{
    QByteArray out;
    out.reserve(text.size() * 3);
    for (const QChar qc : text) {
        const char16_t u = qc.unicode();
        if (u != 0 && u < 0x80) {
            out.append(char(u));
        } else if (u < 0x800) {
            out.append(char(0xC0 | (u >> 6)));
            out.append(char(0x80 | (u & 0x3F)));
        } else {
            out.append(char(0xE0 | (u >> 12)));
            out.append(char(0x80 | ((u >> 6) & 0x3F)));
            out.append(char(0x80 | (u & 0x3F)));
        }
    }
    return out;
}

QByteArray EncodeUtf8Hex(const QString &text)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    const QByteArray bytes = EncodeModifiedUtf8(text);
    QByteArray hex;
    hex.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        hex.append(' ');
        hex.append(digits[b >> 4]);
        hex.append(digits[b & 15]);
    }
    return hex;
}

} // namespace orvane
