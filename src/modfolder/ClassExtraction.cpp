/*
 * Copies a mod's listed classes, loose files or jar entries, into one flat folder Temp/<stem>
 * under the program folder. extract refuses a bad stem or a linked Temp or target folder, makes or
 * empties the target, and drops rows that repeat a path. It then gives each class its flat name
 * from FlatClassNames and copies it, through JarReader for jar rows and CopyFileAtomically for
 * files. Finally it opens the folder and writes the status. IsFolderEmpty and DeleteFolderTree
 * share kEveryEntry, so hidden and system entries count and are removed as well.
 */
#include "modfolder/ClassExtraction.h"

#include "archive/JarArchive.h"
#include "classfile/ClassLocation.h"
#include "classfile/ClassStore.h"
#include "common/FileWrite.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace orvane
{

namespace
{

// NoDotAndDotDot keeps "." and ".." out of every listing, so the recursive delete can never climb
// into the folder itself or its parent.
const QDir::Filters kEveryEntry = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

// A class file copied whole; a failed read and a failed write are told alike, by the system's reason.
Outcome copiedFile(const QString &from, const QString &to)
{
    const Result<void, CopyFailure> copied = CopyFileAtomically(from, to);
    if (copied)
        return {};
    return Failure{copied.reason()};
}

// Copies classes out of jars, each jar opened once for all its rows.
class JarReader
{
  public:
    // The jar is reopened only when the path differs from the last call, so rows of one jar reuse
    // the open archive only while they come one after another.
    Outcome copy(const ClassLocation &where, const QString &target)
    {
        if (jarPath_ != where.File) {
            jarPath_ = where.File;
            jar_ = JarArchive();
            // The open error is kept, so every later row of the same jar fails with that reason
            // and the open is not retried.
            openError_ = jar_.open(where.File).reason();
        }
        if (!openError_.isEmpty())
            return Failure{openError_};
        // Checked before reading so a missing entry gets its own message, not the reader's.
        if (jar_.indexOf(where.Entry) < 0)
            return Failure{QStringLiteral("jar中没有这个文件")};
        const Result<QByteArray> read = jar_.read(where.Entry, MaxClassFileSize);
        if (!read)
            return read.failure();
        // The target is written atomically, as a loose class is.
        return WriteFileAtomically(target, read.value());
    }

  private:
    QString jarPath_;
    JarArchive jar_;
    QString openError_;
};

// Why a folder cannot be made: the deepest part of its path that is there, and what is wrong with it.
QString folderFailure(const QString &folder)
{
    // Climbs to the deepest part of the path that exists; a dangling link counts as existing. The
    // loop stops at the root, where the path equals its parent. Example: for /a/b/c with only /a
    // present, the check runs on /a.
    QFileInfo part(QDir::cleanPath(folder));
    while (!part.exists() && !part.isSymLink() && part.absoluteFilePath() != part.absolutePath())
        part = QFileInfo(part.absolutePath());
    if (!part.isDir())
        return QStringLiteral("【%1】不是文件夹").arg(part.absoluteFilePath());
    if (!part.isWritable())
        return QStringLiteral("没有在【%1】中创建文件夹的权限").arg(part.absoluteFilePath());
    // The nearest existing part is a writable folder, so no cause can be named.
    return QStringLiteral("系统拒绝创建");
}

ExtractionResult extract(const QList<ModClassEntry> &rows, const QString &LanguagePackFileName,
                         const QString &programFolder, bool all, UserPort &port, DesktopPort &desktop)
{
    ExtractionResult result;
    // "pack.ini" gives "pack"; a name without a dot gives the empty stem, which makes the work
    // folder Temp itself.
    result.Stem = PackStem(LanguagePackFileName);
    if (const Outcome usable = CheckStem(result.Stem); !usable) {
        port.setStatus(usable.reason());
        return result;
    }
    const QString temp = programFolder + QStringLiteral("/Temp");
    result.Folder = ExtractionFolderOf(programFolder, result.Stem);
    const QString folder = QDir::cleanPath(result.Folder);
    // Cleared through a link, the folder would empty whatever the link points at.
    for (const QString &path : {temp, folder}) {
        if (QFileInfo(path).isSymLink()) {
            port.setStatus(QStringLiteral("【%1】是一个链接，不会清空，未提取").arg(path));
            return result;
        }
    }
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
        port.appendLog(QStringLiteral("无法创建文件夹【%1】：%2").arg(folder, folderFailure(folder)));
        port.setStatus(QStringLiteral("无法创建文件夹【%1】，未提取").arg(folder));
        return result;
    }
    // Set only once the folder exists, so every return above leaves Ran false.
    result.Ran = true;
    // The folder itself is kept; only its contents go.
    if (!IsFolderEmpty(folder))
        DeleteFolderTree(folder, false);

    // A section named twice lists its class twice: it is one class, copied once.
    QList<ModClassEntry> classes;
    // The first row of each path is kept, in list order, so names[i] lines up with classes[i].
    QSet<QString> listed;
    for (const ModClassEntry &row : rows) {
        if (!listed.contains(row.Path)) {
            listed.insert(row.Path);
            classes.append(row);
        }
    }
    const QStringList names = FlatClassNames(classes);
    result.Total = int(classes.size());
    JarReader jars;
    for (qsizetype i = 0; i < classes.size(); ++i) {
        const ModClassEntry &row = classes[i];
        const QString target = folder + u'/' + names[i];
        // A copy never goes through a link that stands at its name.
        if (QFileInfo(target).isSymLink())
            QFile::remove(target);
        const ClassLocation where = ClassLocation::fromPath(row.Path);
        const Outcome copied = where.inJar() ? jars.copy(where, target) : copiedFile(row.Path, target);
        if (!copied) {
            port.appendLog(
                QStringLiteral("复制【%1】到【%2】失败：%3").arg(row.Path, target, copied.reason()));
            continue;
        }
        ++result.Copied;
        // A name other than the class's own means FlatClassNames gave it a number.
        if (names[i] != QFileInfo(row.FileName).fileName()) {
            ++result.Numbered;
            port.appendLog(QStringLiteral("【%1】与另一个class同名，已提取为【%2】").arg(row.Path, names[i]));
        }
    }
    // The folder is opened only when at least one class was copied.
    if (result.Copied > 0)
        desktop.openFolder(result.Folder);

    if (result.Copied == result.Total)
        port.setStatus((all ? QStringLiteral("已经全部提取到程序目录下的Temp文件夹里的【")
                            : QStringLiteral("已经提取到程序目录下的Temp文件夹里的【")) +
                       result.Stem + QStringLiteral("】文件夹内") +
                       (result.Numbered > 0
                            ? QStringLiteral("，其中%1个同名的class加了编号，见记录").arg(result.Numbered)
                            : QString()));
    else
        port.setStatus(QStringLiteral("只提取了%1个class中的%2个到程序目录下的Temp文件夹里的【%3】文件夹内，"
                                      "失败的见记录")
                           .arg(result.Total)
                           .arg(result.Copied)
                           .arg(result.Stem));
    return result;
}

bool hasSelection(const QList<ModClassEntry> &list, int selectedRow, UserPort &port)
{
    // Both commands need a valid selected row, even when every row is copied.
    if (list.isEmpty() || selectedRow < 0 || selectedRow >= list.size()) {
        port.setStatus(QStringLiteral("还未打开MOD文件夹"));
        return false;
    }
    return true;
}

} // namespace

