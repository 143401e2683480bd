// Giving some loads of a String constant a constant of their own: an ldc that has to become an ldc_w
// grows the code, and the branches, switches, handlers, frames and tables move with it; what cannot
// move is refused; and the inverse gives the class back byte for byte, mixed with splits of shared
// strings, undone in any order.

#include "ClassBuilder.h"
#include "classfile/ClassReader.h"
#include "classfile/Instructions.h"
#include "classfile/LoadRepoint.h"
#include "classfile/SharedEntrySplit.h"

#include <QHash>
#include <QTest>

#include <algorithm>
#include <functional>

using namespace orvane;
using namespace orvane::test;

namespace
{

// The opcodes the fixtures use beyond those Instructions.h names.
enum : quint8 {
    AconstNull = 0x01,
    Iconst1 = 0x04,
    Iload0 = 0x1a,
    Iload1 = 0x1b,
    Istore1 = 0x3c,
    Astore1 = 0x4c,
    Pop = 0x57,
    Dup = 0x59,
    Ifeq = 0x99,
    Ifne = 0x9a,
    Return = 0xb1,
    InvokeSpecial = 0xb7,
    New = 0xbb,
    CheckCast = 0xc0,
};

// Reads the big-endian unsigned 16-bit value at offset, as class files store every u2. The casts
// to quint8 keep a byte of 0x80 or more from sign-extending. Example: the bytes 0x01 0x2C give
// 300.
int u2At(const QByteArray &bytes, qsizetype offset)
{
    return quint8(bytes[offset]) << 8 | quint8(bytes[offset + 1]);
}

// Code written by labels: branches and switches name their targets, filled in when the code is done.
class Assembler
{
  public:
    // Appends an opcode and its operands as given, with no check of their width. Every builder
    // returns *this, so a method's code reads as one chain.
    Assembler &op(int opcode, const QByteArray &operands = {})
    {
        code_ += char(opcode) + operands;
        return *this;
    }
    // ldc takes a one-byte index, so only constants below 256 fit. Crafted makes its strings
    // before it crowds the pool, so their indices stay small enough for this even in a crowded
    // class.
    Assembler &ldc(int index) { return op(OpLdc, QByteArray(1, char(index))); }
    Assembler &ldcW(int index) { return op(OpLdcW, u2(index)); }
    // Zero bytes, each a nop, used to push later code to a chosen offset.
    Assembler &nops(int count)
    {
        code_ += QByteArray(count, '\0');
        return *this;
    }
    // Records the current end of the code as the label's offset. Several labels may share one
    // offset, as "far" and "new" do; a label set twice keeps the later offset.
    Assembler &label(const char *name)
    {
        labels_.insert(name, qint32(code_.size()));
        return *this;
    }
    // Branch offsets count from the opcode's own offset, so that offset is kept as from. A
    // two-byte zero field is left for code() to fill.
    Assembler &branch(int opcode, const char *target)
    {
        const qint32 from = qint32(code_.size());
        code_ += char(opcode);
        fixup(target, from, 2);
        return *this;
    }
    // Like branch, but with the four-byte field that goto_w uses.
    Assembler &branchW(int opcode, const char *target)
    {
        const qint32 from = qint32(code_.size());
        code_ += char(opcode);
        fixup(target, from, 4);
        return *this;
    }
    // Lays out the opcode, padding, default, low, high and one offset per target. high is derived
    // as low + count - 1, so three targets from -1 give a high of 1. Every offset counts from the
    // switch's opcode.
    Assembler &tableSwitch(const char *otherwise, int low, const QList<const char *> &targets)
    {
        const qint32 from = switchStart(OpTableSwitch);
        fixup(otherwise, from, 4);
        code_ += u4(quint32(low)) + u4(quint32(low + int(targets.size()) - 1));
        for (const char *target : targets)
            fixup(target, from, 4);
        return *this;
    }
    // Lays out the opcode, padding, default, pair count, then each key with its offset, in the
    // order given. Keys are not sorted here; the fixtures give them in ascending order.
    Assembler &lookupSwitch(const char *otherwise, const QList<std::pair<int, const char *>> &cases)
    {
        const qint32 from = switchStart(OpLookupSwitch);
        fixup(otherwise, from, 4);
        code_ += u4(quint32(cases.size()));
        for (const auto &[key, target] : cases) {
            code_ += u4(quint32(key));
            fixup(target, from, 4);
        }
        return *this;
    }

    // Gives -1 for a label never set. The fixtures feed these offsets into LoadSite values and
    // table fields.
    qint32 at(const char *name) const { return labels_.value(name, -1); }
    qint32 size() const { return qint32(code_.size()); }
    // Patches a copy and leaves code_ and the fixups untouched, so code() may be called more than
    // once. Each jump is the label minus from: a goto at 0 to a label at 32767 writes 0x7FFF.
    QByteArray code() const
    {
        QByteArray code = code_;
        for (const Fixup &f : fixups_) {
            const qint32 jump = labels_.value(f.target) - f.from;
            const QByteArray field = f.size == 2 ? u2(jump) : u4(quint32(jump));
            code.replace(f.field, f.size, field);
        }
        return code;
    }

  private:
    // Pads with zeros until the byte after the opcode sits at a multiple of 4 from the start of
    // the code. Example: an opcode at 3 leaves the size at 4 and needs no padding, while an opcode
    // at 8 takes 3 bytes of padding.
    qint32 switchStart(int opcode)
    {
        const qint32 from = qint32(code_.size());
        code_ += char(opcode);
        while (code_.size() % 4 != 0)
            code_ += '\0';
        return from;
    }
    // Remembers where the field lies and reserves it with zeros. code() writes at the field's own
    // offset, not at the instruction's.
    void fixup(const char *target, qint32 from, int size)
    {
        fixups_.append({code_.size(), from, target, size});
        code_ += QByteArray(size, '\0');
    }

    // A branch or switch field waiting for its label. field is where it lies in the code, from is
    // the offset of the instruction it belongs to, and size is 2 or 4.
    struct Fixup {
        qsizetype field;
        qint32 from;
        QByteArray target;
        int size;
    };
    QByteArray code_;
    QHash<QByteArray, qint32> labels_;
    QList<Fixup> fixups_;
};

// One frame of a StackMapTable as a fixture writes it: where it stands, its kind (SameFrame,
// SameLocals1, or the frame type of the other kinds) and its verification types, given whole.
enum FrameKind { SameFrame = 0, SameLocals1 = 64, LongSameFrame = 251 };
// kind is SameFrame, SameLocals1, LongSameFrame or a raw frame type such as 250, 252 or 255. types
// is appended verbatim after the delta, so a full frame carries its own counts.
struct FrameAt {
    const char *label;
    int kind;
    QByteArray types;
};

// The frames in their shortest form, unless LongSameFrame asks for the long one where the short fits.
QByteArray stackMapTable(ClassBuilder &b, const Assembler &a, const QList<FrameAt> &frames)
{
    // The frame count comes first. previous starts at -1, so the first frame's delta is its own
    // offset and each later delta is the gap minus one. Example: a first frame at 63 has delta 63
    // - (-1) - 1 = 63.
    QByteArray content = u2(int(frames.size()));
    int previous = -1;
    for (const FrameAt &f : frames) {
        const int delta = a.at(f.label) - previous - 1;
        previous = a.at(f.label);
        // The short form is used only for a delta below 64: a same frame at 63 becomes the byte
        // 63, and a one-item frame at 63 becomes the byte 127. A larger delta takes 251 or 247
        // followed by a two-byte delta. LongSameFrame never passes this test, so it is always
        // written long.
        if ((f.kind == SameFrame || f.kind == SameLocals1) && delta < 64)
            content += char(f.kind + delta);
        else if (f.kind == SameFrame || f.kind == LongSameFrame)
            content += char(251) + u2(delta);
        else if (f.kind == SameLocals1)
            content += char(247) + u2(delta);
        else
            content += char(f.kind) + u2(delta);
        content += f.types;
    }
    return b.attribute("StackMapTable", content);
}

// A verification type with tag 1: one byte and no operand.
QByteArray integerType()
{
    return QByteArray(1, 1);
}
// Tag 8 followed by the offset of the instruction that created the object. That offset has to move
// when the code before it grows.
QByteArray uninitializedType(qint32 offset)
{
    return char(8) + u2(offset);
}
// Tag 7 followed by the index of a class constant.
QByteArray objectType(int classIndex)
{
    return char(7) + u2(classIndex);
}

// A crafted class: the text "Text" as a String constant, another String, and, when crowded, enough
// integers that a constant appended now has an index over 255.
struct Crafted {
    // Member initialisers run in declaration order, so these entries enter the pool before any
    // crowding, each with a small index.
    ClassBuilder b;
    int text = b.utf8("Text");
    int string = b.string(text);
    int other = b.string(b.utf8("Other"));
    int object = b.classNamed("java/lang/String");
    int init = b.methodref(object, b.nameAndType(b.utf8("<init>"), b.utf8("(Ljava/lang/String;)V")));

