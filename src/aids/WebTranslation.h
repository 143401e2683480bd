#pragma once
// The pieces of the web translation that need no network: the request's address and the answer's
// translation.

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

namespace orvane
{

// Languages of "谷歌翻译": English into simplified Chinese.
inline QString TranslationSourceLanguage()
{
    return QStringLiteral("en");
}
inline QString TranslationTargetLanguage()
{
    return QStringLiteral("zh_cn");
}

// What is kept of an answer; the rest is not read. A translation answer of one edit's text is a few KiB.
constexpr qint64 kTranslationAnswerLimit = 4 * 1024 * 1024;

// Every UTF-8 byte of the text as "%" and two upper-case hex digits, letters and digits too.
QString PercentEncodeUtf8(QStringView text);

// The request URL: the service root (scheme and host, no trailing "/"), the path and the query.
QString TranslationRequestUrl(const QString &serviceRoot, QStringView text, QStringView source,
                              QStringView target);

// The first JSON string that opens with [[[" and is followed by a comma, read on one line of the answer
// (any line break ends a line), with its escapes decoded (\", \\, \/, \n, \t, \uXXXX and surrogate
// pairs). Nothing when the answer holds no such string.
std::optional<QString> FindTranslationInAnswer(QByteArrayView answer);

// The status line after an answer, judged by whether the edit's text changed.
QString TranslationDoneMessage(bool changed, qint64 elapsedMs);

} // namespace orvane
