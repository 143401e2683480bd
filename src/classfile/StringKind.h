#pragma once
// What a string of a class is for, from what refers to it: text to translate, a name the class runs
// by, both, or bytes that are no pool string at all.

#include "classfile/ClassReader.h"

#include <QList>
#include <QString>

namespace orvane
{

enum class StringKind {
    Unknown, // the class could not be read, so nothing is known of its strings
    Text,    // only String constants and annotation string values refer to it
    Name,    // only the structure of the class refers to it
    Shared,  // both; a split gives the text its own entry
    Unused,  // nothing refers to it
    Stray,   // not the text of a Utf8 entry: bytes inside code or other data
    Recipe,  // the recipe of a string concatenation, U+0001 and U+0002 marking its arguments
};

// The kind of Utf8 entry `utf8Index`; Stray when that index is no Utf8 entry. A recipe that is also
// loaded as a plain String stays a recipe, because its marks have to survive any translation of it
// (javac keeps one String entry per text, so the two uses are one constant); a recipe that is also a
// name is Shared, as any text would be.
StringKind KindOfEntry(const ClassStructure &structure, int utf8Index);

// The kind of the string whose first text byte is at each offset (a listed string's OpenedOffset).
// Every offset is Unknown when the structure is not well-formed. Offsets in file order, as the scan
// lists them, cost one walk through the pool; others O(log n) each.
QList<StringKind> KindsOfOffsets(const ClassStructure &structure, const QList<qsizetype> &openedOffsets);

// The short label a list shows ("文本") and the one-line explanation of a kind.
QString StringKindLabel(StringKind kind);
QString StringKindToolTip(StringKind kind);

} // namespace orvane
