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

// One split of many: the shared entry and the text its String constants and annotation values get.
struct SharedSplit {
    int utf8Index = 0;
    QByteArray newText; // modified UTF-8, at most 65535 bytes
};

// Appends a Utf8 entry holding `newText` (modified UTF-8, at most 65535 bytes) to the pool and points
// every String constant and annotation string value that named the shared entry `utf8Index` at it;
// the names keep the old entry. Refuses a class that is not well-formed, an entry that is not shared,
// and a full pool (65535 in constant_pool_count).
PoolEdit SplitSharedEntry(QByteArrayView classBytes, int utf8Index, QByteArrayView newText);

// The same bytes as SplitSharedEntry on each split in turn, for one read of the class: the k-th split's
// entry is newIndex + k, and `shift` is what all of them added. Refuses them all when one would be
// refused, an entry comes twice, or the pool has no room for every one.
PoolEdit SplitSharedEntries(QByteArrayView classBytes, const QList<SharedSplit> &splits);

// The inverse: `newIndex` must be a text only, and every entry after it a text only or a String
// constant only the code loads, as the entries that splits and repointed loads (LoadRepoint.h) appended
// are. Its text references are pointed back at `oldIndex`, the entry is removed and the references to
// the entries after it (texts, annotation values, ldc and ldc_w) are renumbered, so the class is what it
// would be had that split never been made: a split followed by its join gives the original bytes, whatever
// the split-off text was changed to in between, and splits can be joined in any order.
PoolEdit JoinSplitEntry(QByteArrayView classBytes, int newIndex, int oldIndex);

} // namespace orvane
