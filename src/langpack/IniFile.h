#pragma once
// Language pack files: INI text in the encodings translators have, read leniently, updated in place.
//
// What a pack holds:
//   - The encoding and the lines are those of common/TextLines.h; each line is one of IniSyntax.h.
//   - Lines before the first section are ignored.
//   - Section names and keys are compared exactly, letter case included (translations differ by case).
//   - A key that occurs twice in a section is listed once, at its first line, with its first value: the
//     later lines could never be read, and a pack row for them would only repeat the first.
//   - A name that occurs twice is listed twice by sectionNames(); its sections are read as one, their
//     rows in file order: packs joined from several mods repeat a section, and each of its rows counts.
//     A key a later section gives again keeps its first place and takes the later value.

#include "common/FileIO.h"
#include "common/Result.h"
#include "common/TextLines.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>

namespace orvane
{

using IniEncoding = TextEncoding;

// The biggest pack that is read or updated; real packs hold a few megabytes of text at most.
constexpr qint64 MaxIniFileSize = 512 * 1024 * 1024;

using IniPairs = QList<std::pair<QString, QString>>;

class IniFile
{
  public:
    // Reads the pack at `path` whole. A file that is not there, is no regular file, is bigger than
    // `limit` or that the system will not read gives no pack but its kind of failure, with a reason
    // naming the file.
    static Result<IniFile, ReadFailure> read(const QString &path, qint64 limit = MaxIniFileSize);
    // Any bytes give a pack, in time proportional to their length.
    static IniFile parse(QByteArrayView bytes);

    // Section names in file order, as they stand (a name that occurs twice is listed twice).
    QStringList sectionNames() const;
    // Keys of the sections of that name, in file order, each key once.
    QStringList keys(const QString &section) const;
    // Value of a key of the sections of that name; empty when the key or section is missing.
    QString value(const QString &section, const QString &key) const;
    // keys() with the value() of each, in one lookup of the section.
    IniPairs pairs(const QString &section) const;
    IniEncoding encoding() const { return decision_.layout.encoding; }
    // Why the pack was read in its encoding: tells a UTF-8 pack with a few lines of another encoding,
    // read as GB18030 whole, from a legacy pack.
    const EncodingDecision &encodingDecision() const { return decision_; }

  private:
    struct Data;
    std::shared_ptr<const Data> d_;
    EncodingDecision decision_;
};

// The file's bytes with the pairs written into the named section: an existing key gets the new value
// on its first line in each section of that name that holds it, a missing key is added after the last
// key line of the first section of that name, a missing section is added at the end of the file. When
// two pairs carry the same key, the later value remains. Every other line stays byte for byte and the
// encoding is kept; new lines take the line ending the file uses first (LF in a file without one).
// Empty `original` gives a new UTF-8 file without a BOM; no pairs give the original bytes.
// A GB18030 file whose updated bytes would read as UTF-8 gains a first comment line in GB18030, and a
// UTF-8 file whose updated bytes would read better as GB18030 one in UTF-8 with Chinese characters, so
// that it still reads in its own encoding.
QByteArray UpdateIniBytes(QByteArrayView original, const QString &section, const IniPairs &pairs);

// One section of a new pack: its name and its pairs in order.
struct IniSection {
    QString name;
    IniPairs pairs;
};

// A new pack holding the sections in order, with the lines UpdateIniBytes writes when it writes them
// one after the other into an empty file: UTF-8 without a BOM, lines ending in LF, each name, key and
// value in its written form (IniSyntax.h), and the first comment line that keeps it UTF-8 when the
// whole would read better as GB18030. A name given twice is one section at the place of the first,
// holding the pairs of both; a key given twice keeps its first place and the later value; a section
// without pairs is left out. Built in one pass, however many sections there are.
QByteArray NewIniBytes(const QList<IniSection> &sections);

// Applies UpdateIniBytes to the file at `path` (created when missing) through a temporary file beside
// it that is renamed over it. A failure names the file and the reason; the file is then as it was. No
// pairs, or pairs the file already holds, leave the file untouched.
Outcome WriteIniValues(const QString &path, const QString &section, const IniPairs &pairs);

} // namespace orvane
