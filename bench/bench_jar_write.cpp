// A jar of 2,000 classes and 500 resources: opening it and reading every class, and writing it with one
// class changed (the rest copied raw), against the floor of reading the jar file and writing a copy of
// it; writing it with every class changed against that floor plus packing every class with zlib.

#include "BenchSupport.h"
#include "archive/JarArchive.h"
#include "common/FileWrite.h"

#include <QHash>
#include <QTemporaryDir>

#include <cstdio>

#include <zlib.h>

using namespace orvane;

namespace
{

// Little-endian, as ZIP stores its fields, unlike the class format's big-endian: put16(0x0800)
// appends 00 08.
void put16(QByteArray &out, quint16 v)
{
    out += char(v & 0xFF);
    out += char(v >> 8);
}

// Low half first, so 0x04034b50 lands as 50 4b 03 04, the local header signature bytes.
void put32(QByteArray &out, quint32 v)
{
    put16(out, quint16(v & 0xFFFF));
    put16(out, quint16(v >> 16));
}

// Stored entries whose CRC is left at zero: the archive opens, and the first WriteJar, which changes
// every entry, gives each its CRC and packs it.
QByteArray storedZip(const QList<QPair<QByteArray, QByteArray>> &entries)
{
    // Local headers and data go to out; each entry's central record builds up in central and is
    // appended after all of them.
    QByteArray out, central;
    for (const auto &[name, data] : entries) {
        // The local header's offset, which the central record points back to.
        const quint32 offset = quint32(out.size());
        // Local header: signature, version needed 10, flag 0x0800 (names in UTF-8), method 0
        // (stored), a fixed modification-time field, CRC 0, and compressed and uncompressed sizes,
        // equal since nothing is packed.
        put32(out, 0x04034b50);
        put16(out, 10);
        put16(out, 0x0800);
        put16(out, 0);
        put32(out, 0x5d915a36);
        put32(out, 0);
        put32(out, quint32(data.size()));
        put32(out, quint32(data.size()));
        put16(out, quint16(name.size()));
        put16(out, 0);
        out += name + data;
        // The central record repeats those fields after version made by; the two zero words are
        // the extra and comment lengths, then the disk number and internal attributes, before the
        // external attributes and the offset.
        put32(central, 0x02014b50);
        put16(central, 0x031e);
        put16(central, 10);
        put16(central, 0x0800);
        put16(central, 0);
        put32(central, 0x5d915a36);
        put32(central, 0);
        put32(central, quint32(data.size()));
        put32(central, quint32(data.size()));
        put16(central, quint16(name.size()));
        put32(central, 0);
        put32(central, 0);
        put32(central, 0x81a40000);
        put32(central, offset);
        central += name;
    }
    // End of central directory: zero disk numbers, the entry count twice, the directory's size and
    // offset, no comment. Counts are 16-bit, which 2,500 entries fit.
    const quint32 centralOffset = quint32(out.size());
    out += central;
    put32(out, 0x06054b50);
    put32(out, 0);
    put16(out, quint16(entries.size()));
    put16(out, quint16(entries.size()));
    put32(out, quint32(central.size()));
    put32(out, centralOffset);
    put16(out, 0);
    return out;
}

} // namespace

