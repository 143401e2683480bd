#pragma once
// The small character rules every unit shares: hex digits, ASCII bytes, A-Z folding and blanks.

#include <QByteArrayView>
#include <QChar>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <cstring>

namespace orvane
{

// The value of one hex digit of either case, or -1.
constexpr int hexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return -1;
}
// A byte of hex text; bytes from 0x80 up are never digits.
constexpr int hexValue(char c)
{
    return hexValue(char16_t(static_cast<unsigned char>(c)));
}
inline int hexValue(QChar c)
{
    return hexValue(c.unicode());
}

// True when no byte has its top bit set. Most class strings and pack lines are ASCII, so eight bytes
// are looked at together.
inline bool isAscii(QByteArrayView bytes)
{
    const char *p = bytes.data();
    const char *const end = p + bytes.size();
    std::uint64_t high = 0;
    for (; end - p >= 8; p += 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        high |= word;
    }
    for (; p < end; ++p)
        high |= static_cast<unsigned char>(*p);
    return (high & 0x8080808080808080u) == 0;
}

// Folds A-Z only: file names and searches compare every other character as it is, whatever the locale.
inline QString foldAsciiCase(QString s)
{
    for (QChar &c : s) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(char16_t(c.unicode() + (u'a' - u'A')));
    }
    return s;
}

// A blank is any character up to U+0020: the space and every control character, as the Windows
// profile functions trim them.
constexpr bool isBlank(char16_t c)
{
    return c <= 0x20;
}
inline bool isBlank(QChar c)
{
    return isBlank(c.unicode());
}

inline qsizetype leadingBlanks(QStringView s)
{
    qsizetype n = 0;
    while (n < s.size() && isBlank(s[n]))
        ++n;
    return n;
}

inline qsizetype trailingBlanks(QStringView s)
{
    qsizetype n = 0;
    while (n < s.size() && isBlank(s[s.size() - 1 - n]))
        ++n;
    return n;
}

inline QStringView trimBlanks(QStringView s)
{
    const qsizetype lead = leadingBlanks(s);
    return s.sliced(lead, s.size() - lead - trailingBlanks(s.sliced(lead)));
}

} // namespace orvane
