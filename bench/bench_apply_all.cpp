// Applying a whole language-text section to a class (汉化全部): 5,000 rows on a class of 50,000 strings,
// and both doubled. The one pass must grow about linearly; opening the same class is the floor. The
// row-by-row algorithm runs once on the small case for contrast.

#include "BenchSupport.h"
#include "langpack/LanguagePack.h"
#include "session/ClassSession.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace orvane;

namespace
{

// Display texts of about 75 bytes; a few in every 20 have blanks at one or both ends, so that rows also match
// by the trimming rules, and every 200th repeats the text before it, so that some rows match twice.
QString textOf(int i)
{
    if (i % 200 == 77)
        return textOf(i - 1);
    const QString core =
        QStringLiteral("Line %1 of the quest book: gather wood, build a shelter, light torches")
            .arg(i, 6, 10, QLatin1Char('0'));
    switch (i % 20) {
    case 2:
        return QStringLiteral("  ") + core;
    case 4:
        return core + u'\t';
    case 6:
        return u' ' + core + QStringLiteral("  ");
    default:
        return core;
    }
}

QString bothTrimmed(const QString &s)
{
    qsizetype a = 0, b = s.size();
    while (a < b && s[a].unicode() <= 0x20)
        ++a;
    while (b > a && s[b - 1].unicode() <= 0x20)
        --b;
    return s.mid(a, b - a);
}

QByteArray makeClass(int strings)
{
    QByteArray bytes("\xCA\xFE\xBA\xBE\x00\x00\x00\x34", 8);
    for (int i = 0; i < strings; ++i) {
        const QByteArray text = textOf(i).toUtf8();
        bytes += '\x01';
        bytes += '\x00';
        bytes += char(text.size());
        bytes += text;
    }
    return bytes + QByteArray("\x00\x21\x00\x02", 4);
}

// A section of `rows` rows spread over the class: most name a string's text (trimmed, so some match by
// rules 2 to 4), every tenth names no string at all.
QByteArray makePack(const QString &section, int rows, int strings)
{
    QString ini = u'[' + section + QStringLiteral("]\n");
    const int stride = strings / rows;
    for (int r = 0; r < rows; ++r) {
        const QString original = r % 10 == 9 ? QStringLiteral("Missing line %1").arg(r)
                                             : bothTrimmed(textOf(r * stride + r % stride));
        ini += original + u'=' + QStringLiteral("第%1行：收集木头，建造庇护所，点燃火把").arg(r) + u'\n';
    }
    return ini.toUtf8();
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

struct Measure {
    qsizetype classBytes = 0;
    int rows = 0;
    int localised = 0;
    double applyMs = 0;
    double openMs = 0;
    double rowByRowMs = -1;
};

bool measure(const QTemporaryDir &dir, int rows, int strings, int runs, bool rowByRow, Measure &m)
{
    const QString name = QStringLiteral("Big%1.class").arg(strings);
    const QString classPath = dir.filePath(name);
    const QString packPath = dir.filePath(QStringLiteral("pack%1.ini").arg(strings));
    const QByteArray bytes = makeClass(strings);
    if (!writeBytes(classPath, bytes) || !writeBytes(packPath, makePack(name, rows, strings)))
        return false;

    QuietPort port;
    ClassSession session(port);
    LanguagePack pack(session, port);
    pack.ImportLanguagePackFile(packPath);
    m.classBytes = bytes.size();

    bool ok = true;
    // The open is the floor, and also gives each apply a fresh class with the section's rows on show.
    m.openMs =
        bench::medianMs(runs, [&] { ok = session.OpenClassFile(classPath) == OpenOutcome::Loaded && ok; });
    if (!ok || !pack.LanguageTextMatched || pack.LanguageTextRows.size() != rows ||
        session.StringEntries.size() != strings)
        return false;

    QList<double> times;
    for (int run = 0; run < runs; ++run) {
        session.OpenClassFile(classPath);
        QElapsedTimer timer;
        timer.start();
        const ApplyCounts counts = pack.ApplyAllRows();
        times.append(double(timer.nsecsElapsed()) / 1e6);
        m.rows = counts.Rows;
        m.localised = counts.Localised;
    }
    const QByteArray onePass = session.ClassHexText.bytes();
    std::sort(times.begin(), times.end());
    m.applyMs = times[times.size() / 2];

    if (rowByRow) {
        session.OpenClassFile(classPath);
        QElapsedTimer timer;
        timer.start();
        int localised = 0;
        for (int r = 0; r < pack.LanguageTextRows.size(); ++r)
            localised += pack.ApplyLanguageRow(r, true) ? 1 : 0;
        m.rowByRowMs = double(timer.nsecsElapsed()) / 1e6;
        if (localised != m.localised || session.ClassHexText.bytes() != onePass)
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    constexpr int runs = 9;
    Measure small, large;
    if (!measure(dir, 5000, 50000, runs, true, small) || !measure(dir, 10000, 100000, runs, false, large)) {
        std::fprintf(stderr, "bench_apply_all: the synthetic class or pack did not behave as planned\n");
        return 1;
    }

    std::printf("bench_apply_all: 汉化全部 in one pass, median of %d runs\n", runs);
    for (const Measure *m : {&small, &large}) {
        std::printf("  %5d rows on %6d strings (%.1f MiB), %d replaced\n", m->rows,
                    m == &small ? 50000 : 100000, double(m->classBytes) / (1024.0 * 1024.0), m->localised);
        bench::report("apply all rows", m->applyMs, "floor (opening the class)", m->openMs, 3);
    }
    const double growth = large.applyMs / small.applyMs;
    std::printf("  growth when rows and strings both double: %.2fx (target < 2.5x, linear 2x): %s\n", growth,
                growth < 2.5 ? "met" : "MISSED");
    std::printf("  row by row on the small case, once: %.0f ms, %.0fx the one pass\n", small.rowByRowMs,
                small.rowByRowMs / small.applyMs);
    return 0;
}
