// orvane-cli: the operations of the window without a window.

#include "CliPort.h"
#include "classfile/ClassSession.h"
#include "langpack/LanguagePack.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

using namespace orvane;

namespace
{

const char kUsage[] =
    "usage: orvane-cli COMMAND ...\n"
    "\n"
    "commands:\n"
    "  strings FILE\n"
    "      List the strings of a class that look like display text, one per line:\n"
    "      number, length, position and text, separated by tabs. In the text a backslash is\n"
    "      written \\\\, tab \\t, line feed \\n, carriage return \\r, every other character\n"
    "      below U+0020 and U+007F as \\xHH, and a lone surrogate as \\uHHHH.\n"
    "  replace FILE NUMBER TEXT [NUMBER TEXT]...\n"
    "      Replace the strings with those numbers (as 'strings' prints them) by the texts, in\n"
    "      order, and save the class, keeping the previous file as FILE.bak. Prints the status\n"
    "      line of each replacement and of the save. Nothing is written when a number names no\n"
    "      string or a text is refused.\n"
    "  apply --pack PACK.ini FILE.class...\n"
    "      For each class in order: when the pack has a section named exactly like the class's\n"
    "      file name, apply every language text of it (as 'translate all' does) and save the class,\n"
    "      keeping the previous file as FILE.class.bak. Prints the texts that were not applied and\n"
    "      the totals. A class the pack does not name is left untouched. A pack that cannot be\n"
    "      read stops the command before any class is touched.\n"
    "  --help\n"
    "      Show this help.\n"
    "\n"
    "exit status: 0 done, 1 a file or number was refused, 2 wrong arguments.\n";

void printOut(const QString &s)
{
    std::fputs(s.toUtf8().constData(), stdout);
}
void printErr(const QString &s)
{
    std::fputs(s.toUtf8().constData(), stderr);
}

int usage()
{
    std::fputs(kUsage, stderr);
    return 2;
}

// Makes a string's text one printable line.
QString escapeText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'\\') {
            out += QStringLiteral("\\\\");
        } else if (c == u'\t') {
            out += QStringLiteral("\\t");
        } else if (c == u'\n') {
            out += QStringLiteral("\\n");
        } else if (c == u'\r') {
            out += QStringLiteral("\\r");
        } else if (c < 0x20 || c == 0x7F) {
            out += QStringLiteral("\\x") + QString::number(int(c), 16).rightJustified(2, u'0').toUpper();
        } else if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += text[i];
            out += text[++i];
        } else if (QChar::isSurrogate(c)) {
            out += QStringLiteral("\\u") + QString::number(int(c), 16).rightJustified(4, u'0').toUpper();
        } else {
            out += QChar(c);
        }
    }
    return out;
}

// Opens a class for a command; reports a file that is not a class on stderr.
bool openClass(ClassSession &session, const QString &path)
{
    const OpenOutcome outcome = session.OpenClassFile(path);
    if (outcome == OpenOutcome::NotAClass)
        printErr(QStringLiteral("orvane-cli: 【%1】不是class文件（文件不存在、为空或不含 CA FE BA BE）\n")
                     .arg(path));
    return outcome == OpenOutcome::Loaded;
}

int runStrings(const QStringList &args)
{
    if (args.size() != 1)
        return usage();
    QuietPort port;
    ClassSession session(port);
    if (!openClass(session, args[0])) {
        if (!port.lastError().isEmpty())
            printErr(QStringLiteral("orvane-cli: ") + port.lastError() + u'\n');
        return 1;
    }
    QString out;
    for (int i = 0; i < session.StringEntries.size(); ++i) {
        const StringEntry &e = session.StringEntries[i];
        out += QString::number(i + 1) + u'\t' + QString::number(e.Length) + u'\t' +
               QString::number(e.Position) + u'\t' + escapeText(e.Text) + u'\n';
    }
    printOut(out);
    return 0;
}

// Keeps the status line for the command to print where it belongs: a refusal goes to stderr.
class HeldStatusPort : public CliPort
{
  public:
    void setStatus(const QString &text) override { QuietPort::setStatus(text); }
};

int runReplace(const QStringList &args)
{
    if (args.size() < 3 || args.size() % 2 != 1)
        return usage();
    HeldStatusPort port;
    ClassSession session(port);
    if (!openClass(session, args[0]))
        return 1;
    // Every number is checked before anything is changed, so a bad one leaves the file untouched.
    QList<int> entries;
    for (int k = 1; k < args.size(); k += 2) {
        bool ok = false;
        const int number = args[k].toInt(&ok);
        if (!ok || number < 1 || number > session.StringEntries.size()) {
            printErr(QStringLiteral("orvane-cli: 【%1】中没有序号为 %2 的字符串（共 %3 个）\n")
                         .arg(QFileInfo(args[0]).fileName(), args[k])
                         .arg(session.StringEntries.size()));
            return 1;
        }
        entries.append(number - 1);
    }
    for (int k = 0; k < entries.size(); ++k) {
        if (!session.ReplaceEntry(entries[k], args[2 * k + 2])) {
            printErr(QStringLiteral("orvane-cli: ") + port.status() + u'\n');
            return 1;
        }
        printOut(port.status() + u'\n');
    }
    if (!session.SaveClassFile(SaveCaller::SaveButton))
        return 1;
    printOut(port.status() + u'\n');
    return 0;
}

int runApply(QStringList args)
{
    if (args.size() < 3 || args.takeFirst() != u"--pack")
        return usage();
    const QString packPath = args.takeFirst();
    // The window imports a pack that is not there as one without sections; here it is a mistake.
    if (!QFileInfo::exists(packPath)) {
        printErr(QStringLiteral("orvane-cli: 无法读取语言包【%1】：文件不存在\n")
                     .arg(QDir::toNativeSeparators(packPath)));
        return 1;
    }
    // The apply command speaks through its log lines and its own lines, not the status line.
    HeldStatusPort port;
    ClassSession session(port);
    LanguagePack pack(session, port);
    if (!pack.ImportLanguagePackFile(packPath))
        return 1; // the port has put the reason on stderr; no class is touched

    bool failed = false;
    ApplyCounts total;
    for (const QString &path : std::as_const(args)) {
        const QString name = QFileInfo(path).fileName();
        if (!pack.LanguageSections.contains(name)) {
            printOut(QStringLiteral("【%1】语言包中没有这个class的语言文本，未修改\n").arg(name));
            continue;
        }
        if (!openClass(session, path)) {
            failed = true;
            continue;
        }
        // The pack changed on disk since it was imported and cannot be read now: its rows are not
        // this class's, and the class stays as it is.
        if (!pack.LanguageTextMatched) {
            failed = true;
            continue;
        }
        const ApplyCounts counts = pack.ApplyAllRows();
        total.Rows += counts.Rows;
        total.Localised += counts.Localised;
        // A class without any candidate string is neither backed up nor written.
        if (!session.StringEntries.isEmpty()) {
            if (session.SaveClassFile(SaveCaller::SaveButton))
                printOut(port.status() + u'\n');
            else
                failed = true;
        }
    }
    printOut(QStringLiteral("语言文本总计%1处，其中汉化成功%2处！\n").arg(total.Rows).arg(total.Localised));
    return failed ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString command = args.takeFirst();
    if (command == u"--help" || command == u"-h" || command == u"help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (command == u"strings")
        return runStrings(args);
    if (command == u"replace")
        return runReplace(args);
    if (command == u"apply")
        return runApply(args);
    return usage();
}
