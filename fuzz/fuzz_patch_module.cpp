// libFuzzer target: any bytes as a runtime patch module, read and, when it reads, written and read
// again. Deep nesting is among the seeds: the reader refuses it at its limit, in time linear in the input.

#include "langpack/PatchModule.h"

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

bool same(const PatchModule &a, const PatchModule &b)
{
    if (a.info.name != b.info.name || a.info.desc != b.info.desc || a.info.authors != b.info.authors ||
        a.info.mods != b.info.mods || a.translations.size() != b.translations.size())
        return false;
    for (qsizetype t = 0; t < a.translations.size(); ++t) {
        const ModuleTranslation &x = a.translations[t];
        const ModuleTranslation &y = b.translations[t];
        if (x.className != y.className || x.method != y.method || x.pairs.size() != y.pairs.size())
            return false;
        for (qsizetype p = 0; p < x.pairs.size(); ++p) {
            if (x.pairs[p].key != y.pairs[p].key || x.pairs[p].value != y.pairs[p].value)
                return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString shown = QStringLiteral("mods/patch.json");
    const Result<PatchModule> read = ParsePatchModule(bytes, shown);
    if (!read) {
        // Every refusal names the file and the line.
        check(read.reason().startsWith(QStringLiteral("【") + shown + QStringLiteral("】第")));
        return 0;
    }
    // What was read is written and reads back as itself; written again, the bytes do not change.
    const QByteArray written = PatchModuleBytes(read.value());
    const Result<PatchModule> back = ParsePatchModule(written, shown);
    check(back.ok());
    check(same(back.value(), read.value()));
    check(PatchModuleBytes(back.value()) == written);
    return 0;
}
