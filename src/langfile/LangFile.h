#pragma once
// A mod's language files: the English texts it looks up by key (assets/<modid>/lang/en_us.json, or
// en_US.lang of key=value lines in older mods) and their Chinese counterpart, read strictly, merged
// with new translations and written back in the form the game reads.

#include "common/FileWrite.h"
#include "common/Result.h"
#include "modfolder/FolderSearch.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace orvane
{

// One text of a language file.
struct LangText {
    QString key;
    QString text;
};

enum class LangForm {
    Json,  // a JSON object, key -> text
    Lines, // key=value lines, '#' starting a comment line
};

// A language file is refused above this size: the largest mods hold a few hundred KiB of texts.
constexpr qint64 kMaxLangFileSize = 8 << 20;

// Reads a language file's bytes; `shownName` names the file in a failure ("mod.jar!/assets/x/lang/
// en_us.json"), which also gives the line. Refused: bytes that are no valid JSON or not UTF-8, a top
// level that is no object, a value that is no text, a key given twice, a byte order mark, comments,
// more than kMaxLangFileSize bytes.
Result<QList<LangText>> ParseLangJson(QByteArrayView bytes, const QString &shownName);
// The same for key=value lines: a line that is neither blank, nor a comment, nor holds '=' is refused,
// as is a key given twice.
Result<QList<LangText>> ParseLangLines(QByteArrayView bytes, const QString &shownName);

// The texts as the file of that form holds them, in this order: JSON with a two-space indent and the
// characters as they are (no \u escapes beyond those JSON needs), or key=value lines; UTF-8 without a
// byte order mark, lines ending in LF.
QByteArray LangFileBytes(const QList<LangText> &texts, LangForm form);
// Whether a key=value line holds `text` so that it reads back as it is: no line break in it, no '=' in
// its key, and a key that does not start with '#' (a comment) or a byte order mark.
bool LangLineHolds(const LangText &text);

// One English language file of a mod and the Chinese file beside it.
struct ModLangFile {
    QString modId; // the folder under assets/
    LangForm form = LangForm::Json;
    QString englishEntry; // "assets/<modid>/lang/en_us.json", "/"-separated, relative to the mod
    QString chineseEntry; // the Chinese file's name there, whether it exists or not
    QList<LangText> english;
    std::optional<QList<LangText>> chinese; // none when the mod has no Chinese file
    QByteArray chineseBytes;                // the Chinese file as it is, to leave it alone when unchanged
};

// Every English language file of a mod and its Chinese counterpart.
struct ModLanguages {
    QString path; // the mod: a jar (or zip) or a folder holding assets/
    bool isJar = false;
    FileState jarState;       // a jar as it was read, so that a change by another program is not written over
    QList<ModLangFile> files; // in the order of their paths
    // Of a folder: the places that could hold language files and were passed over, each with its
    // reason (SkippedPlaceLine tells one): symbolic links, which lead out of the mod and are neither
    // read nor written through, and language files that are no plain files.
    QList<FolderSearch::Skipped> skipped;
};

// Reads every assets/<modid>/lang/en_us.json, en_us.lang or en_US.lang of the mod at `path` (a jar, or
// a folder holding assets/) and its zh_cn.json (or zh_CN.json), zh_cn.lang or zh_CN.lang. One file that
// cannot be read refuses the whole mod, naming the file and the line. In a folder, a symbolic link at
// assets/, a mod id's folder, its lang/ or a language file's name is passed over (ModLanguages::skipped).
Result<ModLanguages> ReadModLanguages(const QString &path);

// The English texts of `file` that have no Chinese text (none, or an empty one), in the file's order.
QList<LangText> UntranslatedTexts(const ModLangFile &file);

// The Chinese file after `translations` were put in: the English file's keys in its order, each with
// its translation, else the Chinese text it had, else left out; then the keys only the Chinese file
// had, in its order. An empty translation changes nothing. `used` gets the keys of `translations` this
// file holds.
QList<LangText> MergedChinese(const ModLangFile &file, const QList<LangText> &translations,
                              QList<QString> *used = nullptr);

// What ApplyTranslations did.
struct LangApplyReport {
    QStringList written;        // the Chinese files written (shown names)
    QStringList unchanged;      // the Chinese files that already held every translation
    QList<QString> unknownKeys; // keys of the translations no English or Chinese file of the mod holds
};

// Writes the merged Chinese file of every language file of the mod that a translation reaches: into
// a jar in one write with its backup "<jar>.bak", every other entry copied as it was; in a folder each
// file atomically, with "<file>.bak" when it existed. A file whose bytes would not change is not
// written. A text a key=value line cannot hold (a line break), a Chinese file or jar another program
// changed since it was read, a jar that holds a folder of the Chinese file's name, or in a folder a
// Chinese file that is read-only, no plain file, or reached through a symbolic link (the file's name
// or a folder on its way from the mod), refuses the whole write before anything is written; in a folder
// of several language files a failed write stops before the next file, and its reason names the files
// already written.
Result<LangApplyReport> ApplyTranslations(const ModLanguages &mod, const QList<LangText> &translations);

// The Chinese files of the mod that `translations` change, each with its merged bytes, by entry, as
// ApplyTranslations would write them; nothing is written. For a jar written with other entries too.
Result<QList<std::pair<QString, QByteArray>>>
ChangedChineseFiles(const ModLanguages &mod, const QList<LangText> &translations, LangApplyReport &report);

// Writes a new resource pack at `zipPath`: pack.mcmeta of `packFormat` and, for every language file
// of the mod, assets/<modid>/lang/ with its merged Chinese file. The mod is not touched. A mod id the
// game takes for no namespace (GameNamespace) refuses the pack, naming the mod and the file; so does a
// symbolic link, a folder or another file that is no plain file at `zipPath`.
Result<LangApplyReport> WriteResourcePack(const ModLanguages &mod, const QList<LangText> &translations,
                                          const QString &zipPath, int packFormat);
// The same for several mods (a mods folder's jars) in one pack; two mods that would give the pack the
// same file refuse it.
struct ModTranslations {
    const ModLanguages *mod = nullptr;
    QList<LangText> translations;
};
Result<LangApplyReport> WriteResourcePack(const QList<ModTranslations> &mods, const QString &zipPath,
                                          int packFormat);

// The game versions a resource pack's pack_format stands for, oldest first: each "1.20–1.20.1" with its
// number. Versions from 1.21.9 on read a format range in other fields, which these packs do not write.
struct PackFormat {
    QString versions;
    int format = 0;
};
const QList<PackFormat> &ResourcePackFormats();

// Whether `modId` names a resource pack's folder assets/<modId>/ that the game reads as a namespace and
// that a file system unpacks as one folder: 1 to 255 of a-z, 0-9, '_', '.' and '-', and not dots only
// (".", ".." and "..." are steps or nothing to a file system).
bool GameNamespace(const QString &modId);

// How a language file of the mod is named in messages: "mod.jar!/assets/x/lang/en_us.json", or the
// file's path in a folder.
QString ShownLangPath(const ModLanguages &mod, const QString &entry);

} // namespace orvane
