// One-click localisation of a mod's jar: 2,000 classes among 1,000 resources, every class named by the
// pack, localised by one run that reads each class from the jar and writes the jar once with its
// backup.
//
// Each class is 4 KiB: 62 texts in its pool (display texts in English and Chinese, package paths,
// descriptors; 3.2 KiB) and 0.8 KiB of methods whose code is instructions as javac writes them. It
// deflates about 2.3:1, as the classes of real jars do (2.3 to 2.6 in Debian's Java libraries); its
// section has 20 rows, 16 of which name one of its texts. The resources are textures of random bytes,
// stored, and text files, deflated.
//
// Two floors, each measured in the same run:
//  - the zip floor: what any tool that rewrites the jar does at the least. libzip reads every entry
//    (inflating it) and writes a copy as a new archive, every entry deflated at the level the product
//    packs its classes with, and the copy is written to a temporary file, synced and renamed, as the
//    product writes the jar. It runs on one thread; the product packs on every core. Its code is its
//    own, so a slower product cannot make a slower floor. The target is against this floor.
//  - the byte floor, for comparison: the jar file read whole and a copy of its bytes written.
// The jar itself is made by a small writer of its own, apart from the archive unit.

#include "BenchSupport.h"
#include "archive/EntryPacking.h"
#include "archive/JarArchive.h"
#include "modfolder/ModIndex.h"
#include "session/ModLocaliser.h"

#include <QCoreApplication>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <array>
#include <cstdio>
#include <vector>

#include <zip.h>

using namespace orvane;

namespace
{

struct ZipItem {
    QString name;
    QByteArray data;
    bool deflate = true;
};

quint32 crc32Of(const QByteArray &data)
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
    return ~crc;
}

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

// A zip archive of the items in order; deflated data is qCompress's zlib stream without its size,
// header and checksum.
QByteArray zipOf(const QList<ZipItem> &items)
{
    QByteArray out, central;
    for (const ZipItem &item : items) {
        const QByteArray name = item.name.toUtf8();
        QByteArray stored = item.data;
        if (item.deflate) {
            const QByteArray zlib = qCompress(item.data, 6);
            stored = zlib.mid(6, zlib.size() - 10);
        }
        const auto fields = [&](QByteArray &to) {
            put16(to, 20);
            put16(to, 0x0800);
            put16(to, item.deflate ? 8 : 0);
            put16(to, 0x6000);
            put16(to, 0x5A21);
            put32(to, crc32Of(item.data));
            put32(to, quint32(stored.size()));
            put32(to, quint32(item.data.size()));
            put16(to, quint16(name.size()));
            put16(to, 0);
        };
        const quint32 offset = quint32(out.size());
        put32(out, 0x04034b50);
        fields(out);
        out += name + stored;
        put32(central, 0x02014b50);
        put16(central, 0x031E);
        fields(central);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put32(central, 0x81A40000u);
        put32(central, offset);
        central += name;
    }
    const quint32 centralAt = quint32(out.size());
    out += central;
    put32(out, 0x06054b50);
    put32(out, 0);
    put16(out, quint16(items.size()));
    put16(out, quint16(items.size()));
    put32(out, quint32(central.size()));
    put32(out, centralAt);
    put16(out, 0);
    return out;
}

