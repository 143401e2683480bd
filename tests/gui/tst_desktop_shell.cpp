// The window's real desktop shell on a session bus of the test's own: ShowItems reaches whatever
// registered org.freedesktop.FileManager1 there, and without one the file's folder is opened through
// QDesktopServices, whose handler for local files the test takes over. No file manager is started.

#include "DesktopShell.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDesktopServices>
#include <QFile>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>

#include <cstdio>
#include <cstdlib>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/types.h>
#endif

using namespace orvane;

namespace
{

// The bus the test started, if it could.
QString busAddress;
qint64 busPid = 0;

// Starts a private session bus and points this process at it, before anything asks for the bus.
void startPrivateBus()
{
#ifdef Q_OS_UNIX
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty())
        return;
    const QByteArray command =
        QFile::encodeName(daemon) + " --session --fork --print-address=1 --print-pid=1";
    FILE *out = ::popen(command.constData(), "r");
    if (!out)
        return;
    char line[1024];
    if (std::fgets(line, sizeof line, out))
        busAddress = QString::fromUtf8(line).trimmed();
    if (std::fgets(line, sizeof line, out))
        busPid = QByteArray(line).trimmed().toLongLong();
    ::pclose(out);
    if (!busAddress.isEmpty())
        qputenv("DBUS_SESSION_BUS_ADDRESS", busAddress.toUtf8());
#endif
}

void stopPrivateBus()
{
#ifdef Q_OS_UNIX
    if (busPid > 0)
        ::kill(pid_t(busPid), SIGTERM);
#endif
}

} // namespace

// Stands for the desktop's file manager.
class FakeFileManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
  public:
    QList<QStringList> shown;
    QStringList startupIds;

  public Q_SLOTS:
    void ShowItems(const QStringList &uris, const QString &startupId)
    {
        shown.append(uris);
        startupIds.append(startupId);
    }
};

// Takes the local URLs QDesktopServices would hand to the desktop.
class OpenedUrls : public QObject
{
    Q_OBJECT
  public:
    QList<QUrl> urls;
  public Q_SLOTS:
    void open(const QUrl &url) { urls.append(url); }
};

class TestDesktopShell : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void fileManagerSelectsTheFile();
    void withoutFileManagerTheFolderOpens();

  private:
    OpenedUrls opened_;
};

void TestDesktopShell::initTestCase()
{
    if (busAddress.isEmpty())
        QSKIP("no dbus-daemon to start a session bus of the test's own");
    QVERIFY(QDBusConnection::sessionBus().isConnected());
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened_, "open");
}

void TestDesktopShell::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

void TestDesktopShell::fileManagerSelectsTheFile()
{
    FakeFileManager fake;
    QDBusConnection side = QDBusConnection::connectToBus(busAddress, QStringLiteral("file-manager"));
    QVERIFY(side.isConnected());
    QVERIFY(side.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &fake,
                                QDBusConnection::ExportAllSlots));
    QVERIFY(side.registerService(QStringLiteral("org.freedesktop.FileManager1")));

    DesktopShell shell;
    const QString file = QStringLiteral("/mods/语言/Foo Bar.class");
    RevealInFileManager(shell, file);

    side.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
    side.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
    QDBusConnection::disconnectFromBus(QStringLiteral("file-manager"));
    QCOMPARE(fake.shown.size(), 1);
    QCOMPARE(fake.shown.first().size(), 1);
    QCOMPARE(QUrl(fake.shown.first().first()).toLocalFile(), file);
    QCOMPARE(fake.startupIds, QStringList{QString()});
    QVERIFY(opened_.urls.isEmpty());
}

void TestDesktopShell::withoutFileManagerTheFolderOpens()
{
    opened_.urls.clear();
    DesktopShell shell;
    QVERIFY(!shell.showItems({QStringLiteral("file:///mods/Foo.class")}));
    RevealInFileManager(shell, QStringLiteral("/mods/a/Foo.class"));
    QCOMPARE(opened_.urls, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/mods/a"))});
    QVERIFY(shell.openFolder(QStringLiteral("/mods/Temp/pack")));
    QCOMPARE(opened_.urls.last(), QUrl::fromLocalFile(QStringLiteral("/mods/Temp/pack")));
}

int main(int argc, char *argv[])
{
    startPrivateBus();
    int status = 0;
    {
        QApplication app(argc, argv);
        TestDesktopShell test;
        status = QTest::qExec(&test, argc, argv);
    }
    stopPrivateBus();
    return status;
}

#include "tst_desktop_shell.moc"