int main()
{
    constexpr int classes = 2000;
    constexpr int resources = 500;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mod.jar"));
    const QString copy = dir.filePath(QStringLiteral("copy.jar"));

    // One class of about 6 KiB with 60 texts is the template for all 2,000.
    const QByteArray base = bench::makeSyntheticClass(6 * 1024, 60);
    QRandomGenerator rng(7);
    QList<QPair<QByteArray, QByteArray>> entries;
    QHash<QString, QByteArray> everyClass, changedTwice;
    for (int i = 0; i < classes; ++i) {
        const QByteArray name = QByteArray("com/example/gear/f") + QByteArray::number(i % 20) + "/Class" +
                                QByteArray::number(i) + ".class";
        QByteArray bytes = base;
        // A six-digit tag (42 gives 000042) overwrites the bytes 12 to 7 from the end: the tail of
        // the last method's code, just before the empty counts, so every class differs while its
        // structure is untouched.
        const QByteArray tag = QByteArray::number(i).rightJustified(6, '0');
        bytes.replace(bytes.size() - 12, tag.size(), tag);
        entries.append({name, bytes});
        everyClass.insert(QString::fromUtf8(name), bytes);
        // changedTwice differs from everyClass by three bytes 20 from the end, also inside that
        // code.
        bytes.replace(bytes.size() - 20, 3, "new");
        changedTwice.insert(QString::fromUtf8(name), bytes);
    }
    for (int i = 0; i < resources; ++i) {
        QByteArray bytes(2048, Qt::Uninitialized);
        for (char &c : bytes)
            c = char(rng.bounded(i % 2 ? 256 : 16)); // textures that do not pack, models that do
        entries.append({"assets/gear/r" + QByteArray::number(i) + ".bin", bytes});
    }
    QFile out(path);
    const QByteArray zip = storedZip(entries);
    if (!out.open(QIODevice::WriteOnly) || out.write(zip) != zip.size())
        return 1;
    out.close();
    JarWriteOptions options;
    options.backup = false;
    // Leaves the jar on disk packed, with everyClass's bytes, which the runs below start from.
    if (const Outcome e = WriteJar(path, everyClass, options); !e.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(e.reason()));
        return 1;
    }
    std::printf("jar of %d classes and %d resources, %lld bytes\n", classes, resources,
                static_cast<long long>(QFileInfo(path).size()));

    constexpr int runs = 5;
    // The floor reads the whole jar and writes it to copy through the same atomic write.
    const double floorMs = bench::medianMs(runs, [&] {
        QFile in(path);
        const Outcome written =
            in.open(QIODevice::ReadOnly) ? WriteFileAtomically(copy, in.readAll()) : Outcome(Failure{});
        if (!written)
            std::fprintf(stderr, "floor: %s\n", qPrintable(written.reason()));
    });
    // Reads each .class entry; resources are listed by open but not read.
    const double readMs = bench::medianMs(runs, [&] {
        JarArchive jar;
        QByteArray bytes;
        if (!jar.open(path).ok())
            std::fprintf(stderr, "open failed\n");
        for (const JarEntry &e : jar.entries()) {
            if (e.Name.endsWith(QStringLiteral(".class")) && !jar.read(e.Name, 1 << 20).ok())
                std::fprintf(stderr, "read failed\n");
        }
    });
    // The packing itself: one deflate stream, reset for each class, on one thread.
    const double packFloorMs = bench::medianMs(runs, [&] {
        z_stream stream{};
        // Negative window bits give raw deflate, without the zlib header and trailer, which is
        // what ZIP entries hold.
        deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        QByteArray packed;
        for (const QByteArray &bytes : std::as_const(changedTwice)) {
            deflateReset(&stream);
            // deflateBound sizes the output so that one Z_FINISH call finishes each class.
            packed.resize(qsizetype(deflateBound(&stream, uLong(bytes.size()))));
            stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
            stream.avail_in = uInt(bytes.size());
            stream.next_out = reinterpret_cast<Bytef *>(packed.data());
            stream.avail_out = uInt(packed.size());
            // deflate advances next_in by the bytes it took, so next_in minus the size is the
            // class's start again for the CRC that every ZIP entry needs.
            deflate(&stream, Z_FINISH);
            (void)crc32_z(0, stream.next_in - bytes.size(), size_t(bytes.size()));
        }
        deflateEnd(&stream);
    });
    // flip alternates the maps, so each run writes bytes that differ from what the jar holds;
    // after the five runs it is true and the jar holds changedTwice.
    bool flip = false;
    const double allMs = bench::medianMs(runs, [&] {
        flip = !flip;
        if (!WriteJar(path, flip ? changedTwice : everyClass, options).ok())
            std::fprintf(stderr, "write failed\n");
    });
    // 1007 % 20 is 7, hence package f7.
    const QString one = QStringLiteral("com/example/gear/f7/Class1007.class");
    const double oneMs = bench::medianMs(runs, [&] {
        // The first run sets flip false and writes everyClass's version, which differs from the
        // changedTwice version on disk.
        flip = !flip;
        if (!WriteJar(path, {{one, flip ? changedTwice[one] : everyClass[one]}}, options).ok())
            std::fprintf(stderr, "write failed\n");
    });

    std::printf("bench_jar_write\n");
    // Targets: reading within 4x the copy floor, and each write within 2x of its floor.
    bench::report("open and read every class", readMs, "read the jar and write a copy", floorMs, 4);
    bench::report("write with one class changed", oneMs, "read the jar and write a copy", floorMs, 2);
    bench::report("write with every class changed", allMs, "the same and pack every class with zlib",
                  floorMs + packFloorMs, 2);
    return 0;
}
