#include "common/FileIO.h"

#include <QSaveFile>

#include <algorithm>

namespace orvane
{

bool ReadBounded(QFile &file, qint64 limit, QByteArray &bytes)
{
    // Read what the file says it holds, then on in small pieces in case it grows meanwhile. A buffer
    // of the whole limit for every read would cost more than reading a small file.
    bytes = file.read(std::min(file.size(), limit) + 1);
    char chunk[16 * 1024];
    while (file.error() == QFileDevice::NoError && bytes.size() <= limit) {
        const qint64 got = file.read(chunk, std::min<qint64>(sizeof chunk, limit + 1 - bytes.size()));
        if (got <= 0)
            break;
        bytes.append(chunk, got);
    }
    return file.error() == QFileDevice::NoError;
}

bool WriteFileAtomically(const QString &path, const QByteArray &bytes, QString &reason)
{
    // QSaveFile flushes its buffer when it commits and does not notice a short write there, so a full
    // disk would rename a cut-off file into place; written unbuffered, every short write is seen.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        reason = out.errorString();
        return false;
    }
    for (qsizetype done = 0; done < bytes.size();) {
        const qint64 n = out.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0) {
            reason = out.errorString();
            return false; // the temporary file goes with `out`
        }
        done += n;
    }
    if (!out.commit()) {
        reason = out.errorString();
        return false;
    }
    return true;
}

} // namespace orvane
