// The "<jar>!/<entry>" paths of classes in jars: how a path parts into jar and entry, where the text
// alone could part it more than one way, and the names messages use.

#include "TestSupport.h"
#include "classfile/ClassLocation.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace orvane;
using namespace orvane::test;

class TestClassLocation : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void parts_data();
    void parts();
    void names();
};

void TestClassLocation::parts_data()
{
    QTest::addColumn<QStringList>("files"); // made below the test folder ("@"); a trailing "/" a folder
    QTest::addColumn<QString>("path");      // "@" stands for the test folder
    QTest::addColumn<QString>("file");      // what the path parts into
    QTest::addColumn<QString>("entry");

    QTest::newRow("a class file") << QStringList() << u"@/mod/a/Foo.class"_qs << u"@/mod/a/Foo.class"_qs
                                  << QString();
    QTest::newRow("an entry of a jar") << QStringList() << u"@/mods/mod.jar!/a/b/Foo.class"_qs
                                       << u"@/mods/mod.jar"_qs << u"a/b/Foo.class"_qs;
    QTest::newRow("a zip, in capitals")
        << QStringList() << u"@/MOD.ZIP!/Foo.class"_qs << u"@/MOD.ZIP"_qs << u"Foo.class"_qs;
    QTest::newRow("\"!/\" after a name that is no jar")
        << QStringList() << u"@/Wow!/Foo.class"_qs << u"@/Wow!/Foo.class"_qs << QString();
    QTest::newRow("nothing after \"!/\"")
        << QStringList() << u"@/mod.jar!/"_qs << u"@/mod.jar!/"_qs << QString();
    QTest::newRow("\"!/\" inside the entry's name") << QStringList() << u"@/mod.jar!/odd.jar!/Foo.class"_qs
                                                    << u"@/mod.jar"_qs << u"odd.jar!/Foo.class"_qs;
    // Only the disk tells these apart.
    QTest::newRow("a class file in a folder named like a jar")
        << QStringList{u"old.jar!/Foo.class"_qs} << u"@/old.jar!/Foo.class"_qs << u"@/old.jar!/Foo.class"_qs
        << QString();
    QTest::newRow("a jar in a folder named like a jar")
        << QStringList{u"old.jar!/mod.jar"_qs} << u"@/old.jar!/mod.jar!/Foo.class"_qs
        << u"@/old.jar!/mod.jar"_qs << u"Foo.class"_qs;
}

void TestClassLocation::parts()
{
    QFETCH(QStringList, files);
    QFETCH(QString, path);
    QFETCH(QString, file);
    QFETCH(QString, entry);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const QString &f : std::as_const(files)) {
        QVERIFY(QDir().mkpath(QFileInfo(dir.filePath(f)).absolutePath()));
        QVERIFY(writeFile(dir.filePath(f), "x"));
    }
    path.replace(u'@', dir.path());
    file.replace(u'@', dir.path());

    const ClassLocation where = ClassLocation::fromPath(path);
    QCOMPARE(where.File, file);
    QCOMPARE(where.Entry, entry);
    QCOMPARE(where.inJar(), !entry.isEmpty());
    // Written back, the path is the one read.
    QCOMPARE(where.path(), path);
}

void TestClassLocation::names()
{
    const ClassLocation inJar = ClassLocation::inJarFile(u"/home/u/mods/mod.jar"_qs, u"a/b/Foo.class"_qs);
    QCOMPARE(inJar.path(), u"/home/u/mods/mod.jar!/a/b/Foo.class"_qs);
    QCOMPARE(inJar.fileName(), u"Foo.class"_qs);
    QCOMPARE(inJar.shortName(), u"mod.jar!/a/b/Foo.class"_qs);
    const ClassLocation atTop = ClassLocation::inJarFile(u"/m/mod.jar"_qs, u"Foo.class"_qs);
    QCOMPARE(atTop.fileName(), u"Foo.class"_qs);
    const ClassLocation file = ClassLocation::fromPath(u"/m/a/Foo.class"_qs);
    QCOMPARE(file.fileName(), u"Foo.class"_qs);
    QCOMPARE(file.shortName(), u"Foo.class"_qs);
}

QTEST_GUILESS_MAIN(TestClassLocation)
#include "tst_class_location.moc"
