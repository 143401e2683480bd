#pragma once
// Where a zip archive's records lie in the file, read without trusting any of them: the end record,
// each entry's central record, local header and data, so that an unchanged entry can be copied byte
// for byte and a lying archive is refused before anything is read from it.

#include "common/Result.h"

#include <QByteArray>
#include <QList>
#include <QString>

class QIODevice;

namespace orvane
{

struct ZipRecord {
    // The central record's place in ZipLayout::central (46 bytes, then name, extra field and comment).
    qsizetype centralAt = 0;
    qsizetype centralLength = 0;
    QByteArray name; // the name's bytes as stored
    quint16 flags = 0;
    quint16 method = 0;
    quint32 crc = 0;
    qint64 compressedSize = 0;
    qint64 size = 0;
    qint64 localOffset = 0; // the local header
    quint16 localFlags = 0;
    qint64 dataOffset = 0; // the compressed data, after the local header's name and extra field
    // Where the next entry's local header, or the central directory, starts: the entry's header, data
    // and data descriptor lie before it.
    qint64 spanEnd = 0;
};

struct ZipLayout {
    qint64 fileSize = 0;
    // Bytes before the first local header (a launcher some jars carry), kept as they are.
    qint64 firstLocal = 0;
    qint64 centralOffset = 0;
    QByteArray central;       // the central directory as stored
    QByteArray endRecord;     // the end record and the archive comment, as stored
    QList<ZipRecord> records; // in the central directory's order
    QList<int> fileOrder;     // indices into records, in the order their local headers lie in the file
};

// Why the layout cannot be trusted: `reason` follows the archive's name ("【mod.jar】" + reason) or,
// when `entry` is not negative, the name of that entry of ZipLayout::records.
struct ZipLayoutFailure {
    QString reason;
    int entry = -1;
};

// The central directory may not be larger than this: a mod with 65,535 entries of long names needs a
// few MiB.
constexpr qint64 kMaxCentralDirectory = 64 << 20;

// Reads the layout of the `size` bytes of `file` (open for reading, seekable). Zip64 archives and
// archives spread over several disks are refused, as are records that overlap, lie outside the file or
// disagree between the central directory and the local header.
Result<void, ZipLayoutFailure> readZipLayout(QIODevice &file, qint64 size, ZipLayout &layout);

// Little-endian fields as zip stores them.
inline quint16 zipU16(const char *p)
{
    return quint16(quint8(p[0]) | quint8(p[1]) << 8);
}
inline quint32 zipU32(const char *p)
{
    return quint32(zipU16(p)) | quint32(zipU16(p + 2)) << 16;
}
inline void zipPut16(char *p, quint16 v)
{
    p[0] = char(v & 0xFF);
    p[1] = char(v >> 8);
}
inline void zipPut32(char *p, quint32 v)
{
    zipPut16(p, quint16(v & 0xFFFF));
    zipPut16(p + 2, quint16(v >> 16));
}

} // namespace orvane
