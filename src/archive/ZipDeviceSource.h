#pragma once
// A libzip source that reads an open QIODevice, so that libzip reads the very file the layout was
// read from (not whatever stands at the path by then), and names come through Qt on every system.

#include <QString>

#include <zip.h>

class QIODevice;

namespace orvane
{

struct ZipDeviceSource {
    QIODevice *device = nullptr;
    qint64 size = 0;
    qint64 position = 0;
    zip_error_t error;
    QString reason; // the device's own words for the last failed read
    // libzip reads a directory record or a local header a few dozen bytes at a time: small reads come
    // from this piece of the file, read ahead, rather than from a call to the system each.
    QByteArray window;
    qint64 windowAt = 0;

    ZipDeviceSource();
    ~ZipDeviceSource();
    ZipDeviceSource(const ZipDeviceSource &) = delete;
    ZipDeviceSource &operator=(const ZipDeviceSource &) = delete;
};

// A source reading `source`, which must outlive it; null (with `error` set) when libzip has no memory.
zip_source_t *makeZipSource(ZipDeviceSource &source, zip_error_t *error);

// libzip's error, worded for the user; `deviceReason` is the device's reason for a failed read.
QString zipErrorText(const zip_error_t *error, const QString &deviceReason);

} // namespace orvane
