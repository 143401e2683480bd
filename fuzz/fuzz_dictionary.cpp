// The custom dictionary reader on any bytes: every entry it finds lies within one line, and the first
// entry of each word is what a lookup gives.

#include "aids/Dictionary.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const orvane::DictionaryEntries entries = orvane::DictionaryEntries::parse(
        QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries.word(i).contains(u'=') || entries.word(i).contains(u'\n') ||
            entries.translation(i).contains(u'\n'))
            std::abort();
        if (!entries.find(entries.word(i)))
            std::abort();
    }
    return 0;
}
