#pragma once
// Whole-file writes that never leave a half-written file where a temporary file can be made, and what
// a file looks like on disk (to notice another program's change, and to hand on its permissions).

#include "common/Result.h"

#include <QByteArrayView>
#include <QFileDevice>
#include <QString>

#include <functional>

namespace orvane
{

// A file as the system describes it, following symbolic links as opening it does.
struct FileState {
    bool exists = false;
    bool regular = false; // a plain file, not a folder, pipe or device
    qint64 size = -1;
    qint64 modifiedNs = 0; // nanoseconds since the epoch, as precise as the file system keeps it
    // The file behind the name: a program that saves by renaming a new file over it gives a new one,
    // even when size and time come out equal.
    quint64 device = 0;
    quint64 inode = 0;
    // What a file standing in for this one takes over: on Unix the bits and owner as the system keeps
    // them, elsewhere Qt's permissions.
    unsigned mode = 0;
    qint64 owner = -1;
    qint64 group = -1;
    QFileDevice::Permissions permissions;

    static FileState of(const QString &path);
    // Same content as far as the file system tells without reading it: same file, size and time.
    bool sameVersion(const FileState &other) const;
};

struct WriteOptions {
    // Where no temporary file can be made beside the target (a folder the user may not write), write
    // the existing file in place. Only for a file whose previous content is kept elsewhere: a write
    // that fails half-way then leaves the target cut off.
    bool inPlaceFallback = false;
    // The file whose permission bits and owner the written file takes; the replaced file itself when
    // not given.
    const FileState *modeOf = nullptr;
    // Receives the state of the file as written, when the write succeeded.
    FileState *written = nullptr;
    // Tests only: the write fails once this many bytes were written, as on a full disk. Negative: no
    // limit.
    qint64 failAfterBytes = -1;
};

// Writes a temporary file beside `path` and renames it over `path`, keeping the replaced file's
// permission bits and owner (where the system lets us set it). When `path` is a symbolic link, its
// target gets the bytes and the link stays. On failure the old file is untouched (except after an
// in-place fallback) and the failure holds the system's reason.
Outcome WriteFileAtomically(const QString &path, QByteArrayView bytes, const WriteOptions &options = {});

// Whether WriteFileAtomically may put a file at `path`: nothing stands there, or a plain file this
// process may write. A symbolic link (one that leads nowhere too) is refused, since the write would go
// wherever it points; so is a folder, a pipe or a device. The failure says why, naming `path`.
Outcome CheckWriteTarget(const QString &path);

// Takes one piece of the file being written; fails with the reason when the write failed.
using WritePiece = std::function<Outcome(QByteArrayView piece)>;

// WriteFileAtomically with the bytes `produce` hands to `write` piece by piece, so a big file need not
// be held whole. When `produce` fails, the old file stays as it was and its failure is handed on.
Outcome writeFileInPieces(const QString &path, const std::function<Outcome(const WritePiece &write)> &produce,
                          const WriteOptions &options = {});

// Why a copy failed: the caller words a failed read of the source apart from a failed write.
struct CopyFailure {
    enum Kind { Read, Write } kind;
    QString reason; // the system's reason
};

// WriteFileAtomically with the bytes of the file `from`, read piece by piece.
Result<void, CopyFailure> CopyFileAtomically(const QString &from, const QString &to,
                                             const WriteOptions &options = {});

} // namespace orvane
