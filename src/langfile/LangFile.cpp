// Reading a mod's language files strictly, and writing its Chinese file back into the mod or into a
// resource pack.

#include "langfile/LangFile.h"

#include "archive/JarArchive.h"
#include "common/FileBackup.h"
#include "common/FileIO.h"
#include "common/FileWrite.h"
#include "common/StrictJson.h"
#include "text/VisibleText.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include <nlohmann/json.hpp>
#include <zip.h>

#include <string>

namespace orvane
{

namespace
{

// Refusals every form shares: size, byte order mark, bytes that are no UTF-8.
Outcome checkLangBytes(QByteArrayView bytes, const QString &shownName)
{
    if (bytes.size() > kMaxLangFileSize)
        return Failure{
            QStringLiteral("【%1】有%2字节，超过语言文件8 MiB的上限").arg(shownName).arg(bytes.size())};
    // The files the game ships and the files written here have no byte order mark; one at the start is
    // the mark of an editor, and readers differ on whether it belongs to the first key. Refused, so the
    // translator sees it once rather than a key that silently stops matching.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return Failure{
            QStringLiteral("【%1】第1行：文件以BOM（EF BB BF）开头，请以不带BOM的UTF-8保存").arg(shownName)};
    if (const int line = FirstLineNotUtf8(bytes); line > 0)
        return Failure{QStringLiteral("【%1】第%2行：不是有效的UTF-8文本").arg(shownName).arg(line)};
    return {};
}

const QRegularExpression &langEntryPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^assets/([^/]+)/lang/([^/]+)$"));
    return pattern;
}

// The form of an English language file's name, or none when `fileName` names none.
std::optional<LangForm> englishForm(const QString &fileName)
{
    if (fileName == u"en_us.json")
        return LangForm::Json;
    if (fileName == u"en_us.lang" || fileName == u"en_US.lang")
        return LangForm::Lines;
    return std::nullopt;
}

// The Chinese files that may stand beside an English file, the one written when none does first.
QStringList chineseNames(const QString &englishName, LangForm form)
{
    // A mod that ships zh_CN.json has its Chinese texts there: a zh_cn.json beside it would be a second
    // file, and which one the game reads depends on the file system.
    if (form == LangForm::Json)
        return {QStringLiteral("zh_cn.json"), QStringLiteral("zh_CN.json")};
    // The case of the English file's name is the case the mod's game version reads.
    if (englishName == u"en_US.lang")
        return {QStringLiteral("zh_CN.lang"), QStringLiteral("zh_cn.lang")};
    return {QStringLiteral("zh_cn.lang"), QStringLiteral("zh_CN.lang")};
}

Result<QList<LangText>> parseLang(QByteArrayView bytes, LangForm form, const QString &shownName)
{
    return form == LangForm::Json ? ParseLangJson(bytes, shownName) : ParseLangLines(bytes, shownName);
}

// The mod's files as the reader needs them: a list of entries and a way to read one.
struct ModFiles {
    QStringList entries;
    std::function<Result<QByteArray>(const QString &entry)> read;
};

// Whether `name` is one a language file of either form has, English or Chinese.
bool languageFileName(const QString &name)
{
    static const QStringList names{QStringLiteral("en_us.json"), QStringLiteral("en_us.lang"),
                                   QStringLiteral("en_US.lang"), QStringLiteral("zh_cn.json"),
                                   QStringLiteral("zh_CN.json"), QStringLiteral("zh_cn.lang"),
                                   QStringLiteral("zh_CN.lang")};
    return names.contains(name);
}

const QString &linkPassedOver()
{
    static const QString reason = QStringLiteral("这是一个链接，它指向的内容不属于mod，不会读取或通过它写入");
    return reason;
}

