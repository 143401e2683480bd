// The commands of orvane-cli on class files: strings, replace, apply and check.

#include "Arguments.h"
#include "Commands.h"
#include "Output.h"
#include "Usage.h"

#include "common/FileLock.h"
#include "langpack/LanguagePack.h"
#include "langpack/PackCheck.h"
#include "session/ClassSession.h"
#include "session/ModLocaliser.h"

#include <QDir>
#include <QFileInfo>

namespace orvane::cli
{

namespace
{

// Opens a class for a command; reports a file that is not a class on stderr.
bool openClass(ClassSession &session, const QString &path)
{
    const OpenOutcome outcome = session.OpenClassFile(path);
    if (outcome == OpenOutcome::NotAClass)
        printErr(QStringLiteral("orvane-cli: 【%1】不是class文件（文件不存在、为空或不含 CA FE BA BE）\n")
                     .arg(path));
    return outcome == OpenOutcome::Loaded;
}

// Saves the loaded class; says on stderr why not when the file changed since it was read (a failed
// backup or write has had its error line already).
bool saveClass(ClassSession &session, const QString &path)
{
    const Saved saved = session.SaveClassFile(SaveCaller::SaveButton);
    if (saved)
        return true;
    if (saved.failure() == SaveStop::KeptChanged)
        printErr(QStringLiteral("orvane-cli: 【%1】在打开后已被其他程序修改，未保存\n").arg(path));
    return false;
}

// The check speaks through its finding lines alone on stdout; what the pack's import logs (a pack
// read as GB18030) goes to stderr with the errors.
class CheckPort : public HeldStatusPort
{
  public:
    void appendLog(const QString &line) override
    {
        QuietPort::appendLog(line);
        printErr(QStringLiteral("orvane-cli: ") + line + u'\n');
    }
};

} // namespace

namespace
{

// The consumers of a string's sites, each once, in the order of the sites, separated by "; ".
QString consumersOf(const StringEntry &e)
{
    QStringList consumers;
    for (const UseSite &site : e.UseSites) {
        const QString consumer =
            site.consumer.isEmpty() ? StringUseLabel(StringUse(site.uses)) : site.consumer;
        if (!consumers.contains(consumer))
            consumers.append(consumer);
    }
    return consumers.join(u"; ");
}

} // namespace

int runStrings(QList<QByteArray> args)
{
    // --uses prints the kinds' columns too, then the uses and their consumers.
    const bool uses = !args.isEmpty() && args.first() == "--uses";
    const bool kinds = uses || (!args.isEmpty() && args.first() == "--kinds");
    if (kinds)
        args.removeFirst();
    if (args.size() != 1)
        return usage();
    QString path;
    if (!fileArgument(args[0], kFirstArgument + (kinds ? 1 : 0), path))
        return 1;
    QuietPort port;
    ClassSession session(port);
    if (!openClass(session, path)) {
        if (!port.lastError().isEmpty())
            printErr(QStringLiteral("orvane-cli: ") + port.lastError() + u'\n');
        return 1;
    }
    // Without the kinds the list is the scan's alone, as it always was.
    const int rows = kinds ? int(session.StringEntries.size()) : session.scannedRowCount();
    QString out;
    for (int i = 0; i < rows; ++i) {
        const StringEntry &e = session.StringEntries[i];
        out += QString::number(i + 1) + u'\t' + QString::number(e.Length) + u'\t' +
               QString::number(e.Position) + u'\t' + escapeText(e.Text);
        if (kinds)
            out += u'\t' + StringKindLabel(e.Kind);
        if (uses)
            out += u'\t' + StringUsesLabel(e.Uses) + u'\t' + escapeText(consumersOf(e));
        out += u'\n';
    }
    printOut(out);
    return 0;
}

int runReplace(QList<QByteArray> args)
{
    const bool force = !args.isEmpty() && args.first() == "--force";
    if (force)
        args.removeFirst();
    // Positions on the command line count the option too.
    const int first = kFirstArgument + (force ? 1 : 0);
    if (args.size() < 3 || args.size() % 2 != 1)
        return usage();
    QString path;
    if (!fileArgument(args[0], first, path))
        return 1;
    QStringList texts;
    for (int k = 2; k < args.size(); k += 2) {
        QString text;
        if (!textArgument(args[k], first + k, text))
            return 1;
        texts.append(text);
    }
    HeldStatusPort port;
    ClassSession session(port);
    // Another run on this class waits from the read to the end of the save.
    const FileLock lock(path);
    if (!openClass(session, path))
        return 1;
    // Every number is checked before anything is changed, so a bad one leaves the file untouched.
    QList<int> entries;
    for (int k = 1; k < args.size(); k += 2) {
        const int number = numberArgument(args[k]);
        if (number < 1 || number > session.StringEntries.size()) {
            printErr(QStringLiteral("orvane-cli: 【%1】中没有序号为 %2 的字符串（共 %3 个）\n")
                         .arg(QFileInfo(path).fileName(), QString::fromUtf8(args[k]))
                         .arg(session.StringEntries.size()));
            return 1;
        }
        entries.append(number - 1);
    }
    // A text is refused as the window refuses it when typed, before anything is replaced.
    for (const QString &text : std::as_const(texts)) {
        const QString refusal = ClassSession::TypedTextRefusal(text);
        if (!refusal.isEmpty()) {
            printErr(QStringLiteral("orvane-cli: ") + refusal + u'\n');
            return 1;
        }
    }
    // So are stray bytes and a recipe that loses its marks; a name, or a string the code only finds
    // something by, where the window asks, is replaced only when the command line says so.
    for (int k = 0; k < entries.size(); ++k) {
        const int number = entries[k] + 1;
        if (session.StringEntries[entries[k]].Kind == StringKind::Name && !force) {
            printErr(QStringLiteral("orvane-cli: 第 %1 个字符串：").arg(number) +
                     ClassSession::NameWarning() + QStringLiteral("加 --force 仍然替换，未替换\n"));
            return 1;
        }
        if (session.isGuarded(entries[k]) && !force) {
            printErr(QStringLiteral("orvane-cli: 第 %1 个字符串：").arg(number) +
                     ClassSession::GuardedUseWarning() + QStringLiteral("加 --force 仍然替换，未替换\n"));
            return 1;
        }
        const ReplaceCheck check = session.checkReplacement(entries[k], texts[k]);
        if (!check.ok()) {
            printErr(QStringLiteral("orvane-cli: 第 %1 个字符串：").arg(number) + check.message + u'\n');
            return 1;
        }
    }
    for (int k = 0; k < entries.size(); ++k) {
        if (!session.ReplaceEntry(entries[k], texts[k])) {
            printErr(QStringLiteral("orvane-cli: ") + port.status() + u'\n');
            return 1;
        }
        printOut(port.status() + u'\n');
    }
    if (!saveClass(session, path))
        return 1;
    printOut(port.status() + u'\n');
    return 0;
}

int runApply(const QList<QByteArray> &args)
{
    if (args.size() < 3 || args.first() != "--pack")
        return usage();
    QString packPath;
    QStringList paths;
    if (!packAndFiles(args, packPath, paths))
        return 1;
    // The apply command speaks through its log lines and its own lines, not the status line.
    EscapedLogPort port;
    ModLocaliser localiser(port);
    if (!localiser.importPack(packPath))
        return 1; // the port has put the reason on stderr; no class is touched
    localiser.setSkipReport(SkipReport::Error);
    localiser.setClassFinished([&port](const ClassResult &result) {
        if (result.Step == ClassStep::Saved)
            printOut(escapeText(port.status()) + u'\n');
        else if (result.Step == ClassStep::KeptChanged)
            printErr(QStringLiteral("orvane-cli: 【%1】在打开后已被其他程序修改，未保存\n").arg(result.Path));
    });
    const LocaliseTotals totals = localiser.run(paths);
    // A save that failed ends the run, as a full disk would fail the next one too; the totals would
    // claim texts that are not in any file.
    if (totals.Ended)
        return 1;
    printOut(LocaliseTotalsLine(totals) + u'\n');
    // A row the class refused is a translation not made: its reason is in the log lines above.
    return totals.ClassesSkipped > 0 || totals.RefusedTotal > 0 ? 1 : 0;
}

int runCheck(QList<QByteArray> args)
{
    if (args.size() < 3 || args.takeFirst() != "--pack")
        return usage();
    QStringList paths;
    for (int k = 0; k < args.size(); ++k) {
        QString path;
        if (!fileArgument(args[k], kFirstArgument + 1 + k, path))
            return 1;
        paths.append(path);
    }
    const QString packPath = paths.takeFirst();
    // A pack that is not there would name no class, and every class would be reported as unnamed.
    if (!QFileInfo::exists(packPath)) {
        printErr(QStringLiteral("orvane-cli: 无法读取语言包【%1】：文件不存在\n")
                     .arg(QDir::toNativeSeparators(packPath)));
        return 1;
    }
    CheckPort port;
    ClassSession session(port);
    LanguagePack pack(session, port);
    if (!pack.ImportLanguagePackFile(packPath))
        return 1; // the port has put the reason on stderr

    bool failed = false;
    bool found = false;
    for (const QString &path : std::as_const(paths)) {
        const QString file = escapeText(path);
        const QString unnamed = file + QStringLiteral("\t\t\t语言包中没有这个class的语言文本\n");
        if (!pack.isModule() && pack.lastSectionIndex(QFileInfo(path).fileName()) < 0) {
            printOut(unnamed);
            found = true;
            continue;
        }
        if (!openClass(session, path)) {
            failed = true;
            continue;
        }
        // A module names a class by the name the class gives itself, known once it is open; a pack
        // that can no longer be read leaves the rows unmatched, its reason on stderr.
        if (!pack.LanguageTextMatched) {
            if (pack.isModule()) {
                printOut(unnamed);
                found = true;
            } else {
                failed = true;
            }
            continue;
        }
        const QString section = escapeText(pack.LanguageTextSection);
        QString out;
        for (const RowFinding &f : CheckLanguageRows(pack, session))
            out += file + u'\t' + section + u'\t' + escapeText(pack.LanguageTextRows[f.Row].Original) +
                   u'\t' + f.Problem + u'\n';
        printOut(out);
        found = found || !out.isEmpty();
    }
    return failed ? 1 : found ? 3 : 0;
}

} // namespace orvane::cli
