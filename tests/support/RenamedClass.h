#pragma once
// The window's fixture class UseTexts under another name, for tests of what a class's own name
// selects: every reference to the class goes through one pool entry, so the class runs under its new
// name too (from a folder of its package).

#include "ClassBuilder.h"
#include "TestSupport.h"

#include <QByteArray>

namespace orvane::test
{

// UseTexts.class named `internalName` ("a/b/UseTexts"); empty when the fixture is not as expected.
inline QByteArray useTextsNamed(const QByteArray &internalName)
{
    const QByteArray bytes = readFile(dataPath(QStringLiteral("java/window/UseTexts.class")));
    const QByteArray old = QByteArray("\x01\x00\x08", 3) + "UseTexts";
    const qsizetype at = bytes.indexOf(old);
    if (at < 0 || bytes.indexOf(old, at + 1) >= 0)
        return {};
    return bytes.left(at) + '\x01' + u2(int(internalName.size())) + internalName + bytes.mid(at + old.size());
}

} // namespace orvane::test
