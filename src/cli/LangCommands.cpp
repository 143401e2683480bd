// The command of orvane-cli on a mod's language files: the English texts without Chinese text listed,
// and translations written into the mod or into a resource pack beside it.

#include "Arguments.h"
#include "Commands.h"
#include "Output.h"
#include "Usage.h"

#include "common/FileIO.h"
#include "langfile/LangFile.h"
#include "modfolder/ModIndex.h"

#include <QDir>
#include <QFileInfo>

namespace orvane::cli
{

namespace
{

// Each empty string means its option was not given; a packFormat of 0 means --pack-format was not
// given, since any given value must be above 0.
struct LangArguments {
    QString mod;
    QString translations; // --apply
    QString resourcePack; // --resource-pack
    int packFormat = 0;   // --pack-format
};

// False after the usage or the message.
bool langArguments(const QList<QByteArray> &args, LangArguments &out, int &status)
{
    // 2 means the caller prints the usage. It becomes 1 only where fileArgument refused a value,
    // so that refusal is reported by itself rather than as a usage error.
    status = 2;
    if (args.isEmpty())
        return false;
    bool packFormatGiven = false;
    // The options come in pairs, and the last argument is always the mod. The check below stops a
    // value from being taken from the mod's place: with "--apply MOD", the value would be at index
    // 1 = size - 1, so the call is refused as usage.
    for (int k = 0; k + 1 < args.size(); k += 2) {
        const QByteArray &option = args[k];
        if (k + 2 >= args.size())
            return false;
        const QByteArray &value = args[k + 1];
        // The value's place on the command line, counted from kFirstArgument, for fileArgument's
        // message.
        const int position = kFirstArgument + k + 1;
        // Each option is accepted only once. A second --apply finds translations already set and
        // falls to the final else, which is a usage error.
        if (option == "--apply" && out.translations.isEmpty()) {
            if (!fileArgument(value, position, out.translations)) {
                status = 1;
                return false;
            }
        } else if (option == "--resource-pack" && out.resourcePack.isEmpty()) {
            if (!fileArgument(value, position, out.resourcePack)) {
                status = 1;
                return false;
            }
        } else if (option == "--pack-format" && !packFormatGiven) {
            packFormatGiven = true;
            // A number that numberArgument gives as 0 or less is refused as usage.
            out.packFormat = numberArgument(value);
            if (out.packFormat <= 0)
                return false;
        } else {
            return false;
        }
    }
    // Option pairs plus the mod make an odd count, as in "--apply t.json MOD" (3 arguments).
    if (args.size() % 2 == 0)
        return false;
    // A resource pack needs its format and the translations; the format means nothing without it.
    if (!out.resourcePack.isEmpty() && (!packFormatGiven || out.translations.isEmpty()))
        return false;
    // A format given without a resource pack is a usage error.
    if (out.resourcePack.isEmpty() && packFormatGiven)
        return false;
    // The last argument's place is kFirstArgument + size - 1, counted the same way as the option
    // values.
    if (!fileArgument(args.last(), kFirstArgument + int(args.size()) - 1, out.mod)) {
        status = 1;
        return false;
    }
    return true;
}

// The translations of a file in the language file's own form, read as strictly as the mod's files.
bool readTranslations(const QString &path, QList<LangText> &texts)
{
    // The shown form of the path is used both in this function's message and in the parser's
    // messages.
    const QString shown = QDir::toNativeSeparators(path);
    Result<QByteArray, ReadFailure> bytes = readWholeFile(path, kMaxLangFileSize);
    if (!bytes) {
        const ReadFailure &f = bytes.failure();
        // Missing, folder and too-big failures get their own Chinese reasons; any other failure
        // kind shows the reason the read gave.
        const QString why = f.kind == ReadError::Missing  ? QStringLiteral("文件不存在")
                            : f.kind == ReadError::Folder ? QStringLiteral("这是一个文件夹")
                            : f.kind == ReadError::TooBig ? QStringLiteral("超过语言文件8 MiB的上限")
                                                          : f.reason;
        printErr(QStringLiteral("orvane-cli: 无法读取【%1】：%2\n").arg(shown, why));
        return false;
    }
    Result<QList<LangText>> parsed = ParseLangJson(bytes.value(), shown);
    if (!parsed) {
        printErr(QStringLiteral("orvane-cli: ") + parsed.reason() + u'\n');
        return false;
    }
    texts = std::move(parsed).value();
    return true;
}

} // namespace

int runLang(const QList<QByteArray> &args)
{
    LangArguments arguments;
    int status = 2;
    // Status 2 prints the usage and returns its status. Status 1 means a message is already out.
    if (!langArguments(args, arguments, status))
        return status == 2 ? usage() : status;

    QList<LangText> translations;
    // The translations are read first: a file that cannot be read stops the command before the mod is
    // touched.
    if (!arguments.translations.isEmpty() && !readTranslations(arguments.translations, translations))
        return 1;
    // QFileInfo::exists follows links, so a link whose target is missing is checked separately.
    // Neither the file nor such a link is ever overwritten.
    if (!arguments.resourcePack.isEmpty() &&
        (QFileInfo::exists(arguments.resourcePack) || QFileInfo(arguments.resourcePack).isSymLink())) {
        printErr(QStringLiteral("orvane-cli: 【%1】已存在，未覆盖\n")
                     .arg(QDir::toNativeSeparators(arguments.resourcePack)));
        return 1;
    }
    const Result<ModLanguages> mod = ReadModLanguages(arguments.mod);
    if (!mod) {
        printErr(QStringLiteral("orvane-cli: ") + mod.reason() + u'\n');
        return 1;
    }
    // Places the search passed over are named on stderr, but they do not stop the command or
    // change its status.
    for (const FolderSearch::Skipped &place : mod.value().skipped)
        printErr(QStringLiteral("orvane-cli: ") + SkippedPlaceLine(place) + u'\n');
    if (mod.value().files.isEmpty()) {
        printErr(
            QStringLiteral("orvane-cli: 【%1】中没有英文语言文件（assets/*/lang/en_us.json 或 en_US.lang）\n")
                .arg(QDir::toNativeSeparators(arguments.mod)));
        return 1;
    }

    // Without --apply, each English text lacking a translation is printed as "key TAB text",
    // escaped so that each entry stays on one line.
    if (arguments.translations.isEmpty()) {
        QString out;
        for (const ModLangFile &file : mod.value().files) {
            for (const LangText &text : UntranslatedTexts(file))
                out += escapeText(text.key) + u'\t' + escapeText(text.text) + u'\n';
        }
        printOut(out);
        return 0;
    }

    // Without --resource-pack the translations go into the mod's own files; with it they go into a
    // new pack at the given format.
    const Result<LangApplyReport> report =
        arguments.resourcePack.isEmpty()
            ? ApplyTranslations(mod.value(), translations)
            : WriteResourcePack(mod.value(), translations, arguments.resourcePack, arguments.packFormat);
    if (!report) {
        printErr(QStringLiteral("orvane-cli: ") + report.reason() + u'\n');
        return 1;
    }
    QString out;
    for (const QString &written : report.value().written)
        out += QStringLiteral("已写入【%1】\n").arg(written);
    for (const QString &unchanged : report.value().unchanged)
        out += QStringLiteral("【%1】已包含这些翻译，未写入\n").arg(unchanged);
    printOut(out);
    // Keys the mod does not have are named on stderr and make the exit status 1, even though the
    // other translations were written.
    for (const QString &key : report.value().unknownKeys)
        printErr(QStringLiteral("orvane-cli: 键【%1】不在mod的语言文件中，未写入\n").arg(escapeText(key)));
    return report.value().unknownKeys.isEmpty() ? 0 : 1;
}

} // namespace orvane::cli
