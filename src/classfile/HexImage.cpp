/*
 * Holds a class's bytes and turns them to and from hex text of three characters per byte: two
 * uppercase digits and a blank. Edits go through splice, which maps a text position and length
 * onto the bytes.
 */
#include "classfile/HexImage.h"

#include "common/AsciiText.h"

namespace orvane
{

HexImage HexImage::fromHexText(QByteArrayView text, bool *ok)
{
    QByteArray bytes;
    bytes.reserve(text.size() / 3 + 1);
    bool good = true;
    for (qsizetype i = 0; i < text.size(); i += 3) {
        const int hi = i + 1 < text.size() ? hexValue(text[i]) : -1;
        const int lo = i + 1 < text.size() ? hexValue(text[i + 1]) : -1;
        // Each byte is two hex digits followed by a blank or by the end of the text. "CA FE" gives
        // two bytes, while "CA F" fails on its lone digit and "CAFE" on the missing blank.
        const bool blankOk = i + 2 >= text.size() || text[i + 2] == ' ';
        if (hi < 0 || lo < 0 || !blankOk) {
            good = false;
            break;
        }
        bytes.append(char(hi * 16 + lo));
    }
    if (ok)
        *ok = good;
    // Any bad byte gives the empty image with *ok false, not the bytes read before it.
    return good ? HexImage(std::move(bytes)) : HexImage();
}

QByteArray HexImage::toHexText() const
{
    static constexpr char digits[] = "0123456789ABCDEF";
    // Three characters per byte, trailing blank included, which fromHexText accepts: byte 0xCA
    // becomes "CA ".
    QByteArray text(bytes_.size() * 3, Qt::Uninitialized);
    char *out = text.data();
    for (const char c : bytes_) {
        const auto b = static_cast<unsigned char>(c);
        *out++ = digits[b >> 4];
        *out++ = digits[b & 15];
        *out++ = ' ';
    }
    return text;
}

bool HexImage::hasClassMagic() const
{
    return bytes_.contains(QByteArrayView("\xCA\xFE\xBA\xBE", 4));
}

void HexImage::splice(qsizetype position, qsizetype count, QByteArrayView piece)
{
    const qsizetype offset = std::clamp<qsizetype>(ByteOffsetOf(position), 0, bytes_.size());
    // A text length of `count` covers count / 3 bytes, cut to the bytes left after the offset:
    // count 6 takes 2 bytes.
    const qsizetype n = std::clamp<qsizetype>(count / 3, 0, bytes_.size() - offset);
    // With equal sizes the bytes are overwritten in place and the length stays as it is.
    if (n == piece.size()) {
        std::copy(piece.begin(), piece.end(), bytes_.begin() + offset);
        return;
    }
    bytes_.replace(offset, n, piece);
}

} // namespace orvane
