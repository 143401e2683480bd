#pragma once
// What the class benchmarks share: a synthetic class of mod size, medians, and the report line.

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>

namespace orvane::bench
{

// A class of about `targetSize` bytes with `constants` text constants in its pool: display texts in
// English and Chinese, and the package paths and descriptors the scan leaves out, between runs of
// other pool entries and code bytes.
inline QByteArray makeSyntheticClass(qsizetype targetSize, int constants)
{
    static const char *const words[] = {
        "Press",  "the",  "button", "to",       "open",   "Energy", "stored", "in", "machine", "Redstone",
        "signal", "Fuel", "left",   "Crafting", "Recipe", "Output", "slot",   "is", "full",    "Speed"};
    static const char *const code[] = {
        "net/minecraft/item/ItemStack", "(II)V",           "<init>", "()Z", "Ljava/lang/String;",
        "textures/gui/panel.png",       "item.wrench.name"};
    const QByteArray chinese("\xE8\x83\xBD\xE9\x87\x8F\xE5\xAD\x98\xE5\x82\xA8\xE4\xBA\x8E\xE6\x9C\xBA"
                             "\xE5\x99\xA8\xE4\xB8\xAD");
    QRandomGenerator rng(42);
    QByteArray bytes("\xCA\xFE\xBA\xBE\x00\x00\x00\x34", 8);
    bytes.reserve(targetSize + 4096);
    const qsizetype fillerPerConstant = std::max<qsizetype>(0, targetSize / constants - 72);
    for (int i = 0; i < constants; ++i) {
        QByteArray text;
        const quint32 kind = rng.bounded(10);
        if (kind < 6) {
            const int count = int(rng.bounded(3, 18));
            for (int w = 0; w < count; ++w)
                text += QByteArray(words[rng.bounded(20)]) + ' ';
            text += QByteArray::number(i);
        } else if (kind < 8) {
            text = chinese.left(3 * int(rng.bounded(2, 9))) + QByteArray::number(i);
        } else {
            text = QByteArray(code[rng.bounded(7)]) + QByteArray::number(i);
        }
        text.truncate(255);
        bytes += '\x01';
        bytes += '\x00';
        bytes += char(text.size());
        bytes += text;
        // Other pool entries and code: a class reference, a method reference, and bytes of code.
        bytes += QByteArray("\x07\x00", 2) + char(rng.bounded(1, 256));
        bytes += QByteArray("\x0A\x00", 2) + char(rng.bounded(1, 256)) + QByteArray("\x00", 1) +
                 char(rng.bounded(1, 256));
        for (qsizetype k = 0; k < fillerPerConstant; ++k)
            bytes += char(rng.bounded(256));
    }
    while (bytes.size() < targetSize)
        bytes += char(rng.bounded(256));
    return bytes;
}

// Writes makeSyntheticClass(targetSize, constants) as Synthetic.class into `dir`; the path, or an empty
// text (after a line on stderr) when it cannot be written.
inline QString writeSyntheticClass(const QString &dir, qsizetype targetSize, int constants)
{
    const QString path = QDir(dir).filePath(QStringLiteral("Synthetic.class"));
    const QByteArray bytes = makeSyntheticClass(targetSize, constants);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return {};
    }
    return path;
}

// Median of `runs` timings of `work`, in milliseconds.
template <typename Work> double medianMs(int runs, Work &&work)
{
    QList<double> times;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.append(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

inline void report(const char *what, double ms, const char *floorWhat, double floorMs, double target)
{
    const double ratio = ms / floorMs;
    std::printf("  %-46s %9.3f ms\n  %-46s %9.3f ms\n  ratio %.2fx (target <= %.0fx): %s\n", what, ms,
                floorWhat, floorMs, ratio, target, ratio <= target ? "met" : "MISSED");
}

} // namespace orvane::bench