    // A crowded class is filled only after the named entries exist. They keep small indices, while
    // the entries a repoint appends land past 255.
    explicit Crafted(bool crowded)
    {
        if (crowded)
            crowd();
    }
    void crowd()
    {
        // Adds integers until the pool count reaches 300. Each value is the count at that moment,
        // so no two values are alike.
        while (b.poolCount() < 300)
            b.integer(quint32(b.poolCount()));
    }
    // Every fixture method has the descriptor (I)V, and its code reads that int with iload_0. The
    // code attribute is the method's only attribute.
    void method(const char *name, const QByteArray &code) { b.method(b.utf8(name), b.utf8("(I)V"), {code}); }
};

// A class to repoint loads in and what to repoint.
struct Fixture {
    // bytes is the class and stringIndex the String constant whose loads are repointed. loads name
    // a method index and an instruction offset. annotations are byte offsets in bytes of
    // annotation string values to repoint as well.
    QByteArray bytes;
    int stringIndex = 0;
    QList<LoadSite> loads;
    QList<qsizetype> annotations;
};

// The offsets of the annotation string values that name `utf8`.
QList<qsizetype> annotationValuesOf(const QByteArray &bytes, int utf8)
{
    QList<qsizetype> offsets;
    // annotationTexts pairs each annotation string value's byte offset with the Utf8 index it
    // names, in the order ReadClassStructure lists them.
    for (const auto &[offset, index] : ReadClassStructure(bytes).annotationTexts) {
        if (index == utf8)
            offsets.append(offset);
    }
    return offsets;
}

QByteArray classAnnotation(ClassBuilder &b, int textIndex)
{
    // One annotation of type LLabel; with a single element named value. Its tag 's' is followed by
    // textIndex. The two u2(1) are the annotation count and the element count.
    return b.attribute("RuntimeVisibleAnnotations",
                       u2(1) + u2(b.utf8("LLabel;")) + u2(1) + u2(b.utf8("value")) + 's' + u2(textIndex));
}

// The fixtures of the table, by name.
const QHash<QString, std::function<Fixture()>> &fixtures()
{
    // Built once, on the first call. Each entry is a factory, so every call builds a fresh class
    // and every test row gets its own bytes.
    static const QHash<QString, std::function<Fixture()>> all = {
        {u"small pool"_qs,
         [] {
             Crafted c(false);
             Assembler a;
             // The load at 0 is repointed, and the ifeq at 4 jumps over a second ldc at 7, which
             // keeps the old constant. The pool is small, so the new String constant still fits an
             // ldc and nothing moves.
             a.label("load").ldc(c.string).op(Pop).op(Iload0).branch(Ifeq, "end");
             a.ldc(c.string).op(Pop).label("end").op(Return);
             c.method("run", c.b.codeAttribute(a.code(), {}, {}));
             // LoadSite {0, 0} is method 0, offset 0.
             return Fixture{c.b.build(), c.string, {{0, a.at("load")}}, {}};
         }},
        {u"ldc_w"_qs,
         [] {
             Crafted c(true);
             Assembler a;
             // Already two bytes wide: its index changes but its length does not, even though the
             // new constant lies past 255.
             a.op(Iload0).label("load").ldcW(c.string).op(Pop).op(Return);
             c.method("run", c.b.codeAttribute(a.code(), {}, {}));
             return Fixture{c.b.build(), c.string, {{0, a.at("load")}}, {}};
         }},
        {u"branches"_qs,
         [] {
             Crafted c(true);
             Assembler a;
             // The ifeq at 1 jumps forward over the load at 4 to "end" at 19. Widening makes that
             // target 20, and the ifne's backward jump from 11 to 0 becomes a jump of -12 from 12.
             a.label("top").op(Iload0).branch(Ifeq, "end").label("load").ldc(c.string).op(Pop);
             // An iinc of local 0 by the signed byte 0xff, followed by a backward ifne across the
             // load; the goto_w at 14 keeps its jump of 5.
             a.op(OpIinc, QByteArray("\x00\xff", 2)).op(Iload0).branch(Ifne, "top");
             a.branchW(OpGotoW, "end").label("end").op(Return);
             c.method("run", c.b.codeAttribute(a.code(), {}, {}));
             return Fixture{c.b.build(), c.string, {{0, a.at("load")}}, {}};
         }},
        // The switch stands at 8: its padding goes from 3 bytes to 2.
        {u"tableswitch padding shrinks"_qs,
         [] {
             Crafted c(true);
             Assembler a;
             // The load is at 4 and the switch at 8, with 3 padding bytes. Widening puts the
             // switch at 9 with 2 padding bytes, so the code length does not change.
             a.op(Iload0).branch(Ifeq, "other").label("load").ldc(c.string).op(Pop).op(Iload0);
             a.tableSwitch("other", 0, {"first", "second"});
             a.label("first").op(Return).label("second").op(Return).label("other").op(Return);
             c.method("run", c.b.codeAttribute(a.code(), {}, {}));
             return Fixture{c.b.build(), c.string, {{0, a.at("load")}}, {}};
         }},
        // The switch stands at 3, without padding: moved to 4, it needs 3 bytes.
        {u"tableswitch padding wraps"_qs,
         [] {
             Crafted c(true);
             Assembler a;
             // The switch has targets "first", "second", "first" from -1, so high is 1 and the
             // repeated target must map in both cases. The code grows by 4: one byte for the ldc_w
             // and three for the padding.
             a.label("load").ldc(c.string).op(Iload0).tableSwitch("other", -1, {"first", "second", "first"});
             a.label("first").op(Return).label("second").op(Return).label("other").op(Return);
             c.method("run", c.b.codeAttribute(a.code(), {}, {}));
             return Fixture{c.b.build(), c.string, {{0, a.at("load")}}, {}};
         }},
        {u"lookupswitch padding wraps"_qs,
         [] {
             Crafted c(true);
             Assembler a;
             a.label("load").ldc(c.string).op(Iload0);
             // Keys in ascending order, one of them 1000. The switch grows the code by 4, as the
             // tableswitch does.
             a.lookupSwitch("other", {{-5, "first"}, {7, "second"}, {1000, "first"}});
             a.label("first").op(Return).label("second").op(Return).label("other").op(Return);
             c.method("run", c.b.codeAttribute(a.code(), {}, {}));
             return Fixture{c.b.build(), c.string, {{0, a.at("load")}}, {}};
         }},
        // The switch stands at 6 with 1 byte of padding; two loads move it to 8, which needs 3.
        {u"lookupswitch after two loads"_qs,
         [] {
             Crafted c(true);
             Assembler a;
             // The loads are at 0 and 3, and the switch at 6 has one padding byte, at 7. Both
             // loads widen, which moves the switch to 8 with 3 padding bytes: 2 + 2 = 4.
             a.label("load").ldc(c.string).op(Pop).label("again").ldc(c.string).op(Pop);
             a.lookupSwitch("other", {{1, "first"}});
             a.label("first").op(Return).label("other").op(Return);
             c.method("run", c.b.codeAttribute(a.code(), {}, {}));
             return Fixture{c.b.build(), c.string, {{0, a.at("load")}, {0, a.at("again")}}, {}};
         }},
        // Padding need not be zeros in classes from Java 7 on; the load after the switch leaves its
        // place alone.
        {u"padding that is not zeros"_qs,
         [] {
             Crafted c(true);
             Assembler a;
             // The switch at 1 pads bytes 2 and 3. The load sits after it, so nothing before the
             // switch moves and the padding stays as written.
             a.op(Iload0).lookupSwitch("other", {{3, "first"}}).label("first").label("load").ldc(c.string);
             a.op(Pop).label("other").op(Return);
             QByteArray code = a.code();
             // Byte 2 is the first padding byte; 0x7f makes it non-zero.
             code[2] = char(0x7f);
             c.method("run", c.b.codeAttribute(code, {}, {}));
             return Fixture{c.b.build(), c.string, {{0, a.at("load")}}, {}};
         }},
        {u"exception ranges"_qs,
         [] {
             Crafted c(true);
             Assembler a;
             // try is at 0, tryEnd and the goto at 3, handler at 6 and end at 7; the code is 8
             // bytes.
             a.label("try").ldc(c.string).op(Pop).label("tryEnd").branch(OpGoto, "end");
             a.label("handler").op(Astore1).label("end").op(Return);
             // Each entry is start, end, handler and catch type. The first catches anything (type
             // 0). The second names c.object and ends at 8, the length of the code, where no
             // instruction starts.
             const QList<QByteArray> handlers = {
                 u2(a.at("try")) + u2(a.at("tryEnd")) + u2(a.at("handler")) + u2(0),
                 // A range to the end of the code.
                 u2(a.at("handler")) + u2(a.size()) + u2(a.at("handler")) + u2(c.object)};
             c.method("run", c.b.codeAttribute(a.code(), handlers, {}));
             return Fixture{c.b.build(), c.string, {{0, a.at("try")}}, {}};
         }},
        // A frame 63 bytes in moves to 64: its delta needs the long form. The frames of an object
        // being constructed name its `new`, which moves too.
        {u"stack map frames"_qs,
         [] {
             Crafted c(true);
             Assembler a;
             // The load is at 0 and the ifeq at 4 jumps to "far" at 63, after nops at 7 to 62.
             a.label("load").ldc(c.string).op(Pop).op(Iload0).branch(Ifeq, "far").nops(56).label("far");
             // The uninitialized object from the new at 63 is on the stack twice, once for new and
             // once for dup.
             a.label("new").op(New, u2(c.object)).op(Dup).op(Iload0).branch(Ifeq, "second");
             // Two paths meet at "call": one loads "Other" and jumps, the other loads the text at
             // "second". That ldc is not in loads, so it keeps the old constant.
             a.ldc(c.other).branch(OpGoto, "call").label("second").ldc(c.string);
             // "call" is at 78; istore_1 sets local 1 just before "appended" at 84, and "chopped"
             // at 89 follows a nop.
             a.label("call").op(InvokeSpecial, u2(c.init)).op(Pop).op(Iconst1).op(Istore1);
             a.label("appended").op(Iload0).branch(Ifeq, "chopped").op(0).label("chopped").op(Return);
             // This names the new's offset, 63. Once the load widens, both frames must name 64.
             const QByteArray uninitialized = uninitializedType(a.at("new"));
             // The deltas are 63 for far (short form), 12 for second, 1 for call, 5 for appended
             // and 4 for chopped. Each full frame holds a counted list of locals, then a counted
             // list of stack items.
             const QByteArray frames = stackMapTable(
                 c.b, a,
                 {{"far", SameFrame, {}},
                  {"second", 255, u2(1) + integerType() + u2(2) + uninitialized + uninitialized},
                  {"call", 255,
                   u2(1) + integerType() + u2(3) + uninitialized + uninitialized + objectType(c.object)},
                  {"appended", 252, integerType()},
                  {"chopped", 250, {}}});
             c.method("run", c.b.codeAttribute(a.code(), {}, {frames}));
             return Fixture{c.b.build(), c.string, {{0, a.at("load")}}, {}};
         }},
        {u"one-item frame"_qs,
         [] {
             Crafted c(true);
             Assembler a;
             // The load is at 0, the ifeq at 3 and the nops at 6 to 62, with "far" at 63 holding
             // one object on the stack. Its type byte 64 + 63 = 127 is the last short one-item
             // form, so at 64 it needs 247.
             a.label("load").ldc(c.string).op(Iload0).branch(Ifeq, "far").nops(57).label("far").op(Pop);
             a.op(Return);
             const QByteArray frames = stackMapTable(c.b, a, {{"far", SameLocals1, objectType(c.object)}});
             c.method("run", c.b.codeAttribute(a.code(), {}, {frames}));
             return Fixture{c.b.build(), c.string, {{0, a.at("load")}}, {}};
         }},
        {u"line and local variable tables"_qs,
         [] {
             Crafted c(true);
             Assembler a;
             // "first" is at 0, "load" at 2 and "last" at 5, and the code is 8 bytes.
             a.label("first").op(Iload0).op(Istore1).label("load").ldc(c.string).op(Pop);
             a.label("last").op(Iload1).op(Pop).op(Return);
             const int name = c.b.utf8("count");
             const int type = c.b.utf8("I");
             // Three entries, each a start pc and a line number, at 0, 2 and 5.
             const QByteArray lines =
                 c.b.attribute("LineNumberTable", u2(3) + u2(a.at("first")) + u2(10) + u2(a.at("load")) +
                                                      u2(11) + u2(a.at("last")) + u2(12));
             // One range: start 2, length 6 up to the end of the code, name, type and local 1.
             const QByteArray locals =
                 u2(a.at("load")) + u2(a.size() - a.at("load")) + u2(name) + u2(type) + u2(1);
             // Two entries: local 0 over the whole code (0, length 8), then local 1's entry. The
             // type table holds only local 1's entry.
             const QByteArray variables = c.b.attribute(
                 "LocalVariableTable", u2(2) + u2(0) + u2(a.size()) + u2(name) + u2(type) + u2(0) + locals);
             const QByteArray types = c.b.attribute("LocalVariableTypeTable", u2(1) + locals);
             c.method("run", c.b.codeAttribute(a.code(), {}, {lines, variables, types}));
             return Fixture{c.b.build(), c.string, {{0, a.at("load")}}, {}};
         }},
        {u"type annotations on instructions"_qs,
         [] {
             Crafted c(true);
             Assembler a;
             // The load is at 0, astore_1 at 2, new at 3, aconst_null at 7 and checkcast at 8; the
             // code is 13 bytes.
             a.label("load").ldc(c.string).op(Astore1).label("new").op(New, u2(c.object)).op(Pop);
             a.op(AconstNull).label("cast").op(CheckCast, u2(c.object)).op(Pop).op(Return);
             const int type = c.b.utf8("LNotNull;");
             const QByteArray none = QByteArray(1, 0) + u2(type) + u2(0); // no type path, no values
             // Three annotations. The first names the new's offset. The second names a one-entry
             // range from the new to the end of the code (length 10) for local 1. The third names
             // the checkcast's offset, followed by a zero byte. Each ends with none.
             const QByteArray annotations = u2(3) + char(0x44) + u2(a.at("new")) + none + char(0x40) + u2(1) +
                                            u2(a.at("new")) + u2(a.size() - a.at("new")) + u2(1) + none +
                                            char(0x47) + u2(a.at("cast")) + char(0) + none;
             c.method("run",
                      c.b.codeAttribute(a.code(), {},
                                        {c.b.attribute("RuntimeVisibleTypeAnnotations", annotations)}));
             return Fixture{c.b.build(), c.string, {{0, a.at("load")}}, {}};
         }},
        {u"two methods, one load kept"_qs,
         [] {
             Crafted c(true);
             Assembler run;
             // In run, the ldc at 0 stays and the load at 3 is repointed. In other, the load at 1
             // is repointed.
             run.ldc(c.string).op(Pop).label("load").ldc(c.string).op(Pop).op(Return);
             c.method("run", c.b.codeAttribute(run.code(), {}, {}));
             Assembler other;
             other.op(Iload0).label("load").ldc(c.string).op(Pop).op(Return);
             c.method("other", c.b.codeAttribute(other.code(), {}, {}));
             // The loads are given with method 1 first. checkSameCode walks the methods in class
             // order and takes r.loads in sequence, so the loads must be reported in that order
             // whatever order they came in.
             return Fixture{c.b.build(), c.string, {{1, other.at("load")}, {0, run.at("load")}}, {}};
         }},
        {u"annotation value and load"_qs,
         [] {
             Crafted c(true);
             Assembler a;
             a.label("load").ldc(c.string).op(Pop).op(Return);
             c.method("run", c.b.codeAttribute(a.code(), {}, {}));
             // The annotation value names the Utf8 "Text" directly, the same entry the String
             // constant names.
             c.b.classAttribute(classAnnotation(c.b, c.text));
             const QByteArray bytes = c.b.build();
             return Fixture{bytes, c.string, {{0, a.at("load")}}, annotationValuesOf(bytes, c.text)};
         }},
        {u"annotation value only"_qs,
         [] {
             Crafted c(false);
             // Two identical annotations and no method. Only the first one's offset is given, so
             // the second must keep naming the old text.
             c.b.classAttribute(classAnnotation(c.b, c.text));
             c.b.classAttribute(classAnnotation(c.b, c.text));
             const QByteArray bytes = c.b.build();
             return Fixture{bytes, c.string, {}, annotationValuesOf(bytes, c.text).first(1)};
         }},
    };
    return all;
}

// The offset of each instruction → its place in the code; the end of the code counts as one more.
QHash<qint32, int> placesOf(const DecodedCode &code, qsizetype length)
{
    // Maps each offset to its instruction's index. The length of the code maps to the instruction
    // count, so an end offset equal to the code length, as in a handler or range end, still counts
    // as a place.
    QHash<qint32, int> places;
    for (size_t i = 0; i < code.instructions.size(); ++i)
        places.insert(code.instructions[i].offset, int(i));
    places.insert(qint32(length), int(code.instructions.size()));
    return places;
}

// A stack map frame as the JVM reads it.
struct ReadFrame {
    qint32 offset = 0;
    int kind = 0;                // SameFrame, SameLocals1, or the frame type of the other kinds
    bool shortForm = false;      // a same or one-item frame with the delta in its type byte
    int delta = 0;               // the offset delta as written
    QList<QByteArray> types;     // each verification type, an uninitialized one without its offset
    QList<qint32> uninitialized; // the offsets the uninitialized types name
};

// attribute is the offset of the attribute's name index. Adding 6 skips the name index and the
// four-byte length to reach the frame count.
QList<ReadFrame> framesOf(const QByteArray &bytes, qsizetype attribute)
{
    QList<ReadFrame> frames;
    qsizetype at = attribute + 6;
    const int count = u2At(bytes, at);
    at += 2;
    // Starting at -1 makes the first frame's offset equal its delta; each later frame lies at the
    // previous offset + delta + 1.
    qint32 offset = -1;
    // Reads one verification type. A class type keeps its two-byte index inside types. An
    // uninitialized type's offset goes to uninitialized instead, so types still compare equal
    // across a move and the offsets are checked on their own.
    const auto type = [&](ReadFrame &f) {
        const int tag = quint8(bytes[at++]);
        f.types.append(QByteArray(1, char(tag)) + (tag == 7 ? bytes.mid(at, 2) : QByteArray()));
        if (tag == 7)
            at += 2;
        if (tag == 8) {
            f.uninitialized.append(u2At(bytes, at));
            at += 2;
        }
    };
    for (int k = 0; k < count; ++k) {
        ReadFrame f;
        const int kind = quint8(bytes[at++]);
        // Types 0 to 63 are same frames and 64 to 127 are one-item frames, with the delta in the
        // low six bits. Example: 127 is a one-item frame with delta 63.
        f.shortForm = kind < 128;
        if (kind < 128) {
            f.delta = kind % 64;
            f.kind = kind < 64 ? SameFrame : SameLocals1;
        } else {
            f.delta = u2At(bytes, at);
            at += 2;
            // A long form carries a two-byte delta. 251 and 247 fold into SameFrame and
            // SameLocals1, so a frame that changed form keeps the same kind, and shortForm tells
            // the two forms apart.
            f.kind = kind == 251 ? SameFrame : kind == 247 ? SameLocals1 : kind;
        }
        offset += f.delta + 1;
        f.offset = offset;
        if (f.kind == SameLocals1)
            type(f);
        // For 252 to 254, kind - 251 locals follow, so 252 reads one. Chop types such as 250 read
        // none, and 255 is left to the loop below.
        for (int t = 251; t < f.kind && f.kind < 255; ++t)
            type(f);
        // A full frame has two counted lists, locals then stack. Each count is kept in types, so a
        // changed count shows up.
        for (int part = 0; part < 2 && f.kind == 255; ++part) {
            const int types = u2At(bytes, at);
            at += 2;
            f.types.append(u2(types));
            for (int t = 0; t < types; ++t)
                type(f);
        }
        frames.append(f);
    }
    return frames;
}

// The repointed class says the same as the original, instruction by instruction: the repointed loads
// load the new constant, every other instruction is what it was, every branch, switch case, handler,
// frame, line, variable range and type annotation names the same instruction, and a same or one-item
// frame takes its short form exactly when its delta fits. Gives how much the code grew.
qint64 checkSameCode(const QByteArray &before, const QByteArray &after, const Fixture &f,
                     const RepointedLoads &r)
{
    const ClassStructure old = ReadClassStructure(before);
    const ClassStructure now = ReadClassStructure(after);
    // QVERIFY and QCOMPARE return from the enclosing function on failure, which only a void
    // function allows. Here and below they therefore run inside a lambda called at once: a failure
    // marks the test failed and leaves only the lambda.
    [&] { QVERIFY2(now.wellFormed, qPrintable(now.problem)); }();
    // -1 differs from every expected growth, so the caller's QCOMPARE fails as well.
    if (!now.wellFormed || now.codeAttributes.size() != old.codeAttributes.size())
        return -1;
    // grown sums the change in code length over all methods. nextLoad walks r.loads in method
    // order, then instruction order.
    qint64 grown = 0;
    qsizetype nextLoad = 0;
    for (qsizetype k = 0; k < old.codeAttributes.size(); ++k) {
        const CodeAttribute &oc = old.codeAttributes[k];
        const CodeAttribute &nc = now.codeAttributes[k];
        grown += nc.codeLength - oc.codeLength;
        const Result<DecodedCode> od = DecodeCode(before.mid(oc.codeOffset, oc.codeLength));
        const Result<DecodedCode> nd = DecodeCode(after.mid(nc.codeOffset, nc.codeLength));
        [&] {
            QVERIFY(od && nd);
            const auto &oi = od.value().instructions;
            const auto &ni = nd.value().instructions;
            QCOMPARE(ni.size(), oi.size());
            const QHash<qint32, int> oldPlace = placesOf(od.value(), oc.codeLength);
            const QHash<qint32, int> newPlace = placesOf(nd.value(), nc.codeLength);
            // True only when both offsets start the same instruction index. The different
            // defaults, -1 and -2, keep two unknown offsets from matching each other.
            const auto same = [&](qint32 oldOffset, qint32 newOffset) {
                return oldPlace.value(oldOffset, -1) >= 0 &&
                       oldPlace.value(oldOffset, -1) == newPlace.value(newOffset, -2);
            };
            for (size_t i = 0; i < oi.size(); ++i) {
                const Instruction &o = oi[i];
                const Instruction &n = ni[i];
                // A requested load must be the next one reported, at its new offset, and must now
                // load the new String. It is widened exactly when it went from ldc to ldc_w, and
                // it stays an ldc only if it was one and the new index is at most 255.
                if (f.loads.contains(LoadSite{oc.method, o.offset})) {
                    QVERIFY(nextLoad < r.loads.size());
                    QCOMPARE(r.loads[nextLoad], (LoadSite{nc.method, n.offset}));
                    QCOMPARE(n.index, r.stringIndex);
                    QCOMPARE(r.widened[nextLoad], o.opcode == OpLdc && n.opcode == OpLdcW);
                    QCOMPARE(n.opcode == OpLdc, o.opcode == OpLdc && r.stringIndex <= 0xFF);
                    ++nextLoad;
                    continue;
                }
                QCOMPARE(n.opcode, o.opcode);
                QCOMPARE(n.wide, o.wide);
                QCOMPARE(n.index, o.index);
                QCOMPARE(n.value, o.value);
                QCOMPARE(n.caseCount, o.caseCount);
                // Branch targets and switch cases are compared by the instruction they reach,
                // since their relative offsets may change.
                if (o.target >= 0)
                    QVERIFY(same(o.target, n.target));
                for (qint32 c = 0; c < o.caseCount; ++c) {
                    const SwitchCase &oldCase = od.value().cases[size_t(o.firstCase + c)];
                    const SwitchCase &newCase = nd.value().cases[size_t(n.firstCase + c)];
                    QCOMPARE(newCase.key, oldCase.key);
                    QVERIFY(same(oldCase.target, newCase.target));
                }
                // An instruction without a target must keep its bytes, operands and all.
                if (o.target < 0)
                    QCOMPARE(after.mid(nc.codeOffset + n.offset, n.length),
                             before.mid(oc.codeOffset + o.offset, o.length));
            }
            // Each exception entry is 8 bytes after the u2 count. Start, end and handler must map
            // to the same instructions, and the catch type at +6 must not change.
            const int handlers = u2At(before, oc.handlersOffset);
            QCOMPARE(u2At(after, nc.handlersOffset), handlers);
            for (int h = 0; h < handlers; ++h) {
                const qsizetype oe = oc.handlersOffset + 2 + 8 * h, ne = nc.handlersOffset + 2 + 8 * h;
                for (int field = 0; field < 6; field += 2)
                    QVERIFY(same(u2At(before, oe + field), u2At(after, ne + field)));
                QCOMPARE(u2At(after, ne + 6), u2At(before, oe + 6));
            }
            // Each instruction field is a u2 holding one instruction offset, such as a line's
            // start pc. The two bytes after it, such as the line number, must not change.
            QCOMPARE(nc.instructionFields.size(), oc.instructionFields.size());
            for (qsizetype i = 0; i < oc.instructionFields.size(); ++i) {
                QVERIFY(same(u2At(before, oc.instructionFields[i]), u2At(after, nc.instructionFields[i])));
                QCOMPARE(after.mid(nc.instructionFields[i] + 2, 2),
                         before.mid(oc.instructionFields[i] + 2, 2));
            }
            QCOMPARE(nc.rangeFields.size(), oc.rangeFields.size());
            // A range field holds a start and a length. Both the start and start + length must
            // map: local 1's range 2 + 6 = 8 must end at the new code length, 9.
            for (qsizetype i = 0; i < oc.rangeFields.size(); ++i) {
                const int oldStart = u2At(before, oc.rangeFields[i]);
                const int newStart = u2At(after, nc.rangeFields[i]);
                QVERIFY(same(oldStart, newStart));
                QVERIFY(same(oldStart + u2At(before, oc.rangeFields[i] + 2),
                             newStart + u2At(after, nc.rangeFields[i] + 2)));
            }
            // Frames must agree in kind, types and mapped offsets. A same or one-item frame must
            // be short exactly when its delta is under 64, so a frame pushed to 64 must go long
            // and none may stay long when the short form fits.
            QCOMPARE(nc.stackMapTables.size(), oc.stackMapTables.size());
            for (qsizetype t = 0; t < oc.stackMapTables.size(); ++t) {
                const QList<ReadFrame> oldFrames = framesOf(before, oc.stackMapTables[t]);
                const QList<ReadFrame> newFrames = framesOf(after, nc.stackMapTables[t]);
                QCOMPARE(newFrames.size(), oldFrames.size());
                for (qsizetype i = 0; i < oldFrames.size(); ++i) {
                    const ReadFrame &o = oldFrames[i];
                    const ReadFrame &n = newFrames[i];
                    QVERIFY(same(o.offset, n.offset));
                    QCOMPARE(n.kind, o.kind);
                    QCOMPARE(n.types, o.types);
                    QCOMPARE(n.uninitialized.size(), o.uninitialized.size());
                    for (qsizetype u = 0; u < o.uninitialized.size(); ++u)
                        QVERIFY(same(o.uninitialized[u], n.uninitialized[u]));
                    if (n.kind == SameFrame || n.kind == SameLocals1)
                        QCOMPARE(n.shortForm, n.delta < 64);
                }
            }
        }();
    }
    // Every reported load must have been matched by a requested one.
    [&] { QCOMPARE(nextLoad, r.loads.size()); }();
    return grown;
}

} // namespace

