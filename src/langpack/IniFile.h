#pragma once
// Language pack files: INI text in the encodings translators have, read leniently, updated in place.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace orvane {

enum class IniEncoding { Utf8, Utf8Bom, Utf16LE, Utf16BE, Gb18030 };

class IniFile {
public:
    // Never fails: a missing or unreadable file reads as a file without sections.
    static IniFile read(const QString &path);
    static IniFile parse(QByteArrayView bytes);

    // Section names in file order, as they stand (a name that occurs twice is listed twice).
    QStringList sectionNames() const;
    // Keys of the first section of that name, in file order.
    QStringList keys(const QString &section) const;
    // Value of a key of the first section of that name; empty when the key or section is missing.
    QString value(const QString &section, const QString &key) const;
    IniEncoding encoding() const { return encoding_; }

private:
    struct Section {
        QString name;
        QList<std::pair<QString, QString>> entries;
    };
    QList<Section> sections_;
    IniEncoding encoding_ = IniEncoding::Utf8;
};

using IniPairs = QList<std::pair<QString, QString>>;

// The file's bytes with the pairs written into the named section: an existing key gets the new value,
// a missing key or section is added; every other line stays byte for byte and the encoding is kept.
// Empty `original` gives a new UTF-8 file without a BOM.
QByteArray UpdateIniBytes(QByteArrayView original, const QString &section, const IniPairs &pairs);

// Applies UpdateIniBytes to the file at `path` (created when missing) through a temporary file beside
// it that is renamed over it. On failure returns false with `error` naming the file and the reason.
bool WriteIniValues(const QString &path, const QString &section, const IniPairs &pairs, QString &error);

} // namespace orvane
