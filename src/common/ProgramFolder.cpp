/*
 * Chooses where the program keeps its own files: the given executable folder when it is a writable
 * folder, otherwise the user's per-program data folder, path-cleaned either way.
 */
#include "common/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace orvane
{

QString ProgramFolderFor(const QString &executableFolder)
{
    const QFileInfo folder(executableFolder);
    if (!executableFolder.isEmpty() && folder.isDir() && folder.isWritable())
        return QDir::cleanPath(folder.absoluteFilePath());
    // Reached for an empty path, a non-folder or a folder this process may not write.
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
}

QString ProgramFolder()
{
    return ProgramFolderFor(QCoreApplication::applicationDirPath());
}

} // namespace orvane
