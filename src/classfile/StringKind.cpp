/*
 * Classifies the Utf8 entries of a class's constant pool by the bits recording what refers to each
 * one, and maps the file offsets of listed strings to those kinds. KindOfEntry reads one entry's
 * use bits. KindsOfOffsets finds the entry whose text begins at each offset, either by a lookup
 * per offset or by one merged walk when the offsets are sorted. The label and tooltip functions
 * turn a kind into its display text.
 */
#include "classfile/StringKind.h"

#include <algorithm>

namespace orvane
{

StringKind KindOfEntry(const ClassStructure &structure, int utf8Index)
{
    if (!structure.wellFormed)
        return StringKind::Unknown;
    if (!structure.isUtf8(utf8Index))
        return StringKind::Stray;
    const quint8 uses = structure.pool[utf8Index].uses;
    const bool asName = uses & UsedAsName;
    // A name bit together with any text or recipe bit gives Shared, so Name is returned only when
    // the name bit stands alone.
    if (asName && (uses & (UsedAsText | UsedAsRecipe)))
        return StringKind::Shared;
    if (asName)
        return StringKind::Name;
    // Recipe is tested before Text, so an entry with both bits is a Recipe.
    if (uses & UsedAsRecipe)
        return StringKind::Recipe;
    if (uses & UsedAsText)
        return StringKind::Text;
    return StringKind::Unused;
}

QList<StringKind> KindsOfOffsets(const ClassStructure &structure, const QList<qsizetype> &openedOffsets)
{
    QList<StringKind> kinds(openedOffsets.size(), StringKind::Unknown);
    if (!structure.wellFormed)
        return kinds;
    // Unsorted offsets would break the forward-only walk below, so each one is looked up on its
    // own instead.
    if (!std::is_sorted(openedOffsets.cbegin(), openedOffsets.cend())) {
        for (qsizetype i = 0; i < openedOffsets.size(); ++i)
            kinds[i] = KindOfEntry(structure, structure.utf8IndexAt(openedOffsets[i]));
        return kinds;
    }
    // The scan lists rows in file order, and the Utf8 entries are in file order too: one walk
    // through both reads the pool once, front to back, instead of searching it for every row.
    const QList<int> &utf8 = structure.utf8Indexes;
    qsizetype next = 0;
    for (qsizetype i = 0; i < openedOffsets.size(); ++i) {
        const qsizetype offset = openedOffsets[i];
        // A Utf8 entry's text starts 3 bytes after its offset, past the tag and the two length
        // bytes. An entry at 100 has its text at 103. `next` never moves back, so each entry is
        // passed at most once.
        while (next < utf8.size() && structure.pool[utf8[next]].offset + 3 < offset)
            ++next;
        // An offset that no entry's text starts at is Stray. `next` stays where it is for the
        // following offset.
        const bool atEntry = next < utf8.size() && structure.pool[utf8[next]].offset + 3 == offset;
        kinds[i] = atEntry ? KindOfEntry(structure, utf8[next]) : StringKind::Stray;
    }
    return kinds;
}

QString StringKindLabel(StringKind kind)
{
    switch (kind) {
    case StringKind::Text:
        return QStringLiteral("文本");
    case StringKind::Name:
        return QStringLiteral("名称");
    case StringKind::Shared:
        return QStringLiteral("共用");
    case StringKind::Unused:
        return QStringLiteral("未用");
    case StringKind::Stray:
        return QStringLiteral("字节");
    case StringKind::Recipe:
        return QStringLiteral("拼接");
    // Unknown, and any value outside the cases, falls through to the fallback after the switch.
    case StringKind::Unknown:
        break;
    }
    return QStringLiteral("未知");
}

QString StringKindToolTip(StringKind kind)
{
    switch (kind) {
    case StringKind::Text:
        return QStringLiteral("文本：游戏中显示的字符串常量，可以翻译");
    case StringKind::Name:
        return QStringLiteral("名称：类、方法或字段的名称或描述符，翻译会让class无法运行");
    case StringKind::Shared:
        return QStringLiteral("共用：既是显示文本又是名称，替换时只改文本");
    case StringKind::Unused:
        return QStringLiteral("未用：常量池中没有被引用的字符串");
    case StringKind::Stray:
        return QStringLiteral("字节：不是常量池字符串，而是代码或其他数据中的字节，不能替换");
    case StringKind::Recipe:
        // The marks are named as a list shows them escaped, since the characters themselves are invisible.
        return QStringLiteral("拼接：字符串拼接的模板，\\u0001 和 \\u0002 是参数位置");
    case StringKind::Unknown:
        break;
    }
    return QStringLiteral("未知：无法解析该class的结构");
}

} // namespace orvane