struct SyntheticJar {
    QString path;
    QByteArray bytes;
    QString pack;
    QStringList sections;
    qsizetype classBytes = 0;
    qsizetype classPacked = 0;  // one class deflated at the product's level
    qsizetype contentBytes = 0; // every entry, uncompressed
};

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool makeJar(const QString &folder, int classes, int resources, SyntheticJar &jar)
{
    QuietPort port;
    ClassSession session(port);
    const QByteArray bytes = bench::makeSyntheticClass(4 * 1024, 62, bench::CodeFill::Bytecode);
    if (bytes.isEmpty())
        return false;
    jar.classBytes = bytes.size();
    jar.classPacked = qCompress(bytes, kPackLevel).size() - 10;
    const QString probe = folder + QStringLiteral("/probe.class");
    if (!writeBytes(probe, bytes) || session.OpenClassFile(probe) != OpenOutcome::Loaded)
        return false;
    QFile::remove(probe);
    // 20 rows: most name one of the class's texts, a few none, as bench_mod_folder's pack does.
    QByteArray section;
    for (int r = 0; r < 20 && r * 2 < session.StringEntries.size(); ++r) {
        const QString text = r % 5 == 4 ? QStringLiteral("Missing text %1").arg(r)
                                        : session.StringEntries[r * 2].Text.trimmed();
        if (text.isEmpty() || text.contains(u'=') || text.contains(u'['))
            continue;
        section += text.toUtf8() + "=第" + QByteArray::number(r) + "条译文\n";
    }

    QList<ZipItem> items{{QStringLiteral("META-INF/MANIFEST.MF"), "Manifest-Version: 1.0\r\n\r\n"}};
    QByteArray pack;
    for (int i = 0; i < classes; ++i) {
        const QString name = QStringLiteral("Class%1.class").arg(i, 5, 10, QLatin1Char('0'));
        QByteArray mine = bytes;
        const QByteArray tag = QByteArray::number(i).rightJustified(6, '0');
        mine.replace(mine.size() - 12, tag.size(), tag);
        items.append({QStringLiteral("mod/f%1/g%2/").arg(i % 10).arg(i / 10 % 10) + name, mine});
        pack += "[" + name.toUtf8() + "]\n" + section;
        jar.sections.append(name);
    }
    QRandomGenerator rng(7);
    for (int i = 0; i < resources; ++i) {
        QByteArray data(qsizetype(rng.bounded(200, 4000)), Qt::Uninitialized);
        for (char &c : data)
            c = char(i % 3 == 0 ? rng.bounded(256) : 'a' + rng.bounded(6));
        items.append({QStringLiteral("assets/mod/textures/r%1.%2").arg(i).arg(i % 3 == 0 ? u"png" : u"json"),
                      data, i % 3 != 0});
    }
    for (const ZipItem &item : std::as_const(items))
        jar.contentBytes += item.data.size();
    jar.bytes = zipOf(items);
    jar.path = folder + QStringLiteral("/mods/mod.jar");
    jar.pack = folder + QStringLiteral("/mod.ini");
    return writeBytes(jar.path, jar.bytes) && writeBytes(jar.pack, pack);
}

bool restore(const SyntheticJar &jar)
{
    QFile::remove(jar.path + QStringLiteral(".bak"));
    QFile::remove(jar.path + QStringLiteral(".copy"));
    return writeBytes(jar.path, jar.bytes);
}

// The bytes written through QSaveFile: a temporary file beside `path`, synced and renamed over it.
bool saveBytes(const QString &path, const char *data, qint64 size)
{
    QSaveFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(data, size) == size && out.commit();
}

