#include "common/TextLines.h"

#include "common/AsciiText.h"

namespace orvane
{
namespace
{

int unitSize(TextEncoding e)
{
    return e == TextEncoding::Utf16LE || e == TextEncoding::Utf16BE ? 2 : 1;
}

} // namespace

bool isValidUtf8(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    const auto cont = [&](qsizetype i) { return i < n && (p[i] & 0xC0) == 0x80; };
    qsizetype i = 0;
    while (i < n) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            ++i;
        } else if (b >= 0xC2 && b <= 0xDF) {
            if (!cont(i + 1))
                return false;
            i += 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            // No overlong forms (E0 80..9F) and no surrogates (ED A0..BF).
            if (!cont(i + 1) || !cont(i + 2) || (b == 0xE0 && p[i + 1] < 0xA0) ||
                (b == 0xED && p[i + 1] > 0x9F))
                return false;
            i += 3;
        } else if (b >= 0xF0 && b <= 0xF4) {
            if (!cont(i + 1) || !cont(i + 2) || !cont(i + 3) || (b == 0xF0 && p[i + 1] < 0x90) ||
                (b == 0xF4 && p[i + 1] > 0x8F))
                return false;
            i += 4;
        } else {
            return false;
        }
    }
    return true;
}

TextLayout detectLayout(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return {TextEncoding::Utf8Bom, 3};
    if (bytes.startsWith("\xFF\xFE"))
        return {TextEncoding::Utf16LE, 2};
    if (bytes.startsWith("\xFE\xFF"))
        return {TextEncoding::Utf16BE, 2};
    if (isValidUtf8(bytes))
        return {TextEncoding::Utf8, 0};
    return {TextEncoding::Gb18030, 0};
}

EncodingDecision decideEncoding(QByteArrayView bytes)
{
    EncodingDecision decision;
    decision.layout = detectLayout(bytes);
    if (decision.layout.encoding != TextEncoding::Gb18030)
        return decision;
    // No byte of a UTF-8 sequence is a CR or an LF, so the file is valid UTF-8 exactly when each of
    // its lines is, and a line can be judged alone.
    qsizetype utf8Lines = 0, otherLines = 0, number = 0;
    LineSplitter lines(bytes, decision.layout);
    RawLine line;
    while (lines.next(line)) {
        ++number;
        const QByteArrayView content = bytes.sliced(line.begin, line.contentEnd - line.begin);
        if (isAscii(content))
            continue;
        if (isValidUtf8(content)) {
            ++utf8Lines;
        } else {
            ++otherLines;
            if (decision.firstNonUtf8Line == 0)
                decision.firstNonUtf8Line = number;
        }
    }
    decision.mostlyUtf8 = utf8Lines > otherLines;
    return decision;
}

QStringView lineEndText(LineEnd end)
{
    switch (end) {
    case LineEnd::Cr:
        return u"\r";
    case LineEnd::CrLf:
        return u"\r\n";
    case LineEnd::Lf:
    case LineEnd::None:
        break;
    }
    return u"\n";
}

LineSplitter::LineSplitter(QByteArrayView bytes, const TextLayout &layout)
    : bytes_(bytes), unit_(unitSize(layout.encoding)), bigEndian_(layout.encoding == TextEncoding::Utf16BE),
      pos_(layout.bomSize)
{
    limit_ = unit_ == 2 ? pos_ + ((bytes.size() - pos_) & ~qsizetype(1)) : bytes.size();
}

bool LineSplitter::next(RawLine &line)
{
    if (pos_ >= limit_)
        return false;
    const auto isBreak = [](char16_t u) { return u == u'\n' || u == u'\r'; };
    line.begin = pos_;
    qsizetype i = pos_;
    while (i < limit_ && !isBreak(unitAt(i)))
        i += unit_;
    line.contentEnd = i;
    if (i >= limit_) {
        line.lineEnd = LineEnd::None;
    } else if (unitAt(i) == u'\n') {
        line.lineEnd = LineEnd::Lf;
        i += unit_;
    } else if (i + unit_ < limit_ && unitAt(i + unit_) == u'\n') {
        line.lineEnd = LineEnd::CrLf;
        i += 2 * unit_;
    } else {
        line.lineEnd = LineEnd::Cr;
        i += unit_;
    }
    line.end = pos_ = i;
    return true;
}

char16_t LineSplitter::unitAt(qsizetype i) const
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes_.data()) + i;
    if (unit_ == 1)
        return p[0];
    return bigEndian_ ? char16_t(p[0] << 8 | p[1]) : char16_t(p[1] << 8 | p[0]);
}

LineCodec::LineCodec(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf16LE:
        decoder_ = QStringDecoder(QStringConverter::Utf16LE, DecoderFlags);
        encoder_ = QStringEncoder(QStringConverter::Utf16LE, EncoderFlags);
        break;
    case TextEncoding::Utf16BE:
        decoder_ = QStringDecoder(QStringConverter::Utf16BE, DecoderFlags);
        encoder_ = QStringEncoder(QStringConverter::Utf16BE, EncoderFlags);
        break;
    case TextEncoding::Gb18030: {
        // Qt has the legacy code page only through ICU. Without it such files are read and
        // written as UTF-8; their other lines still stay byte for byte.
        QStringDecoder decoder("GB18030", DecoderFlags);
        QStringEncoder encoder("GB18030", EncoderFlags);
        if (decoder.isValid() && encoder.isValid()) {
            decoder_ = std::move(decoder);
            encoder_ = std::move(encoder);
        }
        break;
    }
    case TextEncoding::Utf8:
    case TextEncoding::Utf8Bom:
        break;
    }
}

QStringView LineCodec::decode(QByteArrayView raw)
{
    const qsizetype need = decoder_.requiredSpace(raw.size());
    if (buffer_.size() < need)
        buffer_.resize(need);
    QChar *begin = buffer_.data();
    QChar *end = decoder_.appendToBuffer(begin, raw);
    return QStringView(begin, end - begin);
}

} // namespace orvane
