#pragma once
// Small helpers shared by the tests: fixture paths, class builders, running programs.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace orvane::test
{

// Path of a file under tests/data.
QString dataPath(const QString &relative);

// Bytes of a minimal file that opens as a class: CA FE BA BE, then the given constants, each written
// as 01, a two-byte big-endian length and the UTF-8 bytes of the text.
QByteArray makeClassBytes(const QList<QByteArray> &constants);

// Writes bytes to a file; fails the current test when it cannot.
bool writeFile(const QString &path, const QByteArray &bytes);
QByteArray readFile(const QString &path);

// `text` in GB18030, the legacy encoding of Chinese files.
QByteArray gb18030(const QString &text);

// Each text in UTF-8, as class constants are given to makeClassBytes.
QList<QByteArray> utf8(const QStringList &texts);

// The lines a program printed, without the empty text after the last line break.
QStringList linesOf(const QByteArray &bytes);

// The names in `folder`, hidden ones too, to see what a step left there.
QStringList folderContents(const QString &folder);

// A temporary folder that tests fill with files by their paths below it.
class TempTree
{
  public:
    bool isValid() const { return dir_.isValid(); }
    QString path() const { return dir_.path(); }
    QString at(const QString &relative) const { return dir_.filePath(relative); }
    // Writes `bytes` at `relative`, making the folders on the way; returns the full path.
    QString put(const QString &relative, const QByteArray &bytes);

  private:
    QTemporaryDir dir_;
};

struct ProcessResult {
    int exitCode = -1;
    QByteArray out, err;
};
// Runs a program to its end (at most two minutes).
ProcessResult runProgram(const QString &program, const QStringList &args, const QString &workDir = {});
// Runs orvane-cli.
ProcessResult runCli(const QStringList &args);

// Writes the user's consumer file with `lines` (a fixture's own annotations or helpers taught as a user
// teaches them); call it before anything reads the program's consumers, which are read once a run.
bool teachConsumers(const QByteArray &lines);

} // namespace orvane::test
