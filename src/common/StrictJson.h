#pragma once
// JSON that translators write by hand, read strictly: every value with the line it stands on, so a
// file that is not what it should be is refused naming the line, and a key given twice is refused
// rather than one of its values kept without a word.

#include "common/Result.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace orvane
{

// The line (from 1) that byte `at` of `bytes` stands on.
int LineAt(QByteArrayView bytes, qsizetype at);
// The first line of `bytes` that is not UTF-8, or 0 when every line is.
int FirstLineNotUtf8(QByteArrayView bytes);
// A key or text as its UTF-8 bytes hold it: QString::fromUtf8 would drop a U+FEFF at its start, which
// is a character of the text there, not a mark of the file's encoding.
QString Utf8Text(QByteArrayView bytes);

// One JSON value as the file holds it.
struct JsonNode {
    enum class Kind { Null, Boolean, Number, String, Array, Object };
    Kind kind = Kind::Null;
    int line = 1;          // where the value ends (a string, a number) or opens (an array, an object)
    QString text;          // String: the text
    bool boolean = false;  // Boolean: the value
    QList<JsonNode> items; // Array: its elements; Object: its values, in the file's order
    QStringList keys;      // Object: the key of each of `items`
    QList<int> keyLines;   // Object: the line of each key

    // Object: the value of `key`, or null when the object has none.
    const JsonNode *member(const QString &key) const;
    // The kind as a translator reads it: "文本", "数组", "对象", "数字", "true/false", "null".
    static QString kindWord(Kind kind);
};

// The deepest nesting of arrays and objects read: language files need 1 level and modules 4, so a
// file deeper than this is no such file, and is refused before its tree is built.
constexpr int kMaxJsonDepth = 64;

// Reads JSON text; `shownName` names the file in a failure, which also gives the line. Refused: bytes
// that are not UTF-8, a byte order mark, comments, a key given twice in one object, arrays and objects
// nested deeper than kMaxJsonDepth, and anything that is no valid JSON (a NUL byte anywhere too). The
// time is linear in the size of the text.
Result<JsonNode> ParseStrictJson(QByteArrayView bytes, const QString &shownName);

// Takes one element of a top-level array, with its index, as it is read; a failure ends the reading
// and is what the reading gives.
using JsonElementTaker = std::function<Outcome(const JsonNode &element, qsizetype index)>;
// The same for a file whose top level is meant to be an array of many elements (a module): each
// element is handed to `take` as soon as it is read, and only the array itself, without its
// elements, is returned. A top level that is no array is returned whole. A failure of the text
// before an element or inside it comes first; the elements handed over before it were whole.
Result<JsonNode> ParseStrictJsonArray(QByteArrayView bytes, const QString &shownName,
                                      const JsonElementTaker &take);

} // namespace orvane
