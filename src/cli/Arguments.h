#pragma once
// The arguments of orvane-cli's commands: files, string numbers and texts, as the system passed them.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace orvane::cli
{

// Where an argument stands on the command line: the command is the first.
constexpr int kFirstArgument = 2;

// A file argument as a path; false after the message when its name is not UTF-8.
bool fileArgument(const QByteArray &raw, int position, QString &path);

// A text argument; false after the message when it is not valid UTF-8.
bool textArgument(const QByteArray &raw, int position, QString &text);

// A string number: decimal digits only, no sign, blank or prefix. 0 when it is none.
int numberArgument(const QByteArray &raw);

// The pack and the files named after "--pack" as paths; false after the message when one is no UTF-8
// or the pack is not there.
bool packAndFiles(const QList<QByteArray> &args, QString &packPath, QStringList &paths);

} // namespace orvane::cli
