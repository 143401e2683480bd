#pragma once
// The loaded class as its hex text: each byte two upper-case hex digits and a blank.
//
// The text is held as the bytes it spells, so a 4 MiB class costs 4 MiB, not 12; every position and
// length is still counted in characters of the hex text, 1-based, as the rest of the program uses them.

#include <QByteArray>
#include <QByteArrayView>

namespace orvane
{

class HexImage
{
  public:
    HexImage() = default;
    explicit HexImage(QByteArray bytes) : bytes_(std::move(bytes)) {}

    // Reads text of the form "CA FE BA BE " (the trailing blank optional); gives the empty image and
    // ok=false when it is not whole groups of two hex digits and a blank.
    static HexImage fromHexText(QByteArrayView text, bool *ok = nullptr);
    // The hex text itself: three characters per byte, the last byte followed by a blank too.
    QByteArray toHexText() const;

    const QByteArray &bytes() const { return bytes_; }
    // Length of the hex text in characters (three per byte).
    qsizetype length() const { return bytes_.size() * 3; }
    bool isEmpty() const { return bytes_.isEmpty(); }

    // True when the bytes CA FE BA BE stand anywhere in the file.
    bool hasClassMagic() const;

    // Replaces `count` characters starting at the 1-based `position` (both whole bytes) by the bytes
    // of `piece`. Characters past the end are not there to replace.
    void splice(qsizetype position, qsizetype count, QByteArrayView piece);

  private:
    QByteArray bytes_;
};

// Byte offset of the byte whose first digit stands at the 1-based hex position.
constexpr qsizetype ByteOffsetOf(qsizetype hexPosition)
{
    return (hexPosition - 1) / 3;
}
// 1-based hex position of the first digit of the byte at `offset`.
constexpr qsizetype HexPositionOf(qsizetype offset)
{
    return offset * 3 + 1;
}

} // namespace orvane
