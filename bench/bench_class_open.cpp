// Opening a 4 MiB class with 32,000 string constants (read, hex image, scan, decoding) against reading
// the same file and passing once over its bytes; and the open with the class's structure read and
// every listed row given its kind, against the open alone.

#include "BenchSupport.h"
#include "classfile/ClassReader.h"
#include "classfile/ClassSession.h"
#include "classfile/StringKind.h"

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
    QList<StringKind> kinds;
    // Each run opens the class and then reads its structure and gives the rows their kinds, timing
    // both parts: the open alone is the floor of the same runs, so a machine busy with other work
    // slows both alike.
    constexpr int runs = 9;
    QList<double> openTimes, totalTimes;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer timer;
        timer.start();
        if (session.OpenClassFile(path) != OpenOutcome::Loaded)
            std::abort();
        const qint64 opened = timer.nsecsElapsed();
        const ClassStructure structure = ReadClassStructure(session.ClassHexText.bytes());
        if (!structure.wellFormed)
            std::abort();
        QList<qsizetype> offsets;
        offsets.reserve(session.StringEntries.size());
        for (const StringEntry &entry : std::as_const(session.StringEntries))
            offsets.append(entry.OpenedOffset);
        kinds = KindsOfOffsets(structure, offsets);
        const qint64 classed = timer.nsecsElapsed();
        listed = session.StringEntries.size();
        openTimes.append(double(opened) / 1e6);
        totalTimes.append(double(classed) / 1e6);
    }
    std::sort(openTimes.begin(), openTimes.end());
    std::sort(totalTimes.begin(), totalTimes.end());
    const double openMs = openTimes[runs / 2];
    const double kindsMs = totalTimes[runs / 2];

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
                "(%d text, %d name, %d stray), median of %d\n",
                static_cast<long long>(QFileInfo(path).size()), constants, static_cast<long long>(listed),
                perKind[StringKind::Text], perKind[StringKind::Name], perKind[StringKind::Stray], runs);
    bench::report("open (read, hex image, scan, decode)", openMs,
                  "floor (read the file, hash each byte once)", floorMs, 5);
    bench::report("open, structure and kinds of the rows", kindsMs, "open alone", openMs, 2);
    return 0;
}
