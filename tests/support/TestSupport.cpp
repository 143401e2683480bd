/*
 * Shared helpers for tests: fixture paths, small class files built from Utf8 constants, reading
 * and writing whole files, running programs with time limits, and splitting output into lines.
 */
#include "TestSupport.h"

#include "classfile/Consumers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringEncoder>

namespace orvane::test
{

QString dataPath(const QString &relative)
{
    return QStringLiteral(ORVANE_TEST_DATA "/") + relative;
}

QByteArray makeClassBytes(const QList<QByteArray> &constants)
{
    // Class magic plus a version header, followed by one Utf8 entry per constant. For example,
    // "ab" adds 01 00 02 61 62.
    QByteArray bytes("\xCA\xFE\xBA\xBE\x00\x00\x00\x34", 8);
    for (const QByteArray &c : constants) {
        bytes.append('\x01');
        bytes.append(char((c.size() >> 8) & 0xFF));
        bytes.append(char(c.size() & 0xFF));
        bytes.append(c);
    }
    bytes.append(QByteArray("\x00\x21\x00\x02", 4));
    return bytes;
}

QStringList folderContents(const QString &folder)
{
    // Hidden and system entries are listed too, but not "." and "..", so an empty folder gives an
    // empty list.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

QString TempTree::put(const QString &relative, const QByteArray &bytes)
{
    // Parent folders are created first. The path is returned even when the write fails.
    QDir().mkpath(QFileInfo(at(relative)).absolutePath());
    writeFile(at(relative), bytes);
    return at(relative);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // True only when all bytes were written.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray gb18030(const QString &text)
{
    QStringEncoder encoder("GB18030");
    return encoder.encode(text);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // Empty both on failure and for an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

ProcessResult runProgram(const QString &program, const QStringList &args, const QString &workDir)
{
    QProcess p;
    if (!workDir.isEmpty())
        p.setWorkingDirectory(workDir);
    p.start(program, args);
    ProcessResult r;
    // A program that does not start within 30 seconds gives back an untouched result.
    if (!p.waitForStarted(30000))
        return r;
    p.waitForFinished(120000);
    // A crash reports -1, not the exit code.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

ProcessResult runCli(const QStringList &args)
{
    return runProgram(QStringLiteral(ORVANE_CLI_PATH), args);
}

QList<QByteArray> utf8(const QStringList &texts)
{
    QList<QByteArray> out;
    for (const QString &t : texts)
        out.append(t.toUtf8());
    return out;
}

QStringList linesOf(const QByteArray &bytes)
{
    QStringList lines = QString::fromUtf8(bytes).split(u'\n');
    // Only the single empty piece after a final newline is dropped: "a\nb\n" gives "a" and "b",
    // and empty input gives no lines.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool teachConsumers(const QByteArray &lines)
{
    const QString path = UserConsumerFilePath();
    // Fails when there is no user consumer file path. Otherwise the path's folder is created
    // before the file is written.
    return !path.isEmpty() && QDir().mkpath(QFileInfo(path).absolutePath()) && writeFile(path, lines);
}

} // namespace orvane::test