// The test columns and QFETCH need these list types known to the meta-type system.
Q_DECLARE_METATYPE(QList<LoadSite>)
Q_DECLARE_METATYPE(QList<qsizetype>)

class TestLoadRepoint : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    // Each test slot is paired with its _data slot and runs once per row that slot adds.
    void loadsGetTheirOwnConstant_data();
    void loadsGetTheirOwnConstant();
    void refused_data();
    void refused();
    void restoreRefused_data();
    void restoreRefused();
    void undoneInAnyOrder_data();
    void undoneInAnyOrder();
};

// grown is summed over all methods in the class. widened counts the true entries in r.widened.
void TestLoadRepoint::loadsGetTheirOwnConstant_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("grown");   // bytes the code grew by, in all
    QTest::addColumn<int>("widened"); // loads that became ldc_w

    QTest::newRow("small pool: the ldc keeps its width") << u"small pool"_qs << 0 << 0;
    QTest::newRow("an ldc_w stays one") << u"ldc_w"_qs << 0 << 0;
    QTest::newRow("branches over the load both ways") << u"branches"_qs << 1 << 1;
    QTest::newRow("tableswitch padding shrinks") << u"tableswitch padding shrinks"_qs << 0 << 1;
    // Growth of 4 is one byte for the ldc_w plus three new padding bytes.
    QTest::newRow("tableswitch padding wraps") << u"tableswitch padding wraps"_qs << 4 << 1;
    QTest::newRow("lookupswitch padding wraps") << u"lookupswitch padding wraps"_qs << 4 << 1;
    QTest::newRow("lookupswitch after two loads") << u"lookupswitch after two loads"_qs << 4 << 2;
    QTest::newRow("padding that is not zeros") << u"padding that is not zeros"_qs << 1 << 1;
    QTest::newRow("exception ranges") << u"exception ranges"_qs << 1 << 1;
    QTest::newRow("stack map frames") << u"stack map frames"_qs << 1 << 1;
    QTest::newRow("one-item frame in its long form") << u"one-item frame"_qs << 1 << 1;
    QTest::newRow("line and local variable tables") << u"line and local variable tables"_qs << 1 << 1;
    QTest::newRow("type annotations on instructions") << u"type annotations on instructions"_qs << 1 << 1;
    // One load widens in each method, so the code grows by 2 in all.
    QTest::newRow("two methods, one load kept") << u"two methods, one load kept"_qs << 2 << 2;
    QTest::newRow("annotation value and load") << u"annotation value and load"_qs << 1 << 1;
    // There is no load, so no code changes.
    QTest::newRow("annotation value only") << u"annotation value only"_qs << 0 << 0;
}

