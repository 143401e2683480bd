/*
 * Checks a Java class file's structure from its bytes and records, in a ClassStructure, where its
 * constant-pool entries, Utf8 texts, method code, annotation strings and string-concatenation
 * recipes lie. ReadClassStructure runs a one-pass Reader: it reads the pool, checks the references
 * between pool entries, then walks the header, fields, methods and attributes, checking each pool
 * index against the tags allowed there. Along the way it marks Utf8 entries as used as names,
 * texts or recipes. Reading stops at the first problem, whose message is kept and which leaves
 * wellFormed false. The ClassStructure lookups and TextReferenceOffsets then locate Utf8 texts and
 * the fields that point at them.
 */
#include "classfile/ClassReader.h"

#include "classfile/StringCodec.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace orvane
{
namespace
{

// Maps a tag to one bit so a set of allowed tags fits in one mask, tested as tags &
// tagBit(entry.tag); tag values must stay below 32 for the shift.
constexpr quint32 tagBit(ConstantTag tag)
{
    return 1u << unsigned(tag);
}

constexpr quint32 kUtf8 = tagBit(ConstantTag::Utf8);
constexpr quint32 kClass = tagBit(ConstantTag::Class);
constexpr quint32 kNameAndType = tagBit(ConstantTag::NameAndType);
// What a ConstantValue attribute may name.
constexpr quint32 kConstantValues = tagBit(ConstantTag::Integer) | tagBit(ConstantTag::Float) |
                                    tagBit(ConstantTag::Long) | tagBit(ConstantTag::Double) |
                                    tagBit(ConstantTag::String);
// What ldc and a bootstrap method's static arguments may name.
constexpr quint32 kLoadable = kConstantValues | kClass | tagBit(ConstantTag::MethodHandle) |
                              tagBit(ConstantTag::MethodType) | tagBit(ConstantTag::Dynamic);

// The attributes that refer to the pool beyond their own name. Synthetic, Deprecated and
// SourceDebugExtension hold no reference, so they are skipped by their length like unknown ones.
enum class Attribute : quint8 {
    // Skipped by its length, both when its name is not in kKnownAttributes and when it stands in a
    // place its row does not list.
    Unknown,
    ConstantValue,
    Code,
    StackMapTable,
    ClassList, // Exceptions, NestMembers, PermittedSubclasses
    InnerClasses,
    EnclosingMethod,
    Name,  // Signature, SourceFile
    Class, // ModuleMainClass, NestHost
    LineNumberTable,
    LocalVariableTable, // and LocalVariableTypeTable, which has the same layout
    Annotations,
    ParameterAnnotations,
    TypeAnnotations,
    AnnotationDefault,
    BootstrapMethods,
    MethodParameters,
    Module,
    ModulePackages,
    Record,
};

// Where an attribute stands. The JVM ignores an attribute outside the places it is defined for, so
// there it is skipped by its length too.
enum Place : quint8 {
    InClass = 1,
    InField = 2,
    InMethod = 4,
    InCode = 8,
    InRecordComponent = 16,
};

// One row of the name table: the attribute's name as stored in the pool, how its body is read, and
// the Place bits where it is read rather than skipped.
struct KnownAttribute {
    std::string_view name;
    Attribute attribute;
    quint8 places;
};

// Every place an annotation or Signature attribute may stand in except Code, which type
// annotations add on their own.
constexpr quint8 kAnnotated = InClass | InField | InMethod | InRecordComponent;

// Matched by exact byte comparison with a Utf8 entry's text in attributeOf; the matching row is
// cached per pool index as a qint8, so the table must stay below 128 rows.
constexpr KnownAttribute kKnownAttributes[] = {
    {"ConstantValue", Attribute::ConstantValue, InField},
    {"Code", Attribute::Code, InMethod},
    {"StackMapTable", Attribute::StackMapTable, InCode},
    {"Exceptions", Attribute::ClassList, InMethod},
    {"InnerClasses", Attribute::InnerClasses, InClass},
    {"EnclosingMethod", Attribute::EnclosingMethod, InClass},
    {"Signature", Attribute::Name, kAnnotated},
    {"SourceFile", Attribute::Name, InClass},
    {"LineNumberTable", Attribute::LineNumberTable, InCode},
    {"LocalVariableTable", Attribute::LocalVariableTable, InCode},
    {"LocalVariableTypeTable", Attribute::LocalVariableTable, InCode},
    {"RuntimeVisibleAnnotations", Attribute::Annotations, kAnnotated},
    {"RuntimeInvisibleAnnotations", Attribute::Annotations, kAnnotated},
    {"RuntimeVisibleParameterAnnotations", Attribute::ParameterAnnotations, InMethod},
    {"RuntimeInvisibleParameterAnnotations", Attribute::ParameterAnnotations, InMethod},
    {"RuntimeVisibleTypeAnnotations", Attribute::TypeAnnotations, kAnnotated | InCode},
    {"RuntimeInvisibleTypeAnnotations", Attribute::TypeAnnotations, kAnnotated | InCode},
    {"AnnotationDefault", Attribute::AnnotationDefault, InMethod},
    {"BootstrapMethods", Attribute::BootstrapMethods, InClass},
    {"MethodParameters", Attribute::MethodParameters, InMethod},
    {"Module", Attribute::Module, InClass},
    {"ModulePackages", Attribute::ModulePackages, InClass},
    {"ModuleMainClass", Attribute::Class, InClass},
    {"NestHost", Attribute::Class, InClass},
    {"NestMembers", Attribute::ClassList, InClass},
    {"Record", Attribute::Record, InClass},
    {"PermittedSubclasses", Attribute::ClassList, InClass},
};

// Compared byte by byte in read(), most significant byte first.
constexpr quint32 kMagic = 0xCAFEBABE;
// The only MethodHandle reference kind isBootstrap accepts.
constexpr quint8 kRefInvokeStatic = 6;

// Walks the bytes once with a cursor bounded by end_, writing results straight into the
// ClassStructure it was given. Every read goes through have(), so once fail() has run each later
// read returns 0 and the loops, which test failed_, stop early.
class Reader
{
  public:
    // Holds a pointer to the bytes and a reference to the structure, so both must outlive the
    // reader; end_ starts at the file's size and narrows to each attribute being read.
    Reader(QByteArrayView bytes, ClassStructure &structure)
        : data_(reinterpret_cast<const uchar *>(bytes.data())), size_(bytes.size()), end_(bytes.size()),
          s_(structure)
    {
    }

    void read();

  private:
    // True when `count` more bytes stand before the end of the file or of the attribute being read;
    // otherwise the class is not well-formed.
    bool have(qint64 count);
    // Reports a read past end_ as a cut-off file at top level, or, inside an attribute, as that
    // attribute's declared length disagreeing with its contents.
    void failShort();
    quint8 u1();
    quint16 u2();
    quint32 u4();
    void skip(qint64 count);
    // Keeps only the first problem; later failures, which usually follow from it, are dropped.
    void fail(const QString &problem);

    void readPool();
    void resolvePool();
    // Like ref(), but for resolvePool: the index is already read, and messages name the referring
    // pool entry `from` instead of a byte offset.
    bool poolRef(int from, quint16 index, quint32 tags);
    void markName(int from, quint16 index);

    // A two-byte pool index at the cursor that must name one of `tags` (or be 0 when optional);
    // the index, or 0 when it is 0 or the class is not well-formed.
    quint16 ref(quint32 tags, bool optional = false);
    // A Utf8 index at the cursor, marked UsedAsName when valid.
    quint16 name(bool optional = false);
    void classRef(bool optional = false) { ref(kClass, optional); }

    void members(QList<MemberInfo> &members, Place place);
    void attributes(Place place);
    Attribute attributeOf(quint16 nameIndex, Place place);
    void readAttribute(Attribute attribute);
    void code();
    void stackMapTable();
    void verificationType();
    void annotations();
    void typeAnnotations();
    void elementValues(bool annotation);
    void beginAnnotation();
    void elementValue();
    void bootstrapMethods();
    // True when `handle` is an invokeStatic MethodHandle whose method's class and method name
    // texts equal owner and name; the descriptor is not compared.
    bool isBootstrap(quint16 handle, std::string_view owner, std::string_view name) const;
    bool utf8Is(quint16 index, std::string_view text) const;
    void module();
    void record();

    const uchar *data_;
    const qsizetype size_;
    qsizetype pos_ = 0;
    qsizetype end_; // where the structure being read ends: the file, or the attribute being read
    qsizetype attributeStart_ = -1; // of the attribute that sets end_; -1 while that is the file
    quint16 attributeName_ = 0;
    bool failed_ = false;
    ClassStructure &s_;
    // Set only after the pool list has stopped growing, so it stays usable while attributes are
    // read.
    ConstantEntry *pool_ = nullptr;
    std::vector<qint8> attributeRows_; // per pool index: row of kKnownAttributes, -1 none, -2 not looked up
    int highestBootstrap_ = -1;        // highest bootstrap method a Dynamic or InvokeDynamic names
    // The pool entry that named highestBootstrap_, for the message in read().
    int highestBootstrapEntry_ = 0;
    // A second BootstrapMethods attribute fails rather than overwriting the count read from the
    // first.
    bool sawBootstrapMethods_ = false;

    // Nested annotations and arrays of element values are walked with this stack instead of by
    // recursion: the format sets no bound on their depth, and each level costs at least one byte.
    struct Frame {
        quint32 left; // element values (or name-value pairs) still to read at this level
        // True for an annotation's name-value pairs, where each value is preceded by its element's
        // name; false for an array's values.
        bool pairs;
        AnnotationPlace place; // pairs: the annotation's type; an array: the element it is the value of
    };
    std::vector<Frame> frames_;
    AnnotationPlace place_; // of the element value being read
};

// Compares against end_, not the file size, so an attribute body cannot read into the bytes after
// it; once failed it returns false without another message.
bool Reader::have(qint64 count)
{
    if (failed_)
        return false;
    // The qint64 cast keeps the comparison signed against count, which can come from a u4 length
    // up to 4294967295.
    if (qint64(end_ - pos_) >= count)
        return true;
    failShort();
    return false;
}

void Reader::failShort()
{
    // attributeStart_ is -1 only while no attribute encloses the cursor, so the file itself is
    // short.
    if (attributeStart_ < 0) {
        fail(QStringLiteral("文件在第%1字节处截断").arg(size_));
    } else {
        // attributeName_ was checked as a Utf8 index by ref() in attributes(); its text starts
        // three bytes after the tag (tag byte, two-byte length).
        const ConstantEntry &name = pool_[attributeName_];
        fail(QStringLiteral("第%1字节处的%2属性长度与内容不符")
                 .arg(attributeStart_)
                 .arg(QString::fromLatin1(reinterpret_cast<const char *>(data_ + name.offset + 3),
                                          name.first)));
    }
}

quint8 Reader::u1()
{
    if (!have(1))
        return 0;
    return data_[pos_++];
}

quint16 Reader::u2()
{
    if (!have(2))
        return 0;
    // Big-endian: bytes 0x01 0x2C give 0x012C = 300.
    const quint16 value = quint16(data_[pos_] << 8 | data_[pos_ + 1]);
    pos_ += 2;
    return value;
}

quint32 Reader::u4()
{
    if (!have(4))
        return 0;
    // Each byte is widened before shifting so the top byte never shifts into an int's sign bit.
    const quint32 value = quint32(data_[pos_]) << 24 | quint32(data_[pos_ + 1]) << 16 |
                          quint32(data_[pos_ + 2]) << 8 | quint32(data_[pos_ + 3]);
    pos_ += 4;
    return value;
}

// Fails without moving when fewer than count bytes remain; count often comes straight from the
// file.
void Reader::skip(qint64 count)
{
    if (have(count))
        pos_ += qsizetype(count);
}

void Reader::fail(const QString &problem)
{
    if (failed_)
        return;
    failed_ = true;
    s_.problem = problem;
}

void Reader::read()
{
    // A file that does not begin like a class is not called cut off, however short it is.
    const qsizetype head = std::min<qsizetype>(size_, 4);
    // E.g. a two-byte file CA FE passes this loop and is then reported cut off by the u4() below.
    for (qsizetype i = 0; i < head; ++i) {
        // Byte i of kMagic, most significant first: shifts of 24, 16, 8 and 0.
        if (data_[i] != quint8(kMagic >> (24 - 8 * i))) {
            fail(QStringLiteral("开头不是CA FE BA BE，不是class文件"));
            return;
        }
    }
    // Consumes the magic already checked.
    u4();
    s_.minorVersion = u2();
    s_.majorVersion = u2();
    readPool();
    // resolvePool indexes pool_ freely, so it must not run on a partly read pool.
    if (failed_)
        return;
    // Resolved before any attribute is read, which isBootstrap relies on.
    resolvePool();

    s_.accessFlags = u2();
    // Of the two class references only superClass may be 0.
    s_.thisClass = ref(kClass);
    s_.superClass = ref(kClass, true);
    const quint16 interfaceCount = u2();
    // Each interface index takes two bytes, so the reservation never exceeds what the rest of the
    // file could hold, whatever the count claims.
    s_.interfaces.reserve(std::min<qsizetype>(interfaceCount, (end_ - pos_) / 2));
    for (quint16 i = 0; i < interfaceCount && !failed_; ++i)
        s_.interfaces.append(ref(kClass));
    members(s_.fields, InField);
    members(s_.methods, InMethod);
    attributes(InClass);
    if (failed_)
        return;
    // The class attributes must end at the file's last byte.
    if (pos_ != size_) {
        fail(QStringLiteral("第%1字节起多出%2字节").arg(pos_).arg(size_ - pos_));
        return;
    }
    // Checked only here, after the class attributes where BootstrapMethods stands: an entry naming
    // bootstrap method 3 needs a count of at least 4. Without a BootstrapMethods attribute the
    // count keeps its default.
    if (highestBootstrap_ >= s_.bootstrapMethodCount) {
        fail(QStringLiteral("常量池第%1项引用的引导方法%2不存在")
                 .arg(highestBootstrapEntry_)
                 .arg(highestBootstrap_));
        return;
    }

    // Recipes are decoded from their recorded offsets only once every other check has passed.
    for (RecipeEntry &recipe : s_.recipes) {
        recipe.text = DecodeModifiedUtf8(
            QByteArrayView(reinterpret_cast<const char *>(data_ + recipe.offset), recipe.length));
    }
    // Reorders recipes by Utf8 index instead of the bootstrap-method order they were found in.
    std::sort(s_.recipes.begin(), s_.recipes.end(),
              [](const RecipeEntry &a, const RecipeEntry &b) { return a.utf8Index < b.utf8Index; });
    s_.wellFormed = true;
}

void Reader::readPool()
{
    // Slots run from 1 to count - 1, so a count of 1 means an empty pool.
    const quint16 count = u2();
    if (failed_)
        return;
    if (count == 0) {
        fail(QStringLiteral("常量池项数为0"));
        return;
    }
    s_.poolCount = count;
    // Every entry takes at least three bytes, so a count the file cannot hold reserves no more than
    // the file could.
    s_.pool.reserve(std::min<qsizetype>(count, 1 + (size_ - pos_) / 3));
    // Slot 0 is a blank entry so that list positions equal pool indexes.
    s_.pool.append(ConstantEntry{});
    for (int i = 1; i < count && !failed_; ++i) {
        ConstantEntry entry;
        // The tag byte's position; a Utf8 text starts at offset + 3.
        entry.offset = pos_;
        const quint8 tag = u1();
        entry.tag = ConstantTag(tag);
        switch (ConstantTag(tag)) {
        case ConstantTag::Utf8:
            // For Utf8, first holds the text's byte length.
            entry.first = u2();
            skip(entry.first);
            // Appended in index order, which is also file order, as utf8IndexAt's binary search
            // needs.
            s_.utf8Indexes.append(i);
            break;
        case ConstantTag::Integer:
        case ConstantTag::Float:
            skip(4);
            break;
        case ConstantTag::Long:
        case ConstantTag::Double:
            skip(8);
            // A Long or Double takes two slots: with count 5, one at index 4 would need slot 5,
            // which does not exist. The second slot gets a blank entry whose offset is just past
            // the value.
            if (i + 1 >= count) {
                fail(QStringLiteral("常量池第%1项占两格，但常量池只有%2项").arg(i).arg(count - 1));
                return;
            }
            s_.pool.append(entry);
            entry = ConstantEntry{};
            entry.offset = pos_;
            ++i;
            break;
        case ConstantTag::Class:
        case ConstantTag::String:
        case ConstantTag::MethodType:
        case ConstantTag::Module:
        case ConstantTag::Package:
            entry.first = u2();
            break;
        case ConstantTag::Fieldref:
        case ConstantTag::Methodref:
        case ConstantTag::InterfaceMethodref:
        case ConstantTag::NameAndType:
        case ConstantTag::Dynamic:
        case ConstantTag::InvokeDynamic:
            entry.first = u2();
            entry.second = u2();
            break;
        case ConstantTag::MethodHandle:
            // The reference kind byte comes first in the file and goes in second; the referenced
            // index goes in first.
            entry.second = u1();
            entry.first = u2();
            break;
        // An unknown tag stops reading, since the entry's size cannot be known.
        default:
            fail(QStringLiteral("常量池第%1项类型未知").arg(i));
            return;
        }
        s_.pool.append(entry);
    }
    // Where the access flags begin.
    s_.poolEnd = pos_;
    pool_ = s_.pool.data();
}

bool Reader::poolRef(int from, quint16 index, quint32 tags)
{
    if (index == 0 || index >= s_.poolCount) {
        fail(QStringLiteral("常量池第%1项引用的第%2项不存在").arg(from).arg(index));
        return false;
    }
    if (!(tags & tagBit(pool_[index].tag))) {
        fail(QStringLiteral("常量池第%1项引用的第%2项类型不对").arg(from).arg(index));
        return false;
    }
    return true;
}

void Reader::markName(int from, quint16 index)
{
    if (poolRef(from, index, kUtf8))
        pool_[index].uses |= UsedAsName;
}

// Checks each reference between pool entries and marks Utf8 entries by use: class, member and type
// names get UsedAsName, String targets UsedAsText, and one entry can carry both. Dynamic and
// InvokeDynamic only record the highest bootstrap index, since BootstrapMethods has not been read
// yet.
void Reader::resolvePool()
{
    constexpr quint32 kFieldref = tagBit(ConstantTag::Fieldref);
    constexpr quint32 kMethodref = tagBit(ConstantTag::Methodref);
    constexpr quint32 kInterfaceMethodref = tagBit(ConstantTag::InterfaceMethodref);
    for (int i = 1; i < s_.poolCount && !failed_; ++i) {
        const ConstantEntry &e = pool_[i];
        switch (e.tag) {
        case ConstantTag::Class:
        case ConstantTag::MethodType:
        case ConstantTag::Module:
        case ConstantTag::Package:
            markName(i, e.first);
            break;
        case ConstantTag::String:
            if (poolRef(i, e.first, kUtf8))
                pool_[e.first].uses |= UsedAsText;
            break;
        case ConstantTag::Fieldref:
        case ConstantTag::Methodref:
        case ConstantTag::InterfaceMethodref:
            // The NameAndType is checked only when the class reference passed.
            if (poolRef(i, e.first, kClass))
                poolRef(i, e.second, kNameAndType);
            break;
        case ConstantTag::NameAndType:
            markName(i, e.first);
            markName(i, e.second);
            break;
        case ConstantTag::Dynamic:
        case ConstantTag::InvokeDynamic:
            if (poolRef(i, e.second, kNameAndType) && e.first > highestBootstrap_) {
                highestBootstrap_ = e.first;
                highestBootstrapEntry_ = i;
            }
            break;
        case ConstantTag::MethodHandle: {
            quint32 tags = 0;
            // Kinds 1 to 9 choose which member-reference tags the handle may name; any other kind
            // fails.
            switch (e.second) {
            case 1: // getField, getStatic, putField, putStatic
            case 2:
            case 3:
            case 4:
                tags = kFieldref;
                break;
            case 5: // invokeVirtual, newInvokeSpecial
            case 8:
                tags = kMethodref;
                break;
            case 6: // invokeStatic, invokeSpecial: a class's or, since Java 8, an interface's method
            case 7:
                tags = kMethodref | kInterfaceMethodref;
                break;
            case 9: // invokeInterface
                tags = kInterfaceMethodref;
                break;
            default:
                fail(QStringLiteral("常量池第%1项的方法句柄种类%2未知").arg(i).arg(e.second));
                break;
            }
            // Zero after an unknown kind, which has already failed.
            if (tags)
                poolRef(i, e.first, tags);
            break;
        }
        default:
            break;
        }
    }
}

quint16 Reader::ref(quint32 tags, bool optional)
{
    // The index field's own position, named in messages.
    const qsizetype at = pos_;
    const quint16 index = u2();
    // A 0 index with optional set is accepted quietly; a failed u2() also ends here with 0.
    if (failed_ || (index == 0 && optional))
        return 0;
    if (index == 0 || index >= s_.poolCount) {
        fail(QStringLiteral("第%1字节处引用的常量池第%2项不存在").arg(at).arg(index));
        return 0;
    }
    if (!(tags & tagBit(pool_[index].tag))) {
        fail(QStringLiteral("第%1字节处引用的常量池第%2项类型不对").arg(at).arg(index));
        return 0;
    }
    return index;
}

quint16 Reader::name(bool optional)
{
    const quint16 index = ref(kUtf8, optional);
    if (index)
        pool_[index].uses |= UsedAsName;
    return index;
}

void Reader::members(QList<MemberInfo> &members, Place place)
{
    const quint16 count = u2();
    // Each member needs at least 8 bytes (flags, name, descriptor, attribute count), which caps
    // the reservation.
    members.reserve(std::min<qsizetype>(count, (end_ - pos_) / 8));
    for (quint16 i = 0; i < count && !failed_; ++i) {
        MemberInfo member;
        member.accessFlags = u2();
        member.nameIndex = ref(kUtf8);
        member.descriptorIndex = ref(kUtf8);
        // Returning here avoids marking pool_[0] after a failed ref().
        if (failed_)
            return;
        pool_[member.nameIndex].uses |= UsedAsName;
        pool_[member.descriptorIndex].uses |= UsedAsName;
        // The member is appended only after its attributes, so code() can take the current size of
        // s_.methods as the index of the method being read.
        attributes(place);
        members.append(member);
    }
}

// Looks each name index up in kKnownAttributes once and caches the row, so repeated names cost one
// table scan per distinct pool entry.
Attribute Reader::attributeOf(quint16 nameIndex, Place place)
{
    if (attributeRows_.empty())
        attributeRows_.assign(size_t(s_.poolCount), qint8(-2));
    qint8 &row = attributeRows_[nameIndex];
    if (row == -2) {
        row = -1;
        const ConstantEntry &e = pool_[nameIndex];
        const std::string_view name(reinterpret_cast<const char *>(data_ + e.offset + 3), e.first);
        for (size_t k = 0; k < std::size(kKnownAttributes); ++k) {
            if (kKnownAttributes[k].name == name)
                row = qint8(k);
        }
    }
    // A known name in a place its row does not list is treated like an unknown one.
    if (row < 0 || !(kKnownAttributes[size_t(row)].places & place))
        return Attribute::Unknown;
    return kKnownAttributes[size_t(row)].attribute;
}

// Reads a count and then each attribute, narrowing end_ to its body so an overlong read inside
// fails instead of spilling into the next attribute.
void Reader::attributes(Place place)
{
    const quint16 count = u2();
    for (quint16 i = 0; i < count && !failed_; ++i) {
        const qsizetype at = pos_;
        const quint16 nameIndex = ref(kUtf8);
        const quint32 length = u4();
        // The whole body must be present before it is skipped or read.
        if (failed_ || !have(length))
            return;
        pool_[nameIndex].uses |= UsedAsName;
        const Attribute attribute = attributeOf(nameIndex, place);
        if (attribute == Attribute::Unknown) {
            // have(length) above already proved the bytes exist, so the cursor moves without
            // another check.
            pos_ += qsizetype(length);
            continue;
        }
        // Saved and restored around the body, since Code and Record bodies call attributes() again
        // and would otherwise leave end_ at an inner attribute's end.
        const qsizetype outerEnd = end_;
        const qsizetype outerStart = attributeStart_;
        const quint16 outerName = attributeName_;
        end_ = pos_ + qsizetype(length);
        attributeStart_ = at;
        attributeName_ = nameIndex;
        readAttribute(attribute);
        // A body that stops short of its declared length is reported like an overlong one.
        if (!failed_ && pos_ != end_)
            failShort();
        end_ = outerEnd;
        attributeStart_ = outerStart;
        attributeName_ = outerName;
    }
}

// Each case follows one attribute's layout, checking every pool index it holds and skipping
// fixed-size fields.
void Reader::readAttribute(Attribute attribute)
{
    switch (attribute) {
    case Attribute::Unknown:
        break;
    case Attribute::ConstantValue:
        ref(kConstantValues);
        break;
    case Attribute::Code:
        code();
        break;
    case Attribute::StackMapTable:
        stackMapTable();
        break;
    case Attribute::ClassList: {
        const quint16 count = u2();
        for (quint16 i = 0; i < count && !failed_; ++i)
            classRef();
        break;
    }
    case Attribute::InnerClasses: {
        const quint16 count = u2();
        // Each row: inner class, optional outer class, optional simple name, then two bytes of
        // flags.
        for (quint16 i = 0; i < count && !failed_; ++i) {
            classRef();
            classRef(true);
            name(true);
            skip(2);
        }
        break;
    }
    case Attribute::EnclosingMethod:
        classRef();
        ref(kNameAndType, true);
        break;
    case Attribute::Name:
        name();
        break;
    case Attribute::Class:
        classRef();
        break;
    case Attribute::LineNumberTable:
        // Each row is a start pc and a line number, two bytes each: a count of 3 skips 12 bytes.
        skip(4 * qint64(u2()));
        break;
    case Attribute::LocalVariableTable: {
        const quint16 count = u2();
        for (quint16 i = 0; i < count && !failed_; ++i) {
            // Start pc and length, then name, descriptor and a two-byte slot.
            skip(4);
            name();
            name();
            skip(2);
        }
        break;
    }
    case Attribute::Annotations:
        annotations();
        break;
    case Attribute::ParameterAnnotations: {
        // The parameter count is one byte; each parameter then has its own annotation list.
        const quint8 parameters = u1();
        for (quint8 i = 0; i < parameters && !failed_; ++i)
            annotations();
        break;
    }
    case Attribute::TypeAnnotations:
        typeAnnotations();
        break;
    case Attribute::AnnotationDefault:
        elementValues(false);
        break;
    case Attribute::BootstrapMethods:
        bootstrapMethods();
        break;
    case Attribute::MethodParameters: {
        const quint8 count = u1();
        for (quint8 i = 0; i < count && !failed_; ++i) {
            // The name may be 0; two bytes of flags follow.
            name(true);
            skip(2);
        }
        break;
    }
    case Attribute::Module:
        module();
        break;
    case Attribute::ModulePackages: {
        const quint16 count = u2();
        for (quint16 i = 0; i < count && !failed_; ++i)
            ref(tagBit(ConstantTag::Package));
        break;
    }
    case Attribute::Record:
        record();
        break;
    }
}

void Reader::code()
{
    // Reads max values, code bytes, the exception table, then the nested attributes in the InCode
    // place.
    skip(4); // max_stack, max_locals
    // The instructions are not decoded here: what they name is reached through the pool entries
    // anyway. Where they stand is kept for those who follow the values through them.
    const quint32 length = u4();
    const qsizetype start = pos_;
    skip(length);
    if (!failed_)
        s_.codes.append({int(s_.methods.size()), start, qint32(length)});
    const quint16 handlers = u2();
    for (quint16 i = 0; i < handlers && !failed_; ++i) {
        // Start, end and handler pcs; the catch type may be 0.
        skip(6);
        classRef(true);
    }
    attributes(InCode);
}

void Reader::stackMapTable()
{
    // Walks frames only to check the class references in Object types and to consume exactly their
    // size.
    const quint16 frames = u2();
    for (quint16 i = 0; i < frames && !failed_; ++i) {
        const qsizetype at = pos_;
        const quint8 type = u1();
        if (type < 64) // same_frame
            continue;
        if (type < 128) { // same_locals_1_stack_item_frame
            verificationType();
            continue;
        }
        // Types 128 to 246 are reserved.
        if (type < 247) {
            fail(QStringLiteral("第%1字节处的栈映射帧类型%2未知").arg(at).arg(type));
            return;
        }
        skip(2); // offset_delta
        // 247 carries one stack item; 248 to 251 carry nothing after the offset.
        if (type == 247) {
            verificationType();
        } else if (type >= 252 && type <= 254) { // append_frame
            // A frame of type t adds t - 251 locals: 252 adds one, 254 adds three.
            for (int k = 251; k < type; ++k)
                verificationType();
        } else if (type == 255) { // full_frame
            // First the locals, then the stack items, each with its own two-byte count.
            for (int part = 0; part < 2 && !failed_; ++part) {
                const quint16 count = u2();
                for (quint16 k = 0; k < count && !failed_; ++k)
                    verificationType();
            }
        }
    }
}

void Reader::verificationType()
{
    const qsizetype at = pos_;
    const quint8 tag = u1();
    if (tag <= 6) // Top, Integer, Float, Double, Long, Null, UninitializedThis
        return;
    if (tag == 7) // Object
        classRef();
    else if (tag == 8) // Uninitialized: an offset in the code
        skip(2);
    else
        fail(QStringLiteral("第%1字节处的验证类型%2未知").arg(at).arg(tag));
}

void Reader::annotations()
{
    // Each annotation gets its own elementValues(true) call, which starts a fresh stack.
    const quint16 count = u2();
    for (quint16 i = 0; i < count && !failed_; ++i)
        elementValues(true);
}

void Reader::typeAnnotations()
{
    // Each target's info has a size set by the target byte; the type path and the annotation
    // follow.
    const quint16 count = u2();
    for (quint16 i = 0; i < count && !failed_; ++i) {
        const qsizetype at = pos_;
        const quint8 target = u1();
        switch (target) {
        case 0x00: // type parameter of a class or method
        case 0x01:
        case 0x16: // formal parameter
            skip(1);
            break;
        case 0x10: // supertype
        case 0x11: // bound of a type parameter
        case 0x12:
        case 0x17: // throws
        case 0x42: // catch
        case 0x43: // instanceof, new, method reference
        case 0x44:
        case 0x45:
        case 0x46:
            skip(2);
            break;
        case 0x13: // field or record component, return or new object, receiver
        case 0x14:
        case 0x15:
            break;
        case 0x40: // local variable, resource variable: a table of code ranges and slots
        case 0x41:
            // Each table row is start pc, length and slot, two bytes each.
            skip(6 * qint64(u2()));
            break;
        case 0x47: // cast, type argument of a constructor or method call or reference
        case 0x48:
        case 0x49:
        case 0x4A:
        case 0x4B:
            skip(3);
            break;
        default:
            fail(QStringLiteral("第%1字节处的类型注解目标%2未知").arg(at).arg(target));
            return;
        }
        // The path length is one byte; each step takes two.
        skip(2 * qint64(u1())); // type_path
        elementValues(true);
    }
}

void Reader::elementValues(bool annotation)
{
    // Reads one annotation, or one bare element value when annotation is false, walking nested
    // levels through frames_.
    frames_.clear();
    place_ = {};
    if (annotation)
        beginAnnotation();
    else
        elementValue();
    while (!frames_.empty() && !failed_) {
        Frame &top = frames_.back();
        // A finished level is popped and its parent resumes with its next value.
        if (top.left == 0) {
            frames_.pop_back();
            continue;
        }
        --top.left;
        place_ = top.place; // elementValue() may push and move the frames
        if (top.pairs)
            place_.elementIndex = name();
        elementValue();
    }
}

void Reader::beginAnnotation()
{
    const quint16 type = name();
    const quint16 pairs = u2();
    // The place records the annotation type's Utf8 index, with elementIndex 0 until a pair name is
    // read.
    frames_.push_back({pairs, true, {type, 0}});
}

void Reader::elementValue()
{
    // Reads one tag and its payload; '@' and '[' only push a frame, and the loop in elementValues
    // reads their contents.
    const qsizetype at = pos_;
    const quint8 tag = u1();
    if (failed_)
        return;
    switch (tag) {
    case 'B':
    case 'C':
    case 'I':
    case 'S':
    case 'Z':
        ref(tagBit(ConstantTag::Integer));
        break;
    case 'D':
        ref(tagBit(ConstantTag::Double));
        break;
    case 'F':
        ref(tagBit(ConstantTag::Float));
        break;
    case 'J':
        ref(tagBit(ConstantTag::Long));
        break;
    case 's': {
        const qsizetype field = pos_;
        if (const quint16 index = ref(kUtf8)) {
            pool_[index].uses |= UsedAsText;
            // Only a valid index is recorded; annotationTexts and annotationPlaces grow together,
            // so equal positions describe the same value.
            s_.annotationTexts.append({field, int(index)});
            s_.annotationPlaces.append(place_);
        }
        break;
    }
    case 'e': // the enum's type and the constant's name
        name();
        name();
        break;
    case 'c': // a return descriptor
        name();
        break;
    case '@':
        beginAnnotation();
        break;
    case '[': {
        const quint16 values = u2();
        // An array's values inherit the place of the element they belong to.
        frames_.push_back({values, false, place_});
        break;
    }
    default:
        fail(QStringLiteral("第%1字节处的注解值类型%2未知").arg(at).arg(tag));
        break;
    }
}

bool Reader::utf8Is(quint16 index, std::string_view text) const
{
    // False for any entry that is not Utf8; otherwise a raw byte comparison.
    const ConstantEntry &e = pool_[index];
    return e.tag == ConstantTag::Utf8 &&
           std::string_view(reinterpret_cast<const char *>(data_ + e.offset + 3), e.first) == text;
}

bool Reader::isBootstrap(quint16 handle, std::string_view owner, std::string_view name) const
{
    // The pool was resolved before any attribute is read, so each index below names its right tag.
    const ConstantEntry &h = pool_[handle];
    if (h.second != kRefInvokeStatic)
        return false;
    const ConstantEntry &method = pool_[h.first];
    const ConstantEntry &nameAndType = pool_[method.second];
    // method.first is a Class entry whose first is the class name's Utf8; nameAndType.first is the
    // method name's.
    return utf8Is(pool_[method.first].first, owner) && utf8Is(nameAndType.first, name);
}

void Reader::bootstrapMethods()
{
    // Reads the table, appending one concatStrings list per method, and marks String arguments:
    // the first of makeConcatWithConstants becomes a recipe, and those of ObjectMethods become
    // names.
    if (sawBootstrapMethods_) {
        fail(QStringLiteral("第%1字节处的BootstrapMethods属性重复").arg(attributeStart_));
        return;
    }
    sawBootstrapMethods_ = true;
    const quint16 count = u2();
    s_.bootstrapMethodCount = count;
    for (quint16 i = 0; i < count && !failed_; ++i) {
        const quint16 handle = ref(tagBit(ConstantTag::MethodHandle));
        const quint16 arguments = u2();
        // isBootstrap runs only after the handle ref succeeded, since it indexes the pool with it.
        const bool concat = !failed_ && isBootstrap(handle, "java/lang/invoke/StringConcatFactory",
                                                    "makeConcatWithConstants");
        // A record's toString, equals and hashCode take its component names as one String, "x;y":
        // translated, they no longer name the components, so that String is a name, not a text.
        const bool recordMethods =
            !failed_ && isBootstrap(handle, "java/lang/runtime/ObjectMethods", "bootstrap");
        // Appended even when empty, so list positions equal bootstrap method indexes.
        s_.concatStrings.append(QList<int>());
        for (quint16 k = 0; k < arguments && !failed_; ++k) {
            const quint16 argument = ref(kLoadable);
            // Only String arguments matter; 0 comes from a failed ref().
            if (!argument || pool_[argument].tag != ConstantTag::String)
                continue;
            if (concat)
                s_.concatStrings.back().append(argument);
            if (recordMethods) {
                ConstantEntry &names = pool_[pool_[argument].first];
                // The UsedAsText mark from resolvePool is replaced by UsedAsName.
                names.uses = quint8((names.uses & ~UsedAsText) | UsedAsName);
                continue;
            }
            // makeConcatWithConstants takes the recipe as its first static argument.
            if (k != 0 || !concat)
                continue;
            ConstantEntry &text = pool_[pool_[argument].first];
            // A recipe Utf8 shared by several bootstrap methods is recorded once.
            if (text.uses & UsedAsRecipe)
                continue;
            text.uses |= UsedAsRecipe;
            s_.recipes.append({pool_[argument].first, argument, text.offset + 3, text.first, QString()});
        }
    }
}

void Reader::module()
{
    constexpr quint32 kModule = tagBit(ConstantTag::Module);
    constexpr quint32 kPackage = tagBit(ConstantTag::Package);
    // Module name, flags and optional version; then requires, exports, opens, uses and provides.
    ref(kModule);
    skip(2); // flags
    name(true);
    const quint16 required = u2();
    for (quint16 i = 0; i < required && !failed_; ++i) {
        ref(kModule);
        skip(2);
        name(true); // the version
    }
    for (int table = 0; table < 2 && !failed_; ++table) { // exports, then opens
        const quint16 count = u2();
        for (quint16 i = 0; i < count && !failed_; ++i) {
            ref(kPackage);
            skip(2);
            // The number of modules the package is exported or opened to.
            const quint16 to = u2();
            for (quint16 k = 0; k < to && !failed_; ++k)
                ref(kModule);
        }
    }
    const quint16 uses = u2();
    for (quint16 i = 0; i < uses && !failed_; ++i)
        classRef();
    const quint16 provides = u2();
    for (quint16 i = 0; i < provides && !failed_; ++i) {
        classRef();
        const quint16 with = u2();
        for (quint16 k = 0; k < with && !failed_; ++k)
            classRef();
    }
}

void Reader::record()
{
    // Each component: name, descriptor, then its own attributes in the InRecordComponent place.
    const quint16 components = u2();
    for (quint16 i = 0; i < components && !failed_; ++i) {
        name();
        name();
        attributes(InRecordComponent);
    }
}

} // namespace

int ClassStructure::utf8IndexAt(qsizetype textOffset) const
{
    // Binary search over utf8Indexes, which are in file order: a Utf8 whose tag is at 10 is found
    // by 13, while 14 gives -1.
    const auto it = std::lower_bound(utf8Indexes.cbegin(), utf8Indexes.cend(), textOffset,
                                     [this](int index, qsizetype at) { return pool[index].offset + 3 < at; });
    if (it == utf8Indexes.cend() || pool[*it].offset + 3 != textOffset)
        return -1;
    return *it;
}

bool ClassStructure::isUtf8(int index) const
{
    // Slot 0 and out-of-range indexes are never Utf8.
    return index > 0 && index < pool.size() && pool[index].tag == ConstantTag::Utf8;
}

QByteArrayView ClassStructure::utf8Bytes(QByteArrayView bytes, int index) const
{
    // Bounds are checked against the bytes passed in; an empty view means no such text.
    if (!isUtf8(index) || pool[index].offset + 3 + pool[index].first > bytes.size())
        return {};
    return bytes.sliced(pool[index].offset + 3, pool[index].first);
}

ClassStructure ReadClassStructure(QByteArrayView bytes)
{
    ClassStructure structure;
    // The structure is returned whether or not reading succeeded; wellFormed tells which.
    Reader(bytes, structure).read();
    return structure;
}

QList<qsizetype> TextReferenceOffsets(const ClassStructure &structure, int utf8Index)
{
    // Offsets of the two-byte fields that point at a Utf8 entry as a text: each String entry's
    // index just after its tag byte, then each 's' annotation value. Empty when the class is not
    // well-formed or the index is not Utf8.
    QList<qsizetype> offsets;
    if (!structure.wellFormed || !structure.isUtf8(utf8Index))
        return offsets;
    // Pool order is file order, so these offsets ascend.
    for (const ConstantEntry &e : structure.pool) {
        if (e.tag == ConstantTag::String && e.first == utf8Index)
            offsets.append(e.offset + 1);
    }
    // The pool comes before every attribute, so the annotations' fields follow in file order.
    for (const auto &[offset, index] : structure.annotationTexts) {
        if (index == utf8Index)
            offsets.append(offset);
    }
    return offsets;
}

} // namespace orvane
