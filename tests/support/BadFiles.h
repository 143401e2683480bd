#pragma once
// Paths that cannot be read as files, for the tables of read errors: nothing there, a folder, a named
// pipe, a file over a size limit, and a file the system refuses to read.

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaType>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace orvane::test
{

enum class BadFile { Missing, Folder, Fifo, TooBig, Unreadable };

// Puts a bad file of that kind at `path`. TooBig writes `bytes` and stretches the file to `size`
// bytes, sparsely, so that no test writes hundreds of megabytes. Returns an empty text, or why that
// kind cannot be made on this system (the test skips the row).
inline QString makeBadFile(BadFile kind, const QString &path, const QByteArray &bytes, qint64 size = 0)
{
    switch (kind) {
    case BadFile::Missing:
        return {};
    case BadFile::Folder:
        return QDir().mkpath(path) ? QString() : QStringLiteral("cannot make the folder");
    case BadFile::Fifo:
#ifdef Q_OS_UNIX
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0 ? QString()
                                                                        : QStringLiteral("no named pipe");
#else
        return QStringLiteral("no named pipes here");
#endif
    case BadFile::TooBig: {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.resize(size))
            return QStringLiteral("cannot make the big file");
        return {};
    }
    case BadFile::Unreadable:
#ifdef Q_OS_UNIX
        if (::geteuid() != 0) {
            if (!writeFile(path, bytes) || !QFile::setPermissions(path, QFileDevice::Permissions()))
                return QStringLiteral("cannot take the permissions away");
            return {};
        }
#ifdef Q_OS_LINUX
        // Permissions stop nothing for root, but no process may read its own memory file at 0.
        return QFile::link(QStringLiteral("/proc/self/mem"), path)
                   ? QString()
                   : QStringLiteral("cannot link the memory file");
#endif
#endif
        return QStringLiteral("no file this user cannot read");
    }
    return QStringLiteral("unknown kind");
}

} // namespace orvane::test

Q_DECLARE_METATYPE(orvane::test::BadFile)