// The entries "assets/<modid>/lang/<name>" of the language files of the mod folder mod.path. A link
// can lead anywhere, out of the mod too: one at any step is passed over and named, as is a language
// file that is no plain file.
void listFolderLanguageFiles(ModLanguages &mod, QStringList &entries)
{
    const QDir root(mod.path);
    const QFileInfo assetsInfo(root.filePath(QStringLiteral("assets")));
    if (assetsInfo.isSymLink() || assetsInfo.isJunction()) {
        mod.skipped.append({assetsInfo.filePath(), linkPassedOver()});
        return;
    }
    const QDir assets(assetsInfo.filePath());
    // A hidden folder is a namespace like any other to the game.
    const QDir::Filters all = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden;
    for (const QFileInfo &modFolder : assets.entryInfoList(all, QDir::Name)) {
        if (modFolder.isSymLink() || modFolder.isJunction()) {
            mod.skipped.append({modFolder.filePath(), linkPassedOver()});
            continue;
        }
        if (!modFolder.isDir())
            continue;
        const QFileInfo langInfo(QDir(modFolder.filePath()).filePath(QStringLiteral("lang")));
        if (langInfo.isSymLink() || langInfo.isJunction()) {
            mod.skipped.append({langInfo.filePath(), linkPassedOver()});
            continue;
        }
        if (!langInfo.isDir())
            continue;
        for (const QFileInfo &file : QDir(langInfo.filePath()).entryInfoList(all, QDir::Name)) {
            if (!languageFileName(file.fileName()))
                continue;
            if (file.isSymLink() || file.isJunction())
                mod.skipped.append({file.filePath(), linkPassedOver()});
            else if (!file.isFile())
                mod.skipped.append({file.filePath(), QStringLiteral("这不是普通文件，不会读取或写入")});
            else
                entries.append(
                    QStringLiteral("assets/%1/lang/%2").arg(modFolder.fileName(), file.fileName()));
        }
    }
}

} // namespace

Result<QList<LangText>> ParseLangJson(QByteArrayView bytes, const QString &shownName)
{
    if (Outcome checked = checkLangBytes(bytes, shownName); !checked)
        return checked.failure();
    // Comments are refused: the game's reader refuses them in a language file, so a mod that ships one
    // has texts the game never shows; the translator is told where it is.
    const Result<JsonNode> tree = ParseStrictJson(bytes, shownName);
    if (!tree)
        return tree.failure();
    const JsonNode &root = tree.value();
    const QString file = QStringLiteral("【%1】").arg(shownName);
    if (root.kind != JsonNode::Kind::Object)
        return Failure{file + QStringLiteral("第%1行：语言文件应是一个JSON对象（键→文本）").arg(root.line)};
    QList<LangText> texts;
    texts.reserve(root.items.size());
    for (qsizetype i = 0; i < root.items.size(); ++i) {
        if (root.items[i].kind != JsonNode::Kind::String)
            return Failure{
                file +
                QStringLiteral("第%1行：键【%2】的值不是文本").arg(root.keyLines[i]).arg(root.keys[i])};
        texts.append({root.keys[i], root.items[i].text});
    }
    return texts;
}

Result<QList<LangText>> ParseLangLines(QByteArrayView bytes, const QString &shownName)
{
    if (Outcome checked = checkLangBytes(bytes, shownName); !checked)
        return checked.failure();
    QList<LangText> texts;
    QSet<QString> seen;
    const QList<QByteArrayView> lines = [&] {
        QList<QByteArrayView> out;
        qsizetype from = 0;
        while (from < bytes.size()) {
            qsizetype end = bytes.indexOf('\n', from);
            if (end < 0)
                end = bytes.size();
            out.append(bytes.sliced(from, end - from));
            from = end + 1;
        }
        return out;
    }();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArrayView line = lines[i];
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.startsWith('#'))
            continue;
        const qsizetype equals = line.indexOf('=');
        if (equals < 0)
            return Failure{QStringLiteral("【%1】第%2行：不是“键=文本”的形式").arg(shownName).arg(i + 1)};
        const QString key = Utf8Text(line.first(equals));
        if (seen.contains(key))
            return Failure{
                QStringLiteral("【%1】第%2行：键【%3】重复出现").arg(shownName).arg(i + 1).arg(key)};
        seen.insert(key);
        texts.append({key, Utf8Text(line.sliced(equals + 1))});
    }
    return texts;
}

bool LangLineHolds(const LangText &text)
{
    const QString &k = text.key;
    return !text.text.contains(u'\n') && !text.text.contains(u'\r') && !k.contains(u'=') &&
           !k.contains(u'\n') && !k.contains(u'\r') && !k.startsWith(u'#') && !k.startsWith(QChar(0xFEFF));
}

