/*
 * Builds the request address from the service root, text and languages, then fetches it with the
 * time limit and answer cap from the settings. The web result becomes a TranslationResult. Only a
 * 2xx answer counts as answered, and an answer whose extracted translation is empty is an error.
 * Each other way the fetch can end gives its own error text, and a cancel is also flagged in
 * `cancelled`.
 */
#include "net/TranslationRequest.h"

#include "aids/WebTranslation.h"
#include "common/Settings.h"
#include "common/WebAddresses.h"

namespace orvane
{

WebOptions TranslationWebOptions()
{
    WebOptions options;
    // The time limit comes from the settings on each call, so a changed setting applies to the
    // next request.
    options.timeout = settings::translationTimeout().value();
    // Bytes past this cap are not fetched, so an oversized answer is read only as far as the cap.
    options.maxBytes = kTranslationAnswerLimit;
    return options;
}

TranslationResult RequestTranslation(const QString &text, const QString &source, const QString &target,
                                     const std::atomic_bool *cancel)
{
    // The service root is taken from the address settings each time, so an edited address is used
    // at once.
    return RequestTranslation(WebAddressUrl(WebAddress::TranslationServiceRoot), text, source, target,
                              TranslationWebOptions(), cancel);
}

TranslationResult RequestTranslation(const QString &serviceRoot, const QString &text, const QString &source,
                                     const QString &target, const WebOptions &options,
                                     const std::atomic_bool *cancel)
{
    TranslationResult out;
    const QString address = TranslationRequestUrl(serviceRoot, text, source, target);
    // The query is percent-encoded byte by byte already and is sent as it stands.
    const QUrl url = QUrl::fromEncoded(address.toUtf8(), QUrl::StrictMode);
    // An address that is not http or https is refused before any fetch, and the error names the
    // setting to change.
    if (!IsWebUrl(url)) {
        out.error = QStringLiteral("设置%1的地址不是http或https网址，未使用：%2")
                        .arg(webAddressSetting(WebAddress::TranslationServiceRoot).key(), serviceRoot);
        return out;
    }
    const WebResult web = FetchUrl(url, options, cancel);
    switch (web.status) {
    case WebResult::Status::Answered:
        // An error page is no translation, even when its text looks like one.
        if (web.httpStatus < 200 || web.httpStatus > 299) {
            out.error = QStringLiteral("翻译服务返回了错误：HTTP %1").arg(web.httpStatus);
            return out;
        }
        out.translation = FindTranslationInAnswer(web.body);
        // A missing translation (nullopt) still counts as answered, but an empty one is turned
        // into an error.
        if (out.translation && out.translation->isEmpty()) {
            out.translation.reset();
            out.error = QStringLiteral("翻译服务返回的译文为空");
            return out;
        }
        out.answered = true;
        return out;
    case WebResult::Status::TimedOut:
        // The limit is in milliseconds and is shown in seconds; for example, 1500 ms reads as 1.5.
        out.error = QStringLiteral("翻译服务在%1秒内没有应答").arg(options.timeout.count() / 1000.0);
        return out;
    case WebResult::Status::Cancelled:
        out.cancelled = true;
        out.error = QStringLiteral("翻译已取消");
        return out;
    case WebResult::Status::Failed:
        out.error = QStringLiteral("无法连接翻译服务：%1").arg(web.error);
        return out;
    case WebResult::Status::CutShort:
        out.error = QStringLiteral("翻译服务的应答不完整：%1").arg(web.error);
        return out;
    }
    return out;
}

} // namespace orvane
