// A whole mod: indexing a tree of 20,000 files (2,000 classes named by the pack) against a plain
// recursive walk of the same tree, and one-click localisation of the 2,000 classes (about 50 strings
// each, 20 pack rows per class) against copying every class twice, as its backup and its write do.
// Also the peak memory the run adds, for mods of different sizes and for big classes: it follows the
// size of one class, not the size of the mod.

#include "BenchSupport.h"
#include "common/FileWrite.h"
#include "modfolder/ModIndex.h"
#include "session/ModLocaliser.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QTemporaryDir>

#include <cstdio>
#include <filesystem>

#ifdef __GLIBC__
#include <malloc.h>
#endif

using namespace orvane;

namespace
{

struct SyntheticMod {
    QString folder;
    QStringList paths;          // the classes the pack names, in the pack's order
    QList<QByteArray> original; // their bytes
    QString pack;
    qsizetype classBytes = 0;
};

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// `classes` classes of about `classSize` bytes in folders three deep, `others` further files (classes
// the pack does not name, textures, models) among them, and a pack with `rows` rows per class: most
// name one of its texts, a few name none.
bool makeMod(const QString &root, int classes, int others, qsizetype classSize, int constants, int rows,
             SyntheticMod &mod)
{
    mod.folder = root;
    QuietPort port;
    ClassSession session(port);
    const QByteArray bytes = bench::makeSyntheticClass(classSize, constants);
    if (bytes.isEmpty())
        return false;
    mod.classBytes = bytes.size();
    const QString probe = root + QStringLiteral("/probe.class");
    if (!writeBytes(probe, bytes) || session.OpenClassFile(probe) != OpenOutcome::Loaded)
        return false;
    QFile::remove(probe);
    QByteArray section;
    for (int r = 0; r < rows && r < session.StringEntries.size(); ++r) {
        const QString text = r % 5 == 4 ? QStringLiteral("Missing text %1").arg(r)
                                        : session.StringEntries[r * 2].Text.trimmed();
        if (text.isEmpty() || text.contains(u'=') || text.contains(u'['))
            continue;
        section += text.toUtf8() + "=第" + QByteArray::number(r) + "条译文\n";
    }

    QByteArray pack;
    const auto folderOf = [&](int i) {
        return QStringLiteral("%1/f%2/g%3/h%4").arg(root).arg(i % 10).arg(i / 10 % 10).arg(i % 37);
    };
    for (int i = 0; i < classes; ++i) {
        const QString name = QStringLiteral("Class%1.class").arg(i, 5, 10, QLatin1Char('0'));
        const QString path = folderOf(i) + u'/' + name;
        // Each class its own bytes, as in a real mod.
        QByteArray mine = bytes;
        const QByteArray tag = QByteArray::number(i).rightJustified(6, '0');
        mine.replace(mine.size() - 12, tag.size(), tag);
        if (!writeBytes(path, mine))
            return false;
        mod.paths.append(path);
        mod.original.append(mine);
        pack += "[" + name.toUtf8() + "]\n" + section;
    }
    for (int i = 0; i < others; ++i) {
        static const char *const kinds[] = {"Inner%1$1.class", "icon%1.png", "model%1.json"};
        const QString name = QString::fromLatin1(kinds[i % 3]).arg(i);
        if (!writeBytes(folderOf(i * 7 + 3) + u'/' + name, QByteArray(64, 'x')))
            return false;
    }
    mod.pack = root + QStringLiteral("/../") + QFileInfo(root).fileName() + QStringLiteral(".ini");
    return writeBytes(mod.pack, pack);
}

bool restore(const SyntheticMod &mod)
{
    for (int i = 0; i < mod.paths.size(); ++i) {
        if (!writeBytes(mod.paths[i], mod.original[i]))
            return false;
        QFile::remove(mod.paths[i] + QStringLiteral(".bak"));
    }
    return true;
}

// The port of a run without a window that prints its log as it goes (as orvane-cli does) and keeps none
// of it: what the run itself holds is measured, not the lines it has told.
class PassingPort : public QuietPort
{
  public:
    void appendLog(const QString &) override {}
};

// The peak resident size since the last reset, in KiB; the reset makes it the current size.
qint64 peakKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}
bool resetPeak()
{
    // Memory freed earlier goes back to the system first, so the peak counts what the run itself holds
    // rather than whether it happened to reuse pages an earlier run left behind.
#ifdef __GLIBC__
    malloc_trim(0);
#endif
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// One run over the mod, from a pack already imported, with the peak memory it added (KiB, or -1 where
// the system does not tell).
LocaliseTotals runOnce(const SyntheticMod &mod, const LanguagePack &imported, qint64 *addedKiB = nullptr)
{
    PassingPort port;
    ModLocaliser localiser(port);
    localiser.sharePack(imported);
    const bool measured = addedKiB && resetPeak();
    const qint64 before = measured ? peakKiB() : -1;
    const LocaliseTotals totals = localiser.run(mod.paths);
    if (addedKiB)
        *addedKiB = measured && before >= 0 ? peakKiB() - before : -1;
    return totals;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    constexpr int classes = 2000;
    SyntheticMod mod;
    if (!makeMod(dir.filePath(QStringLiteral("mod")), classes, 18000, 3 * 1024, 62, 20, mod)) {
        std::fprintf(stderr, "bench_mod_folder: the synthetic mod could not be made\n");
        return 1;
    }
    QuietPort port;
    ClassSession session(port);
    LanguagePack pack(session, port);
    if (!pack.ImportLanguagePackFile(mod.pack) || pack.LanguageSections.size() != classes)
        return 1;

    // Indexing.
    constexpr int runs = 5;
    int listed = 0;
    const double indexMs = bench::medianMs(
        runs, [&] { listed = int(IndexModFolder(mod.folder, pack.LanguageSections).ModClassList.size()); });
    int walked = 0;
    const double walkMs = bench::medianMs(runs, [&] {
        walked = 0;
        for (QDirIterator it(mod.folder, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
             it.hasNext(); it.next())
            ++walked;
    });
    int walkedStd = 0;
    const double stdWalkMs = bench::medianMs(runs, [&] {
        walkedStd = 0;
        for (const auto &entry : std::filesystem::recursive_directory_iterator(mod.folder.toStdString()))
            walkedStd += entry.is_regular_file() ? 1 : 0;
    });
    if (listed != classes || walked != classes + 18000) {
        std::fprintf(stderr, "bench_mod_folder: listed %d of %d classes, walked %d files\n", listed, classes,
                     walked);
        return 1;
    }
    std::printf(
        "bench_mod_folder: indexing a tree of %d files, %d of them classes the pack names, median of %d\n",
        walked, classes, runs);
    bench::report("IndexModFolder", indexMs, "floor (recursive walk, QDirIterator)", walkMs, 2);
    std::printf("  (std::filesystem walk of the same tree: %.3f ms, %d files; index / it = %.2fx)\n",
                stdWalkMs, walkedStd, indexMs / stdWalkMs);

    // One-click localisation, each run on the classes as they were.
    constexpr int localiseRuns = 3;
    QList<double> runTimes, floorTimes;
    LocaliseTotals totals;
    for (int r = 0; r < localiseRuns; ++r) {
        if (!restore(mod))
            return 1;
        QElapsedTimer timer;
        timer.start();
        for (const QString &path : std::as_const(mod.paths)) {
            Result<void, CopyFailure> copied = CopyFileAtomically(path, path + QStringLiteral(".bak"));
            if (copied)
                copied = CopyFileAtomically(path, path);
            if (!copied) {
                std::fprintf(stderr, "bench_mod_folder: %s\n", qPrintable(copied.reason()));
                return 1;
            }
        }
        floorTimes.append(double(timer.nsecsElapsed()) / 1e6);
        if (!restore(mod))
            return 1;
        timer.start();
        totals = runOnce(mod, pack);
        runTimes.append(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(runTimes.begin(), runTimes.end());
    std::sort(floorTimes.begin(), floorTimes.end());
    if (totals.ClassesDone != classes || totals.LocalisedTotal == 0) {
        std::fprintf(stderr, "bench_mod_folder: the run did %d classes, %d texts\n", totals.ClassesDone,
                     totals.LocalisedTotal);
        return 1;
    }
    std::printf(
        "bench_mod_folder: one-click over %d classes of %.1f KiB, %d pack rows, %d replaced, median of %d\n",
        classes, double(mod.classBytes) / 1024.0, totals.LanguageTextTotal, totals.LocalisedTotal,
        localiseRuns);
    bench::report("LocaliseModClasses", runTimes[localiseRuns / 2],
                  "floor (each class copied twice, atomically)", floorTimes[localiseRuns / 2], 3);

    // Peak memory the run adds: a quarter of the mod against the whole, then big classes.
    SyntheticMod quarter;
    if (!makeMod(dir.filePath(QStringLiteral("quarter")), classes / 4, 0, 3 * 1024, 62, 20, quarter))
        return 1;
    LanguagePack quarterPack(session, port);
    if (!quarterPack.ImportLanguagePackFile(quarter.pack))
        return 1;
    qint64 wholeKiB = -1, quarterKiB = -1;
    restore(mod);
    runOnce(quarter, quarterPack, &quarterKiB);
    runOnce(mod, pack, &wholeKiB);

    SyntheticMod big, bigger;
    if (!makeMod(dir.filePath(QStringLiteral("big")), 10, 0, 2 * 1024 * 1024, 8000, 20, big) ||
        !makeMod(dir.filePath(QStringLiteral("bigger")), 40, 0, 2 * 1024 * 1024, 8000, 20, bigger))
        return 1;
    LanguagePack bigPack(session, port), biggerPack(session, port);
    if (!bigPack.ImportLanguagePackFile(big.pack) || !biggerPack.ImportLanguagePackFile(bigger.pack))
        return 1;
    qint64 bigKiB = -1, biggerKiB = -1;
    runOnce(big, bigPack, &bigKiB);
    runOnce(bigger, biggerPack, &biggerKiB);
    if (wholeKiB < 0) {
        std::printf("bench_mod_folder: peak memory not measured (no /proc/self/clear_refs)\n");
        return 0;
    }
    std::printf("bench_mod_folder: peak memory the run adds (VmHWM after a reset)\n");
    std::printf("  %5d classes of %6.1f KiB: %7lld KiB\n", classes / 4, double(quarter.classBytes) / 1024.0,
                static_cast<long long>(quarterKiB));
    std::printf("  %5d classes of %6.1f KiB: %7lld KiB (mod 4x bigger: %.2fx)\n", classes,
                double(mod.classBytes) / 1024.0, static_cast<long long>(wholeKiB),
                double(wholeKiB) / double(std::max<qint64>(1, quarterKiB)));
    const double bigClassKiB = double(big.classBytes) / 1024.0;
    std::printf("  %5d classes of %6.1f KiB: %7lld KiB = %.1f classes\n", 10, bigClassKiB,
                static_cast<long long>(bigKiB), double(bigKiB) / bigClassKiB);
    std::printf("  %5d classes of %6.1f KiB: %7lld KiB = %.1f classes (target <= 8 classes, whatever the "
                "mod's size): %s\n",
                40, bigClassKiB, static_cast<long long>(biggerKiB), double(biggerKiB) / bigClassKiB,
                double(biggerKiB) <= 8 * bigClassKiB ? "met" : "MISSED");
    return 0;
}
