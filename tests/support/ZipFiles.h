#pragma once
// Zip archives written and read byte by byte, without the product's archive unit: jars for tests and
// benchmarks, and the raw records of every entry, to show which entries a write left exactly as they
// were.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtEndian>
#include <zlib.h>

#include <array>

namespace orvane::test
{

inline quint32 zipCrc32(const QByteArray &data)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : data)
        crc = table[(crc ^ quint8(byte)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// One entry to write. A name ending in "/" is a folder entry.
struct ZipItem {
    QString name;
    QByteArray data;
    bool deflate = true;
    QByteArray extra;         // the same extra field in the local header and the central directory
    QByteArray comment;       // the entry's comment
    quint16 dosTime = 0x6000; // 12:00:00
    quint16 dosDate = 0x5A21; // 2025-01-01
};

// The raw deflate stream of `data` (qCompress gives a zlib stream behind a four-byte size).
inline QByteArray rawDeflate(const QByteArray &data)
{
    const QByteArray zlib = qCompress(data, 6);
    return zlib.mid(4 + 2, zlib.size() - 4 - 2 - 4);
}

namespace zipdetail
{
inline void put16(QByteArray &out, quint16 v)
{
    out.append(char(v & 0xFF)).append(char(v >> 8));
}
inline void put32(QByteArray &out, quint32 v)
{
    put16(out, quint16(v & 0xFFFF));
    put16(out, quint16(v >> 16));
}
inline quint16 get16(const QByteArray &in, qsizetype at)
{
    return at + 2 <= in.size() ? qFromLittleEndian<quint16>(in.constData() + at) : 0;
}
inline quint32 get32(const QByteArray &in, qsizetype at)
{
    return at + 4 <= in.size() ? qFromLittleEndian<quint32>(in.constData() + at) : 0;
}
} // namespace zipdetail

// A whole zip archive of these entries, in this order, with an archive comment.
inline QByteArray makeZip(const QList<ZipItem> &items, const QByteArray &archiveComment = {})
{
    using namespace zipdetail;
    QByteArray out, central;
    for (const ZipItem &item : items) {
        const QByteArray name = item.name.toUtf8();
        const bool folder = item.name.endsWith(u'/');
        const bool deflate = item.deflate && !folder;
        const QByteArray stored = deflate ? rawDeflate(item.data) : item.data;
        const quint32 crc = zipCrc32(item.data);
        const quint32 offset = quint32(out.size());
        const auto common = [&](QByteArray &to) {
            put16(to, 20);     // version needed
            put16(to, 0x0800); // names in UTF-8
            put16(to, deflate ? 8 : 0);
            put16(to, item.dosTime);
            put16(to, item.dosDate);
            put32(to, crc);
            put32(to, quint32(stored.size()));
            put32(to, quint32(item.data.size()));
            put16(to, quint16(name.size()));
            put16(to, quint16(item.extra.size()));
        };
        put32(out, 0x04034b50);
        common(out);
        out += name + item.extra + stored;

        put32(central, 0x02014b50);
        put16(central, 0x031E); // made by Unix, 3.0
        common(central);
        put16(central, quint16(item.comment.size()));
        put16(central, 0); // disk
        put16(central, 0); // internal attributes
        put32(central, folder ? 0x41ED0010u : 0x81A40000u);
        put32(central, offset);
        central += name + item.extra + item.comment;
    }
    const quint32 centralAt = quint32(out.size());
    out += central;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, quint16(items.size()));
    put16(out, quint16(items.size()));
    put32(out, quint32(central.size()));
    put32(out, centralAt);
    put16(out, quint16(archiveComment.size()));
    out += archiveComment;
    return out;
}

// What the central directory and the local header say of one entry, and its stored bytes.
struct RawZipEntry {
    QByteArray name;
    quint16 method = 0;
    quint16 flags = 0;
    quint16 dosTime = 0;
    quint16 dosDate = 0;
    quint32 crc = 0;
    quint32 compressedSize = 0;
    quint32 size = 0;
    QByteArray centralExtra;
    QByteArray localExtra;
    QByteArray comment;
    QByteArray stored; // the compressed bytes as they stand in the file

    friend bool operator==(const RawZipEntry &, const RawZipEntry &) = default;
};

struct RawZip {
    bool ok = false;
    QList<RawZipEntry> entries; // in central directory order
    QByteArray comment;
};

// Reads an archive's records as they stand (no zip64, no encryption: what these tests write).
inline RawZip readRawZip(const QByteArray &zip)
{
    using namespace zipdetail;
    RawZip result;
    qsizetype end = -1;
    for (qsizetype at = zip.size() - 22; at >= 0 && at >= zip.size() - 22 - 65535; --at) {
        if (get32(zip, at) == 0x06054b50) {
            end = at;
            break;
        }
    }
    if (end < 0)
        return result;
    const int count = get16(zip, end + 10);
    qsizetype at = get32(zip, end + 16);
    result.comment = zip.mid(end + 22, get16(zip, end + 20));
    for (int i = 0; i < count; ++i) {
        if (get32(zip, at) != 0x02014b50)
            return result;
        RawZipEntry e;
        e.flags = get16(zip, at + 8);
        e.method = get16(zip, at + 10);
        e.dosTime = get16(zip, at + 12);
        e.dosDate = get16(zip, at + 14);
        e.crc = get32(zip, at + 16);
        e.compressedSize = get32(zip, at + 20);
        e.size = get32(zip, at + 24);
        const int nameLength = get16(zip, at + 28);
        const int extraLength = get16(zip, at + 30);
        const int commentLength = get16(zip, at + 32);
        const qsizetype local = get32(zip, at + 42);
        e.name = zip.mid(at + 46, nameLength);
        e.centralExtra = zip.mid(at + 46 + nameLength, extraLength);
        e.comment = zip.mid(at + 46 + nameLength + extraLength, commentLength);
        at += 46 + nameLength + extraLength + commentLength;
        if (get32(zip, local) != 0x04034b50)
            return result;
        const int localName = get16(zip, local + 26);
        const int localExtra = get16(zip, local + 28);
        e.localExtra = zip.mid(local + 30 + localName, localExtra);
        e.stored = zip.mid(local + 30 + localName + localExtra, e.compressedSize);
        result.entries.append(e);
    }
    result.ok = true;
    return result;
}

// The uncompressed bytes of a raw entry (stored or deflated).
inline QByteArray inflateRaw(const RawZipEntry &e)
{
    if (e.method == 0)
        return e.stored;
    QByteArray out(qsizetype(e.size), Qt::Uninitialized);
    z_stream s{};
    if (inflateInit2(&s, -MAX_WBITS) != Z_OK)
        return {};
    s.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(e.stored.constData()));
    s.avail_in = uInt(e.stored.size());
    s.next_out = reinterpret_cast<Bytef *>(out.data());
    s.avail_out = uInt(out.size());
    const int status = inflate(&s, Z_FINISH);
    inflateEnd(&s);
    return status == Z_STREAM_END && s.total_out == e.size ? out : QByteArray();
}

} // namespace orvane::test