QByteArray LangFileBytes(const QList<LangText> &texts, LangForm form)
{
    if (form == LangForm::Lines) {
        QByteArray out;
        for (const LangText &t : texts)
            out += t.key.toUtf8() + '=' + t.text.toUtf8() + '\n';
        return out;
    }
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const LangText &t : texts)
        object[t.key.toStdString()] = t.text.toStdString();
    // The characters as they are, as mods write their own files: a translator reads the file too.
    const std::string dumped =
        object.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + '\n';
    return QByteArray(dumped.data(), qsizetype(dumped.size()));
}

QString ShownLangPath(const ModLanguages &mod, const QString &entry)
{
    return mod.isJar ? QDir::toNativeSeparators(mod.path) + QStringLiteral("!/") + entry
                     : QDir::toNativeSeparators(QDir(mod.path).filePath(entry));
}

Result<ModLanguages> ReadModLanguages(const QString &path)
{
    ModLanguages mod;
    mod.path = path;
    const QFileInfo info(path);
    if (!info.exists())
        return Failure{QStringLiteral("【%1】不存在").arg(QDir::toNativeSeparators(path))};
    mod.isJar = !info.isDir();
    ModFiles files;
    JarArchive jar;
    if (mod.isJar) {
        if (Outcome opened = jar.open(path); !opened)
            return opened.failure();
        mod.jarState = jar.stateAtOpen();
        for (const JarEntry &e : jar.entries()) {
            if (!e.IsFolder && langEntryPattern().match(e.Name).hasMatch())
                files.entries.append(e.Name);
        }
        files.read = [&jar, &mod](const QString &entry) -> Result<QByteArray> {
            const int index = jar.indexOf(entry);
            if (jar.entries()[index].Size > kMaxLangFileSize)
                return Failure{QStringLiteral("【%1】有%2字节，超过语言文件8 MiB的上限")
                                   .arg(ShownLangPath(mod, entry))
                                   .arg(jar.entries()[index].Size)};
            return jar.read(entry, kMaxLangFileSize);
        };
    } else {
        listFolderLanguageFiles(mod, files.entries);
        files.read = [&path, &mod](const QString &entry) -> Result<QByteArray> {
            Result<QByteArray, ReadFailure> bytes =
                readWholeFile(QDir(path).filePath(entry), kMaxLangFileSize);
            if (bytes)
                return std::move(bytes).value();
            const ReadFailure &f = bytes.failure();
            if (f.kind == ReadError::TooBig)
                return Failure{
                    QStringLiteral("【%1】超过语言文件8 MiB的上限").arg(ShownLangPath(mod, entry))};
            return Failure{
                QStringLiteral("无法读取【%1】：%2").arg(ShownLangPath(mod, entry), ReadFailureText(f))};
        };
    }
    files.entries.sort();
    for (const QString &entry : std::as_const(files.entries)) {
        const QRegularExpressionMatch match = langEntryPattern().match(entry);
        const QString name = match.captured(2);
        const std::optional<LangForm> form = englishForm(name);
        if (!form)
            continue;
        ModLangFile file;
        file.modId = match.captured(1);
        file.form = *form;
        file.englishEntry = entry;
        Result<QByteArray> english = files.read(entry);
        if (!english)
            return english.failure();
        Result<QList<LangText>> texts = parseLang(english.value(), *form, ShownLangPath(mod, entry));
        if (!texts)
            return texts.failure();
        file.english = std::move(texts).value();
        const QString folder = entry.first(entry.size() - name.size());
        const QStringList names = chineseNames(name, *form);
        file.chineseEntry = folder + names.first();
        for (const QString &chineseName : names) {
            if (!files.entries.contains(folder + chineseName))
                continue;
            file.chineseEntry = folder + chineseName;
            Result<QByteArray> chinese = files.read(file.chineseEntry);
            if (!chinese)
                return chinese.failure();
            Result<QList<LangText>> chineseTexts =
                parseLang(chinese.value(), *form, ShownLangPath(mod, file.chineseEntry));
            if (!chineseTexts)
                return chineseTexts.failure();
            file.chinese = std::move(chineseTexts).value();
            file.chineseBytes = std::move(chinese).value();
            break;
        }
        mod.files.append(std::move(file));
    }
    return mod;
}

QList<LangText> UntranslatedTexts(const ModLangFile &file)
{
    QHash<QString, QString> chinese;
    if (file.chinese) {
        for (const LangText &t : *file.chinese)
            chinese.insert(t.key, t.text);
    }
    QList<LangText> out;
    for (const LangText &t : file.english) {
        if (chinese.value(t.key).isEmpty())
            out.append(t);
    }
    return out;
}

