// libFuzzer target: any file as a class — hex image, scan, decoding, and a replace/undo round trip.

#include "classfile/HexImage.h"
#include "classfile/StringCodec.h"
#include "classfile/StringScan.h"
#include "common/UserPort.h"
#include "session/ClassSession.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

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

// Every listed string stands behind 01 00 L in the bytes, decodes to its Text, and the list is in
// file order with only its last entry allowed to be the stop text.
void checkEntries(const QByteArray &bytes, const QList<StringEntry> &entries)
{
    qsizetype previous = 0;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const StringEntry &e = entries[i];
        check(e.Position > previous && (e.Position - 1) % 3 == 0);
        previous = e.Position;
        const qsizetype low = ByteOffsetOf(e.Position);
        check(low >= 2 && low < bytes.size());
        check(bytes[low - 2] == 0x01 && bytes[low - 1] == 0x00);
        check(e.Length == static_cast<unsigned char>(bytes[low]) && e.Length >= 2);
        check(e.OpenedOffset == low + 1 && e.OpenedLength <= e.Length);
        check(e.OpenedOffset + e.OpenedLength <= bytes.size());
        const QByteArrayView text = QByteArrayView(bytes).sliced(e.OpenedOffset, e.OpenedLength);
        check(!text.contains('\0') && !text.contains('\x01'));
        check(e.Text == DecodeModifiedUtf8(text));
        check(e.Replacement.isEmpty() && !e.Replaced);
        check(i + 1 == entries.size() || e.Text != u"RGMCP");
    }
}

// Replaces the first string twice and undoes it: the class must come back byte for byte.
void checkReplaceRoundTrip(const QByteArray &input)
{
    // Memory-backed when the system has it: the class is written and read back for every input.
    static const QString path =
        (QDir(QStringLiteral("/dev/shm")).exists() ? QDir(QStringLiteral("/dev/shm")) : QDir::temp())
            .filePath(QStringLiteral("fuzz_class_scan.%1.class").arg(qint64(getpid())));
    const QByteArray opened = QByteArray("\xCA\xFE\xBA\xBE", 4) + input;
    {
        QFile file(path);
        check(file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered));
        check(file.write(opened) == opened.size());
    }
    QuietPort port;
    ClassSession session(port);
    check(session.OpenClassFile(path) == OpenOutcome::Loaded);
    check(session.ClassHexText.bytes() == opened);
    checkEntries(opened, session.StringEntries);
    if (session.StringEntries.isEmpty())
        return;
    const QList<StringEntry> scanned = session.StringEntries;

    const QString replacements[] = {session.StringEntries[0].Text + QStringLiteral("译😀"), QString()};
    for (const QString &replacement : replacements) {
        check(session.ReplaceEntry(0, replacement).ok());
        const StringEntry &e = session.StringEntries[0];
        const QByteArray encoded = EncodeModifiedUtf8(replacement);
        check(e.Length == encoded.size() && e.Position == scanned[0].Position);
        const QByteArray expected =
            QByteArray(1, char(encoded.size() >> 8)) + char(encoded.size() & 0xFF) + encoded;
        check(session.ClassHexText.bytes().mid(ByteOffsetOf(e.Position) - 1, expected.size()) == expected);
        const qsizetype shift = session.HexLengthAfter - session.HexLengthBefore;
        check(session.HexLengthAfter == session.ClassHexText.length());
        for (qsizetype i = 1; i < scanned.size(); ++i)
            check(session.StringEntries[i].Position == scanned[i].Position + shift);
        check(session.RestoreEntry(0).ok());
        check(session.ClassHexText.bytes() == opened);
        for (qsizetype i = 0; i < scanned.size(); ++i) {
            check(session.StringEntries[i].Position == scanned[i].Position);
            check(session.StringEntries[i].Length == scanned[i].Length);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));

    const HexImage image(input);
    const QByteArray hex = image.toHexText();
    check(hex.size() == image.length());
    bool ok = false;
    check(HexImage::fromHexText(hex, &ok).bytes() == input && ok);

    // The input read as hex text: whatever it accepts must print back as hex text it accepts again.
    const HexImage parsed = HexImage::fromHexText(input, &ok);
    if (ok)
        check(HexImage::fromHexText(parsed.toHexText()).bytes() == parsed.bytes());
    else
        check(parsed.isEmpty());

    checkEntries(input, ScanClassStrings(image));

    const QString decoded = DecodeModifiedUtf8(input);
    check(decoded.size() <= input.size());
    check(DecodeModifiedUtf8(EncodeModifiedUtf8(decoded)) == decoded);
    check(DecodeStringBytes(EncodeUtf8Hex(decoded)) == decoded);
    const QString fromText = DecodeStringBytes(input);
    check(fromText.size() <= input.size());

    checkReplaceRoundTrip(input);
    return 0;
}
