/*
 * Points chosen ldc/ldc_w loads and annotation string values of one String constant at a new Utf8
 * + String pair appended to the constant pool, and can undo that. ReadClassStructure supplies the
 * offsets of pool entries, Code attributes, and the fields that hold code offsets. Rewrite
 * collects in-place field writes and range replacements against the original bytes and assembles
 * the new class once at the end. When a load changes between ldc and ldc_w, the code's length
 * changes, so CodeRewrite lays the code out again and moves branches, switches, exception tables,
 * offset fields and the StackMapTable to match. RepointLoads records which loads it widened so
 * that RestoreLoads can narrow them back.
 */
#include "classfile/LoadRepoint.h"

#include "classfile/Instructions.h"
#include "classfile/StringUses.h"

#include <algorithm>
#include <vector>

namespace orvane
{
namespace
{

// constant_pool_count follows the magic and the two version numbers.
constexpr qsizetype kPoolCountOffset = 8;
// A constant_pool_count is a u2, so appending two entries must leave it at most this.
constexpr int kMaxPoolCount = 65535;
constexpr qint64 kMaxCodeLength = 65535;
// A same_frame or same_locals_1_stack_item_frame carries an offset delta up to this in its type byte.
constexpr int kMaxShortDelta = 63;

int u1At(QByteArrayView bytes, qsizetype at)
{
    return quint8(bytes[at]);
}

int u2At(QByteArrayView bytes, qsizetype at)
{
    return quint8(bytes[at]) << 8 | quint8(bytes[at + 1]);
}

// Big-endian signed read; it also reads u4 lengths, which callers reinterpret through quint32.
qint32 s4At(QByteArrayView bytes, qsizetype at)
{
    return qint32(quint32(u2At(bytes, at)) << 16 | quint32(u2At(bytes, at + 2)));
}

void appendU2(QByteArray &out, int value)
{
    out.append(char((value >> 8) & 0xFF));
    out.append(char(value & 0xFF));
}

// Takes the low 32 bits, so a negative jump such as -5 is written as FF FF FF FB.
void appendS4(QByteArray &out, qint64 value)
{
    const quint32 bits = quint32(value);
    appendU2(out, int(bits >> 16));
    appendU2(out, int(bits & 0xFFFF));
}

// The class as its old bytes with fields changed in place and ranges replaced. Every offset the reader
// gave stays an offset into these bytes until the end, when the new class is put together in one pass.
class Rewrite
{
  public:
    // Writes go to this copy, so every offset from ReadClassStructure stays valid until result().
    explicit Rewrite(QByteArrayView bytes) : patched_(bytes.toByteArray()) {}

    void setU1(qsizetype at, int value) { patched_[at] = char(value & 0xFF); }
    void setU2(qsizetype at, int value)
    {
        patched_[at] = char((value >> 8) & 0xFF);
        patched_[at + 1] = char(value & 0xFF);
    }
    void setU4(qsizetype at, quint32 value)
    {
        setU2(at, int(value >> 16));
        setU2(at + 2, int(value & 0xFFFF));
    }
    // Ranges never overlap, and no field set in place lies inside one.
    void replace(qsizetype from, qsizetype to, QByteArray with)
    {
        splices_.push_back({from, to, std::move(with)});
    }

    // Sorts the splices by start, sizes the output, then copies the untouched stretches and the
    // replacements alternately. Example: 10 bytes with an insert of 5 bytes at [4,4) give 15
    // bytes, the old 4..9 following the new ones.
    QByteArray result()
    {
        std::sort(splices_.begin(), splices_.end(),
                  [](const Splice &a, const Splice &b) { return a.from < b.from; });
        qsizetype size = patched_.size();
        for (const Splice &s : splices_)
            size += s.with.size() - (s.to - s.from);
        QByteArray out;
        out.reserve(size);
        qsizetype at = 0;
        for (const Splice &s : splices_) {
            out.append(QByteArrayView(patched_).sliced(at, s.from - at));
            out.append(s.with);
            at = s.to;
        }
        out.append(QByteArrayView(patched_).sliced(at));
        return out;
    }

