// One replacement in the middle of a 4 MiB class with 32,000 string constants (encode, splice, move the
// later positions) against one copy of the class's bytes.

#include "BenchSupport.h"
#include "session/ClassSession.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>

using namespace orvane;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = bench::writeSyntheticClass(dir.path(), 4 * 1024 * 1024, 32000);
    if (path.isEmpty())
        return 1;

    QuietPort port;
    ClassSession session(port);
    if (session.OpenClassFile(path) != OpenOutcome::Loaded || session.StringEntries.isEmpty()) {
        std::fprintf(stderr, "bench_replace: the synthetic class did not open\n");
        return 1;
    }
    const int middle = int(session.StringEntries.size() / 2);
    // Each replacement changes the length, so every run moves the bytes after the string.
    const QString texts[] = {QStringLiteral("按下按钮打开界面"),
                             QStringLiteral("Press the button to open the panel")};
    constexpr int runs = 51;
    int next = 0;
    const double replaceMs = bench::medianMs(runs, [&] {
        if (!session.ReplaceEntry(middle, texts[next++ % 2]))
            std::abort();
    });

    const QByteArray &current = session.ClassHexText.bytes();
    volatile char sink = 0;
    const double floorMs = bench::medianMs(runs, [&] {
        QByteArray copy(current.size(), Qt::Uninitialized);
        std::memcpy(copy.data(), current.constData(), size_t(current.size()));
        sink = sink + copy[copy.size() / 2];
    });

    std::printf("bench_replace: class of %lld bytes, %lld strings listed, entry %d replaced, median of %d\n",
                static_cast<long long>(current.size()), static_cast<long long>(session.StringEntries.size()),
                middle + 1, runs);
    bench::report("replace (encode, splice, move later positions)", replaceMs,
                  "floor (one copy of the class)", floorMs, 3);
    return 0;
}
