#include "common/FileBackup.h"

#include <QFileInfo>

namespace orvane
{

Outcome backUpFile(const QString &path, const FileState &now, const QString &backup, const QString &shownName,
                   BackupKeeps keeps)
{
    // Through a link the backup would overwrite whatever the link points at.
    const QFileInfo there(backup);
    if (there.isSymLink() || there.isJunction())
        return Failure{
            QStringLiteral("备份位置【%1】是一个链接，不会写入。【%2】未保存").arg(backup, shownName)};
    if (there.isDir())
        return Failure{
            QStringLiteral("备份位置【%1】是一个文件夹，不会写入。【%2】未保存").arg(backup, shownName)};
    if (there.exists() && !there.isFile())
        return Failure{
            QStringLiteral("备份位置【%1】不是普通文件，不会写入。【%2】未保存").arg(backup, shownName)};
    if (keeps == BackupKeeps::Original && there.isFile())
        return {};
    // A pipe or a device standing at the file's name now would block the read or never end.
    if (!now.regular)
        return Failure{QStringLiteral("无法备份【%1】：这不是普通文件。【%2】未保存").arg(path, shownName)};
    WriteOptions options;
    options.inPlaceFallback = true; // an old backup is written over in a folder that takes no new file
    options.modeOf = &now;
    const Result<void, CopyFailure> copied = CopyFileAtomically(path, backup, options);
    if (copied)
        return {};
    const QString &reason = copied.failure().reason;
    if (copied.failure().kind == CopyFailure::Read)
        return Failure{QStringLiteral("无法读取【%1】以备份：%2。【%3】未保存").arg(path, reason, shownName)};
    return Failure{QStringLiteral("无法写入备份【%1】：%2。【%3】未保存").arg(backup, reason, shownName)};
}

} // namespace orvane
