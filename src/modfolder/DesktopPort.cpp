#include "modfolder/DesktopPort.h"

#include "classfile/ClassLocation.h"

#include <QFileInfo>
#include <QUrl>

namespace orvane
{

void RevealInFileManager(DesktopPort &desktop, const QString &path)
{
    // A class inside a jar has no file of its own to show: the jar is shown.
    const QFileInfo file(ClassLocation::fromPath(path).File);
    if (!desktop.showItems({QUrl::fromLocalFile(file.absoluteFilePath()).toString(QUrl::FullyEncoded)}))
        desktop.openFolder(file.absolutePath());
}

} // namespace orvane
