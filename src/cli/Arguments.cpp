// The arguments of orvane-cli's commands.

#include "Arguments.h"

#include "Output.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace orvane::cli
{

// Qt names files by text and decodes bytes that are not UTF-8 to U+FFFD, which names another file or
// none: a name that does not come back as the same bytes is refused rather than followed to another
// file.
bool fileArgument(const QByteArray &raw, int position, QString &path)
{
    path = QFile::decodeName(raw);
    if (QFile::encodeName(path) == raw)
        return true;
    printErr(QStringLiteral("orvane-cli: 第%1个参数是文件名，但不是有效的 UTF-8，无法打开\n").arg(position));
    return false;
}

// A text decoded to U+FFFD would be written into a class as something the user never typed.
bool textArgument(const QByteArray &raw, int position, QString &text)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    text = utf8(raw);
    if (!utf8.hasError())
        return true;
    printErr(QStringLiteral("orvane-cli: 第%1个参数不是有效的 UTF-8 文本\n").arg(position));
    return false;
}

int numberArgument(const QByteArray &raw)
{
    if (raw.isEmpty())
        return 0;
    for (const char c : raw) {
        if (c < '0' || c > '9')
            return 0;
    }
    bool ok = false;
    const int number = raw.toInt(&ok);
    return ok ? number : 0;
}

bool packAndFiles(const QList<QByteArray> &args, QString &packPath, QStringList &paths)
{
    for (int k = 1; k < args.size(); ++k) {
        QString path;
        if (!fileArgument(args[k], kFirstArgument + k, path))
            return false;
        paths.append(path);
    }
    packPath = paths.takeFirst();
    // The window imports a pack that is not there as one without sections; here it is a mistake.
    if (!QFileInfo::exists(packPath)) {
        printErr(QStringLiteral("orvane-cli: 无法读取语言包【%1】：文件不存在\n")
                     .arg(QDir::toNativeSeparators(packPath)));
        return false;
    }
    return true;
}

} // namespace orvane::cli
