#include "modfolder/DesktopPort.h"

#include <QFileInfo>
#include <QUrl>

namespace orvane
{

void RevealInFileManager(DesktopPort &desktop, const QString &path)
{
    const QFileInfo file(path);
    if (!desktop.showItems({QUrl::fromLocalFile(file.absoluteFilePath()).toString(QUrl::FullyEncoded)}))
        desktop.openFolder(file.absolutePath());
}

} // namespace orvane
