#pragma once
// What an open JarArchive holds, shared by its reading and its writing units.

#include "archive/EntryChecks.h"
#include "archive/JarArchive.h"
#include "archive/ZipDeviceSource.h"
#include "archive/ZipLayout.h"

#include <QFile>

#include <zip.h>

namespace orvane
{

// libzip and the layout reader both read `file`: the file as it was opened, whatever comes to stand
// at the path later. Not for use by two threads at once.
struct JarArchiveState {
    QString path;
    FileState state;
    QFile file;
    ZipLayout layout;
    QList<JarEntry> entries;
    QHash<QString, int> indexOf;
    ZipDeviceSource source;
    zip_t *zip = nullptr;
    // The entries whose data a read found damaged, in the order found.
    QList<int> damaged;

    ~JarArchiveState()
    {
        if (zip)
            zip_discard(zip);
    }

    QString jarText() const { return QStringLiteral("【%1】").arg(path); }
    QString entryText(int entry) const
    {
        return QStringLiteral("【%1】中的条目【%2】").arg(path, shownEntryName(layout.records[entry].name));
    }
};

// The class's own name for it; the units around the class use the state itself.
struct JarArchive::Data : JarArchiveState {
};

} // namespace orvane
