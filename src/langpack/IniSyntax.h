#pragma once
// One line of a language pack: what kind of line it is and its parts, and the forms texts are written
// in so that any text fits on one line.
//
// Reading follows the Windows profile functions, so packs made with them read as they always did:
//   - Blanks (every character up to U+0020) around a whole line, a section name, a key and a value
//     are dropped.
//   - A line starting with ";" is a comment. A line starting with "[" that holds a "]" opens a section;
//     its name runs up to the last "]" of the line.
//   - Any other line is a key line when it holds "=": the first "=" splits key from value. Lines
//     without "=" are ignored. A value wrapped in one pair of double quotes loses them; keys never do.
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

#include <QString>
#include <QStringView>

namespace orvane
{

enum class LineKind { Other, Section, Entry };

struct LineParts {
    LineKind kind = LineKind::Other;
    QStringView first;  // section name or key, as written
    QStringView second; // value, as written
};

// The kind and parts of one decoded line, without its line end.
LineParts splitLine(QStringView line);

// Reads the marked form ~"..." into `out`; false when `written` does not have exactly that shape.
bool readMarked(QStringView written, QString &out);

// The text a written name or key stands for; `scratch` holds it when it had to be unescaped.
QStringView readNameOrKey(QStringView written, QString &scratch);
// The text a written value stands for: unescaped, or without its one pair of quotes.
QStringView readValue(QStringView written, QString &scratch);

// The written forms, which read back as the text they were given.
QString writtenName(QStringView name);
QString writtenKey(QStringView key);
QString writtenValue(QStringView value);
// A whole key line, without its line end.
QString entryLine(QStringView key, QStringView value);

} // namespace orvane
