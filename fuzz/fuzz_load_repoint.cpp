// libFuzzer target: any bytes as a class — on a well-formed class whose code loads a String constant,
// the first such load repointed (and the annotation values of its text with it): refused with a
// reason, or a well-formed class whose code still decodes, and restored byte for byte.

#include "classfile/ClassReader.h"
#include "classfile/Instructions.h"
#include "classfile/LoadRepoint.h"

#include <cstddef>
#include <cstdint>

using namespace orvane;

namespace
{

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// Whether the code of every method decodes.
QList<bool> codesDecode(const QByteArray &bytes, const ClassStructure &s)
{
    QList<bool> decode;
    for (const CodeAttribute &code : s.codeAttributes)
        decode.append(DecodeCode(QByteArrayView(bytes).sliced(code.codeOffset, code.codeLength)).ok());
    return decode;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const ClassStructure s = ReadClassStructure(input);
    if (!s.wellFormed)
        return 0;
    const QList<StringLoad> loads = StringLoadsFrom(input, s, 1);
    if (loads.isEmpty())
        return 0;
    const StringLoad &load = loads.first();
    QList<qsizetype> annotations;
    for (const auto &[offset, index] : s.annotationTexts) {
        if (index == s.pool[load.stringIndex].first)
            annotations.append(offset);
    }
    const QByteArray text("\xE8\xAF\x91");
    const Result<RepointedLoads> r =
        RepointLoads(input, load.stringIndex, {{load.method, load.offset}}, annotations, text);
    if (!r) {
        check(!r.reason().isEmpty());
        return 0;
    }
    const RepointedLoads &done = r.value();
    const ClassStructure after = ReadClassStructure(done.bytes);
    check(after.wellFormed);
    check(after.poolCount == s.poolCount + 2 && done.stringIndex == done.utf8Index + 1);
    check(after.utf8Bytes(done.bytes, done.utf8Index) == QByteArrayView(text));
    check(done.bytes.mid(done.textOffset, text.size()) == text);
    check(codesDecode(done.bytes, after) == codesDecode(input, s));
    check(done.loads.size() == 1 && done.widened.size() == 1);
    bool found = false;
    for (const StringLoad &now : StringLoadsFrom(done.bytes, after, done.stringIndex))
        found = found || (now.method == done.loads.first().method && now.offset == done.loads.first().offset);
    check(found);

    const Result<RestoredLoads> restored =
        RestoreLoads(done.bytes, done.stringIndex, load.stringIndex, done.widened);
    check(restored.ok() && restored.value().bytes == input);
    return 0;
}
