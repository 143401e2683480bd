/*
 * Builds lists of class files for a mod, either from a folder search or from a jar's entries. The
 * *.class paths are gathered first: by FolderSearch for a folder, or by walking the archive's
 * entries for a jar. They are then turned into rows in one of two ways. ModClassRows matches each
 * path's file name against the pack's sections. SelectedClassRows reads each class's bytes and
 * asks a filter about the class's qualified name. A jar row's path comes from JarEntryPath, so the
 * entry name is recovered by cutting off the prefix that JarEntryPath gives for an empty entry.
 */
#include "modfolder/ModIndex.h"

#include "archive/JarArchive.h"
#include "classfile/ClassLocation.h"
#include "classfile/LoadedClass.h"
#include "common/FileIO.h"
#include "langpack/PatchModule.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace orvane
{

QString ModSearchSpec(const QString &folder)
{
    // The root folder already ends with the separator; a second would make every path start with "//".
    const QString base = folder.endsWith(u'/') ? folder : folder + u'/';
    return base + QStringLiteral("*.class");
}

QList<ModClassEntry> ModClassRows(const QStringList &paths, const QStringList &LanguageSections)
{
    // The paths of each file name in search order, so each section costs one look-up rather than a
    // pass over every path.
    QHash<QStringView, QList<int>> byName;
    byName.reserve(paths.size());
    for (int i = 0; i < paths.size(); ++i) {
        const QStringView path(paths[i]);
        // The key is a view into paths[i], so it is valid only while `paths` is, and the hash
        // never leaves this function. When there is no '/', lastIndexOf gives -1, so the whole
        // path is the name: "a/b/Foo.class" gives "Foo.class" and "Foo.class" stays as it is.
        byName[path.sliced(path.lastIndexOf(u'/') + 1)].append(i);
    }
    QList<ModClassEntry> rows;
    for (const QString &section : LanguageSections) {
        // The match is exact and case-sensitive. A section that no found file carries adds no
        // rows.
        const auto it = byName.constFind(QStringView(section));
        if (it == byName.constEnd())
            continue;
        for (const int i : *it)
            rows.append({section, paths[i]});
    }
    return rows;
}

QList<ModClassEntry> SelectedClassRows(const QStringList &paths, const ClassNameFilter &wanted,
                                       const std::function<QByteArray(const QString &path)> &read)
{
    QList<ModClassEntry> rows;
    for (const QString &path : paths) {
        const QString className = QualifiedClassName(read(path));
        // The empty check comes first, so `wanted` is never asked about an empty name.
        if (!className.isEmpty() && wanted(className))
            rows.append({path.sliced(path.lastIndexOf(u'/') + 1), path, className});
    }
    return rows;
}

namespace
{

// The classes below `folder` that `rowsOf` lists of the paths the search found.
template <class RowsOf> ModIndexResult indexFolder(FolderSearch &search, const QString &folder, RowsOf rowsOf)
{
    ModIndexResult result;
    const QStringList paths = search.run(ModSearchSpec(folder));
    // A cancelled search returns no rows and no skipped places, and foundClassFiles stays false.
    if (search.cancelled()) {
        result.cancelled = true;
        return result;
    }
    // This is true whenever any *.class was found, even if no row is listed. An empty list with
    // this flag set means the rows left out every file.
    result.foundClassFiles = !paths.isEmpty();
    result.ModClassList = rowsOf(paths);
    result.skipped = search.skipped();
    return result;
}

} // namespace

ModIndexResult ModFolderIndexer::runSelecting(const QString &folder, const ClassNameFilter &wanted)
{
    // The lambdas capture `wanted` by reference. That is sound because indexFolder calls them
    // before returning.
    return indexFolder(search_, folder, [&](const QStringList &paths) {
        return SelectedClassRows(paths, wanted, [](const QString &path) {
            const Result<QByteArray, ReadFailure> bytes = readWholeFile(path, MaxClassFileSize);
            // A read failure becomes empty bytes, so its reason is dropped and the file is simply
            // not listed.
            return bytes ? bytes.value() : QByteArray();
        });
    });
}

ModIndexResult ModFolderIndexer::run(const QString &folder, const QStringList &LanguageSections)
{
    return indexFolder(search_, folder,
                       [&](const QStringList &paths) { return ModClassRows(paths, LanguageSections); });
}

QString SkippedPlaceLine(const FolderSearch::Skipped &place)
{
    // Native separators, so on Windows the path is shown with backslashes.
    return QStringLiteral("已跳过【%1】：%2").arg(QDir::toNativeSeparators(place.path), place.reason);
}

ModIndexResult IndexModFolder(const QString &folder, const QStringList &LanguageSections)
{
    // A fresh indexer with no progress callback, which nothing else can cancel.
    return ModFolderIndexer().run(folder, LanguageSections);
}

Result<ModIndexResult> IndexModJar(const QString &jar, const QStringList &LanguageSections)
{
    JarArchive archive;
    // An archive that will not open yields its failure, and no index is built.
    if (const Outcome opened = archive.open(jar); !opened)
        return opened.failure();
    return IndexModJar(archive, LanguageSections);
}

ModIndexResult IndexModJar(const JarArchive &archive, const QStringList &LanguageSections)
{
    ModIndexResult result;
    const QString jar = archive.path();
    static const QString mask = QStringLiteral("*.class");
    QStringList paths;
    for (const JarEntry &entry : archive.entries()) {
        // The mask is tried on the entry name's last part only, so "a/b/Foo.class" is tested as
        // "Foo.class".
        if (!entry.IsFolder && MatchesNameMask(entry.Name.mid(entry.Name.lastIndexOf(u'/') + 1), mask))
            paths.append(JarEntryPath(jar, entry.Name));
    }
    result.foundClassFiles = !paths.isEmpty();
    result.ModClassList = ModClassRows(paths, LanguageSections);
    return result;
}

ModIndexResult IndexModJarSelecting(const JarArchive &archive, const ClassNameFilter &wanted)
{
    ModIndexResult result;
    const QString jar = archive.path();
    // The length of the jar's path prefix. For example, "m.jar!/" has 7 characters, so
    // "m.jar!/a/Foo.class".mid(7) gives back the entry name "a/Foo.class".
    const qsizetype prefix = JarEntryPath(jar, QString()).size();
    static const QString mask = QStringLiteral("*.class");
    QStringList paths;
    for (const JarEntry &entry : archive.entries()) {
        if (!entry.IsFolder && MatchesNameMask(entry.Name.mid(entry.Name.lastIndexOf(u'/') + 1), mask))
            paths.append(JarEntryPath(jar, entry.Name));
    }
    result.foundClassFiles = !paths.isEmpty();
    result.ModClassList = SelectedClassRows(paths, wanted, [&](const QString &path) {
        // Any read failure becomes empty bytes, so that entry is not listed.
        const Result<QByteArray> bytes = archive.read(path.mid(prefix), MaxClassFileSize);
        return bytes ? bytes.value() : QByteArray();
    });
    return result;
}

Result<ModIndexResult> IndexModJarSelecting(const QString &jar, const ClassNameFilter &wanted)
{
    JarArchive archive;
    if (const Outcome opened = archive.open(jar); !opened)
        return opened.failure();
    return IndexModJarSelecting(archive, wanted);
}

QStringList JarEntriesOf(const QList<ModClassEntry> &rows, const QString &jar)
{
    // The rows must all be of this `jar`; a row of another jar would be cut at the wrong place.
    const qsizetype prefix = JarEntryPath(jar, QString()).size();
    QStringList entries;
    entries.reserve(rows.size());
    for (const ModClassEntry &row : rows)
        entries.append(row.Path.mid(prefix));
    return entries;
}

QStringList JarsInFolder(const QString &folder)
{
    QStringList jars;
    // The iterator is not recursive, so only files directly in the folder are seen. Hidden files
    // are left out because QDir::Hidden is not set.
    for (QDirIterator it(folder, QDir::Files | QDir::NoSymLinks); it.hasNext();) {
        const QString path = it.next();
        if (it.fileName().endsWith(u".jar", Qt::CaseInsensitive))
            jars.append(path);
    }
    std::sort(jars.begin(), jars.end(), [](const QString &a, const QString &b) {
        const int folded = QString::compare(a, b, Qt::CaseInsensitive);
        // Names equal apart from letter case fall back to the exact comparison. This keeps "A.jar"
        // and "a.jar" in one fixed order and keeps the ordering strict.
        return folded != 0 ? folded < 0 : a < b;
    });
    return jars;
}

} // namespace orvane
