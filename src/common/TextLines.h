#pragma once
// Text files as translators keep them: the encoding a file is in, its lines, and each line's text.
//
// Encoding: a UTF-8 BOM, a UTF-16 LE or BE BOM, else UTF-8 when the bytes are valid UTF-8 (unless they
// read better as GB18030, see readsAsUtf8), else the legacy Chinese code page, read as GB18030. Lines end in
// LF, CRLF or CR, counted in the file's code units; in a UTF-16 file an odd last byte is not text.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringView>

namespace orvane
{

enum class TextEncoding { Utf8, Utf8Bom, Utf16LE, Utf16BE, Gb18030 };

struct TextLayout {
    TextEncoding encoding = TextEncoding::Utf8;
    qsizetype bomSize = 0;
};

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(QByteArrayView bytes);

// Whether bytes without a BOM are read as UTF-8: valid UTF-8 that does not read better as GB18030.
// Short GBK text can happen to be valid UTF-8 (石头 is CA AF CD B7, which UTF-8 reads as "ʯͷ"). Such
// bytes are read as GB18030 when that gives Chinese characters (CJK ideographs, CJK punctuation,
// fullwidth forms) and UTF-8 gives none, but mostly rare letters instead: Latin Extended-B, IPA,
// modifier letters, combining marks, archaic Greek and C1 controls. Genuine UTF-8 text keeps its
// reading: Chinese text has Chinese characters, and European text is mostly letters of Latin-1, Latin
// Extended-A, the modern Greek alphabet or Cyrillic.
bool readsAsUtf8(QByteArrayView bytes);

TextLayout detectLayout(QByteArrayView bytes);

// The layout, and for bytes that are read as GB18030 because they are not valid UTF-8, what a reader
// should be told: a UTF-8 file with a few lines saved in another encoding is read as GB18030 whole,
// and its UTF-8 lines then come out garbled.
struct EncodingDecision {
    TextLayout layout;
    qsizetype firstNonUtf8Line = 0; // 1-based; 0 unless the file is read as GB18030
    bool mostlyUtf8 = false;        // more of the lines holding non-ASCII bytes are UTF-8 than not
};

EncodingDecision decideEncoding(QByteArrayView bytes);

enum class LineEnd { None, Lf, Cr, CrLf };

// The characters of a line end; LF for None, which is what a new line in a file without one gets.
QStringView lineEndText(LineEnd end);

struct RawLine {
    qsizetype begin = 0;      // first byte of the line
    qsizetype contentEnd = 0; // first byte of its line end
    qsizetype end = 0;        // first byte of the next line
    LineEnd lineEnd = LineEnd::None;
};

// Splits the bytes after the BOM into lines at LF, CRLF and CR, counted in the file's code units. An odd
// last byte of a UTF-16 file belongs to no line: it stays where it is, after everything.
class LineSplitter
{
  public:
    LineSplitter(QByteArrayView bytes, const TextLayout &layout);

    // The end of the last line: the file's size, less an odd last byte of a UTF-16 file.
    qsizetype limit() const { return limit_; }

    bool next(RawLine &line);

  private:
    char16_t unitAt(qsizetype i) const;

    QByteArrayView bytes_;
    int unit_;
    bool bigEndian_;
    qsizetype pos_;
    qsizetype limit_ = 0;
};

// Decodes and encodes single lines in the file's encoding. Lines are decoded one by one, so a broken
// sequence never reaches past its line and a line decodes the same wherever it stands.
class LineCodec
{
  public:
    explicit LineCodec(TextEncoding encoding);

    // The decoded line; valid until the next call.
    QStringView decode(QByteArrayView raw);

    QByteArray encode(QStringView text) { return encoder_.encode(text); }

  private:
    // A U+FEFF that starts a line is text: the file's own BOM is never handed to the decoder.
    static constexpr QStringConverter::Flags DecoderFlags =
        QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;
    static constexpr QStringConverter::Flags EncoderFlags = QStringConverter::Flag::Stateless;

    QStringDecoder decoder_{QStringConverter::Utf8, DecoderFlags};
    QStringEncoder encoder_{QStringConverter::Utf8, EncoderFlags};
    QString buffer_;
};

} // namespace orvane
