#pragma once
// Whole-file reads under a size limit, and whole-file writes that never leave a half-written file.

#include "common/FileWrite.h"

#include <QByteArray>
#include <QFile>
#include <QString>

namespace orvane
{

// Reads an open file to its end, but never more than `limit` + 1 bytes, so a caller sees that a file
// which grew while it was read is over the limit. Returns false on a read error (file.errorString()).
bool ReadBounded(QFile &file, qint64 limit, QByteArray &bytes);

} // namespace orvane