QStringList FlatClassNames(const QList<ModClassEntry> &rows)
{
    // Letter case aside: a folder on Windows or macOS holds "A.class" and "a.class" as one file.
    QSet<QString> taken;
    QStringList names;
    names.reserve(rows.size());
    for (const ModClassEntry &row : rows) {
        const QString own = QFileInfo(row.FileName).fileName();
        // Case folding makes "A.class" and "a.class" one name, so the second waits for a number.
        const bool free = !taken.contains(own.toCaseFolded());
        names.append(free ? own : QString());
        if (free)
            taken.insert(own.toCaseFolded());
    }
    // Numbered once every own name is known, so a number never takes the name of a later class.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (!names[i].isEmpty())
            continue;
        const QString own = QFileInfo(rows[i].FileName).fileName();
        // dot > 0 treats a name like ".x" as having no extension. "ModTexts.class" gives stem
        // "ModTexts" and tries "ModTexts (2).class", then "(3)" while the name is taken.
        const qsizetype dot = own.lastIndexOf(u'.');
        const QString stem = dot > 0 ? own.left(dot) : own;
        const QString extension = dot > 0 ? own.mid(dot) : QString();
        QString name;
        for (int n = 2;; ++n) {
            name = QStringLiteral("%1 (%2)%3").arg(stem, QString::number(n), extension);
            if (!taken.contains(name.toCaseFolded()))
                break;
        }
        // Recorded so a later duplicate does not take the same number.
        taken.insert(name.toCaseFolded());
        names[i] = name;
    }
    return names;
}

