// libFuzzer target: any bytes as a class — the structure, the kinds of the listed strings, and on a
// well-formed class the split of a shared string and its join.

#include "classfile/ClassReader.h"
#include "classfile/HexImage.h"
#include "classfile/SharedEntrySplit.h"
#include "classfile/StringKind.h"
#include "classfile/StringScan.h"

#include <cstddef>
#include <cstdint>

using namespace orvane;

namespace
{

// Traps rather than asserting, so libFuzzer records a crash for any broken promise even in a build
// where assert is compiled out.
void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

int u2At(const QByteArray &bytes, qsizetype offset)
{
    // Reads a big-endian unsigned 16-bit value, so bytes 0x01 0x2C give 300; the caller must keep
    // offset + 1 inside the bytes.
    return quint8(bytes[offset]) << 8 | quint8(bytes[offset + 1]);
}

// What a well-formed structure promises about the bytes it was read from.
void checkStructure(const QByteArray &bytes, const ClassStructure &s)
{
    check(s.pool.size() == s.poolCount && s.poolEnd <= bytes.size());
    int previous = 0;
    // Indexes must rise strictly from above zero, and each must name a Utf8 constant.
    for (const int index : s.utf8Indexes) {
        check(index > previous && s.isUtf8(index));
        previous = index;
        const ConstantEntry &e = s.pool[index];
        // A Utf8 constant is tag 1 followed by its two-byte length, which the pool entry keeps as
        // first.
        check(bytes[e.offset] == 1 && u2At(bytes, e.offset + 1) == e.first);
        check(e.offset + 3 + e.first <= s.poolEnd);
        // The text starts 3 bytes past the tag, and that offset must map back to the same index.
        check(s.utf8IndexAt(e.offset + 3) == index);
        // Every place that refers to this text must fit in the bytes and hold the index itself.
        for (const qsizetype offset : TextReferenceOffsets(s, index))
            check(offset + 2 <= bytes.size() && u2At(bytes, offset) == index);
    }
    for (const RecipeEntry &r : s.recipes)
        check(KindOfEntry(s, r.utf8Index) == StringKind::Recipe ||
              KindOfEntry(s, r.utf8Index) == StringKind::Shared);
}

// Splits the first shared string and joins it again: the class must come back byte for byte.
void checkSplit(const QByteArray &bytes, const ClassStructure &s)
{
    for (const int index : s.utf8Indexes) {
        if (KindOfEntry(s, index) != StringKind::Shared)
            continue;
        // Only the first Shared entry is tried; the split gives it a three-byte text.
        const PoolEdit split = SplitSharedEntry(bytes, index, "\xE8\xAF\x91");
        // With 65535 constants the pool has no room for another entry, so the split must fail and
        // return no bytes.
        if (s.poolCount == 65535) {
            check(!split.ok() && split.bytes.isEmpty());
            return;
        }
        // The growth of 6 is one Utf8 entry: tag, two length bytes and the three text bytes.
        check(split.ok() && split.bytes.size() == bytes.size() + 6);
        const ClassStructure after = ReadClassStructure(split.bytes);
        check(after.wellFormed);
        // After the split the old index keeps only its name uses, and the text uses move to
        // newIndex.
        check(KindOfEntry(after, index) == StringKind::Name);
        check(KindOfEntry(after, split.newIndex) == StringKind::Text ||
              KindOfEntry(after, split.newIndex) == StringKind::Recipe);
        check(TextReferenceOffsets(after, split.newIndex) == split.rewrittenOffsets);
        const PoolEdit join = JoinSplitEntry(split.bytes, split.newIndex, index);
        check(join.ok() && join.bytes == bytes);
        return;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const ClassStructure s = ReadClassStructure(input);
    check(s.wellFormed == s.problem.isEmpty());

    const QList<StringEntry> rows = ScanClassStrings(HexImage(input));
    QList<qsizetype> offsets;
    for (const StringEntry &row : rows)
        offsets.append(row.OpenedOffset);
    const QList<StringKind> kinds = KindsOfOffsets(s, offsets);
    // Each scanned row must get exactly one kind.
    check(kinds.size() == rows.size());
    for (qsizetype i = 0; i < kinds.size(); ++i) {
        // An ill-formed class gives no kinds, and a well-formed one marks Stray exactly the
        // offsets where no Utf8 text begins.
        if (!s.wellFormed)
            check(kinds[i] == StringKind::Unknown);
        else
            check((kinds[i] == StringKind::Stray) == (s.utf8IndexAt(offsets[i]) < 0));
    }
    // The remaining checks need a well-formed structure.
    if (!s.wellFormed)
        return 0;
    checkStructure(input, s);
    checkSplit(input, s);
    return 0;
}
