#include "DesktopShell.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QUrl>

namespace orvane
{

namespace
{

const QString kFileManagerService = QStringLiteral("org.freedesktop.FileManager1");

} // namespace

bool DesktopShell::showItems(const QStringList &fileUris)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    // Asked first, so that a desktop without the service falls back at once instead of after the
    // time-out.
    QDBusConnectionInterface *daemon = bus.interface();
    if (!daemon)
        return false;
    const bool running = daemon->isServiceRegistered(kFileManagerService).value();
    if (!running && !daemon->activatableServiceNames().value().contains(kFileManagerService))
        return false;
    QDBusMessage call =
        QDBusMessage::createMethodCall(kFileManagerService, QStringLiteral("/org/freedesktop/FileManager1"),
                                       kFileManagerService, QStringLiteral("ShowItems"));
    call << fileUris << QString(); // no start-up notification id
    // The window repaints while the file manager starts, but takes no input.
    const QDBusMessage reply = bus.call(call, QDBus::BlockWithGui, kShowItemsTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool DesktopShell::openFolder(const QString &folder)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

} // namespace orvane
