#pragma once
// Zip archives made byte by byte, hostile ones included, and a plain reader of the raw records, so the
// jar tests check the archive code against bytes it did not make itself.

#include <QByteArray>
#include <QList>
#include <QMetaType>

#include <optional>

namespace orvane::test
{

struct ZipEntryRecipe {
    QByteArray name;
    QByteArray data;         // the bytes the entry unpacks to
    quint16 method = 8;      // 8: packed here with deflate; any other: `data` stored as it is
    quint16 flags = 0x0800;  // UTF-8 names, as Java writes them
    bool descriptor = false; // CRC and sizes after the data (flag bit 3), as Java's jar tool writes them
    bool descriptorSignature = true;
    bool descriptorLongSizes = false; // sizes of eight bytes, as writers that plan for zip64 write them
    quint16 time = 0x5a36;            // 11:17:44
    quint16 date = 0x5d91;            // 2026-12-17
    QByteArray localExtra, centralExtra, comment;
    // What the headers declare in place of the real values, for lying archives.
    std::optional<quint32> declaredSize, declaredCompressedSize, declaredCrc, declaredOffset;
    std::optional<QByteArray> localName;  // the local header names another entry
    std::optional<QByteArray> compressed; // the data as stored, in place of packing `data`
    // What the local header holds in place of the CRC and sizes: by default zero where a descriptor
    // follows (as Java writes it), else what the directory holds. Info-ZIP's zip keeps the real size.
    std::optional<quint32> localCrc, localCompressedSize, localSize;
    // What the data descriptor holds in place of the directory's CRC and sizes.
    std::optional<quint32> descriptorCrc, descriptorCompressedSize, descriptorSize;
};

struct ZipRecipe {
    QList<ZipEntryRecipe> entries;
    QByteArray prefix;       // before the first entry, as a launcher stub
    QByteArray comment;      // the archive comment
    bool zip64End = false;   // a zip64 end record and its locator before the end record
    QList<int> centralOrder; // the directory's order of the entries, when not the order in the file
};

struct BuiltZip {
    QByteArray bytes;
    QList<qint64> localOffsets; // per entry
    QList<qint64> dataOffsets;
    qint64 centralOffset = 0;
    qint64 endOffset = 0;
};

BuiltZip buildZip(const ZipRecipe &recipe);

// An entry as most tests want one: deflated (method 8) unless another method is given.
ZipEntryRecipe zipEntry(const QByteArray &name, const QByteArray &data, quint16 method = 8);
// The bytes of an archive of these entries, in this order, with nothing else in it.
QByteArray zipOf(const QList<ZipEntryRecipe> &entries);

// A jar as build tools make them: folder entries, Java's marker field, data descriptors with and
// without their signature, extra fields that differ between local header and directory, a stored
// class, an entry comment, a UTF-8 name and an archive comment.
ZipRecipe sampleJarRecipe();
// The sample jar as Info-ZIP's zip writes it with -fd or to a pipe: every entry with a data descriptor,
// its local header holding the real size but neither the CRC nor the packed size.
ZipRecipe infoZipJarRecipe();

// The raw records of an archive, found without any of the archive code under test.
struct RawEntry {
    QByteArray name;
    QByteArray central; // the central record as stored
    quint32 localOffset = 0;
    QByteArray span; // local header, data and descriptor: up to the next local header or the directory
};
struct RawZip {
    bool ok = false;
    QList<RawEntry> entries; // in the central directory's order
    QByteArray endRecord;    // with the archive comment
    quint32 centralOffset = 0;
};
RawZip readRawZip(const QByteArray &bytes);

quint32 crc32(const QByteArray &bytes);
quint16 u16At(const QByteArray &bytes, qint64 at);
quint32 u32At(const QByteArray &bytes, qint64 at);

} // namespace orvane::test

Q_DECLARE_METATYPE(orvane::test::ZipRecipe)
