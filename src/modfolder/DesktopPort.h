#pragma once
// How the product shows files and folders in the desktop's file manager.

#include <QString>
#include <QStringList>

namespace orvane
{

// The two desktop services the product calls. The window gives the real ones (D-Bus and
// QDesktopServices); tests record the calls.
class DesktopPort
{
  public:
    virtual ~DesktopPort() = default;
    // Asks the desktop's file manager (org.freedesktop.FileManager1, method ShowItems) to show these
    // files, each selected in its folder. False when the desktop has no such service or it refused.
    virtual bool showItems(const QStringList &fileUris) = 0;
    // Opens a local folder in the desktop's file manager. False when nothing could open it.
    virtual bool openFolder(const QString &folder) = 0;
};

// Shows a file selected in its folder (a class in a jar: the jar); where the desktop cannot select
// it, opens its folder. Whether anything opened is not reported: a stale path still asks the file
// manager.
void RevealInFileManager(DesktopPort &desktop, const QString &path);

} // namespace orvane
