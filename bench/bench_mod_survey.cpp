// What the survey of a whole mod costs: a jar of 2,000 classes as bench_string_uses builds it, each
// class read, inflated, its strings scanned, its kinds and uses found and counted (the list of a mod
// without a pack, orvane-cli survey), and the same keeping every class with its rows (the mod-wide
// list, orvane-cli extract), and the mod-wide list opened on that (every class's rows put in one list
// under the display filter, the progress counted), against opening the jar and reading and inflating
// every entry alone.

#include "BenchModJar.h"
#include "BenchSupport.h"
#include "archive/JarArchive.h"
#include "classfile/LoadedClass.h"
#include "modwork/ModSurvey.h"
#include "modwork/ModWork.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <cstdlib>

using namespace orvane;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    QRandomGenerator rng(7);
    constexpr int runs = 9;
    constexpr int classes = 2000;
    // As bench_string_uses: 12 texts a class, each loaded once, where real mods hold 3.6 on average.
    constexpr int textsPerClass = 12;
    const QString jarPath = dir.filePath(QStringLiteral("mod.jar"));
    const qsizetype classBytes = bench::writeModJar(jarPath, classes, textsPerClass, rng);
    if (classBytes < 0)
        return 1;

    // The floor: the jar opened (its records checked) and every entry read and inflated, on one thread.
    const auto readAll = [&] {
        JarArchive jar;
        if (!jar.open(jarPath))
            std::abort();
        qsizetype read = 0;
        for (const JarEntry &e : jar.entries()) {
            const Result<QByteArray> bytes = jar.read(e.Name, MaxClassFileSize);
            if (!bytes)
                std::abort();
            read += bytes.value().size();
        }
        return read;
    };
    const ModSource source{ModSource::Jar, jarPath, {}};
    int display = 0;
    const auto survey = [&](bool keep) {
        ModSurveyor surveyor;
        surveyor.setKeepClasses(keep);
        const Result<ModSurveyResult> result = surveyor.run(source);
        if (!result || result.value().classes.size() != classes || !result.value().problems.isEmpty())
            std::abort();
        display = 0;
        for (const SurveyedClass &c : result.value().classes)
            display += c.counts.display;
        return result.value().classes.size();
    };

    // The mod-wide list as the window opens it: a survey that keeps the classes, then the work on them.
    QuietPort port;
    const auto openWholeMod = [&] {
        ModSurveyor surveyor;
        surveyor.setKeepClasses(true);
        const Result<ModSurveyResult> result = surveyor.run(source);
        if (!result)
            std::abort();
        ModWork work(port);
        work.load(result.value());
        work.setFilters(false, false, true);
        return work.rows().size() + work.translatedRows();
    };

    volatile qsizetype sink = 0;
    QList<double> floorTimes, countTimes, keepTimes, wholeTimes;
    for (int r = 0; r < runs; ++r) {
        floorTimes.append(bench::medianMs(1, [&] { sink = sink + readAll(); }));
        countTimes.append(bench::medianMs(1, [&] { sink = sink + survey(false); }));
        keepTimes.append(bench::medianMs(1, [&] { sink = sink + survey(true); }));
        wholeTimes.append(bench::medianMs(1, [&] { sink = sink + openWholeMod(); }));
    }
    std::sort(floorTimes.begin(), floorTimes.end());
    std::sort(countTimes.begin(), countTimes.end());
    std::sort(keepTimes.begin(), keepTimes.end());
    std::sort(wholeTimes.begin(), wholeTimes.end());
    const double floorMs = floorTimes[runs / 2];

    std::printf("bench_mod_survey: a jar of %d classes of %d texts (%lld bytes of classes, %d of them 界面), "
                "%d threads, median of %d\n",
                classes, textsPerClass, static_cast<long long>(classBytes), display,
                QThread::idealThreadCount(), runs);
    bench::report("survey with the counts", countTimes[runs / 2], "the jar opened, every entry inflated",
                  floorMs, 3);
    bench::report("survey keeping every class", keepTimes[runs / 2], "the jar opened, every entry inflated",
                  floorMs, 3);
    bench::report("the mod-wide list opened", wholeTimes[runs / 2], "the jar opened, every entry inflated",
                  floorMs, 3);
    return 0;
}
