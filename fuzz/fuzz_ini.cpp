// libFuzzer target: any bytes as a language pack, then one pair written into it and read back.
//
// Input: three bytes giving the lengths of a section name, a key and a value, then their characters
// one byte each, then the pack. Bytes below 0x80 stand for themselves (so "=", "[", quotes and line
// breaks come easily); the others pick a character that troubles an INI file.

#include "langpack/IniFile.h"

#include <QHash>

#include <algorithm>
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

QString makeText(const uint8_t *data, size_t size)
{
    static const QString odd[] = {
        QString(QChar(0xD800)),   QString(QChar(0xDC00)),   QStringLiteral("\u2028"),
        QStringLiteral("\u2029"), QStringLiteral("\u0085"), QStringLiteral("\ufeff"),
        QStringLiteral("\uffff"), QStringLiteral("\u3000"), QStringLiteral("\u00a0"),
        QStringLiteral("一"),     QStringLiteral("中文"),   QStringLiteral("😀"),
        QStringLiteral("é"),      QStringLiteral("\ue000"), QStringLiteral("\U00020000"),
        QStringLiteral("\u00ff"),
    };
    QString text;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] < 0x80)
            text.append(QChar(char16_t(data[i])));
        else
            text.append(odd[data[i] % std::size(odd)]);
    }
    return text;
}

bool isAscii(const QByteArray &bytes)
{
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return (static_cast<unsigned char>(c) & 0x80) == 0; });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3) {
        IniFile::parse(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
        return 0;
    }
    const size_t lengths[3] = {data[0] % 12u, data[1] % 12u, data[2] % 12u};
    size_t at = 3;
    QString texts[3];
    for (int i = 0; i < 3; ++i) {
        const size_t n = std::min(lengths[i], size - at);
        texts[i] = makeText(data + at, n);
        at += n;
    }
    const QString &section = texts[0], &key = texts[1], &value = texts[2];
    const QByteArray original(reinterpret_cast<const char *>(data + at), qsizetype(size - at));

    const IniFile before = IniFile::parse(original);
    const QByteArray updated = UpdateIniBytes(original, section, {{key, value}});
    const IniFile after = IniFile::parse(updated);

    // The pair reads back, in the encoding the pack had.
    check(after.value(section, key) == value);
    check(after.encoding() == before.encoding() ||
          (before.encoding() == IniEncoding::Gb18030 && isAscii(updated)));

    // No section came or went but the one written, and only the written key changed.
    QStringList sections = before.sectionNames();
    if (!sections.contains(section))
        sections.append(section);
    check(after.sectionNames() == sections);
    for (const QString &name : sections) {
        QStringList keys = before.keys(name);
        if (name == section && !keys.contains(key))
            keys.append(key);
        check(after.keys(name) == keys);
        for (const QString &k : keys) {
            if (name != section || k != key)
                check(after.value(name, k) == before.value(name, k));
        }
    }

    // Writing the same pair again changes nothing.
    check(UpdateIniBytes(updated, section, {{key, value}}) == updated);
    return 0;
}
