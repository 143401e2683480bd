// What finding the uses of every string costs.
//
// 1. Opening the 4 MiB benchmark class of the open (with its code random bytes, and with instructions)
//    against the same open without the uses: the open's time less the time of the walk, measured on
//    the same class in the same runs. And, for the cost a site, a class whose 32,000 texts are each
//    loaded six times and handed to calls as javac writes them (shown, logged, built with a
//    StringBuilder, stored in a local and read back, put in an array).
// 2. Walking every class of a 2,000-class jar (read, inflated, the structure read, every string
//    followed) against reading and inflating its entries alone.

#include "BenchModJar.h"
#include "BenchSupport.h"
#include "archive/JarArchive.h"
#include "classfile/ClassReader.h"
#include "classfile/Consumers.h"
#include "classfile/LoadedClass.h"
#include "classfile/StringUses.h"
#include "session/ClassSession.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

using namespace orvane;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    QRandomGenerator rng(7);
    constexpr int runs = 9;

    const ConsumerTable &consumers = ProgramConsumers();
    QuietPort port;
    ClassSession session(port);
    // An open of `bytes` as the product opens it, and the walk alone on the same class: today's open
    // is the first less the second, measured in the same runs.
    const auto measureOpen = [&](const char *what, const QByteArray &bytes, double target) {
        const QString path = dir.filePath(QStringLiteral("Bench.class"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            std::abort();
        file.close();
        QList<double> openTimes, usesTimes;
        for (int r = 0; r < runs; ++r) {
            QElapsedTimer timer;
            timer.start();
            if (session.OpenClassFile(path) != OpenOutcome::Loaded)
                std::abort();
            openTimes.append(double(timer.nsecsElapsed()) / 1e6);
            const ClassStructure s = ReadClassStructure(bytes);
            timer.restart();
            const std::vector<EntryUses> uses = UsesOfStrings(bytes, s, consumers);
            usesTimes.append(double(timer.nsecsElapsed()) / 1e6);
            if (uses.empty())
                std::abort();
        }
        int display = 0, sites = 0;
        for (const StringEntry &e : std::as_const(session.StringEntries)) {
            display += (e.Uses & UseDisplay) ? 1 : 0;
            sites += int(e.UseSites.size());
        }
        std::sort(openTimes.begin(), openTimes.end());
        std::sort(usesTimes.begin(), usesTimes.end());
        const double openMs = openTimes[runs / 2];
        const double usesMs = usesTimes[runs / 2];
        std::printf("bench_string_uses: %s: %lld bytes, %lld rows, %d of them 界面, %d sites, median of %d\n",
                    what, static_cast<long long>(bytes.size()),
                    static_cast<long long>(session.StringEntries.size()), display, sites, runs);
        std::printf("  the walk alone %.3f ms (%.3f us a site)\n", usesMs,
                    sites ? 1000 * usesMs / sites : 0.0);
        if (target > 0)
            bench::report("open with the uses", openMs, "the same open without them (less the walk)",
                          openMs - usesMs, target);
        else
            std::printf("  open with the uses %.3f ms\n", openMs);
    };

    // 1. The benchmark class of the open (4 MiB, 32,000 string constants, its methods' code random
    //    bytes, as bench_class_open makes it), then the same with code as javac writes it.
    measureOpen("the 4 MiB class of bench_class_open", bench::makeSyntheticClass(4 * 1024 * 1024, 32000),
                1.3);
    std::printf("\n");
    measureOpen("the same with its code instructions",
                bench::makeSyntheticClass(4 * 1024 * 1024, 32000, bench::CodeFill::Bytecode), 0);
    std::printf("\n");
    // 2. A class that hands every one of its 32,000 texts to calls six times over: the walk's worst
    //    case, far denser in loads than any mod's class. For the cost a site, with no target.
    measureOpen("32,000 texts each loaded and taken 6 times",
                bench::makeLoadingClass(32000, 6, "Loading", rng), 0);
    std::printf("\n");

    // 2. A jar of 2,000 classes.
    // A hundred real mods hold 3.6 texts a class on average; these hold 12, each loaded once.
    constexpr int textsPerClass = 12;
    const QString jarPath = dir.filePath(QStringLiteral("mod.jar"));
    const qsizetype classBytes = bench::writeModJar(jarPath, 2000, textsPerClass, rng);
    if (classBytes < 0)
        return 1;
    JarArchive jar;
    if (!jar.open(jarPath))
        return 1;
    const auto readAll = [&](bool walk) {
        int loaded = 0;
        for (const JarEntry &e : jar.entries()) {
            const Result<QByteArray> bytes = jar.read(e.Name, MaxClassFileSize);
            if (!bytes)
                std::abort();
            if (!walk)
                continue;
            const ClassStructure s = ReadClassStructure(bytes.value());
            const std::vector<EntryUses> uses = UsesOfStrings(bytes.value(), s, consumers);
            loaded += int(uses.size());
        }
        return loaded;
    };
    volatile int sink = 0;
    QList<double> walkTimes, floorTimes;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer timer;
        timer.start();
        sink = sink + readAll(false);
        floorTimes.append(double(timer.nsecsElapsed()) / 1e6);
        timer.restart();
        sink = sink + readAll(true);
        walkTimes.append(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(walkTimes.begin(), walkTimes.end());
    std::sort(floorTimes.begin(), floorTimes.end());
    std::printf(
        "bench_string_uses: a jar of 2000 classes of %d texts (%lld bytes of classes), median of %d\n",
        textsPerClass, static_cast<long long>(classBytes), runs);
    std::printf(
        "  every class read, inflated, its uses found %9.3f ms\n  every class read and inflated %18.3f ms\n"
        "  ratio %.2fx\n",
        walkTimes[runs / 2], floorTimes[runs / 2], walkTimes[runs / 2] / floorTimes[runs / 2]);
    return 0;
}
