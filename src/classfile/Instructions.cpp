/*
 * Decodes a method's bytecode into a flat list of instructions plus one shared list of switch
 * cases. A compile-time table maps each opcode to the shape of its operands. DecodeCode walks the
 * code from offset 0, uses that table to decide how many bytes each instruction takes and which
 * Instruction fields to fill, and checks bounds before every read through CodeReader. A second
 * pass then checks that every branch target, switch default and case target is the start of a
 * decoded instruction. The first problem found ends decoding with a message that names the offset.
 */
#include "classfile/Instructions.h"

#include <QString>

#include <array>

namespace orvane
{

namespace
{

// A Code attribute's code_length cannot exceed this, so longer input is refused before any byte is
// read; it also keeps every offset and length within qint32.
constexpr qint32 kMaxCodeLength = 65535;

// What the operands of an opcode are.
enum class Operands : quint8 {
    Invalid,   // no class file holds it (the reserved and unassigned opcodes)
    None,      // the opcode alone
    Byte,      // bipush: a signed byte
    Short,     // sipush: a signed short
    Local,     // a one-byte local variable
    Pool1,     // ldc: a one-byte pool index
    Pool2,     // a two-byte pool index
    Iinc,      // a local and a signed byte
    Branch2,   // a signed two-byte offset
    Branch4,   // a signed four-byte offset
    NewArray,  // the element type
    Interface, // invokeinterface: pool index, count, zero
    Dynamic,   // invokedynamic: pool index, two zeros
    MultiNew,  // multianewarray: pool index, dimensions
    Switch,    // tableswitch, lookupswitch
    Wide,      // the prefix
};

// Every entry starts as Invalid and only the listed ranges are overwritten, so each unlisted
// opcode, 0xca to 0xff included, stays Invalid and is refused. Both ends of each range are
// included.
constexpr std::array<Operands, 256> operandTable()
{
    std::array<Operands, 256> t{};
    for (Operands &o : t)
        o = Operands::Invalid;
    auto range = [&t](int from, int to, Operands o) {
        for (int op = from; op <= to; ++op)
            t[size_t(op)] = o;
    };
    range(0x00, 0x0f, Operands::None); // nop, constants
    t[0x10] = Operands::Byte;
    t[0x11] = Operands::Short;
    t[0x12] = Operands::Pool1;
    range(0x13, 0x14, Operands::Pool2);   // ldc_w, ldc2_w
    range(0x15, 0x19, Operands::Local);   // iload … aload
    range(0x1a, 0x35, Operands::None);    // xload_n, xaload
    range(0x36, 0x3a, Operands::Local);   // istore … astore
    range(0x3b, 0x83, Operands::None);    // xstore_n, xastore, stack, arithmetic
    t[0x84] = Operands::Iinc;             // iinc
    range(0x85, 0x98, Operands::None);    // conversions, comparisons
    range(0x99, 0xa8, Operands::Branch2); // if*, goto, jsr
    t[0xa9] = Operands::Local;            // ret
    range(0xaa, 0xab, Operands::Switch);
    range(0xac, 0xb1, Operands::None);  // returns
    range(0xb2, 0xb8, Operands::Pool2); // fields, invokevirtual/special/static
    t[0xb9] = Operands::Interface;
    t[0xba] = Operands::Dynamic;
    t[0xbb] = Operands::Pool2; // new
    t[0xbc] = Operands::NewArray;
    t[0xbd] = Operands::Pool2;          // anewarray
    range(0xbe, 0xbf, Operands::None);  // arraylength, athrow
    range(0xc0, 0xc1, Operands::Pool2); // checkcast, instanceof
    range(0xc2, 0xc3, Operands::None);  // monitorenter, monitorexit
    t[0xc4] = Operands::Wide;
    t[0xc5] = Operands::MultiNew;
    range(0xc6, 0xc7, Operands::Branch2); // ifnull, ifnonnull
    range(0xc8, 0xc9, Operands::Branch4); // goto_w, jsr_w
    return t;
}

// Indexed by a quint8 opcode, so every lookup falls within the 256 entries.
constexpr std::array<Operands, 256> kOperands = operandTable();

class CodeReader
{
  public:
    explicit CodeReader(QByteArrayView code) : code_(code) {}

    // The only bounds check; u1, u2 and s4 read without one, so each read must follow a successful
    // has(). The sum is taken in 64 bits, so a tableswitch asking for up to 2^32 four-byte entries
    // cannot overflow.
    bool has(qint64 at, qint64 count) const { return at >= 0 && count >= 0 && at + count <= code_.size(); }
    quint8 u1(qint64 at) const { return quint8(code_[at]); }
    quint16 u2(qint64 at) const { return quint16(u1(at) << 8 | u1(at + 1)); }
    // Big-endian, as in a class file: the bytes FF FF FF FE give -2.
    qint32 s4(qint64 at) const { return qint32(quint32(u2(at)) << 16 | u2(at + 2)); }

