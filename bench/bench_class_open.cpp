// Opening a 4 MiB class with 50,000 text constants (read, hex image, scan, decoding) against reading
// the same file and passing once over its bytes.

#include "BenchSupport.h"
#include "classfile/ClassSession.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace orvane;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = bench::writeSyntheticClass(dir.path(), 4 * 1024 * 1024, 50000);
    if (path.isEmpty())
        return 1;

    QuietPort port;
    ClassSession session(port);
    qsizetype listed = 0;
    constexpr int runs = 9;
    const double openMs = bench::medianMs(runs, [&] {
        if (session.OpenClassFile(path) != OpenOutcome::Loaded)
            std::abort();
        listed = session.StringEntries.size();
    });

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

    std::printf(
        "bench_class_open: class of %lld bytes, 50000 text constants, %lld strings listed, median of %d\n",
        static_cast<long long>(QFileInfo(path).size()), static_cast<long long>(listed), runs);
    bench::report("open (read, hex image, scan, decode)", openMs,
                  "floor (read the file, hash each byte once)", floorMs, 5);
    return 0;
}
