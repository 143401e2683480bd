#pragma once
// The JVM class format read as a whole: the constant pool and every structure that refers to it, so
// each string of the pool is known as text the player reads, a name the class runs by, or both.

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <utility>

namespace orvane
{

// The constant pool tags up to Java 21.
enum class ConstantTag : quint8 {
    None = 0, // pool index 0 and the unusable slot after a Long or Double
    Utf8 = 1,
    Integer = 3,
    Float = 4,
    Long = 5,
    Double = 6,
    Class = 7,
    String = 8,
    Fieldref = 9,
    Methodref = 10,
    InterfaceMethodref = 11,
    NameAndType = 12,
    MethodHandle = 15,
    MethodType = 16,
    Dynamic = 17,
    InvokeDynamic = 18,
    Module = 19,
    Package = 20,
};

// How a Utf8 entry is referred to; one entry may be referred to in several ways.
enum Utf8Use : quint8 {
    UsedAsText = 1,   // by a String constant or by an annotation's string value
    UsedAsName = 2,   // by the structure of the class: names, descriptors, signatures, attribute names
    UsedAsRecipe = 4, // by a String constant that is the recipe of a string concatenation
};

struct ConstantEntry {
    qsizetype offset = 0; // of the tag byte; a Utf8 entry's text starts 3 bytes later
    // Utf8: the text's byte length. MethodHandle: the reference index. Otherwise the first index
    // the entry names (0 for the numbers).
    quint16 first = 0;
    // The second index of Fieldref to NameAndType, Dynamic and InvokeDynamic (for these two the
    // first is the bootstrap method); MethodHandle: the reference kind.
    quint16 second = 0;
    ConstantTag tag = ConstantTag::None;
    quint8 uses = 0; // Utf8: the Utf8Use bits
};

struct MemberInfo {
    quint16 accessFlags = 0;
    quint16 nameIndex = 0;
    quint16 descriptorIndex = 0;
};

// The code of a method: where its bytes stand in the class.
struct MethodCode {
    int method = 0;       // index into ClassStructure::methods
    qsizetype offset = 0; // of the code's first byte
    qint32 length = 0;    // code_length
};

// Where an annotation string value stands: the annotation that holds it and the element it is the
// value of (an array's values are the element's too). Both 0 for a method's default value, which
// names no annotation.
struct AnnotationPlace {
    int typeIndex = 0;    // the Utf8 entry of the annotation's type descriptor ("Lorg/…/Inject;")
    int elementIndex = 0; // the Utf8 entry of the element's name
};

// A String constant that a concatenation uses as its recipe: U+0001 marks where a value goes,
// U+0002 where a constant goes.
struct RecipeEntry {
    int utf8Index = 0;    // the Utf8 entry that holds the recipe
    int stringIndex = 0;  // the String entry that the bootstrap method names
    qsizetype offset = 0; // of the recipe's first text byte
    int length = 0;       // its byte length
    QString text;         // decoded, with its U+0001 and U+0002
};

struct ClassStructure {
    bool wellFormed = false;
    QString problem; // why the bytes are not a well-formed class; empty when they are

    quint16 minorVersion = 0;
    quint16 majorVersion = 0;
    int poolCount = 0;         // constant_pool_count: the entries are 1 to poolCount - 1
    qsizetype poolEnd = 0;     // offset of the first byte after the pool, where a new entry would go
    QList<ConstantEntry> pool; // by pool index; [0] is unused
    QList<int> utf8Indexes;    // the Utf8 entries in pool order, which is also the order of their bytes

    quint16 accessFlags = 0;
    quint16 thisClass = 0;
    quint16 superClass = 0;
    QList<quint16> interfaces;
    QList<MemberInfo> fields;
    QList<MemberInfo> methods;
    int bootstrapMethodCount = 0;

    // Offsets of the const_value_index fields of annotation string values (the 's' element values),
    // with the Utf8 entry each names.
    QList<std::pair<qsizetype, int>> annotationTexts;
    QList<AnnotationPlace> annotationPlaces; // one per annotationTexts entry, in the same order
    QList<MethodCode> codes;                 // the methods that have code, in file order
    // Per bootstrap method: the String constants it takes when it is a string concatenation (the
    // recipe first, then the constants its U+0002 marks stand for); empty for any other.
    QList<QList<int>> concatStrings;
    // The recipes of string concatenations, in pool order, each once.
    QList<RecipeEntry> recipes;

    // The Utf8 entry whose text begins at `textOffset`, or -1 when none does. O(log n).
    int utf8IndexAt(qsizetype textOffset) const;
    bool isUtf8(int index) const;
    // The bytes of Utf8 entry `index` in `bytes`, the class this structure was read from.
    QByteArrayView utf8Bytes(QByteArrayView bytes, int index) const;
};

// Reads the whole class. Any bytes give either a well-formed structure or wellFormed = false with a
// short reason; every count and length is checked against the bytes that are left, and every pool
// index against the pool, so the time is linear in the size of the bytes.
ClassStructure ReadClassStructure(QByteArrayView bytes);

// Offsets of the two-byte fields that name Utf8 entry `utf8Index` as text: the string_index of each
// String constant and the const_value_index of each annotation string value, in file order.
QList<qsizetype> TextReferenceOffsets(const ClassStructure &structure, int utf8Index);

} // namespace orvane

Q_DECLARE_TYPEINFO(orvane::ConstantEntry, Q_PRIMITIVE_TYPE);
Q_DECLARE_TYPEINFO(orvane::MemberInfo, Q_PRIMITIVE_TYPE);
Q_DECLARE_TYPEINFO(orvane::MethodCode, Q_PRIMITIVE_TYPE);
Q_DECLARE_TYPEINFO(orvane::AnnotationPlace, Q_PRIMITIVE_TYPE);
