// scripts/run as a developer calls it: what it asks the build for, and the program it starts. The script
// runs from a copy, beside stand-ins for the set-up, the build and the window that note their arguments.

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace orvane::test;

namespace
{

// A stand-in program that writes its arguments, one a line, to the file `note`.
QByteArray noting(const QString &note)
{
    return "#!/usr/bin/env bash\nprintf '%s\\n' \"$@\" > '" + note.toUtf8() + "'\n";
}

bool makeExecutable(const QString &path)
{
    return QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
}

} // namespace

class TestRunScript : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void buildsWindowAndCli();
};

// The README sends users to build/dev/src/cli/orvane-cli after scripts/run, so the script builds it too.
void TestRunScript::buildsWindowAndCli()
{
#ifndef Q_OS_UNIX
    QSKIP("scripts/run is a bash script");
#endif
    TempTree tree;
    QVERIFY(tree.isValid());
    const QByteArray script = readFile(QDir::cleanPath(dataPath(QStringLiteral("../../scripts/run"))));
    QVERIFY(script.startsWith("#!"));
    const QString notes = tree.at(QStringLiteral("build-arguments")),
                  started = tree.at(QStringLiteral("started"));
    const QStringList programs{
        tree.put(QStringLiteral("scripts/run"), script),
        tree.put(QStringLiteral("scripts/setup"), "#!/usr/bin/env bash\n"),
        tree.put(QStringLiteral("scripts/build"), noting(notes)),
        tree.put(QStringLiteral("build/dev/src/app/orvane"), noting(started)),
    };
    for (const QString &program : programs)
        QVERIFY(makeExecutable(program));

    const ProcessResult result = runProgram(programs.first(), {QStringLiteral("--from-test")}, tree.path());
    QVERIFY2(result.exitCode == 0, result.err.constData());

    const QByteArray asked = readFile(notes);
    const QList<QByteArray> arguments = asked.split('\n');
    QCOMPARE(arguments.value(0), QByteArray("dev"));
    const qsizetype target = arguments.indexOf("--target");
    QVERIFY2(target > 0, asked.constData());
    const QList<QByteArray> targets = arguments.mid(target + 1);
    QVERIFY2(targets.contains("orvane") && targets.contains("orvane-cli"), asked.constData());
    // Then it starts the window with the arguments it was given.
    QCOMPARE(readFile(started), QByteArray("--from-test\n"));
}

QTEST_GUILESS_MAIN(TestRunScript)
#include "tst_run_script.moc"
