// The command of orvane-cli on the web translation service: translate.

#include "Arguments.h"
#include "Commands.h"
#include "Output.h"
#include "Usage.h"

#include "aids/WebTranslation.h"
#include "net/TranslationRequest.h"

namespace orvane::cli
{

int runTranslate(const QList<QByteArray> &args)
{
    if (args.size() != 1)
        return usage();
    QString text;
    if (!textArgument(args[0], kFirstArgument, text))
        return 1;
    if (text.isEmpty()) {
        printErr(QStringLiteral("orvane-cli: 替换编辑框内容为空\n"));
        return 1;
    }
    const TranslationResult result =
        RequestTranslation(text, TranslationSourceLanguage(), TranslationTargetLanguage());
    if (!result.answered) {
        printErr(QStringLiteral("orvane-cli: %1\n").arg(result.error));
        return 1;
    }
    // As in the window, a translation that equals the text is no translation.
    if (!result.translation || *result.translation == text) {
        printErr(QStringLiteral("orvane-cli: 很抱歉，翻译失败：翻译服务的应答里没有译文\n"));
        return 1;
    }
    printOut(*result.translation + u'\n');
    return 0;
}

} // namespace orvane::cli
