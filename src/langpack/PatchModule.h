#pragma once
// Runtime patch modules, the JSON files translators of hard-coded texts share: read as a language
// pack (each translation becomes a row of every class it selects), and written from a pack's rows.
//
// A module is a JSON array. Its first object is information only (name, desc, authors, mods); each
// further object is one translation, {"target_class": {...}, "key": K, "value": V} or
// {"target_class": {...}, "pairs": [{"key": K, "value": V}, ...]}, target_class optional. Its "name"
// selects the classes: empty for any class, "@a.b.c" for the package a.b.c and every package below
// it, "#Foo" or "#a.b.Foo" for the classes whose name ends that way at a boundary (the whole name, or
// after a '.' or a '$': "#Foo" takes a.b.Foo and a.b.Outer$Foo, never a.b.BigFoo), else one class by
// its fully qualified name. Its "method" limits the translation to the strings loaded in the method of
// that name (any descriptor). A value starting with '@' is a partial match: every occurrence of the
// key inside a string is replaced by the rest of the value.

#include "classfile/ClassReader.h"
#include "classfile/StringScan.h"
#include "common/Result.h"
#include "langpack/IniFile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

namespace orvane
{

class UserPort;

// A module is refused above this size: the biggest shared modules hold a few hundred KiB.
constexpr qint64 kMaxModuleFileSize = 32 << 20;

struct ModuleInfo {
    QString name;
    QString desc;
    QString authors;
    QString mods;
};

struct ModulePair {
    QString key;
    QString value; // as written: a leading '@' marks a partial match
};

struct ModuleTranslation {
    QString className; // target_class.name as written
    QString method;    // target_class.method; empty for every method
    QList<ModulePair> pairs;
};

struct PatchModule {
    ModuleInfo info;
    QList<ModuleTranslation> translations;
};

// Whether a file name names a module rather than an INI pack: it ends in ".json", any letter case.
bool IsModuleFileName(const QString &path);

// Reads a module's bytes; `shownName` names the file in a failure, which gives the line too. Refused:
// what ParseStrictJson refuses, a top level that is no array or is empty, a first item that is no
// object, an item of another shape than those above, a field of the wrong type, an empty key.
// Fields a module may carry that are not needed here (mapping, stack_depth, dynamic) are passed over.
Result<PatchModule> ParsePatchModule(QByteArrayView bytes, const QString &shownName);
// Reads the module at `path`: a file that is missing, too big or cannot be read is refused naming it.
Result<PatchModule> ReadPatchModule(const QString &path);

// Whether target_class.name `selector` selects the class of fully qualified name `className`
// ("a.b.Outer$Inner").
bool SelectsClass(const QString &selector, const QString &className);
// Whether any translation of `module` selects the class.
bool ModuleSelects(const PatchModule &module, const QString &className);

// One row of a class, as the module gives it.
struct ModuleRow {
    QString original;    // the key
    QString translation; // the value, without the '@' of a partial match
    QString method;      // the method the row is limited to; empty for all
    bool partial = false;
};

// The rows of the class of fully qualified name `className`: every pair of every translation that
// selects it, in the module's order.
QList<ModuleRow> ModuleRowsFor(const PatchModule &module, const QString &className);

// The fully qualified name a class gives itself (its this_class, '/' read as '.'); empty when the
// bytes are no well-formed class.
QString QualifiedClassName(QByteArrayView classBytes);
// The same of a class whose structure `structure` is read already.
QString QualifiedClassName(QByteArrayView classBytes, const ClassStructure &structure);

// A pack's translations of one class as a module holds them: `pairs` (a text as found in the class
// and its translation) under the class's own name, with the four rules of a language text finding
// each text among `entries`, the strings of the class of bytes `classBytes`. A pair whose string's
// display loads all sit in one method goes into an object limited to that method (one per method),
// the others into one without a method; objects and pairs in the order of the strings in the class.
// Some pairs a module cannot hold as the pack does, each left out with a line in `unwritable` (its
// reason, a blank and the text): a whole translation starting with '@', which a module reads as a
// partial match, unless that changes the same string alone (one display string, which is the text
// itself and the only display string holding it); and a text or translation holding a lone surrogate,
// which JSON's UTF-8 cannot carry. Pairs that match no string, or only names, are left out and listed
// in `unplaced`.
QList<ModuleTranslation> ClassModuleTranslations(QByteArrayView classBytes, const QList<StringEntry> &entries,
                                                 const IniPairs &pairs, QStringList *unplaced = nullptr,
                                                 QStringList *unwritable = nullptr);

// The module's bytes as it is written: a JSON array of the information object and one object per
// translation (target_class with its name, and its method when it has one; then pairs), with a
// two-space indent, UTF-8 without a byte order mark, the characters as they are, a line feed at the end.
QByteArray PatchModuleBytes(const PatchModule &module);

// The module a save of translations goes into: the one at `path` with its information and the
// translations of other classes, or else a new one named after the file; `mods`, when not empty, names
// the mod. A module there that cannot be read is the failure (it is not written over).
Result<PatchModule> ModuleToSaveInto(const QString &path, const QString &mods);
// Asks the module's name, description and authors through `port`, each offering what it holds; false
// when the user cancelled one.
bool AskModuleInfo(ModuleInfo &info, UserPort &port);

// Writes `module` to `path` through a temporary file beside it; a failure names the file.
Outcome WriteModule(const QString &path, const PatchModule &module);

} // namespace orvane
