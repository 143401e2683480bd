// How much the window adds to opening a big class: the time from the open to ListView_class laid out
// and painted with 50,000 rows, against the core open alone measured in the same run.

#include "MainWindow.h"

#include "common/UserPort.h"
#include "session/ClassSession.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace orvane;

namespace
{

constexpr int kStrings = 50000;
constexpr int kRuns = 5;

// A class file of about 4 MiB: the magic, then 50,000 text constants that all pass the scan's filters.
QByteArray makeBigClass()
{
    QByteArray bytes("\xCA\xFE\xBA\xBE\x00\x00\x00\x34", 8);
    for (int i = 0; i < kStrings; ++i) {
        const QByteArray text =
            QByteArray("Item ") + QByteArray::number(i).rightJustified(5, '0') +
            QByteArray(": the quick brown fox leaps over a lazy dog, again and again, and again.");
        bytes.append('\x01');
        bytes.append(char((text.size() >> 8) & 0xFF));
        bytes.append(char(text.size() & 0xFF));
        bytes.append(text);
    }
    bytes.append(QByteArray("\x00\x21\x00\x02", 4));
    return bytes;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Big.class"));
    const QByteArray bytes = makeBigClass();
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }

    QList<double> floorMs, windowMs;
    qsizetype rows = 0;
    for (int run = 0; run < kRuns; ++run) {
        // Floor: the core's open (read, hex image, scan, shown rows) with nobody watching.
        {
            QuietPort port;
            ClassSession session(port);
            QElapsedTimer t;
            t.start();
            session.OpenClassFile(path);
            floorMs.append(t.nsecsElapsed() / 1e6);
        }
        // The window: the same open, the list's model reset, and the list laid out and painted.
        {
            QuietPort modal;
            MainWindow form(&modal);
            form.setPartingBoxShown(false);
            form.show();
            QApplication::processEvents();
            auto *list = form.findChild<QAbstractItemView *>(QStringLiteral("ListView_class"));
            QElapsedTimer t;
            t.start();
            form.session().OpenClassFile(path);
            QApplication::processEvents();
            list->viewport()->repaint();
            windowMs.append(t.nsecsElapsed() / 1e6);
            rows = list->model()->rowCount();
        }
    }

    const double floor = median(floorMs);
    const double window = median(windowMs);
    std::printf("class: %.1f MiB, %lld rows listed, median of %d runs\n", bytes.size() / 1048576.0,
                static_cast<long long>(rows), kRuns);
    std::printf("floor  (core open alone):            %8.1f ms\n", floor);
    std::printf("window (open + list reset + layout): %8.1f ms\n", window);
    std::printf("ratio window/floor: %.2f\n", window / floor);
    return 0;
}
