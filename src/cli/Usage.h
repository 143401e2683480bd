#pragma once
// What orvane-cli says about how it is called: the help, and the short message for a wrong call.

#include <QByteArray>
#include <QString>

namespace orvane::cli
{

// The help that --help prints, as it is printed.
extern const char kUsage[];

// A command's line in the help ("check --pack PACK.ini FILE.class..."); empty for no such command.
QString synopsisOf(const QByteArray &command);

// The command being run, for what a wrong call of it is told; empty when none was given.
void setRunningCommand(const QByteArray &command);

// Wrong arguments: one line saying what is wrong, then where to read more. Returns the exit status 2.
int usage();

} // namespace orvane::cli
