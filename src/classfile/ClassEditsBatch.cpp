// The one-pass form of many replacements, used when a whole language-text section is applied.

#include "classfile/ClassModel.h"
#include "classfile/SharedEntrySplit.h"
#include "classfile/StringCodec.h"
#include "classfile/StringUses.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

namespace orvane
{

namespace
{

QList<Replaced> outcomesOf(const QList<bool> &accepted, const QList<ReplaceCheck> &reasons)
{
    QList<Replaced> outcomes;
    outcomes.reserve(accepted.size());
    for (qsizetype k = 0; k < accepted.size(); ++k)
        outcomes.append(accepted[k] ? Replaced() : Replaced(reasons[k]));
    return outcomes;
}

} // namespace

QList<Replaced> ClassModel::ReplaceEntries(const QList<std::pair<int, QString>> &sequence,
                                           const QStringList &methods)
{
    // A text whose display loads, or whose loads in the one method of its item, need a constant of
    // their own rewrites the code: such a sequence is made one replacement after the other. A text
    // given its own bytes needs none.
    QStringList methodNames;
    if (std::any_of(methods.cbegin(), methods.cend(), [](const QString &m) { return !m.isEmpty(); }))
        methodNames = MethodNames(ClassHexText.bytes(), ReadClassStructure(ClassHexText.bytes()));
    for (qsizetype k = 0; k < sequence.size(); ++k) {
        const auto &[index, text] = sequence[k];
        if ((needsOwnConstant(index) || mayNeedMethodConstant(index, methods.value(k), methodNames)) &&
            bytesNow(index) != QByteArrayView(EncodeModifiedUtf8(text))) {
            QList<Replaced> outcomes;
            outcomes.reserve(sequence.size());
            for (qsizetype each = 0; each < sequence.size(); ++each)
                outcomes.append(
                    ReplaceEntry(sequence[each].first, sequence[each].second, methods.value(each)));
            return outcomes;
        }
    }
    QList<bool> accepted(sequence.size(), false);
    // An item whose number the class has no string of keeps NoEntry.
    QList<ReplaceCheck> reasons(sequence.size(), ReplaceCheck{ReplaceRefusal::NoEntry, {}});
    const QByteArray &old = ClassHexText.bytes();
    const qsizetype oldSize = old.size();

    // Bytes each string occupies now (a string cut off by the end of the file holds fewer than Length).
    auto currentBytes = [&](int index) {
        const qsizetype first = ByteOffsetOf(StringEntries[index].Position) + 1;
        return int(std::clamp<qsizetype>(oldSize - first, 0, StringEntries[index].Length));
    };

    // Only the last replacement of an entry reaches the class; the lengths of the last splice are kept
    // as the sequence of single replacements would have left them. A shared string replaced for the
    // first time is split: one by one, the splits append their entries in the order of the strings'
    // first replacements, each then holding the string's last text, so here they are appended in that
    // order with those texts.
    std::map<int, QByteArray> finalBytes;
    QHash<int, int> lengthNow;
    std::optional<ClassStructure> structure; // read once, when a string first needs a split
    QList<int> splitting;                    // entries, in the order of their first replacement
    QHash<int, int> splitIndex;              // entry → its Utf8 entry
    int lastAccepted = -1;
    int lastPrevLength = 0;
    bool lastSplits = false;
    for (qsizetype k = 0; k < sequence.size(); ++k) {
        const int index = sequence[k].first;
        if (index < 0 || index >= StringEntries.size())
            continue;
        QByteArray bytes = EncodeModifiedUtf8(sequence[k].second);
        ReplaceCheck check = checkReplacement(index, sequence[k].second, bytes.size());
        // As one by one: a string given the bytes it holds at that point is not split.
        const auto before = finalBytes.find(index);
        const bool sameBytes =
            before != finalBytes.end() ? before->second == bytes : bytesNow(index) == QByteArrayView(bytes);
        const bool splits = check.ok() && !sameBytes && needsSplit(index) && !splitIndex.contains(index);
        if (splits) {
            if (!structure)
                structure = ReadClassStructure(old);
            check = splitRefusal(*structure, index, int(splitting.size()));
        }
        if (!check.ok()) {
            reasons[k] = check;
            continue;
        }
        if (splits) {
            splitting.append(index);
            splitIndex.insert(index, structure->utf8IndexAt(ByteOffsetOf(StringEntries[index].Position) + 1));
        }
        accepted[k] = true;
        lastSplits = splits;
        lastPrevLength = lengthNow.contains(index) ? lengthNow[index] : currentBytes(index);
        lengthNow[index] = int(bytes.size());
        finalBytes[index] = std::move(bytes);
        lastAccepted = int(k);
    }

    std::optional<PoolEdit> split;
    if (!splitting.isEmpty()) {
        QList<SharedSplit> requests;
        for (const int index : std::as_const(splitting))
            requests.append({splitIndex[index], finalBytes[index]});
        split = SplitSharedEntries(old, requests);
        // The checks above are the ones the split makes; should they ever differ, the single
        // replacements give the outcome this pass stands for.
        if (!split->ok()) {
            for (qsizetype k = 0; k < sequence.size(); ++k) {
                const Replaced replaced =
                    ReplaceEntry(sequence[k].first, sequence[k].second, methods.value(k));
                accepted[k] = replaced.ok();
                if (!replaced)
                    reasons[k] = replaced.failure();
            }
            return outcomesOf(accepted, reasons);
        }
    }
    for (qsizetype k = 0; k < sequence.size(); ++k) {
        if (accepted[k]) {
            StringEntries[sequence[k].first].Replacement = sequence[k].second;
            StringEntries[sequence[k].first].Replaced = true;
        }
    }

    if (lastAccepted >= 0) {
        // The splits first: they leave every string's bytes where they were and only move them.
        QByteArray base = split ? std::move(split->bytes) : old;
        if (split) {
            const qsizetype fromPosition = HexPositionOf(split->at);
            for (StringEntry &e : StringEntries) {
                if (e.Position >= fromPosition)
                    e.Position += split->shift * 3;
            }
            for (SplitEntry &s : loaded_.splits) {
                if (s.homePosition >= fromPosition)
                    s.homePosition += split->shift * 3;
            }
            qsizetype newEntry = split->at;
            for (qsizetype k = 0; k < splitting.size(); ++k) {
                const int index = splitting[k];
                StringEntry &e = StringEntries[index];
                const int references = int(TextReferenceOffsets(*structure, splitIndex[index]).size());
                loaded_.splits.insert(
                    index, {split->newIndex + int(k), splitIndex[index], e.Position, e.Length, references});
                e.Position = HexPositionOf(newEntry + 2);
                e.Length = int(finalBytes[index].size());
                newEntry += 3 + e.Length;
            }
        }

        // Then the strings replaced in place, in the order they stand in the file: recipe rows and
        // split strings stand among the others.
        struct Edit {
            qsizetype high; // offset of the high length byte
            qsizetype removed;
            int index;
        };
        std::vector<Edit> edits;
        const qsizetype baseSize = base.size();
        for (const auto &[index, bytes] : finalBytes) {
            if (splitIndex.contains(index))
                continue;
            const StringEntry &e = StringEntries[index];
            const qsizetype high = ByteOffsetOf(e.Position) - 1;
            edits.push_back({high, std::min<qsizetype>(qsizetype(e.Length) + 2, baseSize - high), index});
        }
        std::sort(edits.begin(), edits.end(), [](const Edit &a, const Edit &b) { return a.high < b.high; });

        QByteArray rebuilt;
        rebuilt.reserve(baseSize + 64);
        qsizetype cursor = 0;
        qsizetype shift = 0;                                 // bytes added so far
        std::vector<std::pair<qsizetype, qsizetype>> shifts; // from this offset on, strings move by
        shifts.reserve(edits.size());
        for (const Edit &edit : edits) {
            const QByteArray &bytes = finalBytes[edit.index];
            rebuilt.append(base.constData() + cursor, edit.high - cursor);
            rebuilt.append(char((bytes.size() >> 8) & 0xFF));
            rebuilt.append(char(bytes.size() & 0xFF));
            rebuilt.append(bytes);
            cursor = edit.high + edit.removed;
            shift += bytes.size() + 2 - edit.removed;
            shifts.emplace_back(cursor, shift);
            StringEntries[edit.index].Length = int(bytes.size());
        }
        rebuilt.append(base.constData() + cursor, baseSize - cursor);
        const auto moved = [&](qsizetype position) {
            const qsizetype offset = ByteOffsetOf(position);
            const auto after = std::upper_bound(shifts.cbegin(), shifts.cend(), offset,
                                                [](qsizetype o, const auto &s) { return o < s.first; });
            return after == shifts.cbegin() ? position : position + std::prev(after)->second * 3;
        };
        for (StringEntry &e : StringEntries)
            e.Position = moved(e.Position);
        for (SplitEntry &s : loaded_.splits)
            s.homePosition = moved(s.homePosition);
        ClassHexText = HexImage(std::move(rebuilt));

        const int lastIndex = sequence[lastAccepted].first;
        HexLengthAfter = ClassHexText.length();
        // A split adds the new entry's tag and length bytes and its text; a splice changes the length.
        HexLengthBefore = lastSplits
                              ? HexLengthAfter - (qsizetype(lengthNow[lastIndex]) + 3) * 3
                              : HexLengthAfter - (qsizetype(lengthNow[lastIndex]) - lastPrevLength) * 3;
        DataModified = true;
    }

    // Only the status line of the last item is left standing.
    if (!sequence.isEmpty()) {
        const auto &[index, text] = sequence.last();
        if (accepted.last()) {
            port_.setStatus(replacedStatus(index, text));
        } else if (index >= 0 && index < StringEntries.size()) {
            // Refuses again, with its message, and changes nothing.
            (void)ReplaceEntry(index, text, methods.value(sequence.size() - 1));
        }
    }
    if (lastAccepted >= 0) {
        Q_EMIT entriesChanged();
        Q_EMIT entryReplaced(sequence[lastAccepted].first);
    }
    return outcomesOf(accepted, reasons);
}

} // namespace orvane