  private:
    // A half-open range [from, to) of the patched bytes; from == to inserts without removing
    // anything.
    struct Splice {
        qsizetype from = 0;
        qsizetype to = 0;
        QByteArray with;
    };
    QByteArray patched_;
    std::vector<Splice> splices_;
};

// One load of a method's code as it is to be written.
struct LoadChange {
    qint32 offset = 0; // of the instruction, as the code stands
    int index = 0;     // the String constant it loads
    bool wide = false; // written as ldc_w
};

// Covers if* through jsr (0x99–0xa8) and ifnull/ifnonnull. These have 16-bit offsets; goto_w and
// jsr_w are handled apart.
bool isBranch2(const Instruction &in)
{
    return !in.wide && ((in.opcode >= 0x99 && in.opcode <= OpJsr) || in.opcode == 0xc6 || in.opcode == 0xc7);
}

bool isSwitch(const Instruction &in)
{
    return in.opcode == OpTableSwitch || in.opcode == OpLookupSwitch;
}

// The length of a switch at `offset`: its operands begin at the next multiple of four.
qint64 switchLength(const Instruction &in, qint64 offset)
{
    // Example: at offset 5 the padding is 2, at 7 it is 0, at 4 it is 3. A tableswitch with 3
    // cases at 5 is 1 + 2 + 12 + 12 = 27 bytes long. Callers pass the new offset, not the old one.
    const qint64 padding = 3 - offset % 4;
    return 1 + padding +
           (in.opcode == OpTableSwitch ? 12 + 4 * qint64(in.caseCount) : 8 + 8 * qint64(in.caseCount));
}

// Rewrites the code of one Code attribute with `changes` (in code order, each at an ldc or ldc_w of
// `decoded`). When a length changes, everything that holds an offset in the code is moved with it.
// Gives the new offset of each change.
class CodeRewrite
{
  public:
    // Holds only references, so `out`, the bytes, the structure and `decoded` must outlive the
    // object.
    CodeRewrite(Rewrite &out, QByteArrayView bytes, const ClassStructure &s, const CodeAttribute &code,
                const DecodedCode &decoded)
        : out_(out), bytes_(bytes), s_(s), code_(code), decoded_(decoded)
    {
    }

    Result<std::vector<qint32>> apply(const std::vector<LoadChange> &changes);

  private:
    Failure failure(const QString &why) const
    {
        return Failure{QStringLiteral("方法%1%2").arg(MethodLabel(bytes_, s_, code_.method), why)};
    }
    Failure notAtInstruction(qsizetype field, qint64 offset) const
    {
        return failure(QStringLiteral("的Code属性中第%1字节处的偏移%2不在指令的开头").arg(field).arg(offset));
    }
    // The new offset of the instruction at `old`; -1 when none starts there. `end`: the end of the code
    // counts as well.
    qint32 moved(qint64 old, bool end = false) const
    {
        // Offsets past the code, or at its end when `end` is false, give -1. map_ gives -1 for any
        // offset inside an instruction.
        if (old < 0 || old > code_.codeLength || (old == code_.codeLength && !end))
            return -1;
        return map_[size_t(old)];
    }
    Result<QByteArray> newCode(const std::vector<int> &changeOf,
                               const std::vector<LoadChange> &changes) const;
    Outcome moveTables();
    // Rebuilds the frames with their offsets moved; what that added to the attribute's length.
    Result<qint64> moveStackMapTable(qsizetype attribute);

