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

bool isChinese(char32_t c)
{
    return (c >= 0x3000 && c <= 0x303F)       // CJK symbols and punctuation
           || (c >= 0x3400 && c <= 0x4DBF)    // CJK ideographs, extension A
           || (c >= 0x4E00 && c <= 0x9FFF)    // CJK ideographs
           || (c >= 0xF900 && c <= 0xFAFF)    // CJK compatibility ideographs
           || (c >= 0xFF00 && c <= 0xFFEF)    // fullwidth forms
           || (c >= 0x20000 && c <= 0x3FFFF); // CJK ideographs, extensions B and on
}

// What GBK pairs read as UTF-8 often give and genuine text seldom holds: C1 controls, Latin
// Extended-B, IPA, modifier letters, combining marks, archaic Greek and Coptic. The letters of
// Vietnamese (ơ ư), pinyin (ǎ … ǜ) and Romanian (ș ț), and the marks of decomposed European letters,
// are genuine text.
bool isRare(char32_t c)
{
    if ((c >= 0x1A0 && c <= 0x1A1) || (c >= 0x1AF && c <= 0x1B0) || (c >= 0x1CD && c <= 0x1DC) ||
        (c >= 0x218 && c <= 0x21B) || (c >= 0x300 && c <= 0x314) || (c >= 0x323 && c <= 0x328))
        return false;
    return (c >= 0x80 && c <= 0x9F) || (c >= 0x180 && c <= 0x385) || (c >= 0x3CF && c <= 0x3FF);
}

struct Kinds {
    qsizetype chinese = 0, rare = 0, other = 0;

    void count(char32_t c)
    {
        if (c < 0x80)
            return;
        if (isChinese(c))
            ++chinese;
        else if (isRare(c))
            ++rare;
        else
            ++other;
    }
};

// The kinds of the non-ASCII characters of valid UTF-8, up to the first Chinese character.
Kinds utf8Kinds(QByteArrayView bytes)
{
    Kinds kinds;
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n && kinds.chinese == 0;) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        const int length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
        char32_t c = b & (0x7F >> length);
        for (int k = 1; k < length; ++k)
            c = c << 6 | (p[i + k] & 0x3F);
        kinds.count(c);
        i += length;
    }
    return kinds;
}

// Valid UTF-8 without Chinese characters, whose letters are mostly rare, and which GB18030 reads
// without fault as mostly Chinese.
bool readsBetterAsGb18030(QByteArrayView bytes)
{
    const Kinds asUtf8 = utf8Kinds(bytes);
    if (asUtf8.chinese > 0 || asUtf8.rare <= asUtf8.other)
        return false;
    QStringDecoder decoder("GB18030", QStringConverter::Flag::Stateless);
    if (!decoder.isValid())
        return false;
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return false;
    Kinds asGb18030;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (c == QChar::ReplacementCharacter)
            return false;
        asGb18030.count(c);
    }
    return asGb18030.chinese > asGb18030.rare + asGb18030.other;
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

bool readsAsUtf8(QByteArrayView bytes)
{
    return isValidUtf8(bytes) && (isAscii(bytes) || !readsBetterAsGb18030(bytes));
}

TextLayout detectLayout(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return {TextEncoding::Utf8Bom, 3};
    if (bytes.startsWith("\xFF\xFE"))
        return {TextEncoding::Utf16LE, 2};
    if (bytes.startsWith("\xFE\xFF"))
        return {TextEncoding::Utf16BE, 2};
    if (readsAsUtf8(bytes))
        return {TextEncoding::Utf8, 0};
    return {TextEncoding::Gb18030, 0};
}

EncodingDecision decideEncoding(QByteArrayView bytes)
{
    EncodingDecision decision;
    decision.layout = detectLayout(bytes);
    // Valid UTF-8 that reads better as GB18030 is GBK throughout, not a UTF-8 file with foreign lines.
    if (decision.layout.encoding != TextEncoding::Gb18030 || isValidUtf8(bytes))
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
