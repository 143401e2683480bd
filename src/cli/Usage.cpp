// The help of orvane-cli and what a wrong call of it is told.

#include "Usage.h"

#include "Output.h"

namespace orvane::cli
{

// The help text is also the table that synopsisOf reads. A command's own line must start with
// exactly two spaces, followed by its name and then a space or the line's end. Description lines
// are indented six or eight spaces. A new command whose line keeps that form gets its synopsis in
// usage() without further work. The --version and --help lines count as command lines too. The
// unindented "usage:" and "exit status:" lines never match. main prints this text unchanged to
// stdout for --help, -h and help.
const char kUsage[] =
    "usage: orvane-cli COMMAND ...\n"
    "\n"
    "commands:\n"
    "  strings [--kinds | --uses] FILE\n"
    "      List the strings of a class that look like display text, one per line:\n"
    "      number, length, position and text, separated by tabs. In the text a backslash is\n"
    "      written \\\\, tab \\t, line feed \\n, carriage return \\r, every other character\n"
    "      below U+0020 and U+007F as \\xHH, and a lone surrogate as \\uHHHH.\n"
    "      --kinds adds the kind of each string as a fifth column (文本 text, 名称 name,\n"
    "      共用 both, 未用 unused, 字节 bytes that are no pool string, 拼接 concatenation\n"
    "      recipe, 未知 unknown) and lists the recipes after the other strings; in a recipe\n"
    "      \\x01 marks where a value goes and \\x02 where a constant goes.\n"
    "      --uses prints the kinds too, then what the code does with each string as a sixth\n"
    "      column (comma-separated: 界面 shown to the player, 配置 config, 日志 log, 异常\n"
    "      exception, 键名 translation key, 资源 resource id or path, 反射 reflection, 注解\n"
    "      annotation naming code, 代码 other code use, 未知 unknown) and the calls,\n"
    "      fields or annotations that take it as a seventh, separated by '; '.\n"
    "  replace [--force] FILE NUMBER TEXT [NUMBER TEXT]...\n"
    "      Replace the strings with those numbers (as 'strings --kinds' prints them) by the\n"
    "      texts, in order, and save the class, keeping the previous file as FILE.bak. Prints the\n"
    "      status line of each replacement and of the save. A string that is both a text and a\n"
    "      name gets a pool entry of its own for the text. A recipe's text must keep as many\n"
    "      U+0001 and U+0002 characters as it has. Nothing is written when a number names no\n"
    "      string, a text is refused, a string is bytes that are no pool string, or a string\n"
    "      is a name, or a string the code only uses to find something by (反射, 注解, 键名,\n"
    "      资源 in 'strings --uses'), and --force is not given.\n"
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
    "      written once at the end of its run with every class that changed, keeping the jar\n"
    "      as it came as JAR.bak (a backup already there is kept; every other entry is copied\n"
    "      unchanged; nothing changed, nothing written). A signed jar whose signature covers a\n"
    "      changed class is written without its signature files, with a line saying so.\n"
    "      Prints the texts that were not applied (escaped as 'strings'\n"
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
    "      apply, check, index and localise also take a runtime patch module as PACK, a file\n"
    "      whose name ends in .json: a JSON array of an information object and translations,\n"
    "      each {\"target_class\": {\"name\": N, \"method\": M}, \"key\": K, \"value\": V} or with\n"
    "      \"pairs\": [{\"key\": K, \"value\": V}, ...]. A translation is a row of every class\n"
    "      it selects by the name the class gives itself (not its path): N empty or missing for\n"
    "      any class, @a.b for the package a.b and below, #Foo or #a.b.Foo for a name that ends\n"
    "      so after a '.' or '$' (or is it), else the fully qualified name a.b.Foo. M limits\n"
    "      it to the strings loaded in the method of that name. A value starting with '@'\n"
    "      replaces every occurrence of K inside the strings '只显示界面文本' shows by the rest\n"
    "      of the value, each change logged. index and localise read every class of TARGET to\n"
    "      find those the module selects. A module is read strictly: invalid JSON, another\n"
    "      shape, a key given twice, a BOM, comments and bytes that are not UTF-8 are refused\n"
    "      with the file and the line, and nothing is touched.\n"
    "  export [--name NAME] [--desc TEXT] [--authors TEXT] --module OUT.json --pack PACK.ini MOD\n"
    "      Write the translations of PACK.ini as a runtime patch module OUT.json, placed by the\n"
    "      classes of MOD (a folder or a mod's .jar or .zip) its sections name: the information\n"
    "      object first (name NAME, or OUT's name without .json; desc; authors; mods, MOD's file\n"
    "      name without its extension), then for each class the pairs it holds, in the order\n"
    "      its strings stand, under the class's fully qualified name and, for the strings\n"
    "      shown from one method alone, that method. UTF-8, two-space indent, characters as\n"
    "      they are. A text no class holds, and a translation starting with '@' that the module\n"
    "      would read as a partial match with another result, is left out with a line saying\n"
    "      so. OUT.json is replaced whole through a temporary file.\n"
    "  survey MOD\n"
    "      Read every class of MOD and print what its strings are for, writing nothing. MOD is\n"
    "      a folder with class files below it, a mod's .jar or .zip, or a mods folder (a folder\n"
    "      with no .class file below it and .jar files directly in it). A header line, then one\n"
    "      line per class, tab-separated: the strings of each use (界面, 配置, 日志, 异常, 键名,\n"
    "      资源, 反射, 注解, 代码, 未知, as 'strings --uses' names them; a string of two uses\n"
    "      counts under both), those '只显示界面文本' shows (界面文本), those '只显示文本' shows\n"
    "      (文本), all listed strings (字符串), and the class's path (escaped as 'strings'\n"
    "      escapes texts; of a class in a jar JAR!/ENTRY). The classes that have display texts\n"
    "      come first, most first, as the window's mod list shows them; then the others, in the\n"
    "      mod's order. A last line holds the totals and '合计（N个class）'.\n"
    "  extract MOD\n"
    "      Print a language pack of MOD's display texts (MOD as for 'survey'): one section\n"
    "      per class file name, in the order of 'survey', holding the strings '只显示界面文本'\n"
    "      shows in the class's order, each text once and given itself as 'text=text', so that\n"
    "      the pack applied as it is changes nothing. Written as the window saves a new pack:\n"
    "      UTF-8, lines ending in LF, a text that would not read back as itself in the marked\n"
    "      form ~\"...\". Classes of one file name share one section with the texts of all of\n"
    "      them, as a pack names a class by its file name; a text that would change another\n"
    "      class of that name (matching a string there only by its blanks) is left out and\n"
    "      named on stderr.\n"
    "      Both commands show their progress on stderr when it is a terminal; Ctrl-C stops\n"
    "      them, printing nothing. A class that cannot be read, a jar the archive reader\n"
    "      refuses and a place of a folder the search passes over are named on stderr; what\n"
    "      could be read is still printed.\n"
    "  lang [--apply ZH.json [--resource-pack OUT.zip --pack-format N]] MOD\n"
    "      The language files of MOD (a mod's .jar or .zip, or a folder holding assets/): every\n"
    "      assets/MODID/lang/en_us.json, or en_us.lang / en_US.lang of key=value lines, and the\n"
    "      Chinese file beside it (zh_cn.json, zh_cn.lang / zh_CN.lang). Without --apply, list\n"
    "      the keys of the English files that have no Chinese text, one per line: key, a tab and\n"
    "      the English text (both escaped as 'strings' escapes texts), in the files' order.\n"
    "      --apply writes the translations of ZH.json (a JSON object, key -> Chinese text) into\n"
    "      each Chinese file a key of it reaches: the Chinese texts it had are kept unless ZH.json\n"
    "      changes them; the English file's keys come first, in its order, then the keys only the\n"
    "      Chinese file had. Written in the English file's form: JSON in UTF-8 without a BOM,\n"
    "      two-space indent, characters as they are; or key=value lines. A jar is written once,\n"
    "      keeping the previous jar as JAR.bak and every other entry unchanged; a file of a\n"
    "      folder is replaced keeping FILE.bak. A file that would not change is not written.\n"
    "      Prints a line per file written or left as it was; a key of ZH.json no language file\n"
    "      of MOD holds is named on stderr and not written. An empty translation changes\n"
    "      nothing; a text a key=value line cannot hold (a line break) refuses the write.\n"
    "      --resource-pack writes a new resource pack OUT.zip instead, leaving MOD untouched:\n"
    "      pack.mcmeta with pack_format N and assets/MODID/lang/ with the merged Chinese file;\n"
    "      an OUT.zip that is already there is not replaced.\n"
    "      Language files are read strictly: invalid JSON, a value that is no text, a key given\n"
    "      twice, a BOM, comments, bytes that are not UTF-8 and files over 8 MiB are refused\n"
    "      with the file and the line, and nothing is written.\n"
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
    "folder was passed over, a jar was refused or holds damaged entries, localise was stopped\n"
    "with Ctrl-C, survey or extract met a class it could not read or was stopped, or lang\n"
    "could not read a language file or met a key no language file holds; 2 wrong\n"
    "arguments. 'check' gives 0 when it found nothing, 3 when it printed findings, and 1 when\n"
    "the pack or a class could not be read (the other classes are still checked).\n";

namespace
{

// Shared by setRunningCommand and usage(). It stays empty until main has taken a command from the
// arguments. That is why a call with no arguments at all reaches usage() with it empty and gets
// the "no command given" line.
QByteArray runningCommand;

} // namespace

// Scans the help line by line and returns the trimmed text of the first command line naming this
// command. For example, "check" gives "check --pack PACK.ini FILE.class...". "--version" gives
// "--version". A prefix such as "str" gives an empty string, because the name must be followed by
// a space or the line's end. An empty command also finds nothing, since a trimmed line never
// starts with the space the comparison would need.
QString synopsisOf(const QByteArray &command)
{
    // The help is split on LF at each call. The empty piece after the final line feed fails the
    // indent test below.
    for (const QByteArray &line : QByteArray(kUsage).split('\n')) {
        // The comparison uses the text without its indent or trailing blanks. The indent test on
        // the next line looks at the untrimmed line.
        const QByteArray text = line.trimmed();
        // Two leading spaces but not three: only a command's own line passes. Description lines
        // such as "      List the strings..." and the eight-space list lines under index are
        // passed over, even when one happens to start with a command's name.
        const bool commandLine = line.startsWith("  ") && !line.startsWith("   ");
        // Either the line is the command alone ("  --help" for "--help") or the name is followed
        // by a space. So "lang" matches "lang [--apply ZH.json ...] MOD", while "lan" and "langs"
        // match nothing. The copy is needed because append changes the array it is called on, and
        // command is const.
        if (commandLine && (text == command || text.startsWith(QByteArray(command).append(' '))))
            return QString::fromUtf8(text);
    }
    // No command line matched. usage() then reports an unknown command instead of a synopsis.
    return {};
}

// main calls this right after taking the first argument and before dispatching. Every run*
// function that calls usage() on a wrong argument count is therefore described by its own name.
void setRunningCommand(const QByteArray &command)
{
    // The bytes are kept as given, so the same bytes are later looked up in the help and shown to
    // the user.
    runningCommand = command;
}

// The help itself would bury the line that says what is wrong.
int usage()
{
    // Bytes that are not UTF-8 show up as replacement characters in the message. The lookup on the
    // next line still uses the raw bytes.
    const QString command = QString::fromUtf8(runningCommand);
    const QString synopsis = synopsisOf(runningCommand);
    // The three cases are chosen in order. With no command, the generic usage line is shown. With
    // a name the help does not list, it is reported as unknown. Otherwise the help's synopsis is
    // quoted. For example, "orvane-cli survey a b" makes runSurvey see two arguments, which prints
    // "wrong arguments for survey; usage: orvane-cli survey MOD". "orvane-cli --version x" gives
    // "wrong arguments for --version; usage: orvane-cli --version". "-h" and "help" never get
    // here, because main answers them before any lookup.
    const QString what =
        command.isEmpty() ? QStringLiteral("no command given; usage: orvane-cli COMMAND ...")
        : synopsis.isEmpty()
            ? QStringLiteral("unknown command '%1'").arg(command)
            : QStringLiteral("wrong arguments for %1; usage: orvane-cli %2").arg(command, synopsis);
    // The message is kept to this line plus a pointer to --help, on stderr, so stdout stays empty
    // for a caller that reads the command's output.
    printErr(QStringLiteral("orvane-cli: ") + what + QStringLiteral("\nsee orvane-cli --help\n"));
    // Status 2 is the value the help's exit status paragraph gives for wrong arguments. It keeps a
    // call error apart from the 1 that commands return for a refused file or a failed read.
    return 2;
}

} // namespace orvane::cli