QList<LangText> MergedChinese(const ModLangFile &file, const QList<LangText> &translations,
                              QList<QString> *used)
{
    QHash<QString, QString> given;
    for (const LangText &t : translations)
        given.insert(t.key, t.text);
    QHash<QString, QString> had;
    if (file.chinese) {
        for (const LangText &t : *file.chinese)
            had.insert(t.key, t.text);
    }
    QList<LangText> out;
    QSet<QString> english;
    const auto take = [&](const QString &key) {
        if (const auto it = given.constFind(key); it != given.cend() && !it->isEmpty()) {
            out.append({key, *it});
            if (used)
                used->append(key);
        } else if (const auto old = had.constFind(key); old != had.cend()) {
            out.append({key, *old});
        }
    };
    for (const LangText &t : file.english) {
        english.insert(t.key);
        take(t.key);
    }
    if (file.chinese) {
        for (const LangText &t : *file.chinese) {
            if (!english.contains(t.key))
                take(t.key);
        }
    }
    return out;
}

namespace
{

// Whether the file `entry` of the mod folder `folder` may be written: no step of its way from the
// folder (assets/, the mod id's folder, lang/) is a link, and the file is nothing or a writable plain
// file that is no link.
Outcome writableInFolder(const QString &folder, const QString &entry)
{
    const QStringList steps = entry.split(u'/');
    QString way = folder;
    for (qsizetype i = 0; i + 1 < steps.size(); ++i) {
        way = QDir(way).filePath(steps[i]);
        if (const QFileInfo step(way); step.isSymLink() || step.isJunction())
            return Failure{QStringLiteral("【%1】是一个链接，它指向别处").arg(QDir::toNativeSeparators(way))};
    }
    return CheckWriteTarget(QDir(folder).filePath(entry));
}

// How a mod id is named in a message: one line, its invisible characters marked, cut when long.
QString shownModId(const QString &modId)
{
    const QString line = toOneLine(modId);
    return line.size() <= 80 ? line : line.first(80) + QStringLiteral("…（共%1个字符）").arg(modId.size());
}

// The merged Chinese file of each language file whose bytes change, by entry; the keys of the
// translations no file holds go to `report`.
Result<QList<std::pair<QString, QByteArray>>> mergedFiles(const ModLanguages &mod,
                                                          const QList<LangText> &translations,
                                                          LangApplyReport &report, bool forPack)
{
    QList<std::pair<QString, QByteArray>> out;
    QSet<QString> used;
    for (const ModLangFile &file : mod.files) {
        QList<QString> keys;
        const QList<LangText> merged = MergedChinese(file, translations, &keys);
        if (file.form == LangForm::Lines) {
            for (const LangText &t : merged) {
                if (LangLineHolds(t))
                    continue;
                const bool breaks = t.text.contains(u'\n') || t.text.contains(u'\r');
                return Failure{QStringLiteral("键【%1】%2，【%3】的“键=文本”行无法保存，未写入")
                                   .arg(t.key,
                                        breaks ? QStringLiteral("的翻译含有换行")
                                               : QStringLiteral("含有“=”或换行，或以#或BOM开头"),
                                        ShownLangPath(mod, file.chineseEntry))};
            }
        }
        for (const QString &k : std::as_const(keys))
            used.insert(k);
        const QByteArray bytes = LangFileBytes(merged, file.form);
        // A pack holds every Chinese text there is; the mod gets a file only where a translation
        // changes it.
        if (forPack ? merged.isEmpty() : keys.isEmpty())
            continue;
        if (!forPack && file.chinese && bytes == file.chineseBytes) {
            report.unchanged.append(ShownLangPath(mod, file.chineseEntry));
            continue;
        }
        // The pack's entry is built of the mod id: one the game takes for no namespace would give an
        // entry it never reads, or one that unpacks outside the pack's folder.
        if (forPack && !GameNamespace(file.modId))
            return Failure{QStringLiteral("【%1】的语言文件【%2】：文件夹名【%3】不是游戏接受的命名空间"
                                          "（只能由小写字母、数字、_、.、-组成，不能只有点，最长255个字符），"
                                          "资源包未生成")
                               .arg(QDir::toNativeSeparators(mod.path),
                                    QStringLiteral("assets/%1/lang/%2")
                                        .arg(shownModId(file.modId), QFileInfo(file.englishEntry).fileName()),
                                    shownModId(file.modId))};
        out.append({file.chineseEntry, bytes});
    }
    for (const LangText &t : translations) {
        if (!used.contains(t.key))
            report.unknownKeys.append(t.key);
    }
    return out;
}

} // namespace

