// The one-pass form of many replacements, used when a whole language-text section is applied.

#include "classfile/ClassSession.h"
#include "classfile/StringCodec.h"

#include <QHash>
#include <map>

namespace orvane
{

QList<bool> ClassSession::ReplaceEntries(const QList<std::pair<int, QString>> &sequence)
{
    QList<bool> accepted(sequence.size(), false);
    const QByteArray &old = ClassHexText.bytes();
    const qsizetype oldSize = old.size();

    // Bytes each string occupies now (a string cut off by the end of the file holds fewer than Length).
    auto currentBytes = [&](int index) {
        const qsizetype first = ByteOffsetOf(StringEntries[index].Position) + 1;
        return int(std::clamp<qsizetype>(oldSize - first, 0, StringEntries[index].Length));
    };

    // Only the last replacement of an entry reaches the class; the lengths of the last splice are kept
    // as the sequence of single replacements would have left them.
    std::map<int, QByteArray> finalBytes;
    QHash<int, int> lengthNow;
    int lastAccepted = -1;
    int lastPrevLength = 0;
    for (qsizetype k = 0; k < sequence.size(); ++k) {
        const int index = sequence[k].first;
        if (index < 0 || index >= StringEntries.size())
            continue;
        QByteArray bytes = EncodeModifiedUtf8(sequence[k].second);
        if (bytes.size() > MaxStringBytes)
            continue;
        accepted[k] = true;
        lastPrevLength = lengthNow.contains(index) ? lengthNow[index] : currentBytes(index);
        lengthNow[index] = int(bytes.size());
        StringEntries[index].Replacement = sequence[k].second;
        StringEntries[index].Replaced = true;
        finalBytes[index] = std::move(bytes);
        lastAccepted = int(k);
    }

    if (lastAccepted >= 0) {
        QByteArray rebuilt;
        rebuilt.reserve(oldSize + 64);
        qsizetype cursor = 0;
        qsizetype shift = 0; // bytes added so far
        auto next = finalBytes.begin();
        for (int i = 0; i < StringEntries.size(); ++i) {
            StringEntry &e = StringEntries[i];
            const qsizetype lowOld = ByteOffsetOf(e.Position);
            e.Position += shift * 3;
            if (next == finalBytes.end() || next->first != i)
                continue;
            const QByteArray &bytes = next->second;
            const qsizetype high = lowOld - 1;
            const qsizetype removed = std::min<qsizetype>(qsizetype(e.Length) + 2, oldSize - high);
            rebuilt.append(old.constData() + cursor, high - cursor);
            rebuilt.append(char((bytes.size() >> 8) & 0xFF));
            rebuilt.append(char(bytes.size() & 0xFF));
            rebuilt.append(bytes);
            cursor = high + removed;
            shift += bytes.size() + 2 - removed;
            e.Length = int(bytes.size());
            ++next;
        }
        rebuilt.append(old.constData() + cursor, oldSize - cursor);
        ClassHexText = HexImage(std::move(rebuilt));

        const auto &[lastIndex, lastText] = sequence[lastAccepted];
        HexLengthAfter = ClassHexText.length();
        HexLengthBefore = HexLengthAfter - (qsizetype(lengthNow[lastIndex]) - lastPrevLength) * 3;
        DataModified = true;
    }

    // Only the status line of the last item is left standing.
    if (!sequence.isEmpty()) {
        const auto &[index, text] = sequence.last();
        if (accepted.last())
            port_.setStatus(replacedStatus(index, text));
        else if (index >= 0 && index < StringEntries.size())
            ReplaceEntry(index, text); // refuses again, with its message, and changes nothing
    }
    if (lastAccepted >= 0) {
        Q_EMIT entriesChanged();
        Q_EMIT entryReplaced(sequence[lastAccepted].first);
    }
    return accepted;
}

} // namespace orvane
