// The program as `cmake --install` lays it out: the files a desktop expects in their places, nothing of the
// build, and an installed orvane-cli that keeps its files in the user's data folder when it may not
// write its own.

#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using namespace orvane;
using namespace orvane::test;

namespace
{

// Installs the build into `prefix`; the reason on failure.
QString install(const QString &prefix)
{
    QProcess p;
    p.start(
        QStringLiteral(ORVANE_CMAKE_COMMAND),
        {QStringLiteral("--install"), QStringLiteral(ORVANE_BUILD_DIR), QStringLiteral("--prefix"), prefix});
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    return {};
}

// Every file below `folder`, relative to it, sorted.
QStringList filesBelow(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    files.sort();
    return files;
}

} // namespace

class TestInstalled : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void layout();
    void programFolder_data();
    void programFolder();
};

void TestInstalled::layout()
{
    QTemporaryDir dir;
    const QString prefix = dir.filePath(u"usr"_qs);
    const QString failure = install(prefix);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    QStringList expected = {u"bin/orvane-cli"_qs};
#ifdef ORVANE_WITH_GUI
    expected.append(u"bin/orvane"_qs);
#endif
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    expected.append(
        {u"share/metainfo/example.pellatra.Orvane.metainfo.xml"_qs, u"share/man/man1/orvane-cli.1"_qs});
#ifdef ORVANE_WITH_GUI
    expected.append({u"share/applications/example.pellatra.Orvane.desktop"_qs,
                     u"share/icons/hicolor/scalable/apps/example.pellatra.Orvane.svg"_qs,
                     u"share/icons/hicolor/48x48/apps/example.pellatra.Orvane.png"_qs,
                     u"share/icons/hicolor/256x256/apps/example.pellatra.Orvane.png"_qs});
#endif
#endif
    expected.sort();
    // Exactly these: no library, header or test of the build comes along.
    QCOMPARE(filesBelow(prefix), expected);

    for (const QString &program : {u"bin/orvane-cli"_qs, u"bin/orvane"_qs}) {
        const QFileInfo info(dir.filePath(u"usr/"_qs + program));
        if (info.exists())
            QVERIFY2(info.isExecutable(), qPrintable(program));
    }
    // The release the metainfo names is the project's, filled in when it was configured.
    const QByteArray metainfo = readFile(prefix + u"/share/metainfo/example.pellatra.Orvane.metainfo.xml"_qs);
    if (!metainfo.isEmpty()) {
        QVERIFY(!metainfo.contains('@'));
        QVERIFY(metainfo.contains("<release version=\"" ORVANE_VERSION "\""));
    }
}

void TestInstalled::programFolder_data()
{
    QTest::addColumn<bool>("mayWrite"); // whether the user running it may write the folder of bin/
    QTest::newRow("a folder the user may write") << true;
    QTest::newRow("a folder the user may not write") << false;
}

void TestInstalled::programFolder()
{
    QFETCH(bool, mayWrite);
#ifndef Q_OS_UNIX
    QSKIP("the test takes the write permission away with Unix modes and users");
#else
    QTemporaryDir dir;
    // Others must reach what is inside, for the run as another user.
    QVERIFY(QFile::setPermissions(dir.path(), QFile::permissions(dir.path()) | QFileDevice::ReadOther |
                                                  QFileDevice::ExeOther | QFileDevice::ReadGroup |
                                                  QFileDevice::ExeGroup));
    const QString prefix = dir.filePath(u"usr"_qs);
    const QString failure = install(prefix);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    const QString bin = prefix + u"/bin"_qs;
    const QStringList before = QDir(bin).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString data = dir.filePath(u"data"_qs);
    env.insert(u"XDG_DATA_HOME"_qs, data);
    env.insert(u"HOME"_qs, dir.filePath(u"home"_qs));
    QProcess p;
    p.setProcessEnvironment(env);
    const QString cli = bin + u"/orvane-cli"_qs;
    const QFileDevice::Permissions asInstalled = QFile::permissions(bin);
    const bool root = ::geteuid() == 0;
    if (mayWrite || root) {
        // The superuser writes any folder, so the unwritable case runs as nobody in the folder the
        // superuser owns with mode 755, as a system's bin folder is.
        QVERIFY(QFile::setPermissions(bin, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                               QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                               QFileDevice::ExeOther));
    } else {
        QVERIFY(QFile::setPermissions(bin, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    if (!mayWrite && root) {
        const QString setpriv = QStandardPaths::findExecutable(u"setpriv"_qs);
        if (setpriv.isEmpty())
            QSKIP("setpriv (util-linux) is needed to run as another user");
        p.start(setpriv,
                {u"--reuid=65534"_qs, u"--regid=65534"_qs, u"--clear-groups"_qs, cli, u"--version"_qs});
    } else {
        p.start(cli, {u"--version"_qs});
    }
    const bool finished = p.waitForFinished(120000);
    QFile::setPermissions(bin, asInstalled | QFileDevice::WriteOwner);
    QVERIFY(finished);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QVERIFY2(p.exitCode() == 0, qPrintable(err));

    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], QStringLiteral("orvane-cli " ORVANE_VERSION));
    // The data folder is the window's too (its application name), so both find the same dictionary.
    QCOMPARE(lines[1], u"program folder: "_qs + QDir::cleanPath(mayWrite ? bin : data + u"/Orvane"_qs));
    QCOMPARE(QDir(bin).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
#endif
}

QTEST_GUILESS_MAIN(TestInstalled)
#include "tst_installed.moc"
