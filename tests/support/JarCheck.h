#pragma once
// What a write of a jar must leave as it was, checked on the raw records, and an entry's bytes.

#include "ZipBuilder.h"
#include "archive/JarArchive.h"
#include "classfile/LoadedClass.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace orvane::test
{

// The first difference between two archives outside the entries named in `changed`: the entries'
// order, an unchanged entry's local header, data and descriptor, its central record (but the offset
// of its local header, which moves when an entry before it changes size), or the archive comment.
// Empty when there is none. `added` entries may follow the old ones in `after`; the entries named in
// `removed` must be gone from it.
inline QString unchangedEntriesDiffer(const QByteArray &before, const QByteArray &after,
                                      const QList<QByteArray> &changed, qsizetype added = 0,
                                      const QList<QByteArray> &removed = {})
{
    const RawZip old = readRawZip(before), now = readRawZip(after);
    if (!old.ok || !now.ok)
        return QStringLiteral("an archive's records cannot be read");
    if (old.entries.size() - removed.size() + added != now.entries.size())
        return QStringLiteral("%1 entries became %2").arg(old.entries.size()).arg(now.entries.size());
    qsizetype k = 0; // the entry of `now` that stands for the next one kept
    for (qsizetype i = 0; i < old.entries.size(); ++i) {
        const RawEntry &o = old.entries[i];
        if (removed.contains(o.name))
            continue;
        const RawEntry &n = now.entries[k++];
        const QString name = QString::fromUtf8(o.name);
        if (o.name != n.name)
            return QStringLiteral("entry %1 is %2, was %3").arg(k - 1).arg(QString::fromUtf8(n.name), name);
        if (changed.contains(o.name))
            continue;
        if (o.span != n.span)
            return name + QStringLiteral(": local header or data differ");
        QByteArray oc = o.central, nc = n.central;
        oc.replace(42, 4, QByteArray(4, '\0'));
        nc.replace(42, 4, QByteArray(4, '\0'));
        if (oc != nc)
            return name + QStringLiteral(": central record differs");
    }
    if (old.endRecord.mid(20) != now.endRecord.mid(20))
        return QStringLiteral("the archive comment differs");
    return {};
}

// An entry's bytes as the archive unit reads them; empty when it cannot.
inline QByteArray jarEntryBytes(const QString &jar, const QString &entry)
{
    JarArchive archive;
    if (!archive.open(jar).ok())
        return {};
    Result<QByteArray> read = archive.read(entry, MaxClassFileSize);
    return read ? std::move(read).value() : QByteArray();
}

} // namespace orvane::test
