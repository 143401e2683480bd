// Opening a 4 MiB class with 32,000 string constants (read, hex image, scan, decoding, the class's
// structure and every row's kind) against reading the same file and passing once over its bytes; and
// the same open against the read and scan alone, which is all an open did before it knew the kinds.

#include "BenchSupport.h"
#include "classfile/StringKind.h"
#include "session/ClassSession.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <map>

using namespace orvane;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    constexpr int constants = 32000;
    const QString path = bench::writeSyntheticClass(dir.path(), 4 * 1024 * 1024, constants);
    if (path.isEmpty())
        return 1;

    QuietPort port;
    ClassSession session(port);
    qsizetype listed = 0;
    // Each run opens the class as the product does (read, scan, structure, kinds, recipes) and, as the
    // floor, as it did before the class's structure was read: the file read into its image and scanned.
    // Both in the same runs, so a machine busy with other work slows both alike.
    constexpr int runs = 9;
    QList<double> openTimes, scanTimes;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer timer;
        timer.start();
        const Result<HexImage> image = ReadClassHexText(path);
        if (!image)
            std::abort();
        const QList<StringEntry> scanned = ScanClassStrings(image.value());
        scanTimes.append(double(timer.nsecsElapsed()) / 1e6);
        timer.restart();
        if (session.OpenClassFile(path) != OpenOutcome::Loaded || scanned.isEmpty())
            std::abort();
        openTimes.append(double(timer.nsecsElapsed()) / 1e6);
        listed = session.StringEntries.size();
    }
    std::sort(openTimes.begin(), openTimes.end());
    std::sort(scanTimes.begin(), scanTimes.end());
    const double openMs = openTimes[runs / 2];
    const double scanMs = scanTimes[runs / 2];
    QList<StringKind> kinds;
    for (const StringEntry &entry : std::as_const(session.StringEntries))
        kinds.append(entry.Kind);

    volatile unsigned sink = 0;
    const double floorMs = bench::medianMs(runs, [&] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            std::abort();
        const QByteArray read = file.readAll();
        unsigned sum = 0;
        for (const char c : read)
            sum = sum * 31 + static_cast<unsigned char>(c);
        sink = sink + sum;
    });

    std::map<StringKind, int> perKind;
    for (const StringKind kind : std::as_const(kinds))
        ++perKind[kind];

    std::printf("bench_class_open: class of %lld bytes, %d string constants, %lld strings listed "
                "(%d text, %d name, %d stray, %d recipe), median of %d\n",
                static_cast<long long>(QFileInfo(path).size()), constants, static_cast<long long>(listed),
                perKind[StringKind::Text], perKind[StringKind::Name], perKind[StringKind::Stray],
                perKind[StringKind::Recipe], runs);
    bench::report("open (read, hex image, scan, decode, kinds)", openMs,
                  "floor (read the file, hash each byte once)", floorMs, 5);
    bench::report("open with the structure, kinds and recipes", openMs, "read and scan alone", scanMs, 2);
    return 0;
}
