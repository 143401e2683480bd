// A pack's translations placed by a mod's classes and written as a module.

#include "session/ModuleExport.h"

#include "archive/JarArchive.h"
#include "common/FileBackup.h"
#include "common/FileWrite.h"
#include "langpack/LanguagePack.h"
#include "modfolder/ModIndex.h"
#include "session/ClassSession.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace orvane
{

// Any pack, mod or class that cannot be read returns its failure at once, so the caller gets
// either a whole module or a reason and never a partial one.
Result<ModuleExport> ExportModule(const QString &packPath, const QString &modPath, ModuleInfo info)
{
    const Result<IniFile, ReadFailure> pack = IniFile::read(packPath);
    if (!pack)
        return Failure{pack.failure().reason};
    // Keeps only class sections, each once, in the pack's order; these decide what the mod is
    // indexed for and what is checked for unplaced texts at the end.
    QStringList sections;
    for (const QString &name : pack.value().sectionNames()) {
        if (LanguagePack::IsClassSection(name) && !sections.contains(name))
            sections.append(name);
    }
    const QFileInfo mod(modPath);
    // An empty name is taken from the mod: a folder gives its own name, and a jar "foo.bar.jar"
    // gives "foo.bar" (completeBaseName drops only the last suffix).
    if (info.mods.isEmpty())
        info.mods = mod.isDir() ? mod.fileName() : mod.completeBaseName();

    JarArchive archive;
    QList<ModClassEntry> rows;
    // Anything that is not a folder is opened as a jar archive, and that archive is reused for
    // every class row below.
    const bool jar = !mod.isDir();
    if (jar) {
        if (const Outcome opened = archive.open(modPath); !opened)
            return opened.failure();
        const ModIndexResult index = IndexModJar(archive, sections);
        if (!index.foundClassFiles)
            return Failure{QStringLiteral("【%1】内未找到class文件").arg(QDir::toNativeSeparators(modPath))};
        rows = index.ModClassList;
    } else {
        // A mods folder of jars holds no class file of its own: each jar is a mod of its own module.
        const ModIndexResult index = IndexModFolder(modPath, sections);
        // The first place the folder index had to skip refuses the whole export, named in the
        // failure.
        if (!index.skipped.isEmpty())
            return Failure{SkippedPlaceLine(index.skipped.first())};
        if (!index.foundClassFiles)
            return Failure{QStringLiteral("【%1】内未找到class文件").arg(QDir::toNativeSeparators(modPath))};
        rows = index.ModClassList;
    }

    ModuleExport result;
    result.module.info = info;
    QuietPort port;
    ClassSession session(port);
    // A text is placed where it is found: a section shared by classes of one name in several packages
    // gives each only the texts it holds, and a text none of them holds is told once.
    QHash<QString, QSet<QString>> placedOfSection;
    for (const ModClassEntry &row : std::as_const(rows)) {
        // For a jar, each row is turned into its one entry of this archive; a folder row is opened
        // from its path.
        const OpenOutcome opened =
            jar ? session.OpenJarClass(archive, JarEntriesOf({row}, modPath).first(), {})
                : session.OpenClassFile(row.Path);
        // A class that is not a class file is named in the failure; any other failed open returns
        // the last error the session reported through the port.
        if (opened != OpenOutcome::Loaded)
            return Failure{opened == OpenOutcome::NotAClass
                               ? QStringLiteral("【%1】不是class文件（为空或不含 CA FE BA BE）").arg(row.Path)
                               : port.lastError()};
        const IniPairs pairs = pack.value().pairs(row.FileName);
        QStringList unplaced, unwritable;
        const QList<ModuleTranslation> translations = ClassModuleTranslations(
            session.loaded().openedBytes, session.StringEntries, pairs, &unplaced, &unwritable);
        for (const QString &note : std::as_const(unwritable))
            result.notes.append(QStringLiteral("【%1】").arg(QFileInfo(row.Path).fileName()) + note);
        // Several rows can share one section, so the set grows across them: a text counts as
        // placed once any class of its section holds it.
        QSet<QString> &placed = placedOfSection[row.FileName];
        for (const auto &pair : pairs) {
            if (!unplaced.contains(pair.first))
                placed.insert(pair.first);
        }
        // Only classes that gave at least one translation are counted.
        if (!translations.isEmpty())
            ++result.classes;
        result.module.translations.append(translations);
    }
    // Runs after every class, so a text is noted once per section: with texts a and b, one class
    // holding a and another holding b, nothing is noted.
    for (const QString &section : std::as_const(sections)) {
        for (const auto &pair : pack.value().pairs(section)) {
            if (!placedOfSection.value(section).contains(pair.first))
                result.notes.append(QStringLiteral("【%1】未找到 %2，未写入模块").arg(section, pair.first));
        }
    }
    return result;
}

Result<SavedModule> SaveExportedModule(const QString &path, const PatchModule &module)
{
    if (const Outcome target = CheckWriteTarget(path); !target)
        return Failure{
            QStringLiteral("无法写入模块【%1】：%2").arg(QDir::toNativeSeparators(path), target.reason())};
    SavedModule saved;
    // The backup is taken before the write, so a failed backup leaves the old module untouched and
    // writes nothing; with no file at the path, no backup is recorded.
    if (const FileState now = FileState::of(path); now.exists) {
        const QString backup = path + QStringLiteral(".bak");
        if (const Outcome kept = backUpFile(path, now, backup, QFileInfo(path).fileName()); !kept)
            return kept.failure();
        saved.backup = backup;
    }
    if (const Outcome written = WriteModule(path, module); !written)
        return written.failure();
    return saved;
}

} // namespace orvane
