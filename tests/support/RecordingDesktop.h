#pragma once
// A desktop for tests: records what the product asked the file manager to show, and starts nothing.

#include "modfolder/DesktopPort.h"

#include <QStringList>

namespace orvane::test
{

class RecordingDesktop : public DesktopPort
{
  public:
    QList<QStringList> shownItems; // each ShowItems call's file URIs
    QStringList openedFolders;
    bool fileManagerThere = true; // whether ShowItems is answered

    bool showItems(const QStringList &fileUris) override
    {
        shownItems.append(fileUris);
        return fileManagerThere;
    }
    bool openFolder(const QString &folder) override
    {
        openedFolders.append(folder);
        return true;
    }
};

} // namespace orvane::test
