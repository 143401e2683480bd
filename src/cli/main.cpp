// orvane-cli: the operations of the window without a window. This file only hands the command line to
// the command it names; the commands are in *Commands.cpp.

#include "Commands.h"
#include "Output.h"
#include "Usage.h"

#include "classfile/Consumers.h"
#include "common/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

using namespace orvane;
using namespace orvane::cli;

namespace
{

// The commands that read what the code does with each string.
bool readsUses(const QByteArray &command)
{
    for (const char *c : {"strings", "replace", "apply", "check", "localise", "export", "survey"}) {
        if (command == c)
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    // The arguments as the system passed them: QCoreApplication decodes them with the locale, and
    // bytes that are not UTF-8 would arrive as U+FFFD.
    QList<QByteArray> args;
    for (int i = 1; i < argc; ++i)
        args.append(QByteArray(argv[i]));
    QCoreApplication app(argc, argv);
    // The window's name, so both programs share one data folder (its Temp and custom dictionary).
    QCoreApplication::setApplicationName(QStringLiteral("Orvane"));
    if (args.isEmpty())
        return usage();
    const QByteArray command = args.takeFirst();
    setRunningCommand(command);
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (command == "--version") {
        if (!args.isEmpty())
            return usage();
        printOut(QStringLiteral("orvane-cli " ORVANE_VERSION "\nprogram folder: ") +
                 QDir::toNativeSeparators(ProgramFolder()) + u'\n');
        return 0;
    }
    // A line of the user's consumer file that was passed over is told before the command runs, so the
    // uses it prints are not taken for what the whole file says.
    if (readsUses(command)) {
        for (const QString &problem : ProgramConsumerProblems())
            printErr(QStringLiteral("orvane-cli: ") + problem + u'\n');
    }
    if (command == "strings")
        return runStrings(args);
    if (command == "replace")
        return runReplace(args);
    if (command == "apply")
        return runApply(args);
    if (command == "check")
        return runCheck(args);
    if (command == "index")
        return runIndex(args);
    if (command == "localise")
        return runLocalise(args);
    if (command == "export")
        return runExport(args);
    if (command == "survey")
        return runSurvey(args);
    if (command == "extract")
        return runExtract(args);
    if (command == "lang")
        return runLang(args);
    if (command == "translate")
        return runTranslate(args);
    return usage();
}
