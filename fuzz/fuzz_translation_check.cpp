// libFuzzer target: any two texts as an original and its translation, as a language pack gives them.
//
// Input: the original's bytes, a 00 byte, the translation's bytes, each read as UTF-8 (bytes that are
// not UTF-8 become U+FFFD, as they would in a pack).

#include "text/TranslationCheck.h"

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

// Erased on purpose, as the check takes it: blanks only, the recipe argument marks not counted as blanks.
bool erased(const QString &s)
{
    for (const QChar c : s) {
        if (c.unicode() > 0x20 || c == u'\u0001' || c == u'\u0002')
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype split = bytes.indexOf('\0');
    const QString original = QString::fromUtf8(split < 0 ? bytes : bytes.first(split));
    const QString translation = split < 0 ? QString() : QString::fromUtf8(bytes.sliced(split + 1));

    const QList<TranslationFinding> findings = CheckTranslation(original, translation);
    // At most one finding per kind, in the kinds' order, each with its text.
    for (qsizetype k = 0; k < findings.size(); ++k) {
        check(!findings[k].Problem.isEmpty());
        check(k == 0 || findings[k - 1].Kind < findings[k].Kind);
    }
    check(FindingsText(findings).isEmpty() == findings.isEmpty());

    // A text keeps everything of itself.
    check(CheckTranslation(original, original).isEmpty());
    check(CheckTranslation(translation, translation).isEmpty());

    // Differences are the same both ways, unless one side is erased on purpose and not checked.
    if (!erased(original) && !erased(translation)) {
        const QList<TranslationFinding> back = CheckTranslation(translation, original);
        check(back.size() == findings.size());
        for (qsizetype k = 0; k < back.size() && k < findings.size(); ++k)
            check(back[k].Kind == findings[k].Kind);
    }
    return 0;
}
