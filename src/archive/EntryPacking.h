#pragma once
// The new bytes of changed jar entries packed as zip stores them: raw deflate and a CRC-32.

#include <QByteArray>
#include <QList>

namespace orvane
{

struct PackedEntry {
    QByteArray deflated; // empty when zlib failed (no memory)
    quint32 crc = 0;
    qint64 size = 0;
};

// The zlib level changed entries are packed at: zlib's default, as Java's jar tool packs.
constexpr int kPackLevel = 6;

// Packs each of `inputs` at kPackLevel. Packing is most of the
// work of a run that changes every class of a mod, so a big batch is shared out among the cores.
QList<PackedEntry> packEntries(const QList<QByteArray> &inputs);

} // namespace orvane