// The zip floor: every entry of `from` read through libzip, and a new archive of them, each deflated
// at `level`, built by libzip in memory and saved as `to`. Empty, or why it failed.
QString zipFloor(const QString &from, const QString &to, int level)
{
    int code = 0;
    zip_t *in = zip_open(QFile::encodeName(from).constData(), ZIP_RDONLY, &code);
    if (!in)
        return QStringLiteral("libzip cannot open the jar (%1)").arg(code);
    const zip_int64_t count = zip_get_num_entries(in, 0);
    std::vector<QByteArray> names(static_cast<size_t>(count)), contents(static_cast<size_t>(count));
    QString failure;
    for (zip_int64_t i = 0; i < count && failure.isEmpty(); ++i) {
        zip_stat_t st;
        zip_file_t *file = nullptr;
        if (zip_stat_index(in, zip_uint64_t(i), 0, &st) != 0 ||
            !(file = zip_fopen_index(in, zip_uint64_t(i), 0))) {
            failure = QStringLiteral("libzip cannot read entry %1").arg(i);
            break;
        }
        names[size_t(i)] = st.name;
        QByteArray &data = contents[size_t(i)];
        data.resize(qsizetype(st.size));
        if (zip_fread(file, data.data(), st.size) != zip_int64_t(st.size))
            failure = QStringLiteral("libzip cannot read entry %1").arg(i);
        zip_fclose(file);
    }
    zip_discard(in);
    if (!failure.isEmpty())
        return failure;

    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *memory = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t *out = memory ? zip_open_from_source(memory, ZIP_TRUNCATE, &error) : nullptr;
    if (!out) {
        zip_error_fini(&error);
        if (memory)
            zip_source_free(memory);
        return QStringLiteral("libzip cannot make an archive in memory");
    }
    zip_source_keep(memory); // kept past zip_close, to read what was written
    for (size_t i = 0; i < names.size() && failure.isEmpty(); ++i) {
        zip_source_t *source =
            zip_source_buffer(out, contents[i].constData(), zip_uint64_t(contents[i].size()), 0);
        const zip_int64_t index =
            source ? zip_file_add(out, names[i].constData(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0 ||
            zip_set_file_compression(out, zip_uint64_t(index), ZIP_CM_DEFLATE, zip_uint32_t(level)) != 0) {
            if (source && index < 0)
                zip_source_free(source);
            failure = QStringLiteral("libzip cannot add entry %1").arg(i);
        }
    }
    if (failure.isEmpty() && zip_close(out) != 0) {
        failure =
            QStringLiteral("libzip cannot write the archive: %1").arg(QString::fromUtf8(zip_strerror(out)));
        zip_discard(out);
    } else if (!failure.isEmpty()) {
        zip_discard(out);
    }
    zip_stat_t st;
    if (failure.isEmpty() && (zip_source_stat(memory, &st) != 0 || zip_source_open(memory) != 0))
        failure = QStringLiteral("libzip cannot read the archive it wrote");
    if (failure.isEmpty()) {
        QByteArray bytes(qsizetype(st.size), Qt::Uninitialized);
        if (zip_source_read(memory, bytes.data(), st.size) != zip_int64_t(st.size) ||
            !saveBytes(to, bytes.constData(), bytes.size()))
            failure = QStringLiteral("the copy cannot be written");
        zip_source_close(memory);
    }
    zip_source_free(memory);
    zip_error_fini(&error);
    return failure;
}

// The byte floor: the file read whole and its bytes saved as `to`.
bool byteFloor(const QString &from, const QString &to)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = in.readAll();
    return bytes.size() == in.size() && saveBytes(to, bytes.constData(), bytes.size());
}

