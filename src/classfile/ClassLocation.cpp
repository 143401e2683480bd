/*
 * Builds and parses the "<jar>!/<entry>" form that names a class inside a jar, and derives the
 * names messages and sections use from a ClassLocation. fromPath collects every "!/" that follows
 * a part ending in a jar or zip suffix and leaves a non-empty entry name. It consults the disk
 * only when more than one such split exists or the whole path is itself a file.
 */
#include "classfile/ClassLocation.h"

#include <QFileInfo>
#include <QList>

namespace orvane
{

namespace
{

const QString kSeparator = QStringLiteral("!/");

} // namespace

QString JarEntryPath(const QString &jar, const QString &entry)
{
    return jar + kSeparator + entry;
}

bool HasJarSuffix(const QString &name)
{
    return name.endsWith(u".jar", Qt::CaseInsensitive) || name.endsWith(u".zip", Qt::CaseInsensitive);
}

QString ClassLocation::path() const
{
    return inJar() ? JarEntryPath(File, Entry) : File;
}

QString ClassLocation::fileName() const
{
    const QString &last = inJar() ? Entry : File;
    // With no slash, lastIndexOf gives -1, so mid(0) keeps the whole name.
    return last.mid(last.lastIndexOf(u'/') + 1);
}

QString ClassLocation::shortName() const
{
    return inJar() ? JarEntryPath(QFileInfo(File).fileName(), Entry) : fileName();
}

ClassLocation ClassLocation::fromPath(const QString &path)
{
    QList<qsizetype> candidates;
    for (qsizetype at = path.indexOf(kSeparator); at > 0; at = path.indexOf(kSeparator, at + 1)) {
        // The entry must be non-empty: "a.jar!/" alone gives no candidate and stays a plain file
        // path.
        if (HasJarSuffix(path.left(at)) && at + kSeparator.size() < path.size())
            candidates.append(at);
    }
    if (candidates.isEmpty())
        return {path, {}};
    // Only a folder whose name ends in ".jar!" (or a jar inside one) makes the text alone ambiguous;
    // then the disk decides.
    if (candidates.size() > 1 || QFileInfo(path).isFile()) {
        for (const qsizetype at : std::as_const(candidates)) {
            if (QFileInfo(path.left(at)).isFile())
                return {path.left(at), path.mid(at + kSeparator.size())};
        }
        if (QFileInfo(path).isFile())
            return {path, {}};
    }
    // One candidate and no file at the whole path: "mods/x.jar!/a/Foo.class" gives File
    // "mods/x.jar" and Entry "a/Foo.class" without touching the disk.
    const qsizetype at = candidates.first();
    return {path.left(at), path.mid(at + kSeparator.size())};
}

} // namespace orvane
