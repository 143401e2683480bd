#pragma once
// Giving a shared pool string's text its own entry, so the text can change while the names that
// share it keep theirs; and the exact inverse, for undo.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

namespace orvane
{

// A class edit that adds or removes one Utf8 entry at the end of the constant pool.
struct PoolEdit {
    QByteArray bytes; // the class after the edit; empty when it was refused
    QString problem;  // why it was refused; empty when it was made
    int newIndex = 0; // the entry the text references name now
    // Bytes before `at` keep their offsets; those from `at` on moved by `shift` (a split inserts
    // `shift` bytes at `at`, a join removes `-shift` bytes there). Nothing else moves: the references
    // are rewritten in place.
    qsizetype at = 0;
    qsizetype shift = 0;
    QList<qsizetype> rewrittenOffsets; // the two-byte fields now naming newIndex, as offsets in `bytes`

    bool ok() const { return problem.isEmpty(); }
};

// Appends a Utf8 entry holding `newText` (modified UTF-8, at most 65535 bytes) to the pool and points
// every String constant and annotation string value that named the shared entry `utf8Index` at it;
// the names keep the old entry. Refuses a class that is not well-formed, an entry that is not shared,
// and a full pool (65535 in constant_pool_count).
PoolEdit SplitSharedEntry(QByteArrayView classBytes, int utf8Index, QByteArrayView newText);

// The inverse: `newIndex` must be the last pool entry and a text only. Its text references are
// pointed back at `oldIndex` and the entry is removed, so a split followed by its join gives the
// original bytes, whatever the split-off text was changed to in between.
PoolEdit JoinSplitEntry(QByteArrayView classBytes, int newIndex, int oldIndex);

} // namespace orvane
