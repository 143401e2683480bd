// The edit engine: replacing a string, undoing it, and the split of a shared string or the own constant
// of a text's display loads that come with it.

#include "classfile/ClassModel.h"

#include "classfile/Consumers.h"
#include "classfile/LoadRepoint.h"
#include "classfile/SharedEntrySplit.h"
#include "classfile/StringCodec.h"
#include "classfile/StringUses.h"

#include <QHash>

#include <algorithm>
#include <map>

namespace orvane
{

bool ClassModel::splice(int index, QByteArrayView newBytes, int declaredLength)
{
    StringEntry &e = StringEntries[index];
    const auto n = declaredLength < 0 ? newBytes.size() : declaredLength;
    // Both length bytes are written, so a string of 256 bytes or more keeps a valid length.
    QByteArray piece;
    piece.reserve(newBytes.size() + 2);
    piece.append(char((n >> 8) & 0xFF));
    piece.append(char(n & 0xFF));
    piece.append(newBytes.data(), newBytes.size());

    // A string cut off by the end of the file occupies fewer bytes than its length says.
    const QByteArray &old = ClassHexText.bytes();
    const qsizetype high = ByteOffsetOf(e.Position) - 1;
    const qsizetype occupied = std::min<qsizetype>(qsizetype(e.Length) + 2, old.size() - high);
    const bool changed = QByteArrayView(old).sliced(high, occupied) != QByteArrayView(piece);

    HexLengthBefore = ClassHexText.length();
    ClassHexText.splice(e.Position - 3, qsizetype(e.Length + 2) * 3, piece);
    HexLengthAfter = ClassHexText.length();
    e.Length = int(n);
    shiftPositions(high + 2, (HexLengthAfter - HexLengthBefore) / 3, -1);
    Q_EMIT entryChanged(index);
    return changed;
}

void ClassModel::shiftPositions(qsizetype from, qsizetype shift, int changedIndex)
{
    // Recipe rows and split strings stand among the others in the file, so what moves is told by
    // where a string stands, not by its number.
    int first = changedIndex;
    if (shift != 0) {
        const qsizetype fromPosition = HexPositionOf(from);
        for (int k = 0; k < StringEntries.size(); ++k) {
            if (StringEntries[k].Position < fromPosition)
                continue;
            StringEntries[k].Position += shift * 3;
            if (first < 0 || k < first)
                first = k;
        }
        for (SplitEntry &split : loaded_.splits) {
            if (split.homePosition >= fromPosition)
                split.homePosition += shift * 3;
        }
        for (RepointEntry &repoint : loaded_.repoints) {
            if (repoint.homePosition >= fromPosition)
                repoint.homePosition += shift * 3;
        }
    }
    if (first >= 0)
        Q_EMIT positionsShifted(first - 1);
}

QString ClassModel::NameWarning()
{
    return QStringLiteral("该字符串是类、方法或字段的名称，替换后class可能无法运行。");
}

QString ClassModel::NameQuestion()
{
    return NameWarning() + QStringLiteral("仍然替换吗？");
}

QString ClassModel::GuardedUseWarning()
{
    return QStringLiteral("该字符串只用于反射/注解/键名/资源，代码按原文查找它，替换后MOD可能无法运行。");
}

QString ClassModel::GuardedUseQuestion()
{
    return GuardedUseWarning() + QStringLiteral("仍然替换吗？");
}

QString ClassModel::TypedTextRefusal(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("请输入替换内容") : QString();
}

ReplaceCheck ClassModel::checkReplacement(int index, const QString &replacement) const
{
    if (index < 0 || index >= StringEntries.size())
        return {};
    return checkReplacement(index, replacement, EncodeModifiedUtf8(replacement).size());
}

ReplaceCheck ClassModel::checkReplacement(int index, const QString &replacement, qsizetype encodedSize) const
{
    const StringEntry &e = StringEntries[index];
    if (e.Kind == StringKind::Stray)
        return {ReplaceRefusal::Stray,
                QStringLiteral("该行是代码或其他数据中的字节，不是常量池字符串，不能替换")};
    // Each U+0001 takes the next value of the concatenation and each U+0002 its next constant: the
    // JVM fails the concatenation when their counts differ from its arguments.
    if (loaded_.recipeRows.value(index)) {
        for (const QChar mark : {QChar(1), QChar(2)}) {
            const qsizetype before = e.Text.count(mark);
            const qsizetype after = replacement.count(mark);
            if (before != after)
                return {ReplaceRefusal::RecipeMarks,
                        QStringLiteral("拼接模板的参数标记数量不一致（原文 %1 个，译文 %2 "
                                       "个），游戏运行到此处会出错，未替换")
                            .arg(before)
                            .arg(after)};
        }
    }
    if (encodedSize > MaxStringBytes)
        return {ReplaceRefusal::TooLong,
                QStringLiteral("替换文本过长（%1 字节），class字符串最多 %2 字节，未替换")
                    .arg(encodedSize)
                    .arg(MaxStringBytes)};
    return {};
}

QByteArrayView ClassModel::bytesNow(int index) const
{
    const QByteArray &bytes = ClassHexText.bytes();
    const qsizetype first = ByteOffsetOf(StringEntries[index].Position) + 1;
    const qsizetype count = std::clamp<qsizetype>(bytes.size() - first, 0, StringEntries[index].Length);
    return QByteArrayView(bytes).sliced(std::min(first, bytes.size()), count);
}

bool ClassModel::needsSplit(int index) const
{
    // A text with a constant of its own has its own entry too: the names keep the old one.
    return StringEntries[index].Kind == StringKind::Shared && !loaded_.splits.contains(index) &&
           !loaded_.repoints.contains(index);
}

ReplaceCheck ClassModel::splitRefusal(const ClassStructure &structure, int index, int addedEntries) const
{
    if (!structure.wellFormed)
        return {
            ReplaceRefusal::Unreadable,
            QStringLiteral("无法解析该class的结构（%1），共用字符串无法拆分，未替换").arg(structure.problem)};
    const int utf8Index = structure.utf8IndexAt(ByteOffsetOf(StringEntries[index].Position) + 1);
    if (KindOfEntry(structure, utf8Index) != StringKind::Shared)
        return {ReplaceRefusal::Unreadable, QStringLiteral("该行已不是共用字符串，无法拆分，未替换")};
    if (structure.poolCount + addedEntries >= MaxPoolCount)
        return {ReplaceRefusal::PoolFull,
                QStringLiteral("常量池已满（65535项），无法为共用字符串新建条目，未替换")};
    return {};
}

ReplaceCheck ClassModel::splitEntry(int index, const QByteArray &bytes)
{
    StringEntry &e = StringEntries[index];
    const ClassStructure s = ReadClassStructure(ClassHexText.bytes());
    if (const ReplaceCheck refusal = splitRefusal(s, index, 0); !refusal.ok())
        return refusal;
    const int oldIndex = s.utf8IndexAt(ByteOffsetOf(e.Position) + 1);
    PoolEdit edit = SplitSharedEntry(ClassHexText.bytes(), oldIndex, bytes);
    if (!edit.ok())
        return {ReplaceRefusal::Unreadable, edit.problem + QStringLiteral("，未替换")};
    takeClassBytes(std::move(edit.bytes));
    loaded_.splits.insert(index,
                          {edit.newIndex, oldIndex, e.Position, e.Length, int(edit.rewrittenOffsets.size())});
    shiftPositions(edit.at, edit.shift, index);
    // The new entry's tag, then its two length bytes.
    e.Position = HexPositionOf(edit.at + 2);
    e.Length = int(bytes.size());
    Q_EMIT entryChanged(index);
    return {};
}

Outcome ClassModel::joinEntry(int index)
{
    const SplitEntry split = loaded_.splits.value(index);
    // The join points back, and renumbers, the references it finds in the class as it is now. A name
    // replaced since the split (an attribute's name, after a Yes) can hide some: the join would leave
    // them naming the wrong entry, so it waits until that name is back.
    const ClassStructure now = ReadClassStructure(ClassHexText.bytes());
    for (const SplitEntry &other : std::as_const(loaded_.splits)) {
        if (other.newIndex >= split.newIndex &&
            TextReferenceOffsets(now, other.newIndex).size() != other.references) {
            const QString why =
                QStringLiteral("无法还原该行：拆分出的文本的引用已找不全，请先撤销名称的替换");
            port_.setStatus(why);
            return Failure{why};
        }
    }
    PoolEdit edit = JoinSplitEntry(ClassHexText.bytes(), split.newIndex, split.oldIndex);
    if (!edit.ok()) {
        const QString why = QStringLiteral("无法还原该行：") + edit.problem;
        port_.setStatus(why);
        return Failure{why};
    }
    takeClassBytes(std::move(edit.bytes));
    loaded_.splits.remove(index);
    renumberAfterRemoval(split.newIndex, 1);
    StringEntry &e = StringEntries[index];
    e.Position = split.homePosition;
    e.Length = split.homeLength;
    shiftPositions(edit.at - edit.shift, edit.shift, index);
    Q_EMIT entryChanged(index);
    return {};
}

void ClassModel::takeClassBytes(QByteArray &&bytes)
{
    HexLengthBefore = ClassHexText.length();
    ClassHexText = HexImage(std::move(bytes));
    HexLengthAfter = ClassHexText.length();
}

void ClassModel::renumberAfterRemoval(int removed, int count)
{
    for (SplitEntry &other : loaded_.splits) {
        if (other.newIndex > removed)
            other.newIndex -= count;
    }
    for (RepointEntry &other : loaded_.repoints) {
        if (other.utf8Index > removed) {
            other.utf8Index -= count;
            other.stringIndex -= count;
        }
    }
}

namespace
{

// Whether a consumer that makes this of a string needs the text exactly as it is.
bool needsTextAsItIs(StringUses uses)
{
    return (uses & TechnicalUses) && !(uses & (UseDisplay | UseConfig));
}

} // namespace

bool ClassModel::needsOwnConstant(int index) const
{
    if (index < 0 || index >= StringEntries.size() || loaded_.repoints.contains(index) ||
        loaded_.splits.contains(index) || loaded_.recipeRows.value(index))
        return false;
    // One load can feed several consumers: it is kept when any of them needs the text as it is.
    QHash<std::pair<int, qint32>, bool> keeps;
    for (const UseSite &site : StringEntries[index].UseSites) {
        if (site.method >= 0)
            keeps[{site.method, site.offset}] |= needsTextAsItIs(site.uses);
    }
    bool kept = false, changed = false;
    for (const bool keep : std::as_const(keeps)) {
        kept = kept || keep;
        changed = changed || !keep;
    }
    return kept && changed;
}

bool ClassModel::displayAlreadyTranslated(int index, const QString &translation) const
{
    if (index < 0 || index >= StringEntries.size())
        return false;
    const StringEntry &e = StringEntries[index];
    if (e.Uses == 0 || (e.Uses & ~TechnicalUses) != 0 || e.Text == translation)
        return false;
    return std::any_of(StringEntries.cbegin(), StringEntries.cend(), [&](const StringEntry &other) {
        return &other != &e && other.Text == translation && !other.Replaced;
    });
}

bool ClassModel::mayNeedMethodConstant(int index, const QString &method, const QStringList &methodNames) const
{
    if (method.isEmpty() || index < 0 || index >= StringEntries.size())
        return false;
    if (loaded_.repoints.contains(index) || loaded_.splits.contains(index) || loaded_.recipeRows.value(index))
        return true;
    const QList<UseSite> &sites = StringEntries[index].UseSites;
    // Spliced where it stands only when every load is one of the method's that a player reads.
    return sites.isEmpty() || std::any_of(sites.cbegin(), sites.cend(), [&](const UseSite &site) {
               return site.method < 0 || methodNames.value(site.method) != method ||
                      needsTextAsItIs(site.uses);
           });
}

std::optional<ReplaceCheck> ClassModel::repointEntry(int index, const QByteArray &bytes,
                                                     const QString &method)
{
    StringEntry &e = StringEntries[index];
    const QByteArray &now = ClassHexText.bytes();
    const ClassStructure s = ReadClassStructure(now);
    const bool inMethod = !method.isEmpty();
    const QString notInMethod = QStringLiteral("无法只替换方法【%1】中的文本").arg(method);
    if (!s.wellFormed) {
        if (inMethod)
            return ReplaceCheck{ReplaceRefusal::Unreadable,
                                QStringLiteral("无法解析该class的结构（%1），").arg(s.problem) + notInMethod +
                                    QStringLiteral("，未替换")};
        return std::nullopt; // the split or the splice refuses it with its own words
    }
    // The sites as the class stands now: an earlier edit may have moved the code.
    const int utf8Index = s.utf8IndexAt(ByteOffsetOf(e.Position) + 1);
    const std::vector<EntryUses> uses = UsesOfStrings(now, s, ProgramConsumers());
    if (utf8Index <= 0 || size_t(utf8Index) >= uses.size())
        return std::nullopt;
    const QStringList methodNames = inMethod ? MethodNames(now, s) : QStringList();
    std::map<std::pair<int, qint32>, std::pair<int, bool>> loads; // → its constant, kept
    bool kept = false;
    for (const UseSite &site : uses[size_t(utf8Index)].sites) {
        if (site.method < 0) {
            // An annotation value names the text itself: a row limited to a method never reaches it.
            kept = kept || inMethod;
            continue;
        }
        auto &load = loads[{site.method, site.offset}];
        load.first = site.stringIndex;
        load.second = load.second || needsTextAsItIs(site.uses) ||
                      (inMethod && methodNames.value(site.method) != method);
    }
    QList<LoadSite> shown;
    int stringIndex = 0;
    for (const auto &[where, load] : loads) {
        if (load.second) {
            kept = true;
            continue;
        }
        if (stringIndex != 0 && load.first != stringIndex)
            return ReplaceCheck{ReplaceRefusal::OwnConstant,
                                QStringLiteral("该文本由多个字符串常量加载，无法只替换显示处的文本，未替换")};
        stringIndex = load.first;
        shown.append({where.first, where.second});
    }
    if (inMethod && shown.isEmpty())
        return ReplaceCheck{ReplaceRefusal::OwnConstant,
                            notInMethod + QStringLiteral("（该方法中没有显示该文本的加载），未替换")};
    if (!kept || shown.isEmpty())
        return std::nullopt;
    // A text with an entry of its own already (split from the names, or given to some loads before)
    // would need a second one, which undo could not take back as one edit; a recipe is no load at all.
    if (inMethod && (loaded_.repoints.contains(index) || loaded_.splits.contains(index) ||
                     loaded_.recipeRows.value(index)))
        return ReplaceCheck{ReplaceRefusal::OwnConstant,
                            notInMethod +
                                QStringLiteral("（该文本在其他地方也用到，且已单独替换过），未替换")};
    if (s.poolCount + 2 > MaxPoolCount)
        return ReplaceCheck{ReplaceRefusal::PoolFull,
                            QStringLiteral("常量池已满（65535项），无法为显示处的文本新建条目，未替换")};
    Result<RepointedLoads> edit = RepointLoads(now, stringIndex, shown, {}, bytes);
    if (!edit)
        return ReplaceCheck{ReplaceRefusal::OwnConstant, QStringLiteral("无法只替换显示处的文本（") +
                                                             edit.reason() + QStringLiteral("），未替换")};
    RepointedLoads &made = edit.value();
    takeClassBytes(std::move(made.bytes));
    loaded_.repoints.insert(
        index, {made.utf8Index, made.stringIndex, stringIndex, made.widened, e.Position, e.Length});
    shiftPositions(made.at, made.shift, index);
    // The new entry's two length bytes stand just before its text.
    e.Position = HexPositionOf(made.textOffset - 1);
    e.Length = int(bytes.size());
    Q_EMIT entryChanged(index);
    return ReplaceCheck{};
}

Outcome ClassModel::restoreLoadsOf(int index)
{
    const RepointEntry repoint = loaded_.repoints.value(index);
    Result<RestoredLoads> edit =
        RestoreLoads(ClassHexText.bytes(), repoint.stringIndex, repoint.oldStringIndex, repoint.widened);
    if (!edit) {
        const QString why = QStringLiteral("无法还原该行：") + edit.reason();
        port_.setStatus(why);
        return Failure{why};
    }
    RestoredLoads &restored = edit.value();
    takeClassBytes(std::move(restored.bytes));
    loaded_.repoints.remove(index);
    renumberAfterRemoval(repoint.utf8Index, 2);
    StringEntry &e = StringEntries[index];
    e.Position = repoint.homePosition;
    e.Length = repoint.homeLength;
    shiftPositions(restored.at - restored.shift, restored.shift, index);
    Q_EMIT entryChanged(index);
    return {};
}

QString ClassModel::replacedStatus(int index, const QString &replacement) const
{
    return QStringLiteral("【") + StringEntries[index].Text + QStringLiteral("】 替换为 【") + replacement +
           QStringLiteral("】");
}

Replaced ClassModel::ReplaceEntry(int index, const QString &replacement, const QString &method)
{
    if (index < 0 || index >= StringEntries.size())
        return ReplaceRefusal::NoEntry;
    const QByteArray bytes = EncodeModifiedUtf8(replacement);
    ReplaceCheck check = checkReplacement(index, replacement, bytes.size());
    if (check.ok()) {
        StringEntry &e = StringEntries[index];
        const QString oldReplacement = e.Replacement;
        const bool wasReplaced = e.Replaced;
        e.Replacement = replacement;
        e.Replaced = true;
        // A text the code also needs as it is gets a constant of its own for its display loads; a
        // text that is also a name gets a pool entry of its own; any other is changed where it stands.
        // A string given the bytes it holds changes nothing, so the names and the code keep the one
        // entry: a pack that gives each text itself leaves the class as it is.
        const bool sameBytes = bytesNow(index) == QByteArrayView(bytes);
        std::optional<ReplaceCheck> own;
        if (!sameBytes && (!method.isEmpty() || needsOwnConstant(index)))
            own = repointEntry(index, bytes, method);
        if (own)
            check = *own;
        else if (!sameBytes && needsSplit(index))
            check = splitEntry(index, bytes);
        else
            splice(index, bytes);
        if (!check.ok()) {
            e.Replacement = oldReplacement;
            e.Replaced = wasReplaced;
        }
    }
    if (!check.ok()) {
        port_.setStatus(check.message);
        return check.refusal;
    }
    port_.setStatus(replacedStatus(index, replacement));
    DataModified = true;
    Q_EMIT entryReplaced(index);
    return {};
}

Outcome ClassModel::RestoreEntry(int index)
{
    if (index < 0 || index >= StringEntries.size())
        return Failure{QStringLiteral("无法还原该行：类中没有第%1个字符串").arg(index)};
    StringEntry &e = StringEntries[index];
    const QString oldReplacement = e.Replacement;
    const bool wasReplaced = e.Replaced;
    e.Replacement.clear();
    e.Replaced = false;
    if (loaded_.repoints.contains(index)) {
        if (Outcome restored = restoreLoadsOf(index); !restored) {
            e.Replacement = oldReplacement;
            e.Replaced = wasReplaced;
            return restored;
        }
        DataModified = true;
        Q_EMIT entryRestored(index);
        return {};
    }
    if (loaded_.splits.contains(index)) {
        if (Outcome joined = joinEntry(index); !joined) {
            e.Replacement = oldReplacement;
            e.Replaced = wasReplaced;
            return joined;
        }
        DataModified = true;
        Q_EMIT entryRestored(index);
        return {};
    }
    // A string cut off by the end of the file declared more bytes than it has: its length goes back
    // as it was read, so the file comes back byte for byte.
    const int declared = static_cast<unsigned char>(loaded_.openedBytes[e.OpenedOffset - 2]) << 8 |
                         static_cast<unsigned char>(loaded_.openedBytes[e.OpenedOffset - 1]);
    // After a save the file on disk holds the replacement; writing the opened bytes back is then a
    // change to save like any other.
    if (splice(index, QByteArrayView(loaded_.openedBytes).sliced(e.OpenedOffset, e.OpenedLength), declared))
        DataModified = true;
    Q_EMIT entryRestored(index);
    return {};
}

} // namespace orvane
