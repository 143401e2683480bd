#include "common/FileWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace orvane
{

namespace
{

#ifdef Q_OS_UNIX
FileState stateOf(const struct stat &st)
{
    FileState s;
    s.exists = true;
    s.regular = S_ISREG(st.st_mode);
    s.size = st.st_size;
#ifdef Q_OS_DARWIN
    s.modifiedNs = qint64(st.st_mtimespec.tv_sec) * 1000000000 + st.st_mtimespec.tv_nsec;
#else
    s.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
#endif
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.mode = st.st_mode & 07777;
    s.owner = st.st_uid;
    s.group = st.st_gid;
    return s;
}

// Gives the open file `fd` the permission bits and owner of `from`. Only the superuser may give a file
// away, and only a member may give it a group: where the system refuses, the file stays ours.
bool takeOver(int fd, const FileState &from, QString &reason)
{
    struct stat mine {
    };
    if (::fstat(fd, &mine) != 0) {
        reason = qt_error_string(errno);
        return false;
    }
    if (from.owner >= 0 && (mine.st_uid != uid_t(from.owner) || mine.st_gid != gid_t(from.group))) {
        if (::fchown(fd, uid_t(from.owner), gid_t(from.group)) != 0)
            (void)::fchown(fd, uid_t(-1), gid_t(from.group));
    }
    // A change of owner clears the set-id bits, so the bits go on last.
    if (::fchmod(fd, mode_t(from.mode)) != 0 && errno != EPERM) {
        reason = qt_error_string(errno);
        return false;
    }
    return true;
}
#endif

// One write through QSaveFile: a temporary file renamed into place, or the file itself where the
// options allow it and no temporary file can be made.
class AtomicWrite
{
  public:
    AtomicWrite(const QString &path, const WriteOptions &options) : path_(path), out_(path), options_(options)
    {
    }
    ~AtomicWrite()
    {
        // Left open, QSaveFile removes what it wrote to — after an in-place fallback that is the
        // target itself. Cancelled and committed, it removes only a temporary file.
        if (out_.isOpen()) {
            out_.cancelWriting();
            (void)out_.commit();
        }
    }

    bool open(QString &reason)
    {
        const FileState replaced = FileState::of(path_);
        out_.setDirectWriteFallback(options_.inPlaceFallback);
        if (!out_.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            reason = out_.errorString();
            return false;
        }
#ifdef Q_OS_UNIX
        struct stat mine {
        };
        if (::fstat(int(out_.handle()), &mine) != 0) {
            reason = qt_error_string(errno);
            return false;
        }
        const bool inPlace = replaced.exists && quint64(mine.st_dev) == replaced.device &&
                             quint64(mine.st_ino) == replaced.inode;
        // A file written in place keeps what it has; a new one takes over from the file it stands for.
        const FileState *from = options_.modeOf ? options_.modeOf : (inPlace ? nullptr : &replaced);
        if (from && from->exists && !takeOver(int(out_.handle()), *from, reason))
            return false;
#else
        if (options_.modeOf && options_.modeOf->exists)
            out_.setPermissions(options_.modeOf->permissions);
#endif
        return true;
    }

    bool write(const char *data, qint64 size, QString &reason)
    {
        const qint64 limit = options_.failAfterBytes;
        const bool full = limit >= 0 && size > limit - written_;
        if (full)
            size = std::max<qint64>(0, limit - written_);
        // Unbuffered, a short write (a full disk, a size limit) shows at once: QSaveFile does not
        // notice one in the flush of its buffer when it commits.
        for (qint64 done = 0; done < size;) {
            const qint64 n = out_.write(data + done, size - done);
            if (n <= 0) {
                reason = out_.errorString();
                return false;
            }
            done += n;
        }
        written_ += size;
        if (full) {
            reason = QStringLiteral("磁盘已满（测试设定的%1字节写入上限）").arg(limit);
            return false;
        }
        return true;
    }

    bool commit(QString &reason)
    {
        FileState written;
#ifdef Q_OS_UNIX
        // Taken before the rename, so another program's write just after it is not mistaken for ours.
        struct stat st {
        };
        if (::fstat(int(out_.handle()), &st) == 0)
            written = stateOf(st);
#endif
        if (!out_.commit()) {
            reason = out_.errorString();
            return false;
        }
#ifndef Q_OS_UNIX
        written = FileState::of(path_);
#endif
        if (options_.written)
            *options_.written = written;
        return true;
    }

  private:
    QString path_;
    QSaveFile out_;
    WriteOptions options_;
    qint64 written_ = 0;
};

} // namespace

FileState FileState::of(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat st {
    };
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return stateOf(st);
#else
    const QFileInfo info(path);
    FileState s;
    if (!info.exists())
        return s;
    s.exists = true;
    s.regular = info.isFile();
    s.size = info.size();
    s.modifiedNs = info.lastModified().toMSecsSinceEpoch() * 1000000;
    s.permissions = info.permissions();
    return s;
#endif
}

bool FileState::sameVersion(const FileState &other) const
{
    if (exists != other.exists)
        return false;
    return !exists || (size == other.size && modifiedNs == other.modifiedNs && device == other.device &&
                       inode == other.inode);
}

Outcome CheckWriteTarget(const QString &path)
{
    const QString shown = QDir::toNativeSeparators(path);
    const QFileInfo info(path);
    if (info.isSymLink() || info.isJunction())
        return Failure{QStringLiteral("【%1】是一个链接，它指向别处").arg(shown)};
    if (!info.exists())
        return {};
    if (info.isDir())
        return Failure{QStringLiteral("【%1】是一个文件夹，不能写成文件").arg(shown)};
    if (!FileState::of(path).regular)
        return Failure{QStringLiteral("【%1】不是普通文件，不能写成文件").arg(shown)};
    // The new file is renamed over the old one, which the folder would allow; but a file its owner made
    // read-only is not to be replaced. Opened for writing (nothing is written), it is judged as the
    // system judges this process, not by its permission bits alone.
    if (QFile probe(path); !probe.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        return Failure{QStringLiteral("无法写入【%1】：这个文件是只读的，或没有写入它的权限").arg(shown)};
    return {};
}

Outcome WriteFileAtomically(const QString &path, QByteArrayView bytes, const WriteOptions &options)
{
    AtomicWrite out(path, options);
    QString reason;
    if (out.open(reason) && out.write(bytes.data(), bytes.size(), reason) && out.commit(reason))
        return {};
    return Failure{reason};
}

Outcome writeFileInPieces(const QString &path, const std::function<Outcome(const WritePiece &write)> &produce,
                          const WriteOptions &options)
{
    AtomicWrite out(path, options);
    QString reason;
    if (!out.open(reason))
        return Failure{reason};
    const WritePiece write = [&out](QByteArrayView piece) -> Outcome {
        QString why;
        if (out.write(piece.data(), piece.size(), why))
            return {};
        return Failure{why};
    };
    if (Outcome produced = produce(write); !produced)
        return produced;
    if (!out.commit(reason))
        return Failure{reason};
    return {};
}

Result<void, CopyFailure> CopyFileAtomically(const QString &from, const QString &to,
                                             const WriteOptions &options)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return CopyFailure{CopyFailure::Read, in.errorString()};
    AtomicWrite out(to, options);
    QString reason;
    if (!out.open(reason))
        return CopyFailure{CopyFailure::Write, reason};
    char chunk[64 * 1024];
    for (;;) {
        const qint64 got = in.read(chunk, sizeof chunk);
        if (got < 0)
            return CopyFailure{CopyFailure::Read, in.errorString()};
        if (got == 0)
            break;
        if (!out.write(chunk, got, reason))
            return CopyFailure{CopyFailure::Write, reason};
    }
    if (!out.commit(reason))
        return CopyFailure{CopyFailure::Write, reason};
    return {};
}

} // namespace orvane
