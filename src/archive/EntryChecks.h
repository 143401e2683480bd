#pragma once
// What an entry of a jar must be before it is trusted: a name that stays inside the jar, and declared
// sizes a mod has.

#include "common/Result.h"

#include <QByteArrayView>
#include <QString>

namespace orvane
{

// The biggest entry of any mod is a few dozen MiB (a sound bank, a texture atlas).
constexpr qint64 kMaxEntrySize = qint64(256) << 20;
// All entries together, unpacked.
constexpr qint64 kMaxTotalSize = qint64(2) << 30;
// Deflate packs at most about 1030 to 1; a bigger entry that claims more than this lies about its size
// or is a bomb. Small entries cost nothing to read and are not held to it.
constexpr qint64 kMaxRatio = 1000;
constexpr qint64 kRatioFromSize = qint64(64) << 10;

// The name as a message shows it: UTF-8, with a NUL written as "\0".
QString shownEntryName(QByteArrayView raw);

// Why an entry of this stored name may not be used: it must be UTF-8 without NUL or backslash, not
// empty, not absolute ("/x", "C:x") and without a ".." part. The decoded name when it is fine; else a
// reason that follows the entry's name ("…中的条目【a/../b】" + reason).
Result<QString> entryName(QByteArrayView raw);

// Fails when an entry of these declared sizes and this compression method may not be read. The reason
// follows the entry's name.
Outcome checkEntrySize(qint64 size, qint64 compressedSize, int method);

} // namespace orvane
