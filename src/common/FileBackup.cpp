#include "common/FileBackup.h"

#include <QFileInfo>

namespace orvane
{

QString backUpFile(const QString &path, const FileState &now, const QString &backup, const QString &shownName)
{
    // Through a link the backup would overwrite whatever the link points at.
    const QFileInfo there(backup);
    if (there.isSymLink() || there.isJunction())
        return QStringLiteral("备份位置【%1】是一个链接，不会写入。【%2】未保存").arg(backup, shownName);
    if (there.isDir())
        return QStringLiteral("备份位置【%1】是一个文件夹，不会写入。【%2】未保存").arg(backup, shownName);
    if (there.exists() && !there.isFile())
        return QStringLiteral("备份位置【%1】不是普通文件，不会写入。【%2】未保存").arg(backup, shownName);
    // A pipe or a device standing at the file's name now would block the read or never end.
    if (!now.regular)
        return QStringLiteral("无法备份【%1】：这不是普通文件。【%2】未保存").arg(path, shownName);
    QString reason;
    WriteOptions options;
    options.inPlaceFallback = true; // an old backup is written over in a folder that takes no new file
    options.modeOf = &now;
    switch (CopyFileAtomically(path, backup, reason, options)) {
    case CopyFailure::None:
        return {};
    case CopyFailure::Read:
        return QStringLiteral("无法读取【%1】以备份：%2。【%3】未保存").arg(path, reason, shownName);
    case CopyFailure::Write:
        break;
    }
    return QStringLiteral("无法写入备份【%1】：%2。【%3】未保存").arg(backup, reason, shownName);
}

} // namespace orvane
