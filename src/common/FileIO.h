#pragma once
// Whole-file reads under a size limit, and whole-file writes that never leave a half-written file.

#include "common/FileWrite.h"
#include "common/Result.h"

#include <QByteArray>
#include <QString>

namespace orvane
{

// Why a whole file could not be read. Each caller words the reason for its own kind of file.
enum class ReadError {
    Missing,        // nothing at that path
    Folder,         // a folder stands there
    NotRegularFile, // a pipe, a device or a socket: it could block, or hand out bytes without end
    TooBig,         // more bytes than the limit
    Unreadable,     // the system refused the open or a read
};

struct ReadFailure {
    ReadError kind = ReadError::Unreadable;
    // TooBig: the size the file had when it was opened, or -1 when it grew past the limit while it
    // was being read.
    qint64 size = -1;
    // Unreadable: the system's reason. A reader of one kind of file that words the failure for the
    // window puts its words here, naming the file, whatever the kind.
    QString reason;
};

// Reads a regular file whole, never holding more than `limit` + 1 of its bytes, so a file that grows
// while it is read is seen to be over the limit rather than cut off.
Result<QByteArray, ReadFailure> readWholeFile(const QString &path, qint64 limit);

// Why a read failed, in the user's words, for a reader with none of its own: never empty.
QString ReadFailureText(const ReadFailure &failure);

} // namespace orvane
