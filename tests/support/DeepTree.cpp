/*
 * Builds and removes folder trees deeper than any path the system opens by walking them through
 * open folder descriptors, each call relative to its parent, so no full path is ever passed in.
 * foldersToLength plans the names for a chosen path length, makeDeepFolder creates them one below
 * the other and fills the last, and removeDeepTree empties a tree bottom-up before removing its
 * root. Names stay raw bytes all the way, so names that are not UTF-8 survive. Off Unix, building
 * returns nothing and removal falls back to Qt.
 */
#include "DeepTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace orvane::test
{

#ifdef Q_OS_UNIX

namespace
{

bool writeAt(int folder, const QByteArray &name, const QByteArray &bytes)
{
    // Opened relative to `folder`, so the file's full path may be longer than the system allows.
    const int fd = ::openat(folder, name.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    if (fd < 0)
        return false;
    // Success needs every byte written and a clean close; a short write counts as failure.
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && written;
}

// Empties the open folder `folder`.
bool emptyFolder(int folder)
{
    // fdopendir takes over the descriptor it is given and closedir closes it, so it gets a
    // duplicate and the caller's `folder` stays open.
    DIR *dir = ::fdopendir(::dup(folder));
    if (!dir)
        return false;
    bool ok = true;
    // All names are read before anything is removed, so the listing is never changed while it is
    // being read.
    QList<QByteArray> names;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    ::closedir(dir);
    for (const QByteArray &name : std::as_const(names)) {
        struct stat status;
        // AT_SYMLINK_NOFOLLOW makes a link to a folder get unlinked as a file, never followed. An
        // entry that has already vanished is skipped.
        if (::fstatat(folder, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        // The folder gets owner permissions first so that a read-only or locked subfolder can
        // still be opened and emptied.
        if (S_ISDIR(status.st_mode)) {
            ::fchmodat(folder, name.constData(), 0700, 0);
            const int sub = ::openat(folder, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
            // `ok` only ever turns false, so one failure does not stop the remaining entries from
            // being removed.
            ok = sub >= 0 && emptyFolder(sub) && ok;
            if (sub >= 0)
                ::close(sub);
            ok = ::unlinkat(folder, name.constData(), AT_REMOVEDIR) == 0 && ok;
        } else {
            ok = ::unlinkat(folder, name.constData(), 0) == 0 && ok;
        }
    }
    return ok;
}

} // namespace

qsizetype maxPathBytes()
{
    // PATH_MAX counts the terminating null byte, so the longest usable path is one byte shorter.
    return PATH_MAX - 1;
}

QString makeDeepFolder(const QString &base, const QList<QByteArray> &folders, const QList<QByteArray> &files)
{
    int fd = ::open(QFile::encodeName(base).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return {};
    QByteArray path = QFile::encodeName(base);
    for (const QByteArray &name : folders) {
        // An existing folder of that name is reused, not treated as a failure.
        if (::mkdirat(fd, name.constData(), 0700) != 0 && errno != EEXIST) {
            ::close(fd);
            return {};
        }
        const int next = ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        if (next < 0)
            return {};
        fd = next;
        // Only the text of the path grows here; the walk itself always goes through `fd`.
        path += '/' + name;
    }
    bool ok = true;
    // Names and contents alternate, so an unpaired last name is ignored.
    for (qsizetype i = 0; i + 1 < files.size(); i += 2)
        ok = writeAt(fd, files[i], files[i + 1]) && ok;
    ::close(fd);
    return ok ? QFile::decodeName(path) : QString();
}

QList<QByteArray> foldersToLength(const QString &base, qsizetype length)
{
    QList<QByteArray> folders;
    qsizetype reached = QFile::encodeName(base).size();
    // Each 200-byte name adds 201 bytes with its slash. For a 10-byte base and length 500: reached
    // goes 10, 211, 412, then stops, and the last name is 500-412-1 = 87 bytes.
    while (length - reached > 201 + 2) {
        folders.append(QByteArray(200, 'd'));
        reached += 201;
    }
    folders.append(QByteArray(length - reached - 1, 'e'));
    return folders;
}

bool removeDeepTree(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    // A path that does not exist counts as removed. O_NOFOLLOW stops a link at `path` from being
    // followed.
    if (fd < 0)
        return errno == ENOENT;
    const bool emptied = emptyFolder(fd);
    ::close(fd);
    return emptied && ::rmdir(native.constData()) == 0;
}

#else

qsizetype maxPathBytes()
{
    // Zero tells callers that deep trees cannot be built here.
    return 0;
}

QString makeDeepFolder(const QString &, const QList<QByteArray> &, const QList<QByteArray> &)
{
    return {};
}

QList<QByteArray> foldersToLength(const QString &, qsizetype)
{
    return {};
}

bool removeDeepTree(const QString &path)
{
    return !QFileInfo::exists(path) || QDir(path).removeRecursively();
}

#endif

} // namespace orvane::test
