/*
 * Lets libzip read an already open QIODevice. libzip drives everything through `callback` with one
 * command per call. Reads go through `readSource`, which serves small reads from a cached
 * read-ahead window and sends large ones straight to the device through `readDevice`. A failure
 * leaves a libzip code in `error` and the device's wording in `reason`, which `zipErrorText` later
 * turns into text for the user. `makeZipSource` gives libzip only a pointer to the struct.
 */
#include "archive/ZipDeviceSource.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>

namespace orvane
{

namespace
{

// 64 KiB: a read with at least this much still to fill skips the window and goes straight into the
// caller's buffer.
constexpr qint64 kReadAhead = 64 << 10;

// Reads `count` bytes at `at` straight from the device; -1 after a failure.
qint64 readDevice(ZipDeviceSource &s, qint64 at, char *data, qint64 count)
{
    // The layout reader moves the device too, so the position is libzip's own.
    if (s.device->pos() != at && !s.device->seek(at)) {
        s.reason = s.device->errorString();
        zip_error_set(&s.error, ZIP_ER_SEEK, 0);
        return -1;
    }
    // Loops because a device may return fewer bytes than asked; a read of 0 ends it, so the result
    // can fall short of `count`.
    qint64 done = 0;
    while (done < count) {
        const qint64 n = s.device->read(data + done, count - done);
        if (n < 0) {
            s.reason = s.device->errorString();
            zip_error_set(&s.error, ZIP_ER_READ, 0);
            return -1;
        }
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

zip_int64_t readSource(ZipDeviceSource &s, char *data, zip_uint64_t length)
{
    // Capped at 1 GiB and at the bytes left, e.g. size 100, position 90, length 4096 gives 10.
    const qint64 count =
        std::min<qint64>(qint64(std::min<zip_uint64_t>(length, 1 << 30)), s.size - s.position);
    // At or past the end, 0 tells libzip it has reached the end of the data.
    if (count <= 0)
        return 0;
    qint64 done = 0;
    while (done < count) {
        const qint64 at = s.position + done;
        // Bytes the window still holds from `at` on, e.g. windowAt 1000, window 65536 bytes, at
        // 1010 gives 65526.
        const qint64 inWindow = s.windowAt + s.window.size() - at;
        if (at >= s.windowAt && inWindow > 0) {
            const qint64 n = std::min(inWindow, count - done);
            std::memcpy(data + done, s.window.constData() + (at - s.windowAt), size_t(n));
            done += n;
            continue;
        }
        // The direct read loops until the request is filled or the device ends, so nothing is left
        // for another pass and the loop stops.
        if (count - done >= kReadAhead) {
            const qint64 n = readDevice(s, at, data + done, count - done);
            if (n < 0)
                return -1;
            done += n;
            break;
        }
        // Never larger than what the file has left after `at`, so the window does not ask for
        // bytes past `size`.
        s.window.resize(std::min(kReadAhead, s.size - at));
        const qint64 n = readDevice(s, at, s.window.data(), s.window.size());
        if (n < 0) {
            s.window.clear();
            return -1;
        }
        // A short read keeps only the bytes that came; 0 bytes means the device ended before
        // `size`, and the loop stops with a short result.
        s.window.truncate(n);
        s.windowAt = at;
        if (n == 0)
            break;
    }
    // Moves only by the bytes actually delivered.
    s.position += done;
    return done;
}

zip_int64_t callback(void *state, void *data, zip_uint64_t length, zip_source_cmd_t command)
{
    ZipDeviceSource &s = *static_cast<ZipDeviceSource *>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        // OPEN rewinds but keeps the window, which stays correct because it is tied to `windowAt`
        // and not to the position.
        s.position = 0;
        return 0;
    case ZIP_SOURCE_READ:
        return readSource(s, static_cast<char *>(data), length);
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE:
        return 0;
    case ZIP_SOURCE_STAT: {
        // Returns null, with `s.error` set, when libzip's buffer is too small for a stat.
        zip_stat_t *st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &s.error);
        if (!st)
            return -1;
        zip_stat_init(st);
        st->size = zip_uint64_t(s.size);
        // Only the size is reported as valid; the other stat fields stay as `zip_stat_init` left
        // them.
        st->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&s.error, data, length);
    case ZIP_SOURCE_SEEK: {
        // Resolves libzip's offset and whence against the current position and size; an offset
        // outside 0..size fails.
        const zip_int64_t at = zip_source_seek_compute_offset(zip_uint64_t(s.position), zip_uint64_t(s.size),
                                                              data, length, &s.error);
        if (at < 0)
            return -1;
        s.position = at;
        return 0;
    }
    case ZIP_SOURCE_TELL:
        return s.position;
    case ZIP_SOURCE_SUPPORTS:
        // libzip sends only the commands listed here; the -1 ends the list.
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                              ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS, -1);
    default:
        zip_error_set(&s.error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

} // namespace

ZipDeviceSource::ZipDeviceSource()
{
    zip_error_init(&error);
}

ZipDeviceSource::~ZipDeviceSource()
{
    zip_error_fini(&error);
}

zip_source_t *makeZipSource(ZipDeviceSource &source, zip_error_t *error)
{
    return zip_source_function_create(callback, &source, error);
}

QString zipErrorText(const zip_error_t *error, const QString &deviceReason)
{
    switch (zip_error_code_zip(error)) {
    // Only device failures carry the device's own wording; the other codes describe the archive
    // itself.
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
    case ZIP_ER_TELL:
        return QStringLiteral("读取失败（%1）").arg(deviceReason);
    case ZIP_ER_NOZIP:
        return QStringLiteral("找不到zip的目录");
    case ZIP_ER_INCONS:
        return QStringLiteral("目录与条目不一致");
    case ZIP_ER_EXISTS:
        return QStringLiteral("有重名的条目");
    case ZIP_ER_MULTIDISK:
        return QStringLiteral("是分卷压缩包的一部分");
    case ZIP_ER_EOF:
        return QStringLiteral("数据提前结束");
    case ZIP_ER_CRC:
        return QStringLiteral("CRC校验不符，数据已损坏");
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPRESSED_DATA:
        return QStringLiteral("压缩数据已损坏，无法解压");
    case ZIP_ER_COMPNOTSUPP:
        return QStringLiteral("不支持的压缩方式");
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
        return QStringLiteral("已加密");
    case ZIP_ER_MEMORY:
        return QStringLiteral("内存不足");
    default:
        // zip_error_strerror wants a pointer it may fill; the copy keeps `error` as it is.
        zip_error_t copy;
        zip_error_init_with_code(&copy, zip_error_code_zip(error));
        const QString text = QString::fromUtf8(zip_error_strerror(&copy));
        zip_error_fini(&copy);
        return text;
    }
}

} // namespace orvane
