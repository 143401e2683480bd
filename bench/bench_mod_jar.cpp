// One-click localisation of a mod's jar: 2,000 classes (about 50 strings each, 20 pack rows per class)
// among 1,000 resources, every class named by the pack, localised by one run that reads each class from
// the jar and writes the jar once with its backup; against the floor of reading the jar whole and
// writing a copy of it. The jar is made by a small writer of its own, apart from the archive unit.

#include "BenchSupport.h"
#include "archive/JarArchive.h"
#include "common/FileIO.h"
#include "modfolder/ModIndex.h"
#include "modfolder/ModLocaliser.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QtEndian>

#include <array>
#include <cstdio>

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
    const QByteArray bytes = bench::makeSyntheticClass(3 * 1024, 62);
    if (bytes.isEmpty())
        return false;
    jar.classBytes = bytes.size();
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

    constexpr int runs = 3;
    QList<double> runTimes, floorTimes, indexTimes;
    LocaliseTotals totals;
    for (int r = 0; r < runs; ++r) {
        if (!restore(jar))
            return 1;
        QElapsedTimer timer;
        timer.start();
        const FileReadResult read = readWholeFile(jar.path, 1 << 30);
        QString reason;
        if (!read.ok() || !WriteFileAtomically(jar.path + QStringLiteral(".copy"), read.bytes, reason)) {
            std::fprintf(stderr, "bench_mod_jar: the floor's copy failed: %s\n", qPrintable(reason));
            return 1;
        }
        floorTimes.append(double(timer.nsecsElapsed()) / 1e6);
        if (!restore(jar))
            return 1;

        timer.start();
        const ModIndexResult index = IndexModJar(jar.path, jar.sections);
        indexTimes.append(double(timer.nsecsElapsed()) / 1e6);
        if (index.ModClassList.size() != classes) {
            std::fprintf(stderr, "bench_mod_jar: the index listed %d of %d classes %s\n",
                         int(index.ModClassList.size()), classes, qPrintable(index.refusal));
            return 1;
        }
        const QStringList entries = JarEntriesOf(index.ModClassList, jar.path);
        QuietPort runPort;
        ModLocaliser localiser(runPort);
        localiser.sharePack(pack);
        timer.start();
        totals = localiser.runJar(jar.path, entries);
        runTimes.append(double(timer.nsecsElapsed()) / 1e6);
        if (totals.Ended || totals.ClassesWritten != classes) {
            std::fprintf(stderr, "bench_mod_jar: the run wrote %d of %d classes: %s\n", totals.ClassesWritten,
                         classes, qPrintable(runPort.lastError()));
            return 1;
        }
    }
    std::sort(runTimes.begin(), runTimes.end());
    std::sort(floorTimes.begin(), floorTimes.end());
    std::sort(indexTimes.begin(), indexTimes.end());
    std::printf(
        "bench_mod_jar: one-click over a jar of %.1f MiB, %d classes of %.1f KiB among 1000 resources, "
        "%d pack rows, %d replaced, median of %d\n",
        double(jar.bytes.size()) / (1024.0 * 1024.0), classes, double(jar.classBytes) / 1024.0,
        totals.LanguageTextTotal, totals.LocalisedTotal, runs);
    bench::report("ModLocaliser::runJar", runTimes[runs / 2], "floor (jar read whole, a copy written)",
                  floorTimes[runs / 2], 2);
    std::printf("  (the index of the jar before the run: %.3f ms)\n", indexTimes[runs / 2]);

    // Where the run's time goes: the archive's open and its write of the same classes, timed alone.
    QHash<QString, QByteArray> changed;
    {
        JarArchive written;
        if (!written.open(jar.path).ok())
            return 1;
        for (const JarEntry &e : written.entries()) {
            QByteArray bytes;
            if (e.Name.endsWith(QStringLiteral(".class")) &&
                written.read(e.Name, bytes, MaxClassFileSize).ok())
                changed.insert(e.Name, bytes);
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
        openTimes.append(double(timer.nsecsElapsed()) / 1e6);
        opened.close();
        timer.start();
        if (!WriteJar(jar.path, changed).ok())
            return 1;
        writeTimes.append(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(openTimes.begin(), openTimes.end());
    std::sort(writeTimes.begin(), writeTimes.end());
    const double openMs = openTimes[runs / 2], writeMs = writeTimes[runs / 2];
    std::printf("  of the run: JarArchive::open %.3f ms, WriteJar of the %d classes with the backup %.3f ms, "
                "the classes themselves about %.3f ms\n",
                openMs, int(changed.size()), writeMs, runTimes[runs / 2] - openMs - writeMs);
    return 0;
}
