#pragma once
// Reading a whole file that must not exceed a size limit, without reserving the limit up front.

#include <QByteArray>
#include <QFile>

namespace orvane {

// Reads an open file to its end, but never more than `limit` + 1 bytes, so a caller sees that a file
// which grew while it was read is over the limit. Returns false on a read error (file.errorString()).
bool ReadBounded(QFile &file, qint64 limit, QByteArray &bytes);

} // namespace orvane