Result<QList<std::pair<QString, QByteArray>>>
ChangedChineseFiles(const ModLanguages &mod, const QList<LangText> &translations, LangApplyReport &report)
{
    return mergedFiles(mod, translations, report, false);
}

Result<LangApplyReport> ApplyTranslations(const ModLanguages &mod, const QList<LangText> &translations)
{
    LangApplyReport report;
    Result<QList<std::pair<QString, QByteArray>>> merged = mergedFiles(mod, translations, report, false);
    if (!merged)
        return merged.failure();
    const QList<std::pair<QString, QByteArray>> &files = merged.value();
    if (files.isEmpty())
        return report;
    if (mod.isJar) {
        JarArchive jar;
        if (Outcome opened = jar.open(mod.path); !opened)
            return opened.failure();
        if (!jar.stateAtOpen().sameVersion(mod.jarState))
            return Failure{QStringLiteral("【%1】在读取后已被其他程序修改，jar未改动")
                               .arg(QDir::toNativeSeparators(mod.path))};
        QHash<QString, QByteArray> changed;
        QList<std::pair<QString, QByteArray>> added;
        for (const auto &[entry, bytes] : files) {
            // A file entry beside a folder entry of the same name is a jar no tool unpacks.
            if (jar.indexOf(entry + u'/') >= 0)
                return Failure{QStringLiteral("【%1】是一个文件夹，无法写入语言文件，jar未改动")
                                   .arg(ShownLangPath(mod, entry + u'/'))};
            if (jar.indexOf(entry) >= 0)
                changed.insert(entry, bytes);
            else
                added.append({entry, bytes});
        }
        if (Outcome written = WriteJarAdding(std::move(jar), changed, added); !written)
            return written.failure();
    } else {
        // A Chinese file another program changed since it was read would lose that change: every file
        // is looked at again before the first is written.
        for (const ModLangFile &file : mod.files) {
            const QString target = QDir(mod.path).filePath(file.chineseEntry);
            const bool writes = std::any_of(files.cbegin(), files.cend(),
                                            [&](const auto &f) { return f.first == file.chineseEntry; });
            if (!writes)
                continue;
            // Nothing is written through a link or over what is no writable plain file: that is
            // told before a backup is made, and before any file is written.
            if (Outcome writable = writableInFolder(mod.path, file.chineseEntry); !writable)
                return Failure{writable.reason() + QStringLiteral("，未写入")};
            const bool exists = QFileInfo::exists(target);
            const Result<QByteArray, ReadFailure> now = exists
                                                            ? readWholeFile(target, kMaxLangFileSize)
                                                            : Result<QByteArray, ReadFailure>(QByteArray());
            if (exists != file.chinese.has_value() || !now || now.value() != file.chineseBytes)
                return Failure{QStringLiteral("【%1】在读取后已被其他程序修改，未写入")
                                   .arg(ShownLangPath(mod, file.chineseEntry))};
        }
        // Each file is written whole or not at all; the first failure stops before the next.
        QStringList done;
        const auto failed = [&done](const QString &reason) {
            return done.isEmpty() ? Failure{reason}
                                  : Failure{reason + QStringLiteral("（已写入：%1）").arg(done.join(u'、'))};
        };
        for (const auto &[entry, bytes] : files) {
            const QString target = QDir(mod.path).filePath(entry);
            if (QFileInfo::exists(target)) {
                if (Outcome backedUp =
                        backUpFile(target, FileState::of(target), target + QStringLiteral(".bak"),
                                   QFileInfo(target).fileName(), BackupKeeps::Original);
                    !backedUp)
                    return failed(backedUp.reason());
            } else if (!QDir().mkpath(QFileInfo(target).path())) {
                return failed(QStringLiteral("无法创建文件夹【%1】")
                                  .arg(QDir::toNativeSeparators(QFileInfo(target).path())));
            }
            if (Outcome written = WriteFileAtomically(target, bytes); !written)
                return failed(QStringLiteral("无法写入【%1】：%2")
                                  .arg(QDir::toNativeSeparators(target), written.reason()));
            done.append(ShownLangPath(mod, entry));
        }
    }
    for (const auto &[entry, bytes] : files)
        report.written.append(ShownLangPath(mod, entry));
    return report;
}

