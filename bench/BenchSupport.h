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

// What fills the methods of a synthetic class.
enum class CodeFill {
    // Random bytes: the scan also meets 01 00 L runs inside code, and nothing in them packs.
    RandomBytes,
    // Instructions as javac writes them (loads, field and method references to a few hot pool entries,
    // constants, branches), which deflate about 2:1 as real code does: for what packing costs.
    Bytecode,
};

// `count` bytes of instructions as a method's code holds them, naming entries of a pool of `poolCount`.
inline QByteArray syntheticBytecode(qsizetype count, int poolCount, QRandomGenerator &rng)
{
    QByteArray out;
    out.reserve(count + 16);
    // Most references name one of a dozen fields and methods, as a class's code does.
    const auto ref = [&](char op) {
        const int index = rng.bounded(10) == 0 ? int(rng.bounded(1, std::max(2, poolCount)))
                                               : std::min(poolCount - 1, 3 * int(rng.bounded(1, 13)));
        out += op;
        out += char((index >> 8) & 0xFF);
        out += char(index & 0xFF);
    };
    while (out.size() < count) {
        switch (rng.bounded(8)) {
        case 0: // aload_0; getfield
            out += '\x2a';
            ref('\xb4');
            break;
        case 1: // aload_0; aload_1; putfield
            out += "\x2a\x2b";
            ref('\xb5');
            break;
        case 2: // aload_0; getfield; invokevirtual
            out += '\x2a';
            ref('\xb4');
            ref('\xb6');
            break;
        case 3: // ldc; invokestatic
            out += '\x12';
            out += char(3 * rng.bounded(1, 20));
            ref('\xb8');
            break;
        case 4: // new; dup; invokespecial; astore
            ref('\xbb');
            out += '\x59';
            ref('\xb7');
            out += '\x3a';
            out += char(rng.bounded(2, 8));
            break;
        case 5: // iload_n; iconst_n; if_icmpge
            out += char(0x1a + rng.bounded(4));
            out += char(0x03 + rng.bounded(6));
            out += "\xa2";
            out += '\0';
            out += char(rng.bounded(4, 60));
            break;
        case 6: // aload_n; checkcast; invokeinterface
            out += char(0x2b + rng.bounded(3));
            ref('\xc0');
            ref('\xb9');
            out += '\x01';
            out += '\0';
            break;
        default: // aload_0; getstatic; areturn
            out += '\x2a';
            ref('\xb2');
            out += '\xb0';
            break;
        }
    }
    out.truncate(count);
    return out;
}

