#pragma once
// Whole-file reads under a size limit, and whole-file writes that never leave a half-written file.

#include "common/FileWrite.h"

#include <QByteArray>
#include <QString>

namespace orvane
{

// Why a whole file could not be read. Each caller words the reason for its own kind of file.
enum class ReadError {
    None,
    Missing,        // nothing at that path
    Folder,         // a folder stands there
    NotRegularFile, // a pipe, a device or a socket: it could block, or hand out bytes without end
    TooBig,         // more bytes than the limit
    Unreadable,     // the system refused the open or a read
};

struct FileReadResult {
    QByteArray bytes; // the whole file when error is None, else empty
    ReadError error = ReadError::None;
    // TooBig: the size the file had when it was opened, or -1 when it grew past the limit while it
    // was being read.
    qint64 size = -1;
    QString reason; // Unreadable: the system's reason

    bool ok() const { return error == ReadError::None; }
};

// Reads a regular file whole, never holding more than `limit` + 1 of its bytes, so a file that grows
// while it is read is seen to be over the limit rather than cut off.
FileReadResult readWholeFile(const QString &path, qint64 limit);

} // namespace orvane
