#pragma once
// The desktop's file manager as the window reaches it: ShowItems over D-Bus, folders through
// QDesktopServices.

#include "modfolder/DesktopPort.h"

namespace orvane
{

class DesktopShell : public DesktopPort
{
  public:
    // How long the file manager may take to answer ShowItems (it may first have to start).
    static constexpr int kShowItemsTimeoutMs = 10000;

    bool showItems(const QStringList &fileUris) override;
    bool openFolder(const QString &folder) override;
};

} // namespace orvane
