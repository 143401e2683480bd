// orvane-cli: the operations of the window without a window.

#include "CliPort.h"
#include "aids/WebTranslation.h"
#include "archive/JarArchive.h"
#include "classfile/ClassLocation.h"
#include "classfile/ClassSession.h"
#include "common/FileLock.h"
#include "common/ProgramFolder.h"
#include "langpack/LanguagePack.h"
#include "langpack/PackCheck.h"
#include "modfolder/ModIndex.h"
#include "modfolder/ModLocaliser.h"
#include "net/TranslationRequest.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <atomic>
#include <csignal>
#include <cstdio>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

using namespace orvane;

namespace
{

const char kUsage[] =
    "usage: orvane-cli COMMAND ...\n"
    "\n"
    "commands:\n"
    "  strings [--kinds] FILE\n"
    "      List the strings of a class that look like display text, one per line:\n"
    "      number, length, position and text, separated by tabs. In the text a backslash is\n"
    "      written \\\\, tab \\t, line feed \\n, carriage return \\r, every other character\n"
    "      below U+0020 and U+007F as \\xHH, and a lone surrogate as \\uHHHH.\n"
    "      --kinds adds the kind of each string as a fifth column (文本 text, 名称 name,\n"
    "      共用 both, 未用 unused, 字节 bytes that are no pool string, 拼接 concatenation\n"
    "      recipe, 未知 unknown) and lists the recipes after the other strings; in a recipe\n"
    "      \\x01 marks where a value goes and \\x02 where a constant goes.\n"
    "  replace [--force] FILE NUMBER TEXT [NUMBER TEXT]...\n"
    "      Replace the strings with those numbers (as 'strings --kinds' prints them) by the\n"
    "      texts, in order, and save the class, keeping the previous file as FILE.bak. Prints the\n"
    "      status line of each replacement and of the save. A string that is both a text and a\n"
    "      name gets a pool entry of its own for the text. A recipe's text must keep as many\n"
    "      U+0001 and U+0002 characters as it has. Nothing is written when a number names no\n"
    "      string, a text is refused, a string is bytes that are no pool string, or a string\n"
    "      is a name and --force is not given.\n"
    "  apply --pack PACK.ini FILE.class...\n"
    "      For each class in order: when the pack has a section named exactly like the class's\n"
    "      file name, apply every language text of it (as 'translate all' does) and save the class,\n"
    "      keeping the previous file as FILE.class.bak; a class whose bytes did not change is\n"
    "      neither written nor backed up, and a line says so. Prints the texts that were not\n"
    "      applied (escaped as 'strings' escapes texts, one per line) and the totals. A class the\n"
    "      pack does not name is left untouched. A pack that cannot be read stops the command\n"
    "      before any class is touched.\n"
    "  check --pack PACK.ini FILE.class...\n"
    "      Check the language texts of each class's section against the class, writing nothing.\n"
    "      Prints one line per finding: file, section, language text (escaped as 'strings'\n"
    "      escapes texts) and problem, separated by tabs. Findings: a text found only in names,\n"
    "      in several strings or nowhere in the class, a translation the string refuses (too\n"
    "      long, a recipe's argument marks lost), and a translation that differs from its text\n"
    "      in format specifiers (%s, %1$d, %.2f, %%, %n, ...), § formatting codes, {0}\n"
    "      placeholders or blanks at its ends.\n"
    "      A class the pack does not name gives one line saying so.\n"
    "  index --pack PACK.ini TARGET\n"
    "      List the classes of TARGET that the pack names, as the window's mod list shows them.\n"
    "      TARGET is one of:\n"
    "        a mod folder: the class files below it, for each class section of the pack in order\n"
    "          the files of that exact name (letter case included) in the order the folders are\n"
    "          searched, a folder's own files before its sub-folders; hidden files and folders\n"
    "          (names starting with '.') and symbolic links are passed over;\n"
    "        a mod's .jar or .zip: its entries ending in .class (any letter case), in the same\n"
    "          order, within a section in the archive's order, each written JAR!/ENTRY;\n"
    "        a mods folder: a folder with no .class file anywhere below it and .jar files\n"
    "          directly in it; each of those jars (not hidden, no links) in name order.\n"
    "      One line each: file name, a tab, the path (escaped as 'strings' escapes texts). A jar\n"
    "      the archive reader refuses (corrupt, or an entry it will not read) is named on stderr\n"
    "      and listed with no row; in a mods folder the other jars are still listed. A place below\n"
    "      a folder that cannot be searched (a folder that cannot be read, a name that is not\n"
    "      UTF-8, a path longer than the system opens) is named on stderr with the reason.\n"
    "  localise --pack PACK.ini TARGET\n"
    "      Localise the whole mod in one run: index TARGET as 'index' does, then for each listed\n"
    "      class in order apply its section. A class file is saved as 'apply' saves it; a jar is\n"
    "      written once at the end of its run with every class that changed, keeping the\n"
    "      previous jar as JAR.bak (every other entry is copied unchanged; nothing changed,\n"
    "      nothing written). A signed jar gets a line saying its signature will no longer match\n"
    "      before it is written. Prints the texts that were not applied (escaped as 'strings'\n"
    "      escapes texts, one per line) and a line for each row without a readable class (it is\n"
    "      skipped), then the totals. A mods folder runs each jar as a run of its own, with its\n"
    "      totals line after the jar's name, and ends with a line of the totals of every jar that\n"
    "      was written or needed no write; a jar that is refused or cannot be written is named on\n"
    "      stderr and the other jars still run. Progress goes to stderr when it is a terminal;\n"
    "      Ctrl-C stops the run before the next class, so every class is either done and saved\n"
    "      or untouched (a jar then gets the classes done so far).\n"
    "      A jar's damaged entries (data that does not unpack, or not to its size and CRC) are\n"
    "      named in a line after its write: a damaged class of the run is skipped, and every\n"
    "      entry copied unchanged into a written jar is checked on the way; each stays as it was,\n"
    "      and the good classes are still written.\n"
    "  translate TEXT\n"
    "      Send TEXT to the web translation service (WebAddresses/TranslationServiceRoot) as\n"
    "      English to be put into simplified Chinese, as the window's '谷歌翻译' does, and print\n"
    "      the translation as the answer gives it. Fails when the service cannot be reached or\n"
    "      does not answer within Network/TranslationTimeoutMs, and when its answer holds no\n"
    "      translation or gives TEXT back unchanged.\n"
    "  --version\n"
    "      Print the version, and on a second line the program folder: where the program\n"
    "      keeps its work folder Temp and the custom dictionary (the program's own folder when\n"
    "      it may write there, otherwise the user's data folder).\n"
    "  --help\n"
    "      Show this help.\n"
    "\n"
    "exit status: 0 done; 1 a file, number or text was refused, a class could not be read (the\n"
    "run goes on with the next), a save failed (a failed save ends the run: the classes before it\n"
    "stay saved; a jar whose write failed keeps none of the run), the class or jar changed since\n"
    "it was read, the mod folder or jar holds no class file or is not there, a place of the mod\n"
    "folder was passed over, a jar was refused or holds damaged entries, or localise was stopped\n"
    "with Ctrl-C; 2 wrong arguments. 'check' gives 0 when it found nothing, 3 when it printed\n"
    "findings, and 1 when the pack or a class could not be read (the other classes are still\n"
    "checked).\n";

// Written whole: a NUL in a text does not end what is printed.
void printOut(const QString &s)
{
    const QByteArray bytes = s.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}
void printErr(const QString &s)
{
    const QByteArray bytes = s.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
}

// The command being run, for what a wrong call of it is told.
QByteArray runningCommand;

// A command's line in the help ("check --pack PACK.ini FILE.class..."); empty for no such command.
QString synopsisOf(const QByteArray &command)
{
    for (const QByteArray &line : QByteArray(kUsage).split('\n')) {
        const QByteArray text = line.trimmed();
        const bool commandLine = line.startsWith("  ") && !line.startsWith("   ");
        if (commandLine && (text == command || text.startsWith(QByteArray(command).append(' '))))
            return QString::fromUtf8(text);
    }
    return {};
}

// Wrong arguments: one line saying what is wrong, then where to read more; the help itself would bury
// the line.
int usage()
{
    const QString command = QString::fromUtf8(runningCommand);
    const QString synopsis = synopsisOf(runningCommand);
    const QString what =
        command.isEmpty() ? QStringLiteral("no command given; usage: orvane-cli COMMAND ...")
        : synopsis.isEmpty()
            ? QStringLiteral("unknown command '%1'").arg(command)
            : QStringLiteral("wrong arguments for %1; usage: orvane-cli %2").arg(command, synopsis);
    printErr(QStringLiteral("orvane-cli: ") + what + QStringLiteral("\nsee orvane-cli --help\n"));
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

// Where an argument stands on the command line: the command is the first.
constexpr int kFirstArgument = 2;

// A file argument as a path. Qt names files by text and decodes bytes that are not UTF-8 to U+FFFD,
// which names another file or none: a name that does not come back as the same bytes is refused
// rather than followed to another file.
bool fileArgument(const QByteArray &raw, int position, QString &path)
{
    path = QFile::decodeName(raw);
    if (QFile::encodeName(path) == raw)
        return true;
    printErr(QStringLiteral("orvane-cli: 第%1个参数是文件名，但不是有效的 UTF-8，无法打开\n").arg(position));
    return false;
}

// A text argument, which must be valid UTF-8: a text decoded to U+FFFD would be written into a class
// as something the user never typed.
bool textArgument(const QByteArray &raw, int position, QString &text)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    text = utf8(raw);
    if (!utf8.hasError())
        return true;
    printErr(QStringLiteral("orvane-cli: 第%1个参数不是有效的 UTF-8 文本\n").arg(position));
    return false;
}

// A string number: decimal digits only, no sign, blank or prefix. 0 when it is none.
int numberArgument(const QByteArray &raw)
{
    if (raw.isEmpty())
        return 0;
    for (const char c : raw) {
        if (c < '0' || c > '9')
            return 0;
    }
    bool ok = false;
    const int number = raw.toInt(&ok);
    return ok ? number : 0;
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

// Saves the loaded class; says on stderr why not when the file changed since it was read (a failed
// backup or write has had its error line already).
bool saveClass(ClassSession &session, const QString &path)
{
    if (session.SaveClassFile(SaveCaller::SaveButton))
        return true;
    if (session.lastSaveOutcome() == SaveOutcome::KeptChanged)
        printErr(QStringLiteral("orvane-cli: 【%1】在打开后已被其他程序修改，未保存\n").arg(path));
    return false;
}

int runStrings(QList<QByteArray> args)
{
    const bool kinds = !args.isEmpty() && args.first() == "--kinds";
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
        out += u'\n';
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

// The log of a run over many classes, one line per finding: a language text may hold line breaks and
// other control characters, which are written as 'strings' writes them.
class EscapedLogPort : public HeldStatusPort
{
  public:
    void appendLog(const QString &line) override
    {
        QuietPort::appendLog(line);
        printOut(escapeText(line) + u'\n');
    }
};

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
    // So are stray bytes and a recipe that loses its marks; a name, where the window asks, is replaced
    // only when the command line says so.
    for (int k = 0; k < entries.size(); ++k) {
        const int number = entries[k] + 1;
        if (session.StringEntries[entries[k]].Kind == StringKind::Name && !force) {
            printErr(QStringLiteral("orvane-cli: 第 %1 个字符串：").arg(number) +
                     ClassSession::NameWarning() + QStringLiteral("加 --force 仍然替换，未替换\n"));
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

// The pack and the files named after "--pack" as paths; false after the message when one is no UTF-8.
bool packAndFiles(const QList<QByteArray> &args, QString &packPath, QStringList &paths)
{
    for (int k = 1; k < args.size(); ++k) {
        QString path;
        if (!fileArgument(args[k], kFirstArgument + k, path))
            return false;
        paths.append(path);
    }
    packPath = paths.takeFirst();
    // The window imports a pack that is not there as one without sections; here it is a mistake.
    if (!QFileInfo::exists(packPath)) {
        printErr(QStringLiteral("orvane-cli: 无法读取语言包【%1】：文件不存在\n")
                     .arg(QDir::toNativeSeparators(packPath)));
        return false;
    }
    return true;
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
    return totals.ClassesSkipped > 0 ? 1 : 0;
}

// Progress lines on stderr while the command runs on a terminal; each is drawn over the one before
// and wiped before anything else is printed, so the output holds only what the command reports.
class ProgressLine
{
  public:
    ProgressLine() : shown_(false), onTerminal_(stderrIsTerminal()) {}
    ~ProgressLine() { clear(); }
    void show(const QString &text)
    {
        if (!onTerminal_)
            return;
        std::fputs(QByteArray("\r\033[K").append(text.toUtf8()).constData(), stderr);
        std::fflush(stderr);
        shown_ = true;
    }
    void clear()
    {
        if (!shown_)
            return;
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
        shown_ = false;
    }

  private:
    static bool stderrIsTerminal()
    {
#ifdef Q_OS_WIN
        return _isatty(_fileno(stderr));
#else
        return ::isatty(STDERR_FILENO);
#endif
    }
    bool shown_;
    bool onTerminal_;
};

// Log lines on stdout and errors on stderr, after the progress line is wiped.
class RunPort : public EscapedLogPort
{
  public:
    explicit RunPort(ProgressLine &progress) : progress_(progress) {}
    void appendLog(const QString &line) override
    {
        progress_.clear();
        EscapedLogPort::appendLog(line);
    }
    void showError(const QString &text) override
    {
        progress_.clear();
        EscapedLogPort::showError(text);
    }

  private:
    ProgressLine &progress_;
};

// What index and localise work on: a mod folder, a mod's jar, or a mods folder of jars.
struct Target {
    enum Kind { Folder, Jar, ModsFolder } kind = Folder;
    QString path;
    QList<ModClassEntry> rows; // Folder and Jar: the rows the pack names
    QStringList jars;          // ModsFolder: its jars in name order
    JarArchive archive;        // Jar: as its index read it, for the run to go on with
    // Folder and ModsFolder: the places below it the search passed over (named on stderr); the
    // command then ends with 1, as what was passed over may hold classes.
    QList<FolderSearch::Skipped> skipped;
};

// The arguments of index and localise: --pack PACK.ini TARGET. False after the message when the
// target is neither a folder nor a jar.
bool packAndTarget(const QList<QByteArray> &args, QString &packPath, Target &target)
{
    QStringList paths;
    if (!packAndFiles(args, packPath, paths))
        return false;
    target.path = paths.first();
    const QFileInfo info(target.path);
    if (!info.exists()) {
        printErr(QStringLiteral("orvane-cli: 【%1】不存在\n").arg(QDir::toNativeSeparators(target.path)));
        return false;
    }
    if (info.isDir())
        return true;
    if (info.isFile() && HasJarSuffix(info.fileName())) {
        target.kind = Target::Jar;
        return true;
    }
    printErr(QStringLiteral("orvane-cli: 【%1】不是文件夹，也不是jar或zip文件\n")
                 .arg(QDir::toNativeSeparators(target.path)));
    return false;
}

// Indexes the target: a folder with its progress, falling back to the jars directly in it when it
// holds no class file; a jar by its entries. False after the message when there is nothing to work on.
bool indexTarget(Target &target, const QStringList &sections, ProgressLine &progress)
{
    if (target.kind == Target::Jar) {
        if (const JarError error = target.archive.open(target.path); !error.ok()) {
            printErr(QStringLiteral("orvane-cli: ") + error.Message + u'\n');
            return false;
        }
        const ModIndexResult index = IndexModJar(target.archive, sections);
        if (!index.foundClassFiles) {
            printErr(QStringLiteral("orvane-cli: 【%1】内未找到class文件，请检查后再打开！\n")
                         .arg(QDir::toNativeSeparators(target.path)));
            return false;
        }
        target.rows = index.ModClassList;
        return true;
    }
    ModFolderIndexer indexer;
    indexer.setProgress([&progress](int read, int known, int found, const QString &) {
        progress.show(QStringLiteral("已搜索%1/%2个文件夹，找到%3个class").arg(read).arg(known).arg(found));
    });
    const ModIndexResult index = indexer.run(target.path, sections);
    progress.clear();
    target.skipped = index.skipped;
    for (const FolderSearch::Skipped &place : index.skipped)
        printErr(QStringLiteral("orvane-cli: ") + SkippedPlaceLine(place) + u'\n');
    if (index.foundClassFiles) {
        target.rows = index.ModClassList;
        return true;
    }
    target.jars = JarsInFolder(target.path);
    if (target.jars.isEmpty()) {
        printErr(QStringLiteral("orvane-cli: 该文件夹内未找到class文件，请检查后再打开！\n"));
        return false;
    }
    target.kind = Target::ModsFolder;
    return true;
}

QString indexLines(const QList<ModClassEntry> &rows)
{
    QString out;
    for (const ModClassEntry &row : rows)
        out += escapeText(row.FileName) + u'\t' + escapeText(row.Path) + u'\n';
    return out;
}

int runIndex(const QList<QByteArray> &args)
{
    if (args.size() != 3 || args.first() != "--pack")
        return usage();
    QString packPath;
    Target target;
    if (!packAndTarget(args, packPath, target))
        return 1;
    ProgressLine progress;
    RunPort port(progress);
    ClassSession session(port);
    LanguagePack pack(session, port);
    if (!pack.ImportLanguagePackFile(packPath))
        return 1;
    if (!indexTarget(target, pack.LanguageSections, progress))
        return 1;
    if (target.kind != Target::ModsFolder) {
        printOut(indexLines(target.rows));
        return target.skipped.isEmpty() ? 0 : 1;
    }
    // A jar the archive refuses is named on stderr; the others are still listed.
    bool refused = !target.skipped.isEmpty();
    for (const QString &jar : std::as_const(target.jars)) {
        const ModIndexResult index = IndexModJar(jar, pack.LanguageSections);
        if (!index.refusal.isEmpty()) {
            std::fflush(stdout);
            printErr(QStringLiteral("orvane-cli: ") + index.refusal + u'\n');
            refused = true;
            continue;
        }
        printOut(indexLines(index.ModClassList));
    }
    return refused ? 1 : 0;
}

// The run that Ctrl-C stops before its next class; a second Ctrl-C ends the program at once.
std::atomic<ModLocaliser *> interruptedRun{nullptr};

extern "C" void stopBeforeNextClass(int)
{
    if (ModLocaliser *run = interruptedRun.load())
        run->cancel();
    std::signal(SIGINT, SIG_DFL);
}

// The cancel line of a run that Ctrl-C stopped.
void printCancelled(const LocaliseTotals &totals, const QString &jar = {})
{
    const int processed = totals.ClassesDone + totals.ClassesSkipped;
    printErr(QStringLiteral("orvane-cli: 一键汉化已取消：%1已处理%2个class，其余%3个未改动\n")
                 .arg(jar.isEmpty() ? QString() : QStringLiteral("【%1】").arg(jar))
                 .arg(processed)
                 .arg(totals.ClassCount - processed));
}

// Localises one jar of a mods folder as its own run. False when it could not be indexed or written
// (its message is out), had rows it could not read, or was stopped; `grand` takes its totals (and
// `counted` counts it) when it was written or needed no write.
bool localiseJarOfFolder(ModLocaliser &localiser, const QString &jar, LocaliseTotals &grand, int &counted)
{
    const QString name = QFileInfo(jar).fileName();
    // Opened once, for its index and for the run.
    JarArchive archive;
    if (const JarError error = archive.open(jar); !error.ok()) {
        std::fflush(stdout);
        printErr(QStringLiteral("orvane-cli: ") + error.Message + u'\n');
        return false;
    }
    const ModIndexResult index = IndexModJar(archive, localiser.pack().LanguageSections);
    const LocaliseTotals totals = localiser.runJar(std::move(archive), JarEntriesOf(index.ModClassList, jar));
    std::fflush(stdout);
    if (totals.JarKeptChanged)
        printErr(QStringLiteral("orvane-cli: 【%1】在打开后已被其他程序修改，未保存\n").arg(jar));
    // The texts of a jar that could not be written are in no file: they are not counted.
    if (totals.Ended)
        return false;
    if (totals.Cancelled)
        printCancelled(totals, name);
    printOut(escapeText(QStringLiteral("【%1】").arg(name)) + LocaliseTotalsLine(totals) + u'\n');
    grand.LanguageTextTotal += totals.LanguageTextTotal;
    grand.LocalisedTotal += totals.LocalisedTotal;
    ++counted;
    return !totals.Cancelled && totals.ClassesSkipped == 0 && totals.DamagedEntries.isEmpty();
}

int runLocalise(const QList<QByteArray> &args)
{
    if (args.size() != 3 || args.first() != "--pack")
        return usage();
    QString packPath;
    Target target;
    if (!packAndTarget(args, packPath, target))
        return 1;
    ProgressLine progress;
    RunPort port(progress);
    ModLocaliser localiser(port);
    if (!localiser.importPack(packPath))
        return 1;
    if (!indexTarget(target, localiser.pack().LanguageSections, progress))
        return 1;

    localiser.setProgress([&progress](int row, int count, const QString &path) {
        progress.show(QStringLiteral("%1 / %2  %3")
                          .arg(row + 1)
                          .arg(count)
                          .arg(ClassLocation::fromPath(path).shortName()));
    });
    interruptedRun.store(&localiser);
    const auto previous = std::signal(SIGINT, stopBeforeNextClass);
    const auto stopped = [&] {
        std::signal(SIGINT, previous);
        interruptedRun.store(nullptr);
        progress.clear();
    };

    if (target.kind == Target::ModsFolder) {
        // Each jar is a run of its own; one that is refused or cannot be written does not stop the
        // others, a Ctrl-C does.
        LocaliseTotals grand;
        bool allWell = true;
        int done = 0, counted = 0;
        for (const QString &jar : std::as_const(target.jars)) {
            allWell = localiseJarOfFolder(localiser, jar, grand, counted) && allWell;
            ++done;
            if (localiser.cancelled())
                break;
        }
        stopped();
        if (done < target.jars.size())
            printErr(QStringLiteral("orvane-cli: 其余%1个jar未改动\n").arg(target.jars.size() - done));
        printOut(QStringLiteral("%1个jar合计：").arg(counted) + LocaliseTotalsLine(grand) + u'\n');
        return allWell && target.skipped.isEmpty() ? 0 : 1;
    }

    QStringList paths;
    for (const ModClassEntry &row : std::as_const(target.rows))
        paths.append(row.Path);
    const LocaliseTotals totals =
        target.kind == Target::Jar
            ? localiser.runJar(std::move(target.archive), JarEntriesOf(target.rows, target.path))
            : localiser.run(paths);
    stopped();

    if (totals.JarKeptChanged)
        printErr(QStringLiteral("orvane-cli: 【%1】在打开后已被其他程序修改，未保存\n").arg(target.path));
    if (totals.Ended)
        return 1;
    if (totals.Cancelled)
        printCancelled(totals);
    printOut(LocaliseTotalsLine(totals) + u'\n');
    return totals.Cancelled || totals.ClassesSkipped > 0 || !totals.DamagedEntries.isEmpty() ||
                   !target.skipped.isEmpty()
               ? 1
               : 0;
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
        if (pack.lastSectionIndex(QFileInfo(path).fileName()) < 0) {
            printOut(file + QStringLiteral("\t\t\t语言包中没有这个class的语言文本\n"));
            found = true;
            continue;
        }
        // A pack that can no longer be read leaves the rows unmatched; its reason is on stderr.
        if (!openClass(session, path) || !pack.LanguageTextMatched) {
            failed = true;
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

int runTranslate(const QList<QByteArray> &args)
{
    if (args.size() != 1)
        return usage();
    QString text;
    if (!textArgument(args[0], kFirstArgument, text))
        return 1;
    if (text.isEmpty()) {
        printErr(QStringLiteral("orvane-cli: 替换编辑框内容为空\n"));
        return 1;
    }
    const TranslationResult result =
        RequestTranslation(text, TranslationSourceLanguage(), TranslationTargetLanguage());
    if (!result.answered) {
        printErr(QStringLiteral("orvane-cli: %1\n").arg(result.error));
        return 1;
    }
    // As in the window, a translation that equals the text is no translation.
    if (!result.translation || *result.translation == text) {
        printErr(QStringLiteral("orvane-cli: 很抱歉，翻译失败：翻译服务的应答里没有译文\n"));
        return 1;
    }
    printOut(*result.translation + u'\n');
    return 0;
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
    runningCommand = command;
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
    if (command == "translate")
        return runTranslate(args);
    return usage();
}