// A well-formed class of about `targetSize` bytes whose pool holds `constants` strings: display texts
// in English and Chinese, each loaded by a String constant, and the package paths, descriptors and
// resource names the scan leaves out, each named by a Class entry. Methods whose code is `fill` take
// the rest. Every text needs a second pool entry and a pool holds at most 65,534, so at most 32,000
// constants fit; more give an empty array.
inline QByteArray makeSyntheticClass(qsizetype targetSize, int constants,
                                     CodeFill fill = CodeFill::RandomBytes)
{
    static const char *const words[] = {
        "Press",  "the",  "button", "to",       "open",   "Energy", "stored", "in", "machine", "Redstone",
        "signal", "Fuel", "left",   "Crafting", "Recipe", "Output", "slot",   "is", "full",    "Speed"};
    static const char *const code[] = {
        "net/minecraft/item/ItemStack", "(II)V",           "<init>", "()Z", "Ljava/lang/String;",
        "textures/gui/panel.png",       "item.wrench.name"};
    const QByteArray chinese("\xE8\x83\xBD\xE9\x87\x8F\xE5\xAD\x98\xE5\x82\xA8\xE4\xBA\x8E\xE6\x9C\xBA"
                             "\xE5\x99\xA8\xE4\xB8\xAD");
    constexpr int maxConstants = 32000;
    if (constants > maxConstants) {
        std::fprintf(stderr, "a class holds at most %d text constants\n", maxConstants);
        return {};
    }
    // Typed results: a QStringBuilder returned from a lambda would refer to temporaries that are gone.
    const auto u2 = [](int value) -> QByteArray {
        return QByteArray(1, char((value >> 8) & 0xFF)) + char(value & 0xFF);
    };
    const auto u4 = [&](qsizetype value) -> QByteArray {
        return u2(int(value >> 16)) + u2(int(value & 0xFFFF));
    };

    QRandomGenerator rng(42);
    QByteArray pool;
    pool.reserve(targetSize / 2);
    int count = 1;
    const auto utf8 = [&](const QByteArray &text) {
        pool += '\x01' + u2(int(text.size())) + text;
        return count++;
    };
    for (int i = 0; i < constants; ++i) {
        QByteArray text;
        const quint32 kind = rng.bounded(10);
        if (kind < 6) {
            const int wordCount = int(rng.bounded(3, 18));
            for (int w = 0; w < wordCount; ++w)
                text += QByteArray(words[rng.bounded(20)]) + ' ';
            text += QByteArray::number(i);
        } else if (kind < 8) {
            text = chinese.left(3 * int(rng.bounded(2, 9))) + QByteArray::number(i);
        } else {
            text = QByteArray(code[rng.bounded(7)]) + QByteArray::number(i);
        }
        text.truncate(255);
        const int index = utf8(text);
        pool += (kind < 8 ? '\x08' : '\x07') + u2(index);
        ++count;
    }
    const int codeName = utf8("Code");
    const int descriptor = utf8("()V");
    const int selfName = utf8("Synthetic");
    const int superName = utf8("java/lang/Object");
    const int self = count++;
    pool += '\x07' + u2(selfName);
    const int super = count++;
    pool += '\x07' + u2(superName);

    // Methods of at most 16 KiB of code each, well below the JVM's 64 KiB.
    constexpr qsizetype codePerMethod = 16 * 1024;
    constexpr qsizetype methodOverhead = 8 + 6 + 12; // member, attribute header, Code's own fields
    const qsizetype fixed = 10 + pool.size() + 8 + 2 + 2 + 2;
    const qsizetype filler = std::max<qsizetype>(0, targetSize - fixed);
    const int methods = int(std::max<qsizetype>(1, (filler + codePerMethod - 1) / codePerMethod));
    QList<int> names;
    for (int m = 0; m < methods; ++m)
        names.append(utf8("run" + QByteArray::number(m)));
    const qsizetype codeBytes =
        std::max<qsizetype>(1, (targetSize - (10 + pool.size() + 14) - methods * methodOverhead) / methods);

    QByteArray bytes("\xCA\xFE\xBA\xBE\x00\x00\x00\x34", 8);
    bytes.reserve(targetSize + 4096);
    bytes += u2(count) + pool;
    bytes += u2(0x21) + u2(self) + u2(super) + u2(0) + u2(0) + u2(methods);
    for (int m = 0; m < methods; ++m) {
        bytes += u2(0x09) + u2(names[m]) + u2(descriptor) + u2(1);
        bytes += u2(codeName) + u4(12 + codeBytes) + u2(4) + u2(4) + u4(codeBytes);
        if (fill == CodeFill::Bytecode) {
            bytes += syntheticBytecode(codeBytes, count, rng);
        } else {
            for (qsizetype k = 0; k < codeBytes; ++k)
                bytes += char(rng.bounded(256));
        }
        bytes += u2(0) + u2(0);
    }
    bytes += u2(0);
    return bytes;
}

// Writes makeSyntheticClass(targetSize, constants) as Synthetic.class into `dir`; the path, or an empty
// text (after a line on stderr) when it cannot be written.
inline QString writeSyntheticClass(const QString &dir, qsizetype targetSize, int constants)
{
    const QString path = QDir(dir).filePath(QStringLiteral("Synthetic.class"));
    const QByteArray bytes = makeSyntheticClass(targetSize, constants);
    if (bytes.isEmpty())
        return {};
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
    std::printf("  %-46s %9.3f ms\n  %-46s %9.3f ms\n  ratio %.2fx (target <= %gx): %s\n", what, ms,
                floorWhat, floorMs, ratio, target, ratio <= target ? "met" : "MISSED");
}

} // namespace orvane::bench