  private:
    QByteArrayView code_;
};

// A target inside the code as an offset; every other one as -2, which no instruction starts at.
qint32 targetIn(qint64 target, qint32 size)
{
    // -1 in Instruction means no target, so an out-of-range target gets -2, which the check pass
    // rejects because it is negative. Example: a branch at 10 with offset -20 gives -10, stored as
    // -2.
    return target >= 0 && target < size ? qint32(target) : -2;
}

Failure notWellFormed(qint32 offset, const QString &why)
{
    return Failure{QStringLiteral("代码在偏移%1处不是有效的指令：%2").arg(offset).arg(why)};
}

} // namespace

// Every case sets `length` to the full size of the instruction, and the loop advances by it, so
// instructions tile the code with no gaps. Reads beyond the opcode are guarded by need(), which
// counts from the opcode itself.
Result<DecodedCode> DecodeCode(QByteArrayView code)
{
    if (code.size() > kMaxCodeLength)
        return Failure{QStringLiteral("代码长%1字节，超过65535字节").arg(code.size())};
    const CodeReader r(code);
    const qint32 size = qint32(code.size());
    DecodedCode decoded;
    decoded.instructions.reserve(size_t(size / 2 + 1));
    qint32 at = 0;
    while (at < size) {
        Instruction in;
        in.offset = at;
        // at < size here, so the opcode byte is always present.
        in.opcode = r.u1(at);
        // Operand-less opcodes keep this length of 1; every other case overrides it before
        // reading.
        qint64 length = 1;
        auto need = [&](qint64 bytes) { return r.has(at, bytes); };
        auto cutOff = [&]() { return notWellFormed(at, QStringLiteral("指令被代码的结尾截断")); };
        switch (kOperands[in.opcode]) {
        case Operands::Invalid:
            return notWellFormed(at,
                                 QStringLiteral("未知的操作码0x%1").arg(in.opcode, 2, 16, QLatin1Char('0')));
        case Operands::None:
            break;
        case Operands::Byte:
            length = 2;
            if (!need(length))
                return cutOff();
            in.value = qint8(r.u1(at + 1));
            break;
        case Operands::Short:
            length = 3;
            if (!need(length))
                return cutOff();
            in.value = qint16(r.u2(at + 1));
            break;
        case Operands::Local:
        case Operands::Pool1:
            length = 2;
            if (!need(length))
                return cutOff();
            in.index = r.u1(at + 1);
            break;
        case Operands::Pool2:
            length = 3;
            if (!need(length))
                return cutOff();
            in.index = r.u2(at + 1);
            break;
        case Operands::Iinc:
            length = 3;
            if (!need(length))
                return cutOff();
            in.index = r.u1(at + 1);
            in.value = qint8(r.u1(at + 2));
            break;
        case Operands::Branch2:
            length = 3;
            if (!need(length))
                return cutOff();
            // The offset is signed and relative to the opcode. Example: at 5 with bytes FF FB
            // gives -5, so the target is 0.
            in.target = targetIn(qint64(at) + qint16(r.u2(at + 1)), size);
            break;
        case Operands::Branch4:
            length = 5;
            if (!need(length))
                return cutOff();
            in.target = targetIn(qint64(at) + r.s4(at + 1), size);
            break;
        case Operands::NewArray:
            length = 2;
            if (!need(length))
                return cutOff();
            in.value = r.u1(at + 1);
            break;
        case Operands::Interface:
        case Operands::Dynamic:
            length = 5;
            if (!need(length))
                return cutOff();
            in.index = r.u2(at + 1);
            // For invokeinterface this is the count byte. For invokedynamic it is the first of the
            // two trailing bytes, which are read over but not checked.
            in.value = r.u1(at + 3);
            break;
        case Operands::MultiNew:
            length = 4;
            if (!need(length))
                return cutOff();
            in.index = r.u2(at + 1);
            in.value = r.u1(at + 3);
            break;
        // The opcode is replaced by the one being widened, and `wide` records the prefix. Only
        // iinc (6 bytes: index u2 and signed u2 increment) and the one-byte-local instructions,
        // ret included (4 bytes), may follow it.
        case Operands::Wide: {
            if (!need(2))
                return cutOff();
            in.wide = true;
            in.opcode = r.u1(at + 1);
            const Operands widened = kOperands[in.opcode];
            if (widened == Operands::Iinc) {
                length = 6;
                if (!need(length))
                    return cutOff();
                in.index = r.u2(at + 2);
                in.value = qint16(r.u2(at + 4));
            } else if (widened == Operands::Local) {
                length = 4;
                if (!need(length))
                    return cutOff();
                in.index = r.u2(at + 2);
            } else {
                return notWellFormed(
                    at, QStringLiteral("wide不能用于操作码0x%1").arg(in.opcode, 2, 16, QLatin1Char('0')));
            }
            break;
        }
        case Operands::Switch: {
            // The operands begin at the next multiple of four from the start of the code.
            const qint64 operands = (qint64(at) + 4) & ~qint64(3);
            // The default offset and the following word (low, or the pair count) must both be
            // present.
            if (!r.has(operands, 8))
                return cutOff();
            in.target = targetIn(at + qint64(r.s4(operands)), size);
            // Cases are appended in code order, so each switch's cases are a contiguous run that
            // starts here.
            in.firstCase = qint32(decoded.cases.size());
            if (in.opcode == OpTableSwitch) {
                if (!r.has(operands, 12))
                    return cutOff();
                const qint64 low = r.s4(operands + 4);
                const qint64 high = r.s4(operands + 8);
                if (low > high)
                    return notWellFormed(at, QStringLiteral("tableswitch的下界大于上界"));
                // low and high are widened to 64 bits, so the full int range gives a count of 2^32
                // without overflow.
                const qint64 count = high - low + 1;
                // Checked against the bytes left before anything is kept, so a huge range costs nothing.
                if (!r.has(operands + 12, count * 4))
                    return cutOff();
                for (qint64 k = 0; k < count; ++k)
                    decoded.cases.push_back(
                        {qint32(low + k), targetIn(at + qint64(r.s4(operands + 12 + k * 4)), size)});
                in.caseCount = qint32(count);
                // The length covers the opcode, the padding, the 12 header bytes and one 4-byte
                // offset per case.
                length = operands + 12 + count * 4 - at;
            } else {
                const qint64 pairs = r.s4(operands + 4);
                if (pairs < 0)
                    return notWellFormed(at, QStringLiteral("lookupswitch的条目数为负"));
                if (!r.has(operands + 8, pairs * 8))
                    return cutOff();
                for (qint64 k = 0; k < pairs; ++k) {
                    const qint64 pair = operands + 8 + k * 8;
                    const qint32 key = r.s4(pair);
                    // Keys must strictly increase, so an equal key is refused as well. k > 0 makes
                    // sure back() is this switch's own previous case and not one from an earlier
                    // switch.
                    if (k > 0 && key <= decoded.cases.back().key)
                        return notWellFormed(at, QStringLiteral("lookupswitch的键没有按升序排列"));
                    decoded.cases.push_back({key, targetIn(at + qint64(r.s4(pair + 4)), size)});
                }
                in.caseCount = qint32(pairs);
                // Example: a lookupswitch at 7 with 2 pairs has operands at 8, so its length is 8
                // + 8 + 16 - 7 = 25.
                length = operands + 8 + pairs * 8 - at;
            }
            break;
        }
        }
        // The length fits qint32 because the whole code is at most 65535 bytes.
        in.length = qint32(length);
        decoded.instructions.push_back(in);
        at += in.length;
    }

    // Every target is the start of an instruction.
    std::vector<bool> starts(size_t(size) + 1, false);
    for (const Instruction &in : decoded.instructions)
        starts[size_t(in.offset)] = true;
    // Targets set to -2 by targetIn fail here without indexing the vector.
    auto isStart = [&](qint32 target) { return target >= 0 && starts[size_t(target)]; };
    for (const Instruction &in : decoded.instructions) {
        // A wide instruction never branches; treating it as Wide keeps its widened opcode out of
        // the branch test.
        const Operands kind = in.wide ? Operands::Wide : kOperands[in.opcode];
        const bool branches =
            kind == Operands::Branch2 || kind == Operands::Branch4 || kind == Operands::Switch;
        if (branches && !isStart(in.target))
            return notWellFormed(in.offset, QStringLiteral("跳转目标不在指令的开头"));
        // caseCount is 0 for every non-switch, so this loop only runs for switches.
        for (qint32 k = 0; k < in.caseCount; ++k) {
            if (!isStart(decoded.cases[size_t(in.firstCase + k)].target))
                return notWellFormed(in.offset, QStringLiteral("跳转目标不在指令的开头"));
        }
    }
    return decoded;
}

} // namespace orvane
