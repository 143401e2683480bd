#pragma once
// A class's strings as bytes: a text as a Utf8 constant holds it, where a listed string stands in the
// class now, and the constant that holds a text.

#include "classfile/ClassModel.h"
#include "classfile/ClassReader.h"
#include "classfile/HexImage.h"
#include "classfile/StringCodec.h"

#include <QByteArray>
#include <QString>

namespace orvane::test
{

// `text` after its two big-endian length bytes, as a Utf8 constant holds it.
inline QByteArray withLength(const QByteArray &text)
{
    return QByteArray(1, char((text.size() >> 8) & 0xFF)) + char(text.size() & 0xFF) + text;
}

// The bytes the string of row `index` occupies in the class now: its two length bytes and its text.
inline QByteArray stringBytesAt(const ClassModel &s, int index)
{
    const StringEntry &e = s.StringEntries[index];
    return s.ClassHexText.bytes().mid(ByteOffsetOf(e.Position) - 1, e.Length + 2);
}

// The Utf8 entry whose text decodes to `text`, or -1.
inline int entryOfText(const ClassStructure &s, const QByteArray &bytes, const QString &text)
{
    for (const int index : s.utf8Indexes) {
        if (DecodeModifiedUtf8(s.utf8Bytes(bytes, index)) == text)
            return index;
    }
    return -1;
}

} // namespace orvane::test
