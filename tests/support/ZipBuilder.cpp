/*
 * Builds zip archives byte by byte from recipes and reads back their raw records without the
 * archive code under test. buildZip writes each entry's local header, data and optional descriptor
 * in file order while collecting central records aside. It then joins those records (reordered by
 * centralOrder if given), an optional zip64 end record and locator, and the end record, noting
 * where each part starts in BuiltZip. readRawZip finds the end record from the back, walks the
 * directory, and cuts each entry's bytes up to the next local header or the directory.
 */
#include "ZipBuilder.h"

#include "TestSupport.h"

#include <QtEndian>

#include <algorithm>

namespace orvane::test
{

namespace
{

// Zip fields are little-endian, so the value is converted first and the bytes come out the same on
// any host.
void put16(QByteArray &out, quint16 v)
{
    const quint16 le = qToLittleEndian(v);
    out.append(reinterpret_cast<const char *>(&le), 2);
}

void put32(QByteArray &out, quint32 v)
{
    const quint32 le = qToLittleEndian(v);
    out.append(reinterpret_cast<const char *>(&le), 4);
}

// Low word first, so the eight bytes stay little-endian.
void put64(QByteArray &out, quint64 v)
{
    put32(out, quint32(v));
    put32(out, quint32(v >> 32));
}

// qCompress gives a four-byte size, a two-byte zlib header, the deflate stream and a four-byte
// Adler-32, so mid(6, size - 10) keeps only the raw stream a zip entry stores; empty data takes a
// fixed two-byte stream instead.
QByteArray deflated(const QByteArray &data)
{
    if (data.isEmpty())
        return QByteArray("\x03\x00", 2);
    const QByteArray zlib = qCompress(data, 9);
    return zlib.mid(6, zlib.size() - 10);
}

} // namespace

// Bitwise reflected CRC-32 as zip uses it: start from all ones, shift one bit at a time with
// polynomial 0xEDB88320, invert at the end.
quint32 crc32(const QByteArray &bytes)
{
    quint32 c = 0xFFFFFFFF;
    for (const char b : bytes) {
        c ^= quint8(b);
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return ~c;
}

// No bounds check: the caller keeps at + 2 within the bytes.
quint16 u16At(const QByteArray &bytes, qint64 at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

quint32 u32At(const QByteArray &bytes, qint64 at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

ZipRecipe sampleJarRecipe()
{
    ZipRecipe recipe;
    // Returns a reference into recipe.entries; each one below is used before the next add, since a
    // later emplaceBack can move the list's storage.
    auto add = [&recipe](const QByteArray &name, const QByteArray &data,
                         quint16 method = 8) -> ZipEntryRecipe & {
        ZipEntryRecipe &e = recipe.entries.emplaceBack();
        e.name = name;
        e.data = data;
        e.method = method;
        return e;
    };
    ZipEntryRecipe &metaInf = add("META-INF/", {}, 0);
    metaInf.localExtra = QByteArray("\xfe\xca\x00\x00", 4);
    metaInf.centralExtra = metaInf.localExtra;
    add("META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\nCreated-By: 17.0.9 (Test)\r\n\r\n").descriptor =
        true;
    add("a/", {}, 0);
    ZipEntryRecipe &foo = add("a/b/Foo.class", makeClassBytes({"Hello", "World", "Energy: %d FE"}));
    foo.descriptor = true;
    // Extended time stamps: modification and access time in the local header, modification alone in
    // the directory.
    foo.localExtra = QByteArray("\x55\x54\x09\x00\x03\x10\x32\x54\x76\x20\x32\x54\x76", 13);
    foo.centralExtra = QByteArray("\x55\x54\x05\x00\x03\x10\x32\x54\x76", 9);
    add("a/b/Bar.class", makeClassBytes({"Stored as it is"}), 0);
    ZipEntryRecipe &lang =
        add("assets/mod/lang/en_us.json", QByteArray("{\"item.mod.gear\": \"Gear\"}\n").repeated(40));
    lang.descriptor = true;
    lang.descriptorSignature = false;
    lang.comment = "entry comment";
    add("assets/mod/lang/\xe4\xb8\xad\xe6\x96\x87.txt", "\xe9\xbd\xbf\xe8\xbd\xae\n");
    ZipEntryRecipe &baz = add("a/b/Baz.class", makeClassBytes({"Last entry"}));
    // Keeps the UTF-8 bit 0x0800 and adds bit 1; buildZip adds bit 3 itself because descriptor is
    // unset.
    baz.flags = 0x0802; // packed with the most effort
    baz.time = 0x0000;
    baz.date = 0x0021; // 1980-01-01
    recipe.comment = "archive comment";
    return recipe;
}

ZipRecipe infoZipJarRecipe()
{
    ZipRecipe recipe = sampleJarRecipe();
    for (ZipEntryRecipe &e : recipe.entries) {
        // localSize takes the unpacked size, so folder entries get 0.
        e.descriptor = true;
        e.localCrc = 0;
        e.localCompressedSize = 0;
        e.localSize = quint32(e.data.size());
    }
    return recipe;
}

ZipEntryRecipe zipEntry(const QByteArray &name, const QByteArray &data, quint16 method)
{
    ZipEntryRecipe e;
    e.name = name;
    e.data = data;
    e.method = method;
    return e;
}

QByteArray zipOf(const QList<ZipEntryRecipe> &entries)
{
    ZipRecipe recipe;
    recipe.entries = entries;
    return buildZip(recipe).bytes;
}

BuiltZip buildZip(const ZipRecipe &recipe)
{
    BuiltZip built;
    QByteArray &out = built.bytes;
    out = recipe.prefix;
    QList<QByteArray> records;
    for (const ZipEntryRecipe &e : recipe.entries) {
        QByteArray &central = records.emplaceBack();
        // An explicit compressed payload wins over method; method 8 deflates data, and any other
        // method copies it unchanged.
        const QByteArray stored = e.compressed ? *e.compressed : e.method == 8 ? deflated(e.data) : e.data;
        // Declared values replace the real ones in the central record, and the local header and
        // descriptor default to them too, so a lie shows everywhere unless those fields are
        // overridden separately.
        const quint32 crc = e.declaredCrc.value_or(crc32(e.data));
        const quint32 size = e.declaredSize.value_or(quint32(e.data.size()));
        const quint32 compressedSize = e.declaredCompressedSize.value_or(quint32(stored.size()));
        // Bit 3 tells readers the CRC and sizes follow the data.
        const quint16 flags = quint16(e.flags | (e.descriptor ? 0x0008 : 0));
        const quint16 version = e.method == 8 ? 20 : 10;
        const QByteArray localName = e.localName.value_or(e.name);
        // declaredOffset changes only what the central record points to; localOffsets still
        // records the real position.
        const quint32 offset = e.declaredOffset.value_or(quint32(out.size()));
        built.localOffsets.append(out.size());

        put32(out, 0x04034b50);
        put16(out, version);
        put16(out, flags);
        put16(out, e.method);
        put16(out, e.time);
        put16(out, e.date);
        put32(out, e.localCrc.value_or(e.descriptor ? 0 : crc));
        put32(out, e.localCompressedSize.value_or(e.descriptor ? 0 : compressedSize));
        put32(out, e.localSize.value_or(e.descriptor ? 0 : size));
        put16(out, quint16(localName.size()));
        put16(out, quint16(e.localExtra.size()));
        out += localName + e.localExtra;
        built.dataOffsets.append(out.size());
        out += stored;
        if (e.descriptor) {
            if (e.descriptorSignature)
                put32(out, 0x08074b50);
            put32(out, e.descriptorCrc.value_or(crc));
            // With long sizes a signed descriptor is 4 + 4 + 8 + 8 = 24 bytes instead of 16.
            if (e.descriptorLongSizes) {
                put64(out, e.descriptorCompressedSize.value_or(compressedSize));
                put64(out, e.descriptorSize.value_or(size));
            } else {
                put32(out, e.descriptorCompressedSize.value_or(compressedSize));
                put32(out, e.descriptorSize.value_or(size));
            }
        }

        put32(central, 0x02014b50);
        put16(central, 0x031e); // made on Unix, version 3.0
        put16(central, version);
        put16(central, flags);
        put16(central, e.method);
        put16(central, e.time);
        put16(central, e.date);
        put32(central, crc);
        put32(central, compressedSize);
        put32(central, size);
        put16(central, quint16(e.name.size()));
        put16(central, quint16(e.centralExtra.size()));
        put16(central, quint16(e.comment.size()));
        put16(central, 0);          // disk
        put16(central, 0);          // internal attributes
        put32(central, 0x81a40000); // -rw-r--r--
        put32(central, offset);
        central += e.name + e.centralExtra + e.comment;
    }
    built.centralOffset = out.size();
    QByteArray central;
    // centralOrder needs one index per entry: with {2, 0, 1} the directory lists the third entry
    // first, while the data stays in file order.
    for (int i = 0; i < records.size(); ++i)
        central += records[recipe.centralOrder.isEmpty() ? i : recipe.centralOrder[i]];
    out += central;
    if (recipe.zip64End) {
        const qint64 zip64End = out.size();
        put32(out, 0x06064b50);
        // 44 is the record's length after its first 12 bytes; the locator after it names disk 0,
        // the record's offset and one disk in all.
        put64(out, 44);
        put16(out, 0x031e);
        put16(out, 45);
        put32(out, 0);
        put32(out, 0);
        put64(out, quint64(recipe.entries.size()));
        put64(out, quint64(recipe.entries.size()));
        put64(out, quint64(central.size()));
        put64(out, quint64(built.centralOffset));
        put32(out, 0x07064b50);
        put32(out, 0);
        put64(out, quint64(zip64End));
        put32(out, 1);
    }
    built.endOffset = out.size();
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    // With a zip64 record the classic fields hold their all-ones values, sending readers to the
    // zip64 record.
    put16(out, recipe.zip64End ? 0xFFFF : quint16(recipe.entries.size()));
    put16(out, recipe.zip64End ? 0xFFFF : quint16(recipe.entries.size()));
    put32(out, recipe.zip64End ? 0xFFFFFFFF : quint32(central.size()));
    put32(out, recipe.zip64End ? 0xFFFFFFFF : quint32(built.centralOffset));
    put16(out, quint16(recipe.comment.size()));
    out += recipe.comment;
    return built;
}

RawZip readRawZip(const QByteArray &bytes)
{
    RawZip zip;
    // Scans back from the last place a 22-byte end record fits, accepting a signature only when
    // its comment length ends exactly at the last byte; with a 15-byte comment that is size - 37.
    // A signature inside data or a comment is passed over. Under 22 bytes, nothing is found.
    qint64 end = bytes.size() - 22;
    while (end >= 0 &&
           !(u32At(bytes, end) == 0x06054b50 && end + 22 + u16At(bytes, end + 20) == bytes.size()))
        --end;
    if (end < 0)
        return zip;
    zip.endRecord = bytes.mid(end);
    // Only the classic fields are read, so a zip64 archive's all-ones values are taken as they
    // stand.
    zip.centralOffset = u32At(bytes, end + 16);
    const int count = u16At(bytes, end + 10);
    qint64 at = zip.centralOffset;
    QList<quint32> starts;
    for (int i = 0; i < count; ++i) {
        // A record that would run into the end record or lacks the signature stops the read,
        // leaving ok false with the entries read so far.
        if (at + 46 > end || u32At(bytes, at) != 0x02014b50)
            return zip;
        // A 46-byte fixed part, then the name, extra and comment lengths.
        const qint64 length = 46 + u16At(bytes, at + 28) + u16At(bytes, at + 30) + u16At(bytes, at + 32);
        RawEntry e;
        e.central = bytes.mid(at, length);
        e.name = bytes.mid(at + 46, u16At(bytes, at + 28));
        e.localOffset = u32At(bytes, at + 42);
        starts.append(e.localOffset);
        zip.entries.append(e);
        at += length;
    }
    // The directory offset ends the list, so the last entry's span stops at the directory.
    // upper_bound takes the first start above an entry's own offset; with local headers at 0, 120
    // and 300 and the directory at 500, the entry at 120 spans 180 bytes.
    starts.append(zip.centralOffset);
    std::sort(starts.begin(), starts.end());
    for (RawEntry &e : zip.entries) {
        const quint32 next = *std::upper_bound(starts.cbegin(), starts.cend(), e.localOffset);
        if (next > zip.centralOffset || u32At(bytes, e.localOffset) != 0x04034b50)
            return zip;
        e.span = bytes.mid(e.localOffset, next - e.localOffset);
    }
    // Set only once every central record and local span has been read.
    zip.ok = true;
    return zip;
}

} // namespace orvane::test