Result<LangApplyReport> WriteResourcePack(const ModLanguages &mod, const QList<LangText> &translations,
                                          const QString &zipPath, int packFormat)
{
    return WriteResourcePack({{&mod, translations}}, zipPath, packFormat);
}

Result<LangApplyReport> WriteResourcePack(const QList<ModTranslations> &mods, const QString &zipPath,
                                          int packFormat)
{
    LangApplyReport report;
    QList<std::pair<QString, QByteArray>> files;
    QHash<QString, QString> from; // entry -> the mod that gave it
    for (const ModTranslations &m : mods) {
        Result<QList<std::pair<QString, QByteArray>>> merged =
            mergedFiles(*m.mod, m.translations, report, true);
        if (!merged)
            return merged.failure();
        for (const auto &[entry, bytes] : merged.value()) {
            // Two mods of one mod id would each give the pack the same file: one would hide the other.
            if (const auto other = from.constFind(entry); other != from.cend())
                return Failure{
                    QStringLiteral("【%1】和【%2】都有【%3】，资源包未生成")
                        .arg(QFileInfo(*other).fileName(), QFileInfo(m.mod->path).fileName(), entry)};
            from.insert(entry, m.mod->path);
            files.append({entry, bytes});
        }
    }
    const QString named = mods.size() == 1 ? QFileInfo(mods.first().mod->path).completeBaseName()
                                           : QFileInfo(zipPath).completeBaseName();
    nlohmann::ordered_json meta;
    meta["pack"]["pack_format"] = packFormat;
    meta["pack"]["description"] = QStringLiteral("%1 简体中文").arg(named).toStdString();
    const std::string metaText =
        meta.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + '\n';
    QList<std::pair<QString, QByteArray>> entries{
        {QStringLiteral("pack.mcmeta"), QByteArray::fromStdString(metaText)}};
    entries += files;

    const QString failed = QStringLiteral("无法生成资源包【%1】").arg(QDir::toNativeSeparators(zipPath));
    if (Outcome target = CheckWriteTarget(zipPath); !target)
        return Failure{failed + QStringLiteral("：") + target.reason()};
    zip_error_t error;
    zip_error_init(&error);
    const auto because = [&failed](zip_error_t *why) {
        return Failure{failed + QStringLiteral("：") + QString::fromLocal8Bit(zip_error_strerror(why))};
    };
    zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer)
        return because(&error);
    zip_source_keep(buffer);
    zip_t *archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!archive) {
        zip_source_free(buffer);
        return because(&error);
    }
    for (const auto &[name, bytes] : entries) {
        zip_source_t *data = zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        if (!data || zip_file_add(archive, name.toUtf8().constData(), data, ZIP_FL_ENC_UTF_8) < 0) {
            const Failure why = because(zip_get_error(archive));
            zip_source_free(data);
            zip_discard(archive);
            zip_source_free(buffer);
            return why;
        }
    }
    if (zip_close(archive) < 0) {
        const Failure why = because(zip_get_error(archive));
        zip_discard(archive);
        zip_source_free(buffer);
        return why;
    }
    QByteArray zipBytes;
    zip_stat_t stat;
    if (zip_source_open(buffer) == 0) {
        if (zip_source_stat(buffer, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE)) {
            zipBytes.resize(qsizetype(stat.size));
            if (zip_source_read(buffer, zipBytes.data(), stat.size) != zip_int64_t(stat.size))
                zipBytes.clear();
        }
        zip_source_close(buffer);
    }
    zip_source_free(buffer);
    if (zipBytes.isEmpty())
        return Failure{failed + QStringLiteral("：无法取出写好的压缩包")};
    if (Outcome written = WriteFileAtomically(zipPath, zipBytes); !written)
        return Failure{failed + QStringLiteral("：") + written.reason()};
    for (const auto &[entry, bytes] : files)
        report.written.append(QDir::toNativeSeparators(zipPath) + QStringLiteral("!/") + entry);
    return report;
}

} // namespace orvane
