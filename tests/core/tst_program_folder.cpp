// Where the program keeps Temp and its dictionary: beside itself when it may write there, otherwise in
// the user's data folder.

#include "TestSupport.h"
#include "common/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using namespace orvane;
using namespace orvane::test;

// Runs ProgramFolderFor over four kinds of folder from a data table. It also checks that
// ProgramFolder, for the running test, picks the folder the test binary sits in.
class TestProgramFolder : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    // Test mode makes QStandardPaths return test folders instead of the user's real ones. The
    // expected data folder is computed through it, so the test never touches real user data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void decision_data();
    void decision();
    void thisProgram();
};

void TestProgramFolder::decision_data()
{
    QTest::addColumn<QString>("kind");
    // Only the writable row expects the folder beside the program; a read-only, missing or empty
    // folder all fall back to the data folder.
    QTest::addColumn<bool>("beside"); // the program's own folder is used
    QTest::newRow("a folder it may write") << u"writable"_qs << true;
    QTest::newRow("a folder it may not write (installed)") << u"read-only"_qs << false;
    QTest::newRow("no such folder") << u"missing"_qs << false;
    QTest::newRow("no folder given") << u"empty"_qs << false;
}

void TestProgramFolder::decision()
{
    QFETCH(QString, kind);
    QFETCH(bool, beside);

    QTemporaryDir dir;
    // The trailing slash is deliberate: the expected value has none, so each row also checks that
    // ProgramFolderFor drops it.
    QString folder = dir.filePath(u"bin/"_qs);
    if (kind == u"writable" || kind == u"read-only")
        QVERIFY(QDir().mkpath(folder));
    if (kind == u"read-only") {
#ifdef Q_OS_UNIX
        // Permission bits do not stop the superuser from writing, so the read-only folder would be
        // chosen and the row would fail.
        if (::geteuid() == 0)
            QSKIP("the superuser may write any folder");
#endif
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    if (kind == u"empty")
        folder.clear();

    const QString chosen = ProgramFolderFor(folder);
    // Write permission is restored before any comparison, because a failing QCOMPARE returns at
    // once and QTemporaryDir must still be able to delete the folder.
    QFile::setPermissions(dir.filePath(u"bin"_qs),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // cleanPath removes any trailing slash, so the string compares equal to what ProgramFolderFor
    // returns.
    const QString dataFolder =
        QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
    QCOMPARE(chosen, beside ? dir.filePath(u"bin"_qs) : dataFolder);
    QVERIFY(!chosen.endsWith(u'/'));
}

void TestProgramFolder::thisProgram()
{
    // The test's own folder is the build's, which it may write.
    QCOMPARE(ProgramFolder(), QDir::cleanPath(QCoreApplication::applicationDirPath()));
}

QTEST_GUILESS_MAIN(TestProgramFolder)
#include "tst_program_folder.moc"
