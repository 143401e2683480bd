#include "aids/WebTranslation.h"

#include <QRegularExpression>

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

std::optional<QString> FindTranslationInAnswer(QByteArrayView answer)
{
    // (*ANY): every Unicode line break ends ".", as the service's answers are matched.
    static const QRegularExpression pattern(QString::fromUtf16(uR"re((*ANY)\[\[\["(.*?)",)re"));
    static const QRegularExpression lineBreak(QString::fromUtf16(u"\r\n|[\n\v\f\r\u0085\u2028\u2029]"));
    const QString text =
        QString::fromUtf8(answer.first(std::min<qsizetype>(answer.size(), kTranslationAnswerLimit)));
    // The pattern is tried where each "[[[\"" stands; one that fails has no "\"," on the rest of its
    // line, so neither has any later start on that line. Skipping to the next line keeps an answer of
    // many brackets from costing the square of its length.
    qsizetype from = 0;
    while (from < text.size()) {
        const qsizetype start = text.indexOf(QStringLiteral("[[[\""), from);
        if (start < 0)
            return std::nullopt;
        const QRegularExpressionMatch m = pattern.match(text, start, QRegularExpression::NormalMatch,
                                                        QRegularExpression::AnchorAtOffsetMatchOption);
        if (m.hasMatch())
            return m.captured(1);
        const QRegularExpressionMatch end = lineBreak.match(text, start);
        if (!end.hasMatch())
            return std::nullopt;
        from = end.capturedEnd();
    }
    return std::nullopt;
}

QString TranslationDoneMessage(bool changed, qint64 elapsedMs)
{
    return (changed ? QStringLiteral("翻译完成，耗时：") : QStringLiteral("很抱歉，翻译失败……耗时：")) +
           QString::number(elapsedMs) + QStringLiteral("毫秒");
}

} // namespace orvane
