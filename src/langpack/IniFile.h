#pragma once
// Language pack files: INI text in the encodings translators have, read leniently, updated in place.
//
// Reading follows the Windows profile functions, so packs made with them read as they always did:
//   - Encoding: a UTF-8 BOM, a UTF-16 LE or BE BOM, else UTF-8 when the bytes are valid UTF-8, else the
//     legacy Chinese code page, read as GB18030. In a UTF-16 file an odd last byte is not text.
//   - Lines end in LF, CRLF or CR. Blanks (every character up to U+0020) around a whole line, a section
//     name, a key and a value are dropped.
//   - A line starting with ";" is a comment. A line starting with "[" that holds a "]" opens a section;
//     its name runs up to the last "]" of the line. Lines before the first section are ignored.
//   - Any other line is a key line when it holds "=": the first "=" splits key from value. Lines
//     without "=" are ignored. A value wrapped in one pair of double quotes loses them; keys never do.
//   - Section names and keys are compared exactly, letter case included (translations differ by case).
//   - A key that occurs twice in a section is listed once, at its first line, with its first value: the
//     later lines could never be read, and a pack row for them would only repeat the first.
//   - A name that occurs twice is listed twice by sectionNames(); keys() and value() read the first
//     section of that name only, and the writer writes into that one.
//
// Writing keeps plain texts plain ("Start=开始") so that packs stay readable by people and other tools.
// A text the syntax cannot hold as it stands is written in the marked form: a tilde, then the text in
// double quotes with backslash escapes inside:
//     ~"  Start\nGame"
// Escapes: \\ \" \n \r \t and \uXXXX (one UTF-16 code unit, four hex digits). A written marked form
// holds no raw double quote, no control character and no lone surrogate, and a key in it holds no "="
// at all (it is written \u003D, since the first "=" of a line ends the key whatever stands before it),
// so no text can end its line early or start a line or a section of its own.
// The reader takes a name, key or value as marked only when it has exactly this shape (starts with ~",
// ends with ", every backslash starts one of these escapes, no raw double quote inside); anything else
// reads as it stands, as the Windows functions read it. A plain pack reads differently only where a
// text itself starts with ~" and has that shape.
//   - Marked: texts holding a control character other than an inner tab (line breaks included), U+2028,
//     U+2029 or a lone surrogate; texts starting with ~"; names and keys with blanks at an end; keys
//     holding "=" or starting with "[" or ";".
//   - A value with blanks at an end, or one that starts and ends with a double quote, is wrapped in
//     one pair of double quotes, which the Windows functions read the same way.
// Inner blanks, tabs, ";", "[", "]", quotes and backslashes inside a text stay plain.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>

namespace orvane
{

enum class IniEncoding { Utf8, Utf8Bom, Utf16LE, Utf16BE, Gb18030 };

// The biggest pack that is read or updated; real packs hold a few megabytes of text at most.
constexpr qint64 MaxIniFileSize = 512 * 1024 * 1024;

class IniFile
{
  public:
    // Never fails: a missing or unreadable file, or one bigger than MaxIniFileSize, reads as a file
    // without sections.
    static IniFile read(const QString &path);
    // Any bytes give a pack, in time proportional to their length.
    static IniFile parse(QByteArrayView bytes);

    // Section names in file order, as they stand (a name that occurs twice is listed twice).
    QStringList sectionNames() const;
    // Keys of the first section of that name, in file order, each key once.
    QStringList keys(const QString &section) const;
    // Value of a key of the first section of that name; empty when the key or section is missing.
    QString value(const QString &section, const QString &key) const;
    IniEncoding encoding() const { return encoding_; }

  private:
    struct Data;
    std::shared_ptr<const Data> d_;
    IniEncoding encoding_ = IniEncoding::Utf8;
};

using IniPairs = QList<std::pair<QString, QString>>;

// The file's bytes with the pairs written into the named section (its first occurrence): an existing
// key gets the new value on its first line, a missing key is added after the last key line of the
// section, a missing section is added at the end of the file. When two pairs carry the same key, the
// later value remains. Every other line stays byte for byte and the encoding is kept; new lines take
// the line ending the file uses first (LF in a file without one). Empty `original` gives a new UTF-8
// file without a BOM; no pairs give the original bytes.
// A GB18030 file whose updated bytes would read as UTF-8 gains a first comment line in GB18030, so
// that it still reads in its own encoding.
QByteArray UpdateIniBytes(QByteArrayView original, const QString &section, const IniPairs &pairs);

// Applies UpdateIniBytes to the file at `path` (created when missing) through a temporary file beside
// it that is renamed over it. On failure returns false with `error` naming the file and the reason;
// the file is then as it was. No pairs, or pairs the file already holds, leave the file untouched.
bool WriteIniValues(const QString &path, const QString &section, const IniPairs &pairs, QString &error);

} // namespace orvane
