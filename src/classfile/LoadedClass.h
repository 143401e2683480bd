#pragma once
// The class being edited, as a value: its bytes, its strings, where it lives and what was on disk
// when it was opened. Handing a class from one session to another moves this value.

#include "classfile/ClassLocation.h"
#include "classfile/HexImage.h"
#include "classfile/StringScan.h"
#include "common/FileWrite.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

namespace orvane
{

// The biggest file that is read as a class. The JVM's constant pool holds at most 65,535 entries,
// so real classes stay far below it; beyond it a file is refused with an error naming it.
constexpr qint64 MaxClassFileSize = 16 * 1024 * 1024;

// A shared string whose text has its own pool entry now.
struct SplitEntry {
    int newIndex = 0;           // the pool entry the text references name
    int oldIndex = 0;           // the entry the names keep
    qsizetype homePosition = 0; // where the entry's string stands, as Position counts
    int homeLength = 0;
    int references = 0; // the text references the split pointed at the new entry
};

// A text whose display loads have a String constant of their own now, while the loads the code needs
// unchanged (reflection, a key, a comparison) keep the old one.
struct RepointEntry {
    int utf8Index = 0;          // the new Utf8 entry, which holds the text
    int stringIndex = 0;        // the new String constant that the display loads load
    int oldStringIndex = 0;     // the constant the other loads keep
    QList<bool> widened;        // per repointed load: an ldc that became an ldc_w
    qsizetype homePosition = 0; // where the entry's string stands, as Position counts
    int homeLength = 0;
};

struct LoadedClass {
    HexImage image;
    QString path; // full path (of a class in a jar, "<jar>!/<entry>"); empty until the first open
    ClassLocation location;
    QList<StringEntry> entries;
    QByteArray openedBytes; // the file as opened, for byte-exact undo
    // The file (or jar) as opened or last saved, to notice another program's change.
    FileState knownState;
    // The hex lengths before and after the last splice.
    qsizetype hexLengthBefore = 0;
    qsizetype hexLengthAfter = 0;
    // The rows the scan found come first; from this index on, the concatenation recipes follow.
    int scannedRows = 0;
    QList<bool> recipeRows;            // per entry: its pool entry is a concatenation recipe
    QHash<int, SplitEntry> splits;     // by entry index
    QHash<int, RepointEntry> repoints; // by entry index
};

} // namespace orvane