void TestLoadRepoint::loadsGetTheirOwnConstant()
{
    QFETCH(QString, fixture);
    QFETCH(int, grown);
    QFETCH(int, widened);

    const Fixture f = fixtures().value(fixture)();
    const ClassStructure before = ReadClassStructure(f.bytes);
    QVERIFY2(before.wellFormed, qPrintable(before.problem));
    // A text whose UTF-8 has more bytes than characters, so the written length and the shift must
    // be counted in bytes.
    const QByteArray newText = QStringLiteral("译文").toUtf8();
    const Result<RepointedLoads> repointed =
        RepointLoads(f.bytes, f.stringIndex, f.loads, f.annotations, newText);
    QVERIFY2(repointed, qPrintable(repointed.reason()));
    const RepointedLoads &r = repointed.value();

    // The two entries at the end of the pool.
    QCOMPARE(r.utf8Index, before.poolCount);
    QCOMPARE(r.stringIndex, before.poolCount + 1);
    QCOMPARE(r.at, before.poolEnd);
    QCOMPARE(r.textOffset, r.at + 3);
    // The Utf8 is a tag, a two-byte length and the text, and the String is a tag and a two-byte
    // index: 6 bytes plus the text, so a 4-byte text gives 10.
    QCOMPARE(r.shift, 6 + newText.size());
    QCOMPARE(r.bytes.mid(r.at, r.shift),
             char(1) + u2(int(newText.size())) + newText + char(8) + u2(r.utf8Index));
    // The pool count sits at byte 8, after magic and version, and grows by 2.
    QCOMPARE(u2At(r.bytes, 8), before.poolCount + 2);
    // Everything between the count and the old end of the pool is unchanged.
    QCOMPARE(r.bytes.first(r.at).sliced(10), f.bytes.first(r.at).sliced(10));

    QCOMPARE(checkSameCode(f.bytes, r.bytes, f, r), qint64(grown));
    QCOMPARE(int(std::count(r.widened.cbegin(), r.widened.cend(), true)), widened);
    QCOMPARE(r.widened.size(), f.loads.size());

    // The annotation values given name the new text; the others keep theirs.
    const ClassStructure after = ReadClassStructure(r.bytes);
    // ReadClassStructure lists annotation values in the same order before and after, so they pair
    // by position.
    QCOMPARE(after.annotationTexts.size(), before.annotationTexts.size());
    for (qsizetype i = 0; i < before.annotationTexts.size(); ++i) {
        const auto [offset, index] = before.annotationTexts[i];
        QCOMPARE(after.annotationTexts[i].second, f.annotations.contains(offset) ? r.utf8Index : index);
    }

    // The inverse gives the original back, also after the new text was changed.
    const Result<RestoredLoads> restored = RestoreLoads(r.bytes, r.stringIndex, f.stringIndex, r.widened);
    QVERIFY2(restored, qPrintable(restored.reason()));
    QCOMPARE(restored.value().bytes, f.bytes);
    // Restoring removes the same span the repoint inserted, at the same place.
    QCOMPARE(restored.value().at, r.at);
    QCOMPARE(restored.value().shift, -r.shift);
    QByteArray changed = r.bytes;
    // textOffset - 2 is the Utf8's length field. Replacing the length and text with 5 and "Other"
    // changes the entry's size, and the restore must still give back the original.
    changed.replace(r.textOffset - 2, 2 + newText.size(), QByteArray(u2(5) + "Other"));
    const Result<RestoredLoads> again = RestoreLoads(changed, r.stringIndex, f.stringIndex, r.widened);
    QVERIFY2(again, qPrintable(again.reason()));
    QCOMPARE(again.value().bytes, f.bytes);
}

