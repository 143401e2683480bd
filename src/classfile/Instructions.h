#pragma once
// The instructions of a method's code: every opcode a class file may hold, with its operands, so that
// what loads a string and what consumes it can be read from the bytecode.

#include "common/Result.h"

#include <QByteArrayView>

#include <vector>

namespace orvane
{

// Opcodes the decoder names for its callers; the others are known by their number.
enum Opcode : quint8 {
    OpLdc = 0x12,
    OpLdcW = 0x13,
    OpLdc2W = 0x14,
    OpIinc = 0x84,
    OpGoto = 0xa7,
    OpJsr = 0xa8,
    OpRet = 0xa9,
    OpTableSwitch = 0xaa,
    OpLookupSwitch = 0xab,
    OpInvokeInterface = 0xb9,
    OpInvokeDynamic = 0xba,
    OpNewArray = 0xbc,
    OpWide = 0xc4,
    OpMultiANewArray = 0xc5,
    OpGotoW = 0xc8,
    OpJsrW = 0xc9,
};

struct Instruction {
    qint32 offset = 0; // of the opcode, from the start of the code
    qint32 length = 0; // in bytes, operands, padding and a `wide` prefix included
    quint8 opcode = 0; // of a `wide` instruction, the opcode it widens
    bool wide = false;
    // The constant-pool index (ldc, ldc_w, ldc2_w, field and method instructions, new, anewarray,
    // checkcast, instanceof, multianewarray) or the local variable (loads, stores, iinc, ret); -1 for
    // none.
    qint32 index = -1;
    // bipush and sipush: the value; iinc: the increment; newarray: the element type; multianewarray:
    // the dimensions; invokeinterface: its count.
    qint32 value = 0;
    // A branch (if*, goto, jsr and their wide forms) or a switch's default: the target's offset; -1
    // for none.
    qint32 target = -1;
    // A switch: its cases in DecodedCode::cases, from `firstCase`, `caseCount` of them.
    qint32 firstCase = 0;
    qint32 caseCount = 0;
};

// One case of a switch: the key it matches and the offset it jumps to.
struct SwitchCase {
    qint32 key = 0;
    qint32 target = 0;
};

struct DecodedCode {
    std::vector<Instruction> instructions; // in code order; each begins where the one before ends
    std::vector<SwitchCase> cases;
};

// Decodes the code of a Code attribute (`code` is its code_length bytes). Any bytes give either
// instructions that cover the code exactly, every branch and switch target the start of one of them,
// or why the code is not well-formed: an opcode no class file holds, an instruction cut off by the
// end, `wide` before an opcode it cannot widen, a switch whose bounds or count make no sense, a target
// outside the code or inside an instruction, or more than 65,535 bytes. The time is linear in the
// size of the code.
Result<DecodedCode> DecodeCode(QByteArrayView code);

} // namespace orvane
