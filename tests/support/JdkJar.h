#pragma once
// A mod's jar as the JDK builds one: the committed fixture classes at the top, a package compiled from
// the fixture sources below them, a resource file and a manifest naming ModTexts as the main class;
// and running it.

#include "FixtureCopy.h"
#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QStandardPaths>

namespace orvane::test
{

// The JDK's programs, or why a test cannot use them.
struct Jdk {
    QString java, javac, jar;
    QString missing() const
    {
        if (java.isEmpty() || javac.isEmpty() || jar.isEmpty())
            return QStringLiteral("java, javac and jar are not all on PATH");
        return {};
    }
    static Jdk find()
    {
        return {QStandardPaths::findExecutable(QStringLiteral("java")),
                QStandardPaths::findExecutable(QStringLiteral("javac")),
                QStandardPaths::findExecutable(QStringLiteral("jar"))};
    }
};

// Builds `folder`/mod.jar; its path, or an empty text (after a warning) when a JDK step failed.
inline QString buildFixtureJar(const Jdk &jdk, const QString &folder)
{
    const QString classes = QDir(folder).filePath(QStringLiteral("jar-classes"));
    QDir().mkpath(classes + QStringLiteral("/assets/mod/lang"));
    if (copyFixture(QStringLiteral("java/ModTexts.class"), classes).isEmpty() ||
        copyFixture(QStringLiteral("java/RgmcpTexts.class"), classes).isEmpty() ||
        !writeFile(classes + QStringLiteral("/assets/mod/lang/en_us.json"),
                   "{\"item.sword\": \"Iron Sword\"}\n"))
        return {};
    QStringList sources;
    for (QDirIterator it(dataPath(QStringLiteral("java/loading")), {QStringLiteral("*.java")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();)
        sources.append(it.next());
    const ProcessResult compiled =
        runProgram(jdk.javac, QStringList{QStringLiteral("--release"), QStringLiteral("8"),
                                          QStringLiteral("-g:none"), QStringLiteral("-encoding"),
                                          QStringLiteral("UTF-8"), QStringLiteral("-d"), classes} +
                                  sources);
    if (compiled.exitCode != 0) {
        qWarning("javac ended with %d: %s", compiled.exitCode, compiled.err.constData());
        return {};
    }
    const QString manifest = QDir(folder).filePath(QStringLiteral("manifest.txt"));
    writeFile(manifest, "Main-Class: ModTexts\nImplementation-Title: Fixture mod\n");
    const QString jar = QDir(folder).filePath(QStringLiteral("mod.jar"));
    const ProcessResult packed = runProgram(jdk.jar, {QStringLiteral("--create"), QStringLiteral("--file"),
                                                      jar, QStringLiteral("--manifest"), manifest,
                                                      QStringLiteral("-C"), classes, QStringLiteral(".")});
    if (packed.exitCode != 0) {
        qWarning("jar ended with %d: %s", packed.exitCode, packed.err.constData());
        return {};
    }
    return jar;
}

// What `java -jar JAR` prints, one line each; empty (after a warning) when the JVM failed.
inline QStringList runJar(const Jdk &jdk, const QString &jar)
{
    const ProcessResult r = runProgram(
        jdk.java, {QStringLiteral("-Dfile.encoding=UTF-8"), QStringLiteral("-Dsun.stdout.encoding=UTF-8"),
                   QStringLiteral("-Dstdout.encoding=UTF-8"), QStringLiteral("-jar"), jar});
    if (r.exitCode != 0) {
        qWarning("java ended with %d: %s", r.exitCode, r.err.constData());
        return {};
    }
    return linesOf(r.out);
}

} // namespace orvane::test
