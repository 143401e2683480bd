// libFuzzer target: any bytes as a method's code — decoded whole, or refused with a reason.

#include "classfile/Instructions.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace orvane;

namespace
{

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView code(reinterpret_cast<const char *>(data), qsizetype(size));
    const Result<DecodedCode> decoded = DecodeCode(code);
    if (!decoded) {
        check(!decoded.reason().isEmpty());
        return 0;
    }
    // The instructions cover the code exactly, and every target starts one of them.
    std::vector<bool> starts(size + 1, false);
    qint64 at = 0;
    for (const Instruction &in : decoded.value().instructions) {
        check(in.offset == at && in.length > 0);
        starts[size_t(at)] = true;
        at += in.length;
    }
    check(at == qint64(size));
    for (const Instruction &in : decoded.value().instructions) {
        check(in.target < 0 || (size_t(in.target) < size && starts[size_t(in.target)]));
        for (qint32 k = 0; k < in.caseCount; ++k) {
            const qint32 target = decoded.value().cases[size_t(in.firstCase + k)].target;
            check(target >= 0 && size_t(target) < size && starts[size_t(target)]);
        }
    }
    return 0;
}
