// What finding the uses of every string costs.
//
// 1. Opening the 4 MiB benchmark class of the open (with its code random bytes, and with instructions)
//    against the same open without the uses: the open's time less the time of the walk, measured on
//    the same class in the same runs. And, for the cost a site, a class whose 32,000 texts are each
//    loaded six times and handed to calls as javac writes them (shown, logged, built with a
//    StringBuilder, stored in a local and read back, put in an array).
// 2. Walking every class of a 2,000-class jar (read, inflated, the structure read, every string
//    followed) against reading and inflating its entries alone.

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

#include <zip.h>

using namespace orvane;

namespace
{

QByteArray u2(int value)
{
    return QByteArray(1, char((value >> 8) & 0xFF)) + char(value & 0xFF);
}

QByteArray u4(qsizetype value)
{
    return u2(int(value >> 16)) + u2(int(value & 0xFFFF));
}

// A class of `texts` display texts (each a Utf8 and a String entry) whose methods load every text
// `loads` times, each load taken in one of the ways mod code takes its strings. About `targetSize`
// bytes when `loads` is chosen for it.
QByteArray makeLoadingClass(int texts, int loads, const QByteArray &name, QRandomGenerator &rng)
{
    static const char *const words[] = {"Press", "the", "button",   "to",     "open", "Energy", "stored",
                                        "in",    "the", "Redstone", "signal", "Fuel", "left",   "Crafting"};
    QByteArray pool;
    int count = 1;
    const auto entry = [&](const QByteArray &bytes) {
        pool += bytes;
        return count++;
    };
    const auto utf8 = [&](const QByteArray &text) { return entry('\x01' + u2(int(text.size())) + text); };
    const auto classOf = [&](const char *n) { return entry('\x07' + u2(utf8(n))); };
    const auto nameAndType = [&](const char *n, const char *d) {
        return entry('\x0c' + u2(utf8(n)) + u2(utf8(d)));
    };
    const auto ref = [&](char tag, int owner, const char *n, const char *d) {
        return entry(tag + u2(owner) + u2(nameAndType(n, d)));
    };
    QList<int> strings;
    for (int i = 0; i < texts; ++i) {
        QByteArray text;
        const int wordCount = int(rng.bounded(2, 10));
        for (int w = 0; w < wordCount; ++w)
            text += QByteArray(words[rng.bounded(14)]) + ' ';
        text += QByteArray::number(i);
        strings.append(entry('\x08' + u2(utf8(text))));
    }
    const int show = classOf("net/minecraft/network/chat/Component");
    const int literal =
        ref('\x0a', show, "literal", "(Ljava/lang/String;)Lnet/minecraft/network/chat/MutableComponent;");
    const int logger = classOf("org/slf4j/Logger");
    const int info = ref('\x0b', logger, "info", "(Ljava/lang/String;)V");
    const int self = classOf(name.constData());
    const int log = ref('\x09', self, "LOG", "Lorg/slf4j/Logger;");
    const int builder = classOf("java/lang/StringBuilder");
    const int init = ref('\x0a', builder, "<init>", "(Ljava/lang/String;)V");
    const int append = ref('\x0a', builder, "append", "(I)Ljava/lang/StringBuilder;");
    const int toString = ref('\x0a', builder, "toString", "()Ljava/lang/String;");
    const int object = classOf("java/lang/Object");
    const int tooltip = ref('\x0a', self, "tooltip", "([Ljava/lang/String;)V");
    const int codeName = utf8("Code");
    const int descriptor = utf8("()V");

    const auto ldc = [&](QByteArray &code, int string) { code += '\x13' + u2(string); };
    QList<QByteArray> methods;
    QByteArray code;
    const auto finish = [&] {
        code += '\xb1';
        methods.append(code);
        code.clear();
    };
    for (int l = 0; l < loads; ++l) {
        for (int string : std::as_const(strings)) {
            switch (rng.bounded(5)) {
            case 0: // Component.literal(text); pop
                ldc(code, string);
                code += '\xb8' + u2(literal) + '\x57';
                break;
            case 1: // LOG.info(text)
                code += '\xb2' + u2(log);
                ldc(code, string);
                code += '\xb9' + u2(info) + '\x02' + '\x00';
                break;
            case 2: // Component.literal(new StringBuilder(text).append(n).toString()); pop
                code += '\xbb' + u2(builder) + '\x59';
                ldc(code, string);
                code += '\xb7' + u2(init) + '\x1b' + '\xb6' + u2(append) + '\xb6' + u2(toString);
                code += '\xb8' + u2(literal) + '\x57';
                break;
            case 3: // String s = text; Component.literal(s); pop
                ldc(code, string);
                code += '\x4d' + QByteArray("\x2c", 1) + '\xb8' + u2(literal) + '\x57';
                break;
            default: // tooltip(new String[] {text})
                code += '\x2a' + QByteArray("\x04", 1) + '\xbd' + u2(object) + '\x59' + '\x03';
                ldc(code, string);
                code += '\x53' + QByteArray("\xb6", 1) + u2(tooltip);
                break;
            }
            if (code.size() > 16 * 1024)
                finish();
        }
    }
    finish();

    QList<int> methodNames;
    for (int m = 0; m < methods.size(); ++m)
        methodNames.append(utf8("run" + QByteArray::number(m)));
    QByteArray bytes("\xCA\xFE\xBA\xBE\x00\x00\x00\x34", 8);
    bytes += u2(count) + pool;
    bytes += u2(0x21) + u2(self) + u2(object) + u2(0) + u2(0) + u2(int(methods.size()));
    for (int m = 0; m < methods.size(); ++m) {
        const QByteArray &c = methods[m];
        bytes += u2(0x01) + u2(methodNames[m]) + u2(descriptor) + u2(1);
        bytes += u2(codeName) + u4(12 + c.size()) + u2(6) + u2(4) + u4(c.size()) + c + u2(0) + u2(0);
    }
    bytes += u2(0);
    return bytes;
}

bool writeJar(const QString &path, const QList<std::pair<QString, QByteArray>> &entries)
{
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        return false;
    for (const auto &[name, data] : entries) {
        zip_source_t *source = zip_source_buffer(zip, data.constData(), zip_uint64_t(data.size()), 0);
        if (!source || zip_file_add(zip, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source);
            zip_discard(zip);
            return false;
        }
    }
    return zip_close(zip) == 0;
}

} // namespace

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
    measureOpen("32,000 texts each loaded and taken 6 times", makeLoadingClass(32000, 6, "Loading", rng), 0);
    std::printf("\n");

    // 2. A jar of 2,000 classes.
    // A hundred real mods hold 3.6 texts a class on average; these hold 12, each loaded once.
    constexpr int textsPerClass = 12;
    QList<std::pair<QString, QByteArray>> entries;
    qsizetype classBytes = 0;
    for (int c = 0; c < 2000; ++c) {
        const QByteArray name = "mod/pkg" + QByteArray::number(c % 40) + "/Class" + QByteArray::number(c);
        entries.append(
            {QString::fromLatin1(name) + u".class", makeLoadingClass(textsPerClass, 1, name, rng)});
        classBytes += entries.last().second.size();
    }
    const QString jarPath = dir.filePath(QStringLiteral("mod.jar"));
    if (!writeJar(jarPath, entries))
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
