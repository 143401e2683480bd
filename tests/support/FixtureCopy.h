#pragma once
// Copies a committed fixture into a test's own folder, so a test that writes never touches the original.

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace orvane::test
{

// Copies tests/data/<relative> into `folder` under its own file name and returns the copy's path, or
// an empty text when the copy failed.
inline QString copyFixture(const QString &relative, const QString &folder)
{
    const QString target = QDir(folder).filePath(QFileInfo(relative).fileName());
    QFile::remove(target);
    if (!QFile::copy(dataPath(relative), target))
        return {};
    QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner);
    return target;
}

} // namespace orvane::test
