#pragma once
// The custom dictionary file: reading it into entries, looking a word up, and appending pairs to it.
//
// Encoding: bytes after a UTF-8 BOM that are valid UTF-8, and bytes without one that readsAsUtf8
// takes for UTF-8, are UTF-8; anything else is the Chinese legacy code page, read and written as
// GB18030, which holds GBK and every other character.
// A line ends at LF or CR LF; a line is split at its first "=", nothing trimmed; lines without one
// are skipped.

#include "common/FileIO.h"
#include "common/Result.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace orvane
{

struct DictionaryEntry {
    QString Word;
    QString Translation;
};

// The name of the file in the program's folder, and its path there.
QString DictionaryFileName();
QString DictionaryFilePath(const QString &programFolder);

// Files above this size are refused: every entry is held in memory with its text decoded.
constexpr qint64 kDictionarySizeLimit = 32 * 1024 * 1024;

// The entries of one file, in file order. The decoded text is held once and the entries point into
// it, so a file of many short lines costs little more than its text.
class DictionaryEntries
{
  public:
    static DictionaryEntries parse(QByteArrayView bytes);

    qsizetype size() const { return spans_.size(); }
    bool isEmpty() const { return spans_.isEmpty(); }
    DictionaryEntry at(qsizetype index) const;
    QStringView word(qsizetype index) const;
    QStringView translation(qsizetype index) const;

    // FindDictionaryEntry: the translation of the first entry, in file order, whose word equals `text`
    // code unit for code unit.
    std::optional<QString> find(QStringView text) const;

  private:
    struct Span {
        qsizetype begin = 0; // the word's first character
        qsizetype equals = 0;
        qsizetype end = 0; // one past the translation's last character
    };
    QString text_;
    QList<Span> spans_;
};

// LoadDictionary: reads the file whole (up to kDictionarySizeLimit) and parses it in one pass. A failure
// keeps the kind, with a reason for the error box that names the file.
Result<DictionaryEntries, ReadFailure> LoadDictionary(const QString &path);

// Why a pair cannot stand as one line of the file, or nothing when it can.
std::optional<QString> DictionaryPairProblem(const DictionaryEntry &pair);

struct DictionaryAppend {
    bool ok = false;
    bool created = false;     // there was no file; the write made it
    qsizetype written = 0;    // pairs written as lines
    QList<qsizetype> refused; // indexes of the pairs the format cannot hold, none written
    QString reason;           // when not ok: for the error box, naming the file
};

// The line writer of AddToDictionary: appends one line per pair that the format can hold, in the
// file's encoding (GB18030 for a new file), after a CR LF when the last line has none. A first line
// that is no entry keeps the encoding plain: "; 本文件为GB18030编码" before GB18030 text whose bytes
// are valid UTF-8, "; 本文件为UTF-8编码" before UTF-8 text that would read better as GB18030.
// The file is replaced whole by a temporary file beside it, so a failure leaves it as it was. When no
// pair can be written, or the file would grow past kDictionarySizeLimit, nothing is written and no
// file is made.
DictionaryAppend AppendToDictionary(const QString &path, const QList<DictionaryEntry> &pairs);

} // namespace orvane