QString PackStem(const QString &LanguagePackFileName)
{
    const QString name = QFileInfo(LanguagePackFileName).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.left(dot);
}

Outcome CheckStem(const QString &stem)
{
    // Checked before any folder path is built, because "." or ".." would resolve to Temp or the
    // program folder, which the clearing step would then empty.
    if (stem == u"." || stem == u".." || stem.contains(u'/') || stem.contains(u'\\'))
        return Failure{
            QStringLiteral("【%1】不能用作提取文件夹的名字，请重命名语言包文件，未提取").arg(stem)};
    return {};
}

QString ExtractionFolderOf(const QString &programFolder, const QString &stem)
{
    // The empty stem yields "<programFolder>/Temp/".
    return programFolder + QStringLiteral("/Temp/") + stem;
}

bool IsFolderEmpty(const QString &path)
{
    return QDir(path).isEmpty(kEveryEntry);
}

bool DeleteFolderTree(const QString &path, bool removeFolder)
{
    const QFileInfo top(path);
    // A link is never entered. It is removed only when the folder itself is to go, and otherwise
    // reported as a failure.
    if (top.isSymLink())
        return removeFolder && QFile::remove(path);
    if (!top.isDir())
        return false;
    // Listed first and removed after, so the listing never meets the removals.
    QStringList entries;
    for (QDirIterator it(path, kEveryEntry); it.hasNext();)
        entries.append(it.next());
    bool all = true;
    for (const QString &entry : std::as_const(entries)) {
        const QFileInfo info(entry);
        // A link to a folder is removed as a file, so its target stays untouched.
        if (info.isDir() && !info.isSymLink())
            all = DeleteFolderTree(entry, true) && all;
        else
            all = QFile::remove(entry) && all;
    }
    if (removeFolder)
        all = QDir().rmdir(path) && all;
    return all;
}

ExtractionResult ExtractSelectedClass(const QList<ModClassEntry> &ModClassList, int selectedRow,
                                      const QString &LanguagePackFileName, const QString &programFolder,
                                      UserPort &port, DesktopPort &desktop)
{
    if (!hasSelection(ModClassList, selectedRow, port))
        return {};
    // A one-row list goes through the same path as copying all, with all false for the status
    // wording.
    return extract({ModClassList[selectedRow]}, LanguagePackFileName, programFolder, false, port, desktop);
}

ExtractionResult ExtractAllClasses(const QList<ModClassEntry> &ModClassList, int selectedRow,
                                   const QString &LanguagePackFileName, const QString &programFolder,
                                   UserPort &port, DesktopPort &desktop)
{
    if (!hasSelection(ModClassList, selectedRow, port))
        return {};
    return extract(ModClassList, LanguagePackFileName, programFolder, true, port, desktop);
}

} // namespace orvane
