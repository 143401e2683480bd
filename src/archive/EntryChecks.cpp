/*
 * Checks a jar entry before it is used. entryName decodes the stored name as strict UTF-8 and
 * refuses a name that is empty, holds a NUL or a backslash, is absolute, or has a ".." part.
 * checkEntrySize allows only stored or deflated entries and limits both the declared size and the
 * ratio of size to compressed size. Each failure is a reason that follows the entry's name.
 */
#include "archive/EntryChecks.h"

#include <QStringDecoder>
#include <QStringList>

#include <algorithm>

namespace orvane
{

namespace
{

// The zip method numbers: 0 for stored, 8 for deflate.
constexpr int kStored = 0;
constexpr int kDeflated = 8;

bool isDriveLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

} // namespace

QString shownEntryName(QByteArrayView raw)
{
    QString shown = QString::fromUtf8(raw);
    shown.replace(QChar(0), QStringLiteral("\\0"));
    return shown;
}

Result<QString> entryName(QByteArrayView raw)
{
    // Stateless, so hasError reflects only this one name.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString name = utf8(raw);
    if (raw.isEmpty())
        return Failure{QStringLiteral("的名称为空")};
    if (raw.contains('\0'))
        return Failure{QStringLiteral("的名称含有空字符（\\0）")};
    if (utf8.hasError())
        return Failure{QStringLiteral("的名称不是UTF-8编码")};
    // Windows takes a backslash for a folder separator, which would let the ".." check be walked round.
    if (raw.contains('\\'))
        return Failure{QStringLiteral("的名称含有反斜杠“\\”")};
    if (name.startsWith(u'/') || (name.size() >= 2 && isDriveLetter(name[0]) && name[1] == u':'))
        return Failure{QStringLiteral("的名称是绝对路径，解包时会写到jar之外")};
    // Split on '/', so "a/../b" is refused while "a..b" and "..x" pass.
    const QStringList parts = name.split(u'/');
    if (parts.contains(QStringLiteral("..")))
        return Failure{QStringLiteral("的名称含有“..”，解包时会写到jar之外")};
    return name;
}

Outcome checkEntrySize(qint64 size, qint64 compressedSize, int method)
{
    if (method != kStored && method != kDeflated)
        return Failure{
            QStringLiteral("使用了不支持的压缩方式（编号%1），jar只能存储或用deflate压缩").arg(method)};
    if (method == kStored && size != compressedSize)
        return Failure{
            QStringLiteral("未压缩，但声明的大小（%1字节）与存储的大小（%2字节）不同，压缩包已损坏")
                .arg(size)
                .arg(compressedSize)};
    if (size > kMaxEntrySize)
        return Failure{QStringLiteral("声明的大小为%1字节，超过每个条目256 MiB的上限").arg(size)};
    // 100 MiB (104857600 bytes) packed into 50 KiB (51200 bytes) is over 1000 × 51200, so it
    // fails. Entries of at most 64 KiB are never held to the ratio. In the message, max(…, 1)
    // keeps a compressed size of 0 from dividing by zero.
    if (size > kRatioFromSize && size > kMaxRatio * compressedSize)
        return Failure{
            QStringLiteral("声明的大小为%1字节，是压缩后%2字节的%3倍以上，超过%4倍的上限，可能是zip炸弹")
                .arg(size)
                .arg(compressedSize)
                .arg(size / std::max<qint64>(compressedSize, 1))
                .arg(kMaxRatio)};
    return {};
}

} // namespace orvane
