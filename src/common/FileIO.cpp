#include "common/FileIO.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace orvane
{

FileReadResult readWholeFile(const QString &path, qint64 limit)
{
    FileReadResult result;
    const QFileInfo info(path);
    if (!info.exists()) {
        result.error = ReadError::Missing;
        return result;
    }
    if (info.isDir()) {
        result.error = ReadError::Folder;
        return result;
    }
    if (!info.isFile()) {
        result.error = ReadError::NotRegularFile;
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        // Gone between the look and the open.
        result.error = file.exists() ? ReadError::Unreadable : ReadError::Missing;
        result.reason = file.errorString();
        return result;
    }
    if (file.size() > limit) {
        result.error = ReadError::TooBig;
        result.size = file.size();
        return result;
    }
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
    if (file.error() != QFileDevice::NoError) {
        result.error = ReadError::Unreadable;
        result.reason = file.errorString();
        return result;
    }
    if (bytes.size() > limit) {
        result.error = ReadError::TooBig;
        return result;
    }
    result.bytes = std::move(bytes);
    return result;
}

} // namespace orvane
