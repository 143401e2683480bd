// The one bounded whole-file read: the bytes, or which of the read errors stopped it.

#include "BadFiles.h"
#include "TestSupport.h"
#include "common/FileIO.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace orvane;
using namespace orvane::test;

Q_DECLARE_METATYPE(orvane::ReadError)

namespace
{

const QByteArray kBytes = QByteArrayLiteral("[A.class]\nStart=\xE5\xBC\x80\xE5\xA7\x8B\n");
constexpr qint64 kLimit = 64;

} // namespace

class TestFileIO : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void readsWholeFiles_data();
    void readsWholeFiles();
    void readErrors_data();
    void readErrors();
    void fileLongerThanItsSize_data();
    void fileLongerThanItsSize();
};

void TestFileIO::readsWholeFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("text") << kBytes;
    QTest::newRow("NUL bytes") << QByteArray(20, '\0');
    QTest::newRow("exactly at the limit") << QByteArray(kLimit, 'x');
}

void TestFileIO::readsWholeFiles()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("file"));
    QVERIFY(writeFile(path, bytes));

    const Result<QByteArray, ReadFailure> read = readWholeFile(path, kLimit);
    QVERIFY(read.ok());
    QCOMPARE(read.value(), bytes);
}

void TestFileIO::readErrors_data()
{
    QTest::addColumn<BadFile>("kind");
    QTest::addColumn<ReadError>("error");
    QTest::newRow("missing") << BadFile::Missing << ReadError::Missing;
    QTest::newRow("folder") << BadFile::Folder << ReadError::Folder;
    QTest::newRow("named pipe") << BadFile::Fifo << ReadError::NotRegularFile;
    QTest::newRow("one byte over the limit") << BadFile::TooBig << ReadError::TooBig;
    QTest::newRow("unreadable") << BadFile::Unreadable << ReadError::Unreadable;
}

void TestFileIO::readErrors()
{
    QFETCH(BadFile, kind);
    QFETCH(ReadError, error);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("file"));
    const QString cannot = makeBadFile(kind, path, kBytes, kLimit + 1);
    if (!cannot.isEmpty())
        QSKIP(qPrintable(cannot));

    const Result<QByteArray, ReadFailure> read = readWholeFile(path, kLimit);
    QVERIFY(!read.ok());
    QCOMPARE(read.failure().kind, error);
    // The size is told when the file said it before it was read; the system's reason when it refused.
    QCOMPARE(read.failure().size, kind == BadFile::TooBig ? kLimit + 1 : -1);
    QCOMPARE(read.reason().isEmpty(), kind != BadFile::Unreadable);
}

void TestFileIO::fileLongerThanItsSize_data()
{
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<bool>("fits");
    QTest::newRow("within the limit") << qint64(1 << 20) << true;
    QTest::newRow("past the limit") << qint64(16) << false;
}

// A file may hold more than its size says (as the files of /proc do, or one that grows while it is
// read): it is read to its end, and never past the limit.
void TestFileIO::fileLongerThanItsSize()
{
    QFETCH(qint64, limit);
    QFETCH(bool, fits);
    const QString path = QStringLiteral("/proc/self/status");
    if (!QFile::exists(path) || QFileInfo(path).size() != 0)
        QSKIP("no /proc files that say they are empty here");

    const Result<QByteArray, ReadFailure> read = readWholeFile(path, limit);
    QCOMPARE(read.ok(), fits);
    if (fits) {
        QVERIFY(read.value().startsWith("Name:"));
        QVERIFY(read.value().endsWith('\n'));
    } else {
        QCOMPARE(read.failure().kind, ReadError::TooBig);
        QCOMPARE(read.failure().size, -1);
    }
}

QTEST_GUILESS_MAIN(TestFileIO)
#include "tst_file_io.moc"
