// libFuzzer target: any bytes as a mod's language file, JSON or key=value lines (the first byte picks
// which), read and, when it reads, written back and read again.

#include "langfile/LangFile.h"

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

bool same(const QList<LangText> &a, const QList<LangText> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].key != b[i].key || a[i].text != b[i].text)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const LangForm form = data[0] & 1 ? LangForm::Lines : LangForm::Json;
    const QByteArrayView bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const QString shown = QStringLiteral("mod.jar!/assets/x/lang/en_us.json");
    const Result<QList<LangText>> read =
        form == LangForm::Json ? ParseLangJson(bytes, shown) : ParseLangLines(bytes, shown);
    if (!read) {
        // Every refusal names the file.
        check(read.reason().startsWith(QStringLiteral("【") + shown + QStringLiteral("】")));
        return 0;
    }
    // A key=value line cannot hold every text that can be read (a carriage return at a text's end, a
    // byte order mark before the first key); such a text is refused before a Chinese file is written.
    if (form == LangForm::Lines) {
        for (const LangText &t : read.value()) {
            if (!LangLineHolds(t))
                return 0;
        }
    }
    // What was read is written in the same form and reads back as itself, without a byte order mark.
    const QByteArray written = LangFileBytes(read.value(), form);
    check(!written.startsWith("\xEF\xBB\xBF"));
    const Result<QList<LangText>> back =
        form == LangForm::Json ? ParseLangJson(written, shown) : ParseLangLines(written, shown);
    check(back.ok());
    check(same(back.value(), read.value()));
    // Written again, the bytes do not change.
    check(LangFileBytes(back.value(), form) == written);
    return 0;
}