void TestLoadRepoint::refused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("stringIndex");
    QTest::addColumn<QList<LoadSite>>("loads");
    QTest::addColumn<QList<qsizetype>>("annotations");
    QTest::addColumn<int>("newTextSize");
    QTest::addColumn<QString>("problem");

    // The expected messages name a method by its name and descriptor.
    const QString run = u"run(I)V"_qs;
    {
        const Fixture f = fixtures().value(u"small pool"_qs)();
        const ClassStructure s = ReadClassStructure(f.bytes);
        // The Utf8 index that the String constant names.
        const int text = s.pool[f.stringIndex].first;
        const qint32 load = f.loads.first().offset;
        // One trailing byte makes the class fail to parse. The message names the offset where the
        // extra byte begins, the old size.
        QTest::newRow("not well-formed")
            << f.bytes + '\0' << f.stringIndex << f.loads << QList<qsizetype>() << 4
            << u"无法解析该class的结构：第%1字节起多出1字节"_qs.arg(f.bytes.size());
        // Passes the Utf8 itself as the string to repoint.
        QTest::newRow("a Utf8 entry") << f.bytes << text << f.loads << QList<qsizetype>() << 4
                                      << u"常量池第%1项不是字符串常量"_qs.arg(text);
        QTest::newRow("nothing to repoint")
            << f.bytes << f.stringIndex << QList<LoadSite>() << QList<qsizetype>() << 4
            << u"没有要改用新字符串常量的加载或注解值"_qs;
        // Crafted adds the text, its String, then the Utf8 and String of "Other", so the other
        // String lies two past. The QCOMPARE below confirms that layout.
        const int other = f.stringIndex + 2; // "Other"
        QCOMPARE(s.pool[other].tag, ConstantTag::String);
        QTest::newRow("a load of another string")
            << f.bytes << other << f.loads << QList<qsizetype>() << 4
            << u"方法%1偏移%2处不是加载常量池第%3项的ldc或ldc_w指令"_qs.arg(run).arg(load).arg(other);
        // load + 1 is the ldc's index byte, not the start of an instruction.
        QTest::newRow("inside an instruction")
            << f.bytes << f.stringIndex << QList<LoadSite>{{0, load + 1}} << QList<qsizetype>() << 4
            << u"方法%1偏移%2处不是加载常量池第%3项的ldc或ldc_w指令"_qs.arg(run).arg(load + 1).arg(
                   f.stringIndex);
        // The class has only method 0.
        QTest::newRow("no such method") << f.bytes << f.stringIndex << QList<LoadSite>{{1, load}}
                                        << QList<qsizetype>() << 4 << u"该class没有第1个方法"_qs;
        QTest::newRow("a load given twice")
            << f.bytes << f.stringIndex << QList<LoadSite>{{0, load}, {0, load}} << QList<qsizetype>() << 4
            << u"方法%1偏移%2处的加载给了两次"_qs.arg(run).arg(load);
        QTest::newRow("an annotation offset that is none")
            << f.bytes << f.stringIndex << f.loads << QList<qsizetype>{s.poolEnd} << 4
            << u"第%1字节处不是注解中常量池第%2项的字符串值"_qs.arg(s.poolEnd).arg(text);
        // A Utf8 length takes two bytes, so 65535 is the most it can hold.
        QTest::newRow("new text of 65536 bytes") << f.bytes << f.stringIndex << f.loads << QList<qsizetype>()
                                                 << 65536 << u"新文本有65536字节，超过65535字节"_qs;
    }
    {
        Crafted c(false);
        // A method with no attributes, so it has no Code attribute.
        c.b.method(c.b.utf8("run"), c.b.utf8("(I)V"));
        QTest::newRow("a method without code") << c.b.build() << c.string << QList<LoadSite>{{0, 0}}
                                               << QList<qsizetype>() << 4 << u"方法%1没有代码"_qs.arg(run);
    }
    {
        Crafted c(false);
        // The code is a single 0xff byte.
        c.method("run", c.b.codeAttribute(QByteArray(1, char(0xff))));
        QTest::newRow("code that does not decode")
            << c.b.build() << c.string << QList<LoadSite>{{0, 0}} << QList<qsizetype>() << 4
            << u"方法%1的代码无法解析：代码在偏移0处不是有效的指令：未知的操作码0xff"_qs.arg(run);
    }
    {
        // 65,535 bytes of code, the most there may be: the widened load makes one more.
        Crafted c(true);
        Assembler a;
        // The ldc (2 bytes), 65532 nops and the return (1 byte) make 65535.
        a.ldc(c.string).nops(65532).op(Return);
        c.method("run", c.b.codeAttribute(a.code(), {}, {}));
        QTest::newRow("code over 65535 bytes")
            << c.b.build() << c.string << QList<LoadSite>{{0, 0}} << QList<qsizetype>() << 4
            << u"方法%1的代码将有65536字节，超过65535字节"_qs.arg(run);
    }
    {
        // The goto reaches 32,767 bytes ahead, as far as it can; the widened load puts its target one
        // byte further.
        Crafted c(true);
        Assembler a;
        // The goto is at 0, the load at 3, the nops at 5 to 32766 and "end" at 32767. 32767 is the
        // largest positive two-byte jump, and widening makes it 32768.
        a.branch(OpGoto, "end").label("load").ldc(c.string).nops(32762).label("end").op(Return);
        QCOMPARE(a.at("end"), 32767);
        c.method("run", c.b.codeAttribute(a.code(), {}, {}));
        QTest::newRow("a branch out of reach")
            << c.b.build() << c.string << QList<LoadSite>{{0, a.at("load")}} << QList<qsizetype>() << 4
            << u"方法%1偏移0处的跳转将超出±32767字节，无法移动其代码"_qs.arg(run);
    }
    {
        // An ldc_w of the entry a String constant appended now would get: built once to learn the
        // pool's size.
        Assembler a;
        // Rebuilds the whole class with the ldc_w naming past and resets a, so a.at("past") comes
        // from the last build. The pool has the same size either way, since past is only an
        // operand.
        const auto build = [&a](int past) {
            Crafted c(false);
            a = Assembler();
            a.ldc(c.string).op(Pop).label("past").ldcW(past).op(Pop).op(Return);
            c.method("run", c.b.codeAttribute(a.code(), {}, {}));
            return c.b.build();
        };
        // The next Utf8 would take poolCount and its String poolCount + 1.
        const int past = ReadClassStructure(build(1)).poolCount + 1;
        // Only the load at 0 is given, yet the refusal names the ldc_w at "past", which loads an
        // entry that does not exist yet.
        QTest::newRow("a load of an entry past the pool")
            << build(past) << Crafted(false).string << QList<LoadSite>{{0, 0}} << QList<qsizetype>() << 4
            << u"方法%1偏移%2处加载的常量池第%3项不存在"_qs.arg(run).arg(a.at("past")).arg(past);
    }
    {
        // The switch moves from 2 to 3: its one byte of padding, not a zero, would go.
        Crafted c(true);
        Assembler a;
        // The ldc is at 0 and the tableswitch at 2, with its one padding byte at 3.
        a.ldc(c.string).tableSwitch("end", 0, {"end"}).label("end").op(Return);
        QByteArray code = a.code();
        // A non-zero padding byte. Moved to 3, the switch needs no padding, so the byte could not
        // be kept.
        code[3] = char(1);
        c.method("run", c.b.codeAttribute(code, {}, {}));
        QTest::newRow("padding that is not zeros changes length")
            << c.b.build() << c.string << QList<LoadSite>{{0, 0}} << QList<qsizetype>() << 4
            << u"方法%1偏移2处的switch的填充字节不为零，无法移动其代码"_qs.arg(run);
    }
    {
        Crafted c(true);
        Assembler a;
        a.label("load").ldc(c.string).op(Pop).label("frame").op(Return);
        // A LongSameFrame at 3 is written long, though a delta of 3 fits the short form.
        c.method("run",
                 c.b.codeAttribute(a.code(), {}, {stackMapTable(c.b, a, {{"frame", LongSameFrame, {}}})}));
        const QByteArray bytes = c.b.build();
        // Adding 8 skips the name, the length and the frame count to reach the frame's first byte,
        // where the message points.
        const qsizetype frame = ReadClassStructure(bytes).codeAttributes.first().stackMapTables.first() + 8;
        QTest::newRow("a frame in the long form where the short one fits")
            << bytes << c.string << QList<LoadSite>{{0, 0}} << QList<qsizetype>() << 4
            << u"方法%1的栈映射帧在第%2字节处未用最短的形式，无法移动其代码"_qs.arg(run).arg(frame);
    }
    {
        Crafted c(true);
        Assembler a;
        a.label("load").ldc(c.string).op(Pop).op(Return);
        c.method("run",
                 c.b.codeAttribute(a.code(), {}, {c.b.attribute("LineNumberTable", u2(1) + u2(1) + u2(7))}));
        const QByteArray bytes = c.b.build();
        const qsizetype field = ReadClassStructure(bytes).codeAttributes.first().instructionFields.first();
        QTest::newRow("a line that starts inside an instruction")
            << bytes << c.string << QList<LoadSite>{{0, 0}} << QList<qsizetype>() << 4
            << u"方法%1的Code属性中第%2字节处的偏移1不在指令的开头"_qs.arg(run).arg(field);
    }
    {
        // 65,534 entries: one more fits, two do not.
        Crafted c(false);
        Assembler a;
        a.ldc(c.string).op(Pop).op(Return);
        c.method("run", c.b.codeAttribute(a.code(), {}, {}));
        while (c.b.poolCount() < 65534 - 4) // build() adds two classes and their names
            c.b.integer(quint32(c.b.poolCount()));
        const QByteArray full = c.b.build();
        QCOMPARE(ReadClassStructure(full).poolCount, 65534);
        // A count of 65534 allows one more entry, which would make 65535, but a repoint needs two.
        QTest::newRow("full pool") << full << c.string << QList<LoadSite>{{0, 0}} << QList<qsizetype>() << 4
                                   << u"常量池已满，无法再加两项"_qs;
    }
}

