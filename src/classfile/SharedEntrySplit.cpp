/*
 * Appends new Utf8 entries at the end of the constant pool and points the text references of
 * shared entries at them; it also removes one such entry and renumbers what named the entries
 * after it. Both read the class once with ReadClassStructure, check every input before building
 * anything, then copy the bytes around the changed pool span and write the new
 * constant_pool_count. References are rewritten in place. Offsets come from the original bytes, so
 * each one at or after the edit point is moved by the size of the insert or removal before it is
 * written.
 */
#include "classfile/SharedEntrySplit.h"

#include "classfile/ClassReader.h"
#include "classfile/LoadRepoint.h"
#include "classfile/StringKind.h"

namespace orvane
{
namespace
{

// constant_pool_count follows the magic and the two version numbers.
constexpr qsizetype kPoolCountOffset = 8;
// constant_pool_count is a two-byte field, so the count after the edit cannot go past this.
constexpr int kMaxPoolCount = 65535;

// Big-endian, as the class file stores it: 300 writes 0x01 then 0x2C. The caller keeps offset + 1
// inside `bytes`.
void writeU2(QByteArray &bytes, qsizetype offset, int value)
{
    bytes[offset] = char((value >> 8) & 0xFF);
    bytes[offset + 1] = char(value & 0xFF);
}

// `bytes` stays empty and `problem` is set, so ok() is false.
PoolEdit refused(const QString &problem)
{
    PoolEdit edit;
    edit.problem = problem;
    return edit;
}

} // namespace

PoolEdit SplitSharedEntry(QByteArrayView classBytes, int utf8Index, QByteArrayView newText)
{
    return SplitSharedEntries(classBytes, {{utf8Index, newText.toByteArray()}});
}

PoolEdit SplitSharedEntries(QByteArrayView classBytes, const QList<SharedSplit> &splits)
{
    const ClassStructure s = ReadClassStructure(classBytes);
    if (!s.wellFormed)
        return refused(QStringLiteral("无法解析该class的结构：") + s.problem);
    QList<int> seen;
    for (const SharedSplit &split : splits) {
        if (!s.isUtf8(split.utf8Index))
            return refused(QStringLiteral("常量池第%1项不是字符串").arg(split.utf8Index));
        // Split once, an entry is a name only: a second split of it in turn would be refused too.
        if (KindOfEntry(s, split.utf8Index) != StringKind::Shared || seen.contains(split.utf8Index))
            return refused(QStringLiteral("常量池第%1项不是共用字符串，无需拆分").arg(split.utf8Index));
        seen.append(split.utf8Index);
    }
    // With poolCount 65534, two splits would make 65536, so both are refused.
    if (s.poolCount + splits.size() > kMaxPoolCount)
        return refused(QStringLiteral("常量池已满，无法再加一项"));
    QByteArray inserted;
    for (const SharedSplit &split : splits) {
        const qsizetype size = split.newText.size();
        if (size > 0xFFFF)
            return refused(QStringLiteral("新文本有%1字节，超过65535字节").arg(size));
        // Each entry is tag 1, a big-endian two-byte length, then the bytes. Any text that is too
        // long refuses the whole call before anything is built.
        inserted.append(char(1));
        inserted.append(char(size >> 8));
        inserted.append(char(size & 0xFF));
        inserted.append(split.newText);
    }

    PoolEdit edit;
    // Valid indices run from 1 to poolCount - 1, so the first appended entry takes poolCount. The
    // k-th split's entry is poolCount + k.
    edit.newIndex = s.poolCount;
    edit.at = s.poolEnd;
    edit.shift = inserted.size();
    edit.bytes.reserve(classBytes.size() + edit.shift);
    edit.bytes.append(classBytes.first(edit.at));
    edit.bytes.append(inserted);
    edit.bytes.append(classBytes.sliced(edit.at));
    // For example, poolCount 40 and two splits writes 42; the new entries are 40 and 41.
    writeU2(edit.bytes, kPoolCountOffset, s.poolCount + int(splits.size()));
    for (qsizetype k = 0; k < splits.size(); ++k) {
        for (qsizetype offset : TextReferenceOffsets(s, splits[k].utf8Index)) {
            // Offsets at or after the old pool end lie past the inserted bytes. String constants
            // inside the pool stand before `at` and keep their place.
            if (offset >= edit.at)
                offset += edit.shift;
            writeU2(edit.bytes, offset, edit.newIndex + int(k));
            edit.rewrittenOffsets.append(offset);
        }
    }
    return edit;
}

PoolEdit JoinSplitEntry(QByteArrayView classBytes, int newIndex, int oldIndex)
{
    const ClassStructure s = ReadClassStructure(classBytes);
    if (!s.wellFormed)
        return refused(QStringLiteral("无法解析该class的结构：") + s.problem);
    if (!s.isUtf8(newIndex))
        return refused(QStringLiteral("常量池第%1项不是字符串").arg(newIndex));
    if (!s.isUtf8(oldIndex) || oldIndex == newIndex)
        return refused(QStringLiteral("常量池第%1项不是字符串").arg(oldIndex));
    if (oldIndex > newIndex)
        return refused(QStringLiteral("常量池第%1项在第%2项之后，无法合并").arg(oldIndex).arg(newIndex));
    if (s.pool[newIndex].uses & UsedAsName)
        return refused(QStringLiteral("常量池第%1项也被用作名称，无法合并").arg(newIndex));
    // The entries after it move down by one. Only texts and the String constants that only the
    // code's ldc instructions load (as repointed loads give their texts) may: whatever else names an
    // entry by its index (other instructions, attributes, other entries) is never rewritten here.
    bool laterStrings = false;
    for (int later = newIndex + 1; later < s.poolCount; ++later) {
        const ConstantEntry &e = s.pool[later];
        laterStrings = laterStrings || e.tag == ConstantTag::String;
        const bool text = e.tag == ConstantTag::Utf8 && !(e.uses & UsedAsName);
        const bool loaded = e.tag == ConstantTag::String && !(e.uses & NamedOutsideCode);
        if (!text && !loaded)
            return refused(QStringLiteral("常量池第%1项之后的第%2项不是拆分出的文本，无法合并")
                               .arg(newIndex)
                               .arg(later));
    }

    PoolEdit edit;
    edit.newIndex = oldIndex;
    // The removed entry is a tag byte, a two-byte length and `first` bytes of text.
    edit.at = s.pool[newIndex].offset;
    const qsizetype removed = 3 + s.pool[newIndex].first;
    edit.shift = -removed;
    edit.bytes.reserve(classBytes.size() - removed);
    edit.bytes.append(classBytes.first(edit.at));
    edit.bytes.append(classBytes.sliced(edit.at + removed));
    writeU2(edit.bytes, kPoolCountOffset, s.poolCount - 1);
    // One walk over what TextReferenceOffsets walks, for the entry and every later one at once.
    const auto rewrite = [&](qsizetype offset, int index) {
        // References below the removed entry keep their value. The entry itself goes back to
        // oldIndex, and each later one drops by one: with newIndex 40, a reference to 42 becomes
        // 41.
        if (index < newIndex)
            return;
        if (offset >= edit.at)
            offset -= removed;
        writeU2(edit.bytes, offset, index == newIndex ? oldIndex : index - 1);
        if (index == newIndex)
            edit.rewrittenOffsets.append(offset);
    };
    for (const ConstantEntry &e : s.pool) {
        if (e.tag == ConstantTag::String)
            rewrite(e.offset + 1, e.first);
    }
    for (const auto &[offset, index] : s.annotationTexts)
        rewrite(offset, index);
    // The loads keep their width: an index that goes down still fits.
    if (laterStrings) {
        for (const StringLoad &load : StringLoadsFrom(classBytes, s, newIndex + 1)) {
            // The operand offsets come from the original bytes. Code lies after the pool, so each
            // operand moved back by `removed`.
            const qsizetype operand = load.operand - removed;
            if (load.wide)
                writeU2(edit.bytes, operand, load.stringIndex - 1);
            else
                edit.bytes[operand] = char(load.stringIndex - 1);
        }
    }
    return edit;
}

} // namespace orvane
