#pragma once
// Giving some loads of a String constant a String constant of their own, so that a translation reaches
// the places where a player reads the text while the code that needs the text as it is keeps the old
// constant; and the exact inverse, for undo.

#include "classfile/ClassReader.h"
#include "common/Result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace orvane
{

// An ldc or ldc_w instruction of a method.
struct LoadSite {
    int method = -1;    // index into ClassStructure::methods
    qint32 offset = -1; // of the instruction in that method's code
    friend bool operator==(const LoadSite &, const LoadSite &) = default;
};

// What RepointLoads did: the class model keeps it to show the new text and to undo the edit.
struct RepointedLoads {
    QByteArray bytes;         // the class after the edit
    int utf8Index = 0;        // the new Utf8 entry, which holds the new text
    int stringIndex = 0;      // the new String constant, which names it: utf8Index + 1
    qsizetype textOffset = 0; // where the new text begins in `bytes`
    // The two entries went in at the end of the pool: bytes before `at` keep their offsets, the rest of
    // the pool moved by `shift`. Code that grew lies after the pool, so no pool entry moved for it.
    qsizetype at = 0;
    qsizetype shift = 0;
    // The loads that name the new constant, in method and code order, as they stand in `bytes`; and
    // per load whether it was an ldc and is an ldc_w now. RestoreLoads takes `widened` back.
    QList<LoadSite> loads;
    QList<bool> widened;
};

// Points the loads `loads` (each an ldc or ldc_w of String constant `stringIndex`, at its offset in the
// code as the class stands) and the annotation string values whose const_value_index fields stand at
// `annotationOffsets` (each naming that constant's Utf8 entry) at a new Utf8 entry holding `newText`
// (modified UTF-8, at most 65535 bytes) and a new String constant naming it, both appended to the
// pool. An ldc whose new index is over 255 becomes an ldc_w; the code after it moves, and with it the
// branches, switch padding, exception ranges, stack map frames, line and local variable tables and
// type annotations on instructions. Refused, with the reason: a class that is not well-formed, a full
// pool, a load that is not one of that constant, and, in a method whose code has to move, a 16-bit
// branch that would no longer reach (it is not turned into a wide one), code that would grow past
// 65,535 bytes, an offset in its tables that is not at an instruction, a stack map frame written long
// where the short form fits, or switch padding that is not zeros and would change length (the last
// two could not be given back as they were); and a class whose code loads an entry past the pool.
Result<RepointedLoads> RepointLoads(QByteArrayView classBytes, int stringIndex, const QList<LoadSite> &loads,
                                    const QList<qsizetype> &annotationOffsets, QByteArrayView newText);

// What RestoreLoads did.
struct RestoredLoads {
    QByteArray bytes; // the class after the edit
    // The two entries stood at `at`; the rest of the pool moved by `shift`, which is negative.
    qsizetype at = 0;
    qsizetype shift = 0;
};

// The inverse of RepointLoads: the loads of String constant `stringIndex` (which RepointLoads appended,
// with its Utf8 entry just before it) load `oldStringIndex` again, those that `widened` marks (in the
// order of RepointedLoads::loads) as ldc again, and the annotation values naming its Utf8 entry name
// the old constant's one; both entries are removed and what names the entries after them (which must
// be texts and String constants that other such edits or splits of shared strings appended) is
// renumbered. A repoint followed by its restore gives the original bytes, whatever the new text was
// changed to in between, and several can be restored in any order.
Result<RestoredLoads> RestoreLoads(QByteArrayView classBytes, int stringIndex, int oldStringIndex,
                                   const QList<bool> &widened);

// An ldc or ldc_w of a String constant, found in the code.
struct StringLoad {
    int method = -1;
    qint32 offset = -1;     // of the instruction in the method's code
    qsizetype operand = -1; // of its index in the class bytes: one byte for an ldc, two for an ldc_w
    int stringIndex = 0;
    bool wide = false;
};

// Every ldc and ldc_w of a String constant numbered `from` or higher, in file order. Code that does not
// decode is passed over: no edit here writes into such code, so it loads none of the constants the
// edits appended.
QList<StringLoad> StringLoadsFrom(QByteArrayView bytes, const ClassStructure &structure, int from);

} // namespace orvane

Q_DECLARE_TYPEINFO(orvane::LoadSite, Q_PRIMITIVE_TYPE);
Q_DECLARE_TYPEINFO(orvane::StringLoad, Q_PRIMITIVE_TYPE);