void TestLoadRepoint::refused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, stringIndex);
    QFETCH(QList<LoadSite>, loads);
    QFETCH(QList<qsizetype>, annotations);
    QFETCH(int, newTextSize);
    QFETCH(QString, problem);

    const Result<RepointedLoads> r =
        RepointLoads(bytes, stringIndex, loads, annotations, QByteArray(newTextSize, 'a'));
    QVERIFY(!r);
    QCOMPARE(r.reason(), problem);
}

void TestLoadRepoint::restoreRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("stringIndex");
    QTest::addColumn<int>("oldStringIndex");
    // restoreRefused turns this count into that many false widened flags.
    QTest::addColumn<int>("loads"); // the loads the repoint recorded, none widened
    QTest::addColumn<QString>("problem");

    const Fixture f = fixtures().value(u"small pool"_qs)();
    // In the small pool nothing widens, so all-false flags match the repoint.
    const Result<RepointedLoads> r = RepointLoads(f.bytes, f.stringIndex, f.loads, {}, "A");
    QVERIFY(r);
    const int added = r.value().stringIndex;
    // An empty problem marks a row that must succeed.
    QTest::newRow("restored") << r.value().bytes << added << f.stringIndex << 1 << QString();
    QTest::newRow("a Utf8 entry") << r.value().bytes << 1 << f.stringIndex << 1
                                  << u"常量池第1项不是改用新字符串常量时加的项，无法改回"_qs;
    // An old index equal to the new one is refused; the old constant must come before the new one.
    QTest::newRow("the old constant after the new one")
        << r.value().bytes << added << added << 1 << u"常量池第%1项在第%1项之后，无法改回"_qs.arg(added);
    QTest::newRow("an old constant that is none")
        << r.value().bytes << added << 1 << 1 << u"常量池第1项不是字符串常量"_qs;
    // Two flags are given where only one load of the new constant exists.
    QTest::newRow("another count of loads") << r.value().bytes << added << f.stringIndex << 2
                                            << u"常量池第%1项有1处加载，与改用时的2处不符"_qs.arg(added);
    QTest::newRow("not well-formed") << r.value().bytes + '\0' << added << f.stringIndex << 1
                                     << u"无法解析该class的结构：第%1字节起多出1字节"_qs.arg(
                                            r.value().bytes.size());
    // A text and its String constant as a repoint appends them, but names follow them in the pool.
    ClassBuilder b;
    const int old = b.string(b.utf8("Old"));
    const int text = b.string(b.utf8("Text"));
    QTest::newRow("names after the entries")
        << b.build() << text << old << 0
        << u"常量池第%1项之后的第%2项不是新加的文本或字符串常量，无法改回"_qs.arg(text).arg(text + 1);
}

