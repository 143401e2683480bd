// The commands of orvane-cli on a whole mod: index and localise, of a mod folder, a mod's jar or a
// mods folder of jars.

#include "Arguments.h"
#include "Commands.h"
#include "Output.h"
#include "Usage.h"

#include "archive/JarArchive.h"
#include "classfile/ClassLocation.h"
#include "langpack/LanguagePack.h"
#include "modfolder/ModIndex.h"
#include "session/ClassSession.h"
#include "session/ModLocaliser.h"
#include "session/ModuleExport.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace orvane::cli
{

namespace
{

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

// The classes a module selects, by the names they give themselves.
ClassNameFilter selectedBy(const LanguagePack &pack)
{
    return [&pack](const QString &className) { return ModuleSelects(*pack.module(), className); };
}

// The index of an open jar: the classes the pack's sections name, or those its module selects.
ModIndexResult indexJar(const JarArchive &archive, const LanguagePack &pack)
{
    return pack.isModule() ? IndexModJarSelecting(archive, selectedBy(pack))
                           : IndexModJar(archive, pack.LanguageSections);
}

// Indexes the target: a folder with its progress, falling back to the jars directly in it when it
// holds no class file; a jar by its entries. False after the message when there is nothing to work on.
bool indexTarget(Target &target, const LanguagePack &pack, ProgressLine &progress)
{
    if (target.kind == Target::Jar) {
        if (const Outcome error = target.archive.open(target.path); !error) {
            printErr(QStringLiteral("orvane-cli: ") + error.reason() + u'\n');
            return false;
        }
        const ModIndexResult index = indexJar(target.archive, pack);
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
    const ModIndexResult index = pack.isModule() ? indexer.runSelecting(target.path, selectedBy(pack))
                                                 : indexer.run(target.path, pack.LanguageSections);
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
    if (const Outcome error = archive.open(jar); !error) {
        std::fflush(stdout);
        printErr(QStringLiteral("orvane-cli: ") + error.reason() + u'\n');
        return false;
    }
    const ModIndexResult index = indexJar(archive, localiser.pack());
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
    return !totals.Cancelled && totals.ClassesSkipped == 0 && totals.RefusedTotal == 0 &&
           totals.DamagedEntries.isEmpty();
}

} // namespace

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
    if (!indexTarget(target, pack, progress))
        return 1;
    if (target.kind != Target::ModsFolder) {
        printOut(indexLines(target.rows));
        return target.skipped.isEmpty() ? 0 : 1;
    }
    // A jar the archive refuses is named on stderr; the others are still listed.
    bool refused = !target.skipped.isEmpty();
    for (const QString &jar : std::as_const(target.jars)) {
        const Result<ModIndexResult> index = pack.isModule() ? IndexModJarSelecting(jar, selectedBy(pack))
                                                             : IndexModJar(jar, pack.LanguageSections);
        if (!index) {
            std::fflush(stdout);
            printErr(QStringLiteral("orvane-cli: ") + index.reason() + u'\n');
            refused = true;
            continue;
        }
        printOut(indexLines(index.value().ModClassList));
    }
    return refused ? 1 : 0;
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
    if (!indexTarget(target, localiser.pack(), progress))
        return 1;

    localiser.setProgress([&progress](int row, int count, const QString &path) {
        progress.show(QStringLiteral("%1 / %2  %3")
                          .arg(row + 1)
                          .arg(count)
                          .arg(ClassLocation::fromPath(path).shortName()));
    });
    CtrlCStopsRun ctrlC(localiser);
    const auto stopped = [&] {
        ctrlC.release();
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
    return totals.Cancelled || totals.ClassesSkipped > 0 || totals.RefusedTotal > 0 ||
                   !totals.DamagedEntries.isEmpty() || !target.skipped.isEmpty()
               ? 1
               : 0;
}

int runExport(QList<QByteArray> args)
{
    // The information the module carries comes first, each option once.
    ModuleInfo info;
    int position = kFirstArgument;
    while (args.size() >= 2 && (args[0] == "--name" || args[0] == "--desc" || args[0] == "--authors")) {
        QString *field = args[0] == "--name" ? &info.name : args[0] == "--desc" ? &info.desc : &info.authors;
        if (!field->isEmpty())
            return usage();
        if (!textArgument(args[1], position + 1, *field))
            return 1;
        args.remove(0, 2);
        position += 2;
    }
    if (args.size() != 5 || args[0] != "--module" || args[2] != "--pack")
        return usage();
    QString modulePath, packPath, modPath;
    if (!fileArgument(args[1], position + 1, modulePath) || !fileArgument(args[3], position + 3, packPath) ||
        !fileArgument(args[4], position + 4, modPath))
        return 1;
    if (!QFileInfo::exists(modPath)) {
        printErr(QStringLiteral("orvane-cli: 【%1】不存在\n").arg(QDir::toNativeSeparators(modPath)));
        return 1;
    }
    if (info.name.isEmpty())
        info.name = QFileInfo(modulePath).completeBaseName();
    const Result<ModuleExport> exported = ExportModule(packPath, modPath, info);
    if (!exported) {
        printErr(QStringLiteral("orvane-cli: ") + exported.reason() + u'\n');
        return 1;
    }
    QString out;
    for (const QString &note : exported.value().notes)
        out += escapeText(note) + u'\n';
    printOut(out);
    const Result<SavedModule> saved = SaveExportedModule(modulePath, exported.value().module);
    if (!saved) {
        printErr(QStringLiteral("orvane-cli: ") + saved.reason() + u'\n');
        return 1;
    }
    if (saved.value().backup)
        printOut(QStringLiteral("原有的模块已备份为【%1】\n")
                     .arg(QDir::toNativeSeparators(*saved.value().backup)));
    int pairs = 0;
    for (const ModuleTranslation &t : exported.value().module.translations)
        pairs += int(t.pairs.size());
    printOut(QStringLiteral("已写入模块【%1】：%2个class，%3条翻译\n")
                 .arg(QDir::toNativeSeparators(modulePath))
                 .arg(exported.value().classes)
                 .arg(pairs));
    return 0;
}

} // namespace orvane::cli