    Rewrite &out_;
    QByteArrayView bytes_;
    const ClassStructure &s_;
    const CodeAttribute &code_;
    const DecodedCode &decoded_;
    std::vector<qint32> starts_; // the new offset of each instruction, and of the end
    std::vector<qint32> map_;    // old offset → new offset, -1 inside an instruction
};

// Matches changes to instructions, lays out the new offsets, and either patches operands in place
// when no length changed or rebuilds the code and every table that refers to it.
Result<std::vector<qint32>> CodeRewrite::apply(const std::vector<LoadChange> &changes)
{
    const std::vector<Instruction> &ins = decoded_.instructions;
    std::vector<int> changeOf(ins.size(), -1);
    size_t next = 0;
    // Relies on `changes` being in code order and each at an instruction start. The assert only
    // checks this in debug builds.
    for (size_t i = 0; i < ins.size() && next < changes.size(); ++i) {
        if (ins[i].offset == changes[next].offset)
            changeOf[i] = int(next++);
    }
    Q_ASSERT(next == changes.size());

    // The switches' padding depends on their own offset only, so one pass from the front lays the
    // code out; a branch that no longer reaches is refused rather than widened, so nothing after
    // it has to be laid out again.
    starts_.resize(ins.size() + 1);
    qint64 at = 0;
    bool lengthsChanged = false;
    for (size_t i = 0; i < ins.size(); ++i) {
        // Clamped so the qint32 stays meaningful while the code overflows; the size is refused
        // just after the loop.
        starts_[i] = qint32(std::min(at, kMaxCodeLength + 1));
        qint64 length = ins[i].length;
        // A rewritten load is 2 bytes as ldc and 3 as ldc_w.
        if (changeOf[i] >= 0)
            length = changes[size_t(changeOf[i])].wide ? 3 : 2;
        else if (isSwitch(ins[i]))
            length = switchLength(ins[i], at);
        lengthsChanged = lengthsChanged || length != ins[i].length;
        at += length;
    }
    starts_[ins.size()] = qint32(std::min(at, kMaxCodeLength + 1));
    if (at > kMaxCodeLength)
        return failure(QStringLiteral("的代码将有%1字节，超过65535字节").arg(at));

    std::vector<qint32> offsets;
    offsets.reserve(changes.size());
    for (size_t i = 0; i < ins.size(); ++i) {
        if (changeOf[i] >= 0)
            offsets.push_back(starts_[i]);
    }
    // Every length is unchanged, so each changed load keeps its opcode and offset, and only the
    // index byte or bytes after the opcode are overwritten.
    if (!lengthsChanged) {
        for (const LoadChange &change : changes) {
            const qsizetype operand = code_.codeOffset + change.offset + 1;
            if (change.wide)
                out_.setU2(operand, change.index);
            else
                out_.setU1(operand, change.index);
        }
        return offsets;
    }

    // One slot past the code, so an end_pc or a range end at the code's end maps as well.
    map_.assign(size_t(code_.codeLength) + 1, -1);
    for (size_t i = 0; i < ins.size(); ++i)
        map_[size_t(ins[i].offset)] = starts_[i];
    map_[size_t(code_.codeLength)] = starts_[ins.size()];

    Result<QByteArray> code = newCode(changeOf, changes);
    if (!code)
        return code.failure();
    if (const Outcome tables = moveTables(); !tables)
        return tables.failure();
    // The JVM refuses a second StackMapTable, so a class with two cannot be running as it is.
    if (code_.stackMapTables.size() > 1)
        return failure(QStringLiteral("有多个StackMapTable属性"));
    qint64 grown = code.value().size() - code_.codeLength;
    if (!code_.stackMapTables.isEmpty()) {
        const Result<qint64> frames = moveStackMapTable(code_.stackMapTables.first());
        if (!frames)
            return frames.failure();
        grown += frames.value();
    }
    // The Code attribute's length grows by the change in code size plus the frames' growth. The
    // new code_length sits in the four bytes before the code, outside the replaced range.
    out_.setU4(code_.offset + 2, quint32(qint64(quint32(s4At(bytes_, code_.offset + 2))) + grown));
    out_.setU4(code_.codeOffset - 4, quint32(code.value().size()));
    out_.replace(code_.codeOffset, code_.codeOffset + code_.codeLength, std::move(code.value()));
    return offsets;
}

// Writes each instruction at starts_[i]. Every offset inside the code is recomputed through map_,
// and every other instruction is copied as it stood.
Result<QByteArray> CodeRewrite::newCode(const std::vector<int> &changeOf,
                                        const std::vector<LoadChange> &changes) const
{
    const std::vector<Instruction> &ins = decoded_.instructions;
    const QByteArrayView old = bytes_.sliced(code_.codeOffset, code_.codeLength);
    QByteArray code;
    code.reserve(starts_.back());
    for (size_t i = 0; i < ins.size(); ++i) {
        const Instruction &in = ins[i];
        const qint64 at = starts_[i];
        if (changeOf[i] >= 0) {
            const LoadChange &change = changes[size_t(changeOf[i])];
            code.append(char(change.wide ? OpLdcW : OpLdc));
            if (change.wide)
                appendU2(code, change.index);
            else
                code.append(char(change.index));
        } else if (isSwitch(in)) {
            code.append(char(in.opcode));
            // The old operand position, used to find the old padding bytes.
            const qint64 operands = (qint64(in.offset) + 4) & ~qint64(3);
            // Classes from Java 7 on may pad with any bytes. Padding of the same length is kept as it
            // is; padding that changes length is written as zeros, which only gives the original back
            // when it was zeros.
            const QByteArrayView padding = old.sliced(in.offset + 1, operands - in.offset - 1);
            // Padding at the new position: a move from 5 to 6 takes it from 2 to 1 byte.
            const qint64 newPadding = 3 - at % 4;
            if (newPadding == padding.size()) {
                code.append(padding);
            } else if (padding.count('\0') != padding.size()) {
                return failure(
                    QStringLiteral("偏移%1处的switch的填充字节不为零，无法移动其代码").arg(in.offset));
            } else {
                code.append(QByteArray(newPadding, '\0'));
            }
            // Relative to the switch's new start. DecodeCode made every target an instruction
            // start, so map_ never gives -1 here.
            appendS4(code, map_[size_t(in.target)] - at);
            if (in.opcode == OpTableSwitch) {
                code.append(old.sliced(operands + 4, 8)); // low and high
            } else {
                // npairs is rewritten from caseCount, which DecodeCode read from it.
                appendS4(code, in.caseCount);
            }
            for (qint32 k = 0; k < in.caseCount; ++k) {
                const SwitchCase &c = decoded_.cases[size_t(in.firstCase + k)];
                if (in.opcode == OpLookupSwitch)
                    appendS4(code, c.key);
                appendS4(code, map_[size_t(c.target)] - at);
            }
        } else if (isBranch2(in)) {
            // Example: a branch moved to 10 whose target moved to 41 gets 31, which must still fit
            // 16 bits.
            const qint64 jump = map_[size_t(in.target)] - at;
            if (jump < -32768 || jump > 32767)
                return failure(
                    QStringLiteral("偏移%1处的跳转将超出±32767字节，无法移动其代码").arg(in.offset));
            code.append(char(in.opcode));
            appendU2(code, int(jump));
        } else if (!in.wide && (in.opcode == OpGotoW || in.opcode == OpJsrW)) {
            code.append(char(in.opcode));
            appendS4(code, map_[size_t(in.target)] - at);
        } else {
            // Everything else is copied, wide forms and loads not being changed included; their
            // operands hold no code offsets.
            code.append(old.sliced(in.offset, in.length));
        }
    }
    return code;
}

// Moves each exception-table entry, each field that holds one instruction offset, and each
// start-and-length range, writing the new values in place. Any old value that is not an
// instruction start, or the code end where that is allowed, is refused with the field's byte
// position.
Outcome CodeRewrite::moveTables()
{
    const int handlers = u2At(bytes_, code_.handlersOffset);
    for (int k = 0; k < handlers; ++k) {
        const qsizetype entry = code_.handlersOffset + 2 + 8 * qsizetype(k);
        const qint32 start = moved(u2At(bytes_, entry));
        // end_pc is exclusive, so it may equal the code length.
        const qint32 end = moved(u2At(bytes_, entry + 2), true);
        const qint32 handler = moved(u2At(bytes_, entry + 4));
        if (start < 0)
            return notAtInstruction(entry, u2At(bytes_, entry));
        if (end < 0)
            return notAtInstruction(entry + 2, u2At(bytes_, entry + 2));
        if (handler < 0)
            return notAtInstruction(entry + 4, u2At(bytes_, entry + 4));
        out_.setU2(entry, start);
        out_.setU2(entry + 2, end);
        out_.setU2(entry + 4, handler);
    }
    for (const qsizetype field : code_.instructionFields) {
        const qint32 offset = moved(u2At(bytes_, field));
        if (offset < 0)
            return notAtInstruction(field, u2At(bytes_, field));
        out_.setU2(field, offset);
    }
    // A range may begin where the code ends, with length 0: the JVM leaves that to the debugger.
    for (const qsizetype field : code_.rangeFields) {
        const int oldStart = u2At(bytes_, field);
        const qint32 start = moved(oldStart, true);
        const qint32 end = moved(qint64(oldStart) + u2At(bytes_, field + 2), true);
        if (start < 0)
            return notAtInstruction(field, oldStart);
        if (end < 0)
            return notAtInstruction(field + 2, qint64(oldStart) + u2At(bytes_, field + 2));
        out_.setU2(field, start);
        // Lengths are recomputed from the new ends. Example: start 4 and length 10 moved to start
        // 5 and end 16 give length 11.
        out_.setU2(field + 2, end - start);
    }
    return {};
}

// Reads the frames with bounded readers that set `cut` and return 0 instead of reading past the
// attribute, so a short attribute is only reported once, after the loop. It writes new frames with
// moved offset deltas and returns how much longer they are.
Result<qint64> CodeRewrite::moveStackMapTable(qsizetype attribute)
{
    const qsizetype contentStart = attribute + 6;
    const qsizetype contentEnd = contentStart + qsizetype(quint32(s4At(bytes_, attribute + 2)));
    qsizetype at = contentStart;
    bool cut = false;
    const auto u1 = [&]() {
        if (at + 1 > contentEnd) {
            cut = true;
            return 0;
        }
        return u1At(bytes_, at++);
    };
    const auto u2 = [&]() {
        if (at + 2 > contentEnd) {
            cut = true;
            return 0;
        }
        at += 2;
        return u2At(bytes_, at - 2);
    };
    QByteArray frames;
    // A verification type, with the offset of an uninitialized object's `new` moved.
    const auto type = [&]() -> Outcome {
        const qsizetype field = at;
        const int tag = u1();
        frames.append(char(tag));
        // Tag 7 (Object) carries a pool index that is kept as it is, tag 8 (Uninitialized) carries
        // a code offset that is moved, and tags 0–6 carry nothing.
        if (tag == 7) {
            appendU2(frames, u2());
        } else if (tag == 8) {
            const int old = u2();
            const qint32 offset = moved(old);
            if (offset < 0 && !cut)
                return notAtInstruction(field + 1, old);
            appendU2(frames, offset);
        } else if (tag > 8) {
            return failure(QStringLiteral("的栈映射帧中第%1字节处的验证类型%2未知").arg(field).arg(tag));
        }
        return {};
    };

    const int count = u2();
    appendU2(frames, count);
    // Starting from -1 makes the rule offset = previous + delta + 1 give the first frame's offset
    // as its delta: delta 3 gives 3.
    qint64 oldOffset = -1;
    qint32 newOffset = -1;
    for (int k = 0; k < count && !cut; ++k) {
        const qsizetype frame = at;
        const int kind = u1();
        int delta = 0;
        if (kind < 128) {
            // same_frame (0–63) holds the delta itself; same_locals_1_stack_item (64–127) holds 64
            // plus it.
            delta = kind < 64 ? kind : kind - 64;
        } else if (kind >= 247) {
            delta = u2();
            // Written long though it would fit short: such a frame could not be told from one this edit
            // lengthened, so the inverse could not give it back as it was.
            if ((kind == 247 || kind == 251) && delta <= kMaxShortDelta && !cut)
                return failure(
                    QStringLiteral("的栈映射帧在第%1字节处未用最短的形式，无法移动其代码").arg(frame));
        } else {
            // Types 128–246 are reserved.
            return failure(QStringLiteral("的栈映射帧在第%1字节处的类型%2未知").arg(frame).arg(kind));
        }
        oldOffset += qint64(delta) + 1;
        const qint32 offset = moved(oldOffset);
        if (offset < 0 && !cut)
            return notAtInstruction(frame, oldOffset);
        const int newDelta = offset - newOffset - 1;
        newOffset = offset;
        // same covers 0–63 and same_frame_extended (251); sameLocals1 covers 64–127 and its
        // extended form (247).
        const bool same = kind < 64 || kind == 251;
        const bool sameLocals1 = (kind >= 64 && kind < 128) || kind == 247;
        if (same || sameLocals1) {
            // Each frame is written in its shortest form: a newDelta of 70 becomes 251 followed by
            // u2 70, and 5 becomes the single byte 5.
            if (newDelta <= kMaxShortDelta) {
                frames.append(char(same ? newDelta : 64 + newDelta));
            } else {
                frames.append(char(same ? 251 : 247));
                appendU2(frames, newDelta);
            }
            if (sameLocals1) {
                if (const Outcome t = type(); !t)
                    return t.failure();
            }
            continue;
        }
        // chop, append and full frames keep their type byte; only the delta changes.
        frames.append(char(kind));
        appendU2(frames, newDelta);
        if (kind >= 252 && kind <= 254) { // append_frame
            // An append_frame of type k adds k - 251 locals: 252 adds one and 254 adds three.
            for (int t = 251; t < kind && !cut; ++t) {
                if (const Outcome o = type(); !o)
                    return o.failure();
            }
        } else if (kind == 255) { // full_frame: the locals, then the stack
            for (int part = 0; part < 2 && !cut; ++part) {
                const int types = u2();
                appendU2(frames, types);
                for (int t = 0; t < types && !cut; ++t) {
                    if (const Outcome o = type(); !o)
                        return o.failure();
                }
            }
        }
    }
    // The frames must use exactly the attribute's declared length.
    if (cut || at != contentEnd)
        return failure(QStringLiteral("的StackMapTable属性长度与内容不符"));
    const qint64 grown = frames.size() - (contentEnd - contentStart);
    out_.setU4(attribute + 2, quint32(frames.size()));
    out_.replace(contentStart, contentEnd, std::move(frames));
    return grown;
}

Failure unreadable(const ClassStructure &s)
{
    return Failure{QStringLiteral("无法解析该class的结构：") + s.problem};
}

// Checks the range first, so out-of-range indices from code give false instead of indexing the
// pool.
bool isString(const ClassStructure &s, int index)
{
    return index > 0 && index < s.pool.size() && s.pool[index].tag == ConstantTag::String;
}

// An entry that a repoint or a split appended: a text no structure names, or a String constant only
// the code loads. Removing an entry before it renumbers it, and nothing else may need renumbering.
bool appendedEntry(const ClassStructure &s, int index)
{
    const ConstantEntry &e = s.pool[index];
    return (e.tag == ConstantTag::Utf8 && !(e.uses & UsedAsName)) ||
           (e.tag == ConstantTag::String && !(e.uses & NamedOutsideCode));
}

QByteArrayView codeOf(QByteArrayView bytes, const CodeAttribute &code)
{
    return bytes.sliced(code.codeOffset, code.codeLength);
}

// The loads of String constants from `from` on, by Code attribute.
struct CodeLoads {
    int code = 0; // index into ClassStructure::codeAttributes
    DecodedCode decoded;
    QList<StringLoad> loads;
};

// Code attributes whose code does not decode are skipped. Only attributes with at least one load
// of a String constant at index `from` or later are kept, together with their decoded code.
std::vector<CodeLoads> stringLoadsByCode(QByteArrayView bytes, const ClassStructure &s, int from)
{
    std::vector<CodeLoads> found;
    for (qsizetype k = 0; k < s.codeAttributes.size(); ++k) {
        const CodeAttribute &code = s.codeAttributes[k];
        Result<DecodedCode> decoded = DecodeCode(codeOf(bytes, code));
        if (!decoded)
            continue;
        CodeLoads here{int(k), std::move(decoded.value()), {}};
        for (const Instruction &in : here.decoded.instructions) {
            if ((in.opcode == OpLdc || in.opcode == OpLdcW) && in.index >= from && isString(s, in.index))
                here.loads.append(
                    {code.method, in.offset, code.codeOffset + in.offset + 1, in.index, in.opcode == OpLdcW});
        }
        if (!here.loads.isEmpty())
            found.push_back(std::move(here));
    }
    return found;
}

} // namespace

// A class that is not well-formed gives no loads rather than a failure.
QList<StringLoad> StringLoadsFrom(QByteArrayView bytes, const ClassStructure &structure, int from)
{
    QList<StringLoad> loads;
    if (!structure.wellFormed)
        return loads;
    for (const CodeLoads &code : stringLoadsByCode(bytes, structure, from))
        loads.append(code.loads);
    return loads;
}

// Checks every input before anything is written, appends the new pair after the last pool entry,
// points the chosen annotation values at the new text, then rewrites each method's chosen loads.
// The returned offsets are the loads' new offsets.
Result<RepointedLoads> RepointLoads(QByteArrayView classBytes, int stringIndex, const QList<LoadSite> &loads,
                                    const QList<qsizetype> &annotationOffsets, QByteArrayView newText)
{
    const ClassStructure s = ReadClassStructure(classBytes);
    if (!s.wellFormed)
        return unreadable(s);
    if (!isString(s, stringIndex))
        return Failure{QStringLiteral("常量池第%1项不是字符串常量").arg(stringIndex)};
    if (loads.isEmpty() && annotationOffsets.isEmpty())
        return Failure{QStringLiteral("没有要改用新字符串常量的加载或注解值")};
    if (newText.size() > 0xFFFF)
        return Failure{QStringLiteral("新文本有%1字节，超过65535字节").arg(newText.size())};
    // poolCount is one more than the last index, so this keeps the new count at most 65535.
    if (s.poolCount + 2 > kMaxPoolCount)
        return Failure{QStringLiteral("常量池已满，无法再加两项")};
    // A load of an entry past the pool would load the ones appended here, and the inverse could not
    // tell it from the loads it has to point back.
    for (const CodeAttribute &code : s.codeAttributes) {
        const Result<DecodedCode> decoded = DecodeCode(codeOf(classBytes, code));
        if (!decoded)
            continue;
        for (const Instruction &in : decoded.value().instructions) {
            if ((in.opcode == OpLdc || in.opcode == OpLdcW) && in.index >= s.poolCount)
                return Failure{QStringLiteral("方法%1偏移%2处加载的常量池第%3项不存在")
                                   .arg(MethodLabel(classBytes, s, code.method))
                                   .arg(in.offset)
                                   .arg(in.index)};
        }
    }
    // Annotation values must name this same Utf8 entry to count as values of the constant.
    const int oldUtf8 = s.pool[stringIndex].first;
    QList<qsizetype> annotations = annotationOffsets;
    // Sorted so a repeated offset sits next to its twin and is refused.
    std::sort(annotations.begin(), annotations.end());
    for (qsizetype k = 0; k < annotations.size(); ++k) {
        const qsizetype offset = annotations[k];
        const bool names = std::find(s.annotationTexts.cbegin(), s.annotationTexts.cend(),
                                     std::pair<qsizetype, int>(offset, oldUtf8)) != s.annotationTexts.cend();
        if (!names || (k > 0 && annotations[k - 1] == offset))
            return Failure{
                QStringLiteral("第%1字节处不是注解中常量池第%2项的字符串值").arg(offset).arg(oldUtf8)};
    }

    RepointedLoads done;
    // Example: a poolCount of 40 gives the Utf8 index 40, the String index 41, and a new count of
    // 42.
    done.utf8Index = s.poolCount;
    done.stringIndex = s.poolCount + 1;
    done.at = s.poolEnd;
    // The text follows the tag byte and the two length bytes.
    done.textOffset = s.poolEnd + 3;
    QByteArray entries;
    entries.append(char(ConstantTag::Utf8));
    appendU2(entries, int(newText.size()));
    entries.append(newText);
    entries.append(char(ConstantTag::String));
    appendU2(entries, done.utf8Index);
    // The shift is 6 plus the text's length: "abc" gives 9.
    done.shift = entries.size();

    Rewrite out(classBytes);
    out.setU2(kPoolCountOffset, s.poolCount + 2);
    out.replace(s.poolEnd, s.poolEnd, entries);
    for (const qsizetype offset : std::as_const(annotations))
        out.setU2(offset, done.utf8Index);

    // Grouped by method and ordered by offset, as CodeRewrite::apply needs its changes in code
    // order.
    QList<LoadSite> sorted = loads;
    std::sort(sorted.begin(), sorted.end(), [](const LoadSite &a, const LoadSite &b) {
        return a.method < b.method || (a.method == b.method && a.offset < b.offset);
    });
    for (qsizetype from = 0; from < sorted.size();) {
        const int method = sorted[from].method;
        qsizetype to = from;
        while (to < sorted.size() && sorted[to].method == method)
            ++to;
        if (method < 0 || method >= s.methods.size())
            return Failure{QStringLiteral("该class没有第%1个方法").arg(method)};
        const QString label = MethodLabel(classBytes, s, method);
        const CodeAttribute *code = nullptr;
        for (const CodeAttribute &c : s.codeAttributes) {
            if (c.method != method)
                continue;
            if (code)
                return Failure{QStringLiteral("方法%1有多个Code属性").arg(label)};
            code = &c;
        }
        if (!code)
            return Failure{QStringLiteral("方法%1没有代码").arg(label)};
        const Result<DecodedCode> decoded = DecodeCode(codeOf(classBytes, *code));
        if (!decoded)
            return Failure{QStringLiteral("方法%1的代码无法解析：%2").arg(label, decoded.reason())};
        const std::vector<Instruction> &ins = decoded.value().instructions;
        std::vector<LoadChange> changes;
        for (qsizetype k = from; k < to; ++k) {
            const qint32 offset = sorted[k].offset;
            if (k > from && sorted[k - 1].offset == offset)
                return Failure{QStringLiteral("方法%1偏移%2处的加载给了两次").arg(label).arg(offset)};
            // Instructions are in ascending offset order, so a binary search finds the load, or
            // shows that none starts there.
            const auto it = std::lower_bound(ins.cbegin(), ins.cend(), offset,
                                             [](const Instruction &in, qint32 at) { return in.offset < at; });
            if (it == ins.cend() || it->offset != offset || it->wide ||
                (it->opcode != OpLdc && it->opcode != OpLdcW) || it->index != stringIndex)
                return Failure{QStringLiteral("方法%1偏移%2处不是加载常量池第%3项的ldc或ldc_w指令")
                                   .arg(label)
                                   .arg(offset)
                                   .arg(stringIndex)};
            // An ldc operand is one byte, so an index above 255 needs ldc_w. Each load's flag is
            // recorded in this order so that RestoreLoads can narrow it back.
            const bool widened = it->opcode == OpLdc && done.stringIndex > 0xFF;
            changes.push_back({offset, done.stringIndex, it->opcode == OpLdcW || widened});
            done.widened.append(widened);
        }
        // All of a method's changes go through one CodeRewrite, so its code is laid out once.
        CodeRewrite rewrite(out, classBytes, s, *code, decoded.value());
        const Result<std::vector<qint32>> offsets = rewrite.apply(changes);
        if (!offsets)
            return offsets.failure();
        for (const qint32 offset : offsets.value())
            done.loads.append({method, offset});
        from = to;
    }
    done.bytes = out.result();
    return done;
}

// Undoes RepointLoads: checks that stringIndex and the entry before it are such an appended pair,
// with only appended entries after them and the old constant before them. It then removes the
// pair, renumbers what follows it down by two, points the annotation values back at the old text,
// and points every load back, narrowing those recorded as widened.
Result<RestoredLoads> RestoreLoads(QByteArrayView classBytes, int stringIndex, int oldStringIndex,
                                   const QList<bool> &widened)
{
    const ClassStructure s = ReadClassStructure(classBytes);
    if (!s.wellFormed)
        return unreadable(s);
    // RepointLoads appends the Utf8 directly before its String.
    const int utf8 = stringIndex - 1;
    const auto notAppended = [&]() {
        return Failure{QStringLiteral("常量池第%1项不是改用新字符串常量时加的项，无法改回").arg(stringIndex)};
    };
    if (!isString(s, stringIndex) || s.pool[stringIndex].first != utf8 || !s.isUtf8(utf8) ||
        !appendedEntry(s, utf8) || !appendedEntry(s, stringIndex))
        return notAppended();
    if (!isString(s, oldStringIndex))
        return Failure{QStringLiteral("常量池第%1项不是字符串常量").arg(oldStringIndex)};
    // The old constant must come before the pair, so removing the pair does not renumber it.
    if (oldStringIndex >= utf8)
        return Failure{
            QStringLiteral("常量池第%1项在第%2项之后，无法改回").arg(oldStringIndex).arg(stringIndex)};
    for (int later = stringIndex + 1; later < s.poolCount; ++later) {
        if (!appendedEntry(s, later))
            return Failure{QStringLiteral("常量池第%1项之后的第%2项不是新加的文本或字符串常量，无法改回")
                               .arg(stringIndex)
                               .arg(later)};
    }
    // The new text is named by the new constant and the annotation values only.
    for (int k = 1; k < s.poolCount; ++k) {
        if (k != stringIndex && s.pool[k].tag == ConstantTag::String && s.pool[k].first == utf8)
            return notAppended();
    }
    const int oldUtf8 = s.pool[oldStringIndex].first;

    Rewrite out(classBytes);
    out.setU2(kPoolCountOffset, s.poolCount - 2);
    RestoredLoads done;
    done.at = s.pool[utf8].offset;
    // The String entry is a tag byte and a u2 index.
    const qsizetype end = s.pool[stringIndex].offset + 3;
    // Negative: the number of bytes removed from the pool.
    done.shift = done.at - end;
    out.replace(done.at, end, {});
    // The entries after the two move down by two. A split of a shared text also points the String
    // constants of the class as compiled at an entry it appended, so every String constant is looked at.
    const auto renumbered = [&](int index) { return index > stringIndex ? index - 2 : index; };
    for (int k = 1; k < s.poolCount; ++k) {
        if (k != stringIndex && s.pool[k].tag == ConstantTag::String && s.pool[k].first > stringIndex)
            out.setU2(s.pool[k].offset + 1, renumbered(s.pool[k].first));
    }
    // The old text lies before the removed pair, so renumbered leaves its index as it is.
    for (const auto &[offset, index] : s.annotationTexts) {
        if (index == utf8)
            out.setU2(offset, renumbered(oldUtf8));
        else if (index > stringIndex)
            out.setU2(offset, renumbered(index));
    }

    // Loads of the removed constant, and of every later entry, which must drop by two.
    std::vector<CodeLoads> codes = stringLoadsByCode(classBytes, s, stringIndex);
    qsizetype own = 0;
    for (const CodeLoads &code : codes) {
        for (const StringLoad &load : code.loads)
            own += load.stringIndex == stringIndex;
    }
    // Each load of the removed constant has to match one recorded flag, in the same order.
    if (own != widened.size())
        return Failure{QStringLiteral("常量池第%1项有%2处加载，与改用时的%3处不符")
                           .arg(stringIndex)
                           .arg(own)
                           .arg(widened.size())};
    qsizetype next = 0;
    for (const CodeLoads &code : codes) {
        std::vector<LoadChange> changes;
        for (const StringLoad &load : code.loads) {
            if (load.stringIndex != stringIndex) {
                // A load of a later entry keeps its form; only its index drops by two.
                changes.push_back({load.offset, load.stringIndex - 2, load.wide});
                continue;
            }
            // A load widened by RepointLoads goes back to ldc, which it can only do while it is
            // still ldc_w and the old index fits one byte.
            const bool narrow = widened[next++];
            if (narrow && (!load.wide || oldStringIndex > 0xFF))
                return Failure{QStringLiteral("方法%1偏移%2处的加载无法改回ldc")
                                   .arg(MethodLabel(classBytes, s, load.method))
                                   .arg(load.offset)};
            changes.push_back({load.offset, oldStringIndex, load.wide && !narrow});
        }
        // The code is reused as decoded by stringLoadsByCode, so it is not decoded again.
        CodeRewrite rewrite(out, classBytes, s, s.codeAttributes[code.code], code.decoded);
        if (const Result<std::vector<qint32>> offsets = rewrite.apply(changes); !offsets)
            return offsets.failure();
    }
    done.bytes = out.result();
    return done;
}

} // namespace orvane
