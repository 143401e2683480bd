#pragma once
// A file that tells whether anything opened it: a named pipe with a writer waiting on a thread of its
// own. Shown text that names it as an image (<img src="...">) would make a label open it; a label that
// shows the text as written never does. The writer opens the pipe again after every reader, so a second
// read never blocks the test.

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane::test
{

class ReadProbe
{
  public:
    ReadProbe() : path_(folder_.filePath(QStringLiteral("probe.png")))
    {
        if (::mkfifo(QFile::encodeName(path_).constData(), 0600) != 0)
            qWarning("ReadProbe: no named pipe at %s", qPrintable(path_));
        writer_ = std::thread([this] {
            const QByteArray name = QFile::encodeName(path_);
            while (!releasing_) {
                const int fd = ::open(name.constData(), O_WRONLY);
                if (fd < 0)
                    return;
                if (!releasing_)
                    opened_ = true;
                ::close(fd);
            }
        });
    }
    ~ReadProbe()
    {
        releasing_ = true;
        // A reader of our own lets the writer's last open return.
        const int fd = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_NONBLOCK);
        writer_.join();
        if (fd >= 0)
            ::close(fd);
    }

    QString path() const { return path_; }
    // Whether anything opened the pipe, once pending events (paints among them) have run.
    bool wasRead()
    {
        QCoreApplication::processEvents();
        QTest::qWait(100);
        return opened_;
    }

  private:
    QTemporaryDir folder_;
    QString path_;
    std::atomic_bool opened_ = false;
    std::atomic_bool releasing_ = false;
    std::thread writer_;
};

} // namespace orvane::test
