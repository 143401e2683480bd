#include "common/FileIO.h"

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

} // namespace orvane
