#include "common/FileIO.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace orvane
{

QString ReadFailureText(const ReadFailure &failure)
{
    switch (failure.kind) {
    case ReadError::Missing:
        return QStringLiteral("文件不存在");
    case ReadError::Folder:
        return QStringLiteral("这是一个文件夹");
    case ReadError::NotRegularFile:
        return QStringLiteral("这不是普通文件");
    case ReadError::TooBig:
        return failure.size < 0 ? QStringLiteral("文件过大")
                                : QStringLiteral("文件过大（%1字节）").arg(failure.size);
    case ReadError::Unreadable:
        break;
    }
    return failure.reason.isEmpty() ? QStringLiteral("系统未给出原因") : failure.reason;
}

Result<QByteArray, ReadFailure> readWholeFile(const QString &path, qint64 limit)
{
    const QFileInfo info(path);
    if (!info.exists())
        return ReadFailure{ReadError::Missing, -1, {}};
    if (info.isDir())
        return ReadFailure{ReadError::Folder, -1, {}};
    if (!info.isFile())
        return ReadFailure{ReadError::NotRegularFile, -1, {}};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        // Gone between the look and the open.
        return ReadFailure{file.exists() ? ReadError::Unreadable : ReadError::Missing, -1,
                           file.errorString()};
    }
    if (file.size() > limit)
        return ReadFailure{ReadError::TooBig, file.size(), {}};
    // Read what the file says it holds, then on in small pieces in case it grows meanwhile. A buffer
    // of the whole limit for every read would cost more than reading a small file.
    QByteArray bytes = file.read(std::min(file.size(), limit) + 1);
    char chunk[16 * 1024];
    while (file.error() == QFileDevice::NoError && bytes.size() <= limit) {
        const qint64 got = file.read(chunk, std::min<qint64>(sizeof chunk, limit + 1 - bytes.size()));
        if (got <= 0)
            break;
        bytes.append(chunk, got);
    }
    if (file.error() != QFileDevice::NoError)
        return ReadFailure{ReadError::Unreadable, -1, file.errorString()};
    if (bytes.size() > limit)
        return ReadFailure{ReadError::TooBig, -1, {}};
    return bytes;
}

} // namespace orvane