void TestLoadRepoint::restoreRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, stringIndex);
    QFETCH(int, oldStringIndex);
    QFETCH(int, loads);
    QFETCH(QString, problem);

    // The flags are all false, and their count comes from the row.
    const Result<RestoredLoads> r =
        RestoreLoads(bytes, stringIndex, oldStringIndex, QList<bool>(loads, false));
    // On success reason() must be empty and ok() true; on failure reason() must be the exact
    // message.
    QCOMPARE(r.reason(), problem);
    QCOMPARE(r.ok(), problem.isEmpty());
}

void TestLoadRepoint::undoneInAnyOrder_data()
{
    // Each edit's undo must leave the class as if that edit had never been made.
    QTest::addColumn<QStringList>("edits"); // A and B repoint the first load of their text, S splits
    QTest::addColumn<QStringList>("undos");
    QTest::addColumn<bool>("crowded");

    // 2 pool sizes × 2 edit orders × 6 undo orders make 24 rows.
    for (const bool crowded : {false, true}) {
        for (const QStringList &edits :
             {QStringList{u"A"_qs, u"S"_qs, u"B"_qs}, QStringList{u"S"_qs, u"A"_qs, u"B"_qs}}) {
            QStringList undos = {u"A"_qs, u"B"_qs, u"S"_qs};
            // undos starts sorted, so next_permutation visits all six orders before it returns
            // false.
            do {
                QTest::addRow("%s: %s, undone %s", crowded ? "crowded pool" : "small pool",
                              qPrintable(edits.join(u',')), qPrintable(undos.join(u',')))
                    << edits << undos << crowded;
            } while (std::next_permutation(undos.begin(), undos.end()));
        }
    }
}

