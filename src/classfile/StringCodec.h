#pragma once
// Class strings in the JVM's modified UTF-8: decoding for the list, encoding for the splice.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace orvane
{

// Decodes modified UTF-8: C0 80 is U+0000, an encoded surrogate (ED A0..BF xx) is that UTF-16 code
// unit, so a 6-byte surrogate pair reads as its supplementary character. A byte that neither begins
// nor continues a valid sequence gives one U+FFFD and decoding goes on.
QString DecodeModifiedUtf8(QByteArrayView bytes);

// The same for bytes in hex text form (two digits and a blank per byte); empty tokens are skipped.
QString DecodeStringBytes(QByteArrayView hexText);

// Modified UTF-8: U+0000 as C0 80, a supplementary character as its two surrogates of 3 bytes each,
// every other BMP character as in UTF-8 (a lone surrogate as its 3 bytes).
QByteArray EncodeModifiedUtf8(const QString &text);

// The encoded bytes as splice text: for each byte a blank and two upper-case hex digits
// (" E4 BD A0"), the empty text for the empty text.
QByteArray EncodeUtf8Hex(const QString &text);

} // namespace orvane
