#include "aids/WebTranslation.h"

#include <nlohmann/json.hpp>

namespace orvane
{

QString PercentEncodeUtf8(QStringView text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    const QByteArray bytes = text.toUtf8();
    QString out;
    out.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out += u'%';
        out += QLatin1Char(kHex[b >> 4]);
        out += QLatin1Char(kHex[b & 0xF]);
    }
    return out;
}

QString TranslationRequestUrl(const QString &serviceRoot, QStringView text, QStringView source,
                              QStringView target)
{
    return serviceRoot + QStringLiteral("/translate_a/t?client=t&text=") + PercentEncodeUtf8(text) +
           QStringLiteral("&hl=") + target + QStringLiteral("&sl=") + source + QStringLiteral("&tl=") +
           target + QStringLiteral("&ie=UTF-8&oe=UTF-8&multires=1&ssel=0&tsel=0&sc=1");
}

namespace
{

// The length of the line break that starts at `i`, 0 when none does: LF, CR, VT, FF and, in UTF-8,
// NEL, LS and PS all end a line of the answer.
qsizetype lineBreakAt(QByteArrayView bytes, qsizetype i)
{
    const char c = bytes[i];
    if (c == '\n' || c == '\r' || c == '\v' || c == '\f')
        return 1;
    if (c == '\xC2' && i + 1 < bytes.size() && bytes[i + 1] == '\x85')
        return 2;
    if (c == '\xE2' && i + 2 < bytes.size() && bytes[i + 1] == '\x80' &&
        (bytes[i + 2] == '\xA8' || bytes[i + 2] == '\xA9'))
        return 3;
    return 0;
}

// The text of a JSON string's body (what stands between its quotes), its escapes decoded. Bytes that are
// not UTF-8 become U+FFFD, and a raw control character is taken as itself, as a lenient reader would;
// an escape JSON does not know (or half a surrogate pair) makes it no string at all.
std::optional<QString> decodeJsonString(QByteArrayView body)
{
    QByteArray literal = "\"";
    for (const char c : QString::fromUtf8(body).toUtf8()) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20)
            literal += QByteArray("\\u00") + QByteArray::number(b, 16).rightJustified(2, '0');
        else
            literal += c;
    }
    literal += '"';
    const nlohmann::json value = nlohmann::json::parse(literal.cbegin(), literal.cend(), nullptr, false);
    if (!value.is_string())
        return std::nullopt;
    const std::string &text = value.get_ref<const std::string &>();
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

std::optional<QString> FindTranslationInAnswer(QByteArrayView answer)
{
    const QByteArrayView bytes = answer.first(std::min<qsizetype>(answer.size(), kTranslationAnswerLimit));
    static constexpr QByteArrayView kOpening("[[[\"");
    // Each "[[[\"" opens a JSON string, read to its closing quote with its escapes; the translation is
    // the first such string followed by a comma. A string never crosses a line break, and the search
    // goes on after the string that failed, so every byte is looked at about once.
    qsizetype from = 0;
    while (from < bytes.size()) {
        const qsizetype start = bytes.indexOf(kOpening, from);
        if (start < 0)
            return std::nullopt;
        const qsizetype bodyStart = start + kOpening.size();
        qsizetype i = bodyStart;
        qsizetype closing = -1;
        while (i < bytes.size()) {
            if (const qsizetype breakLength = lineBreakAt(bytes, i)) {
                i += breakLength;
                break;
            }
            if (bytes[i] == '"') {
                closing = i;
                break;
            }
            // An escaped character is never the closing quote; an escaped line break still ends the line.
            i += (bytes[i] == '\\' && i + 1 < bytes.size() && !lineBreakAt(bytes, i + 1)) ? 2 : 1;
        }
        if (closing < 0) {
            from = i;
            continue;
        }
        if (closing + 1 < bytes.size() && bytes[closing + 1] == ',') {
            if (std::optional<QString> text = decodeJsonString(bytes.sliced(bodyStart, closing - bodyStart)))
                return text;
        }
        from = closing + 1;
    }
    return std::nullopt;
}

QString TranslationDoneMessage(bool changed, qint64 elapsedMs)
{
    return (changed ? QStringLiteral("翻译完成，耗时：") : QStringLiteral("很抱歉，翻译失败……耗时：")) +
           QString::number(elapsedMs) + QStringLiteral("毫秒");
}

} // namespace orvane
