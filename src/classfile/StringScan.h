#pragma once
// The scan that finds the string constants of a class that look like display text.

#include "classfile/HexImage.h"
#include "classfile/StringKind.h"
#include "classfile/StringUses.h"

#include <QList>
#include <QString>

namespace orvane
{

struct StringEntry {
    QString Text;          // the bytes as found in the file, decoded; never changes after the scan
    QString Replacement;   // what the user or a language text gave it; may be empty when replaced
    bool Replaced = false; // a replacement stands in the class (an empty Replacement included)
    StringKind Kind = StringKind::Unknown; // what refers to the string's pool entry
    // What the code does with the string (the StringUse bits); 0 when nothing loads it as text or the
    // class could not be read. UseSites says where and through which call.
    StringUses Uses = 0;
    QList<UseSite> UseSites;
    int Length = 0;         // bytes the string occupies in the class now
    qsizetype Position = 0; // 1-based hex position of the string's low length byte

    // Where the string's bytes stood in the file as opened, so undo can write them back exactly.
    qsizetype OpenedOffset = 0;
    int OpenedLength = 0;
};

// Finds every 01 00 L left to right (resuming right after L), keeps the candidates that pass the
// filters, and stops after a string "RGMCP". Only strings shorter than 256 bytes are ever found.
QList<StringEntry> ScanClassStrings(const HexImage &image);

} // namespace orvane

// Its members move as plain bytes, so a growing table is moved without copying each text.
Q_DECLARE_TYPEINFO(orvane::StringEntry, Q_RELOCATABLE_TYPE);
