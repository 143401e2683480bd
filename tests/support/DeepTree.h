#pragma once
// Folder trees deeper than the longest path the system opens, and folder names that are not UTF-8:
// made and removed with calls relative to an open folder, as no path reaches their deepest parts and
// Qt names files by text.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace orvane::test
{

// The longest path, in bytes, that the system opens; 0 where the tests cannot build past it.
qsizetype maxPathBytes();

// Makes the folders `folders` one below the other under the existing folder `base` (each name a
// folder of its own, at most 255 bytes), then writes `files` (name, bytes, alternating) into the last
// one. Returns the last folder's path, or an empty text when a step failed.
QString makeDeepFolder(const QString &base, const QList<QByteArray> &folders,
                       const QList<QByteArray> &files = {});

// The folder names that make a path of `base` plus them exactly `length` bytes long: names of 200
// bytes, and a last one that makes up the rest.
QList<QByteArray> foldersToLength(const QString &base, qsizetype length);

// Removes `path` and everything below it, however deep; true when nothing is left.
bool removeDeepTree(const QString &path);

} // namespace orvane::test
