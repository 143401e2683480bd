// The translation answer parser on any bytes: a translation, when found, never crosses a line.

#include "aids/WebTranslation.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::optional<QString> found = orvane::FindTranslationInAnswer(
        QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (found && (found->contains(u'\n') || found->contains(u'\r') || found->contains(QChar(0x2028))))
        std::abort();
    return 0;
}