void TestLoadRepoint::undoneInAnyOrder()
{
    QFETCH(QStringList, edits);
    QFETCH(QStringList, undos);
    QFETCH(bool, crowded);

    // "A" and "B" are each loaded twice; "A" is also an annotation value; "Shared" is both a method's
    // name and a text the code loads.
    Crafted c(false);
    const int aText = c.b.utf8("A");
    const int a = c.b.string(aText);
    const int bString = c.b.string(c.b.utf8("B"));
    const int sharedName = c.b.utf8("Shared");
    const int shared = c.b.string(sharedName);
    // Crowding after these entries keeps a, bString and shared small while appended entries go
    // past 255, so a repointed ldc must widen.
    if (crowded)
        c.crowd();
    Assembler code;
    // Two ldc of each text sit on two paths, split by the ifeq and the tableswitch. The first load
    // of A and of B comes before the switch, so widening it moves the switch.
    code.op(Iload0).branch(Ifeq, "second").ldc(a).op(Pop).ldc(bString).op(Pop).ldc(shared).op(Pop);
    code.op(Iload0).tableSwitch("end", 0, {"second", "end"});
    code.label("second").ldc(bString).op(Pop).ldc(a).op(Pop).label("end").op(Return);
    const QByteArray frames = stackMapTable(c.b, code, {{"second", SameFrame, {}}, {"end", SameFrame, {}}});
    // The method's name is sharedName, so that one Utf8 serves as both a name and the loaded
    // String's text.
    c.b.method(sharedName, c.b.utf8("(I)V"), {c.b.codeAttribute(code.code(), {}, {frames})});
    c.b.classAttribute(classAnnotation(c.b, aText));
    const QByteArray original = c.b.build();
    const ClassStructure s = ReadClassStructure(original);
    QVERIFY2(s.wellFormed, qPrintable(s.problem));

    // An edit as the class model keeps it: the entry it appended (a repoint: its String constant) and
    // what its undo needs.
    struct Kept {
        int index = 0;
        int old = 0;
        QList<bool> widened;
    };
    QHash<QString, Kept> kept;
    const auto apply = [&](const QByteArray &bytes, const QString &edit,
                           QHash<QString, Kept> *keep) -> QByteArray {
        if (edit == u"S") {
            // The split takes sharedName and a new text. newIndex is the entry it appended, which
            // JoinSplitEntry later takes together with sharedName.
            const PoolEdit split = SplitSharedEntry(bytes, sharedName, "译S");
            if (keep)
                keep->insert(edit, {split.newIndex, sharedName, {}});
            return split.bytes;
        }
        const int string = edit == u"A" ? a : bString;
        // Finds the first load of the string in the class as it stands now, since earlier edits
        // may have moved the code. first.method < 0 marks that no load is kept yet.
        const ClassStructure now = ReadClassStructure(bytes);
        LoadSite first;
        for (const StringLoad &load : StringLoadsFrom(bytes, now, string)) {
            if (load.stringIndex == string && first.method < 0)
                first = {load.method, load.offset};
        }
        // Only A also repoints the annotation values that name its Utf8.
        const QList<qsizetype> annotations =
            edit == u"A" ? annotationValuesOf(bytes, now.pool[string].first) : QList<qsizetype>();
        const Result<RepointedLoads> r =
            RepointLoads(bytes, string, {first}, annotations, (u"译" + edit).toUtf8());
        // Returns empty bytes on refusal, which the QVERIFY after each apply catches.
        if (!r) {
            qWarning("%s: %s", qPrintable(edit), qPrintable(r.reason()));
            return {};
        }
        if (keep)
            keep->insert(edit, {r.value().stringIndex, string, r.value().widened});
        return r.value().bytes;
    };

    QByteArray bytes = original;
    for (const QString &edit : std::as_const(edits)) {
        bytes = apply(bytes, edit, &kept);
        QVERIFY2(!bytes.isEmpty(), qPrintable(edit));
    }
    QStringList remaining = edits;
    for (const QString &undo : std::as_const(undos)) {
        // take removes the edit's entry, so the index shift below skips it.
        const Kept k = kept.take(undo);
        int removed = 0, at = 0;
        if (undo == u"S") {
            // A join removes one entry, at k.index.
            const PoolEdit join = JoinSplitEntry(bytes, k.index, k.old);
            QVERIFY2(join.ok(), qPrintable(join.problem));
            bytes = join.bytes;
            removed = 1;
            at = k.index;
        } else {
            const Result<RestoredLoads> restored = RestoreLoads(bytes, k.index, k.old, k.widened);
            QVERIFY2(restored, qPrintable(restored.reason()));
            bytes = restored.value().bytes;
            removed = 2;
            // A repoint appended the Utf8, then the String, so its two entries start one before
            // the String.
            at = k.index - 1;
        }
        // Entries after the removed ones move down. Example: with A's entries at 300 and 301 and
        // B's String at 303, undoing A leaves B's at 301. The old indices name original entries
        // and never move.
        for (Kept &other : kept) {
            if (other.index > at)
                other.index -= removed;
        }
        // The class is what the remaining edits alone, in their order, would have made.
        remaining.removeOne(undo);
        // Rebuilds from the original with only the remaining edits, in their first order, as the
        // bytes the undo must match.
        QByteArray expected = original;
        for (const QString &edit : std::as_const(remaining))
            expected = apply(expected, edit, nullptr);
        QCOMPARE(bytes, expected);
    }
    // Once every edit is undone, the class is the original byte for byte.
    QCOMPARE(bytes, original);
}

// Runs the tests with only a core application object, with no GUI.
QTEST_GUILESS_MAIN(TestLoadRepoint)
#include "tst_load_repoint.moc"