double elapsedMs(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

double median(QList<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

double best(const QList<double> &times)
{
    return *std::min_element(times.begin(), times.end());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    constexpr int classes = 2000;
    SyntheticJar jar;
    if (!makeJar(dir.path(), classes, 1000, jar)) {
        std::fprintf(stderr, "bench_mod_jar: the synthetic jar could not be made\n");
        return 1;
    }
    QuietPort port;
    ClassSession session(port);
    LanguagePack pack(session, port);
    if (!pack.ImportLanguagePackFile(jar.pack) || pack.LanguageSections.size() != classes)
        return 1;

    // The floors and the run take turns, so that a busy moment of the machine falls on all of them.
    constexpr int runs = 5;
    const QString copy = jar.path + QStringLiteral(".copy");
    QList<double> runTimes, zipTimes, byteTimes, indexTimes;
    LocaliseTotals totals;
    qint64 zipCopySize = 0, writtenSize = 0;
    for (int r = 0; r < runs; ++r) {
        if (!restore(jar))
            return 1;
        QElapsedTimer timer;
        timer.start();
        if (const QString failure = zipFloor(jar.path, copy, kPackLevel); !failure.isEmpty()) {
            std::fprintf(stderr, "bench_mod_jar: the zip floor failed: %s\n", qPrintable(failure));
            return 1;
        }
        zipTimes.append(elapsedMs(timer));
        zipCopySize = QFileInfo(copy).size();
        timer.start();
        if (!byteFloor(jar.path, copy)) {
            std::fprintf(stderr, "bench_mod_jar: the byte floor failed\n");
            return 1;
        }
        byteTimes.append(elapsedMs(timer));
        if (!restore(jar))
            return 1;

        timer.start();
        const Result<ModIndexResult> indexed = IndexModJar(jar.path, jar.sections);
        indexTimes.append(elapsedMs(timer));
        const ModIndexResult index = indexed ? indexed.value() : ModIndexResult();
        if (index.ModClassList.size() != classes) {
            std::fprintf(stderr, "bench_mod_jar: the index listed %d of %d classes %s\n",
                         int(index.ModClassList.size()), classes, qPrintable(indexed.reason()));
            return 1;
        }
        const QStringList entries = JarEntriesOf(index.ModClassList, jar.path);
        QuietPort runPort;
        ModLocaliser localiser(runPort);
        localiser.sharePack(pack);
        timer.start();
        totals = localiser.runJar(jar.path, entries);
        runTimes.append(elapsedMs(timer));
        if (totals.Ended || totals.ClassesWritten != classes) {
            std::fprintf(stderr, "bench_mod_jar: the run wrote %d of %d classes: %s\n", totals.ClassesWritten,
                         classes, qPrintable(runPort.lastError()));
            return 1;
        }
        writtenSize = QFileInfo(jar.path).size();
    }
    const double runMs = median(runTimes), zipMs = median(zipTimes), byteMs = median(byteTimes);
    std::printf("bench_mod_jar: one-click over a jar of %.1f MiB (%.1f MiB of entries), %d classes of %.1f "
                "KiB (deflated %.2f:1) among 1000 resources, %d pack rows, %d replaced, median of %d\n",
                double(jar.bytes.size()) / (1024.0 * 1024.0), double(jar.contentBytes) / (1024.0 * 1024.0),
                classes, double(jar.classBytes) / 1024.0, double(jar.classBytes) / double(jar.classPacked),
                totals.LanguageTextTotal, totals.LocalisedTotal, runs);
    bench::report("ModLocaliser::runJar", runMs, "zip floor (libzip: every entry read, all deflated)", zipMs,
                  2);
    std::printf("  byte floor (jar read whole, its bytes written)  %9.3f ms: ratio %.2fx\n", byteMs,
                runMs / byteMs);
    std::printf("  best of %d: run %.3f ms, zip floor %.3f ms (%.2fx), byte floor %.3f ms (%.2fx)\n", runs,
                best(runTimes), best(zipTimes), best(runTimes) / best(zipTimes), best(byteTimes),
                best(runTimes) / best(byteTimes));
    std::printf(
        "  deflate level %d, the product packing on %d threads; jar written %lld bytes, libzip's copy "
        "%lld bytes\n",
        kPackLevel, QThread::idealThreadCount(), static_cast<long long>(writtenSize),
        static_cast<long long>(zipCopySize));
    std::printf("  (the index of the jar before the run: %.3f ms)\n", median(indexTimes));

    // Where the run's time goes: the archive's open, and the write of the same classes from the open
    // archive with the backup, as the run ends, each timed alone.
    QHash<QString, QByteArray> changed;
    {
        JarArchive written;
        if (!written.open(jar.path).ok())
            return 1;
        for (const JarEntry &e : written.entries()) {
            if (!e.Name.endsWith(QStringLiteral(".class")))
                continue;
            if (const Result<QByteArray> read = written.read(e.Name, MaxClassFileSize); read)
                changed.insert(e.Name, read.value());
        }
    }
    QList<double> openTimes, writeTimes;
    for (int r = 0; r < runs; ++r) {
        if (!restore(jar))
            return 1;
        QElapsedTimer timer;
        timer.start();
        JarArchive opened;
        if (!opened.open(jar.path).ok())
            return 1;
        openTimes.append(elapsedMs(timer));
        timer.start();
        if (!WriteJar(std::move(opened), changed).ok())
            return 1;
        writeTimes.append(elapsedMs(timer));
    }
    const double openMs = median(openTimes), writeMs = median(writeTimes);
    std::printf("  of the run: JarArchive::open %.3f ms, WriteJar of the %d classes with the backup %.3f ms, "
                "the classes themselves about %.3f ms\n",
                openMs, int(changed.size()), writeMs, runMs - openMs - writeMs);
    return 0;
}
