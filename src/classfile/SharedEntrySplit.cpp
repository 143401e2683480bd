#include "classfile/SharedEntrySplit.h"

#include "classfile/ClassReader.h"
#include "classfile/StringKind.h"

namespace orvane
{
namespace
{

// constant_pool_count follows the magic and the two version numbers.
constexpr qsizetype kPoolCountOffset = 8;
constexpr int kMaxPoolCount = 65535;

void writeU2(QByteArray &bytes, qsizetype offset, int value)
{
    bytes[offset] = char((value >> 8) & 0xFF);
    bytes[offset + 1] = char(value & 0xFF);
}

PoolEdit refused(const QString &problem)
{
    PoolEdit edit;
    edit.problem = problem;
    return edit;
}

} // namespace

PoolEdit SplitSharedEntry(QByteArrayView classBytes, int utf8Index, QByteArrayView newText)
{
    const ClassStructure s = ReadClassStructure(classBytes);
    if (!s.wellFormed)
        return refused(QStringLiteral("无法解析该class的结构：") + s.problem);
    if (!s.isUtf8(utf8Index))
        return refused(QStringLiteral("常量池第%1项不是字符串").arg(utf8Index));
    if (KindOfEntry(s, utf8Index) != StringKind::Shared)
        return refused(QStringLiteral("常量池第%1项不是共用字符串，无需拆分").arg(utf8Index));
    if (s.poolCount >= kMaxPoolCount)
        return refused(QStringLiteral("常量池已满，无法再加一项"));
    if (newText.size() > 0xFFFF)
        return refused(QStringLiteral("新文本有%1字节，超过65535字节").arg(newText.size()));

    PoolEdit edit;
    edit.newIndex = s.poolCount;
    edit.at = s.poolEnd;
    edit.shift = 3 + newText.size();
    edit.bytes.reserve(classBytes.size() + edit.shift);
    edit.bytes.append(classBytes.first(edit.at));
    edit.bytes.append(char(1));
    edit.bytes.append(char(newText.size() >> 8));
    edit.bytes.append(char(newText.size() & 0xFF));
    edit.bytes.append(newText);
    edit.bytes.append(classBytes.sliced(edit.at));
    writeU2(edit.bytes, kPoolCountOffset, s.poolCount + 1);
    for (qsizetype offset : TextReferenceOffsets(s, utf8Index)) {
        if (offset >= edit.at)
            offset += edit.shift;
        writeU2(edit.bytes, offset, edit.newIndex);
        edit.rewrittenOffsets.append(offset);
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
    if (newIndex != s.poolCount - 1)
        return refused(QStringLiteral("常量池第%1项不是最后一项，无法合并").arg(newIndex));
    if (s.pool[newIndex].uses & UsedAsName)
        return refused(QStringLiteral("常量池第%1项也被用作名称，无法合并").arg(newIndex));

    PoolEdit edit;
    edit.newIndex = oldIndex;
    edit.at = s.pool[newIndex].offset;
    const qsizetype removed = s.poolEnd - edit.at;
    edit.shift = -removed;
    edit.bytes.reserve(classBytes.size() - removed);
    edit.bytes.append(classBytes.first(edit.at));
    edit.bytes.append(classBytes.sliced(s.poolEnd));
    writeU2(edit.bytes, kPoolCountOffset, s.poolCount - 1);
    for (qsizetype offset : TextReferenceOffsets(s, newIndex)) {
        if (offset >= edit.at)
            offset -= removed;
        writeU2(edit.bytes, offset, oldIndex);
        edit.rewrittenOffsets.append(offset);
    }
    return edit;
}

} // namespace orvane
