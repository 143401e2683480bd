#pragma once
// The mod index: every class file below a mod folder, or every class entry of a mod's jar, that the
// language pack names, in the order of the pack's sections; and the jars of a mods folder.

#include "common/Result.h"
#include "modfolder/FolderSearch.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace orvane
{

class JarArchive;

// One row of the mod's class list.
struct ModClassEntry {
    QString FileName; // the file's name with its extension, equal to one of LanguageSections
    QString Path;     // the file's full path; of an entry of a jar, "<jar>!/<entry>" (ClassLocation)
    // Of a row a runtime patch module selected: the name the class gives itself ("a.b.Foo").
    QString ClassName = QString();

    friend bool operator==(const ModClassEntry &, const ModClassEntry &) = default;
};

struct ModIndexResult {
    bool cancelled = false;
    // False when the folder (or jar) holds no *.class file at all: the list on show is then kept.
    bool foundClassFiles = false;
    QList<ModClassEntry> ModClassList;
    // Of a folder: the places below it the search passed over, each with its reason. Classes may be
    // among them, so an index that lists them is not the whole mod.
    QList<FolderSearch::Skipped> skipped;
};

// How a place the search passed over is told: "已跳过【path】：reason".
QString SkippedPlaceLine(const FolderSearch::Skipped &place);

// The search pattern of a mod folder: the folder, one "/" and the mask "*.class".
QString ModSearchSpec(const QString &folder);

// The rows for the found paths: for each section in order, the paths whose file name equals it
// exactly, in search order. A section named twice lists its files twice.
QList<ModClassEntry> ModClassRows(const QStringList &paths, const QStringList &LanguageSections);

// Whether a class of that fully qualified name ("a.b.Outer$Inner") is wanted: a runtime patch module
// names its classes so, not by their files.
using ClassNameFilter = std::function<bool(const QString &className)>;

// The rows of the found paths whose class `wanted` takes by the name the class gives itself, read from
// its bytes by `read`, in search order. A class that cannot be read, or is no class, is left out: no
// name selects it.
QList<ModClassEntry> SelectedClassRows(const QStringList &paths, const ClassNameFilter &wanted,
                                       const std::function<QByteArray(const QString &path)> &read);

// Searches a mod folder and lists the class files the sections name; can be stopped from another
// thread, and reports each folder it has read.
class ModFolderIndexer
{
  public:
    void setProgress(FolderSearch::Progress progress) { search_.setProgress(std::move(progress)); }
    void cancel() { search_.cancel(); }
    ModIndexResult run(const QString &folder, const QStringList &LanguageSections);
    // The same, listing the class files `wanted` takes (SelectedClassRows).
    ModIndexResult runSelecting(const QString &folder, const ClassNameFilter &wanted);

  private:
    FolderSearch search_;
};

// The index without progress.
ModIndexResult IndexModFolder(const QString &folder, const QStringList &LanguageSections);

// The index of a jar: its entries whose names end in ".class" (any letter case; folder entries are
// passed over), in the sections' order and, within a section, in the archive's order. A jar the
// archive refuses (a corrupt archive, or an entry it will not read) is refused whole, with the
// archive's message (it names the jar and the entry).
Result<ModIndexResult> IndexModJar(const QString &jar, const QStringList &LanguageSections);
// The same from a jar already open, so that a run over it need not open it again.
ModIndexResult IndexModJar(const JarArchive &archive, const QStringList &LanguageSections);
// The index of a jar's class entries `wanted` takes (SelectedClassRows), in the archive's order.
ModIndexResult IndexModJarSelecting(const JarArchive &archive, const ClassNameFilter &wanted);
Result<ModIndexResult> IndexModJarSelecting(const QString &jar, const ClassNameFilter &wanted);

// The entry names of rows IndexModJar listed for `jar`, in the rows' order.
QStringList JarEntriesOf(const QList<ModClassEntry> &rows, const QString &jar);

// A mods folder: a folder that holds no *.class file anywhere below it, with jars directly in it.
// The jars are its files whose names end in ".jar" (any letter case), hidden ones and symbolic links
// passed over as the folder search passes them over, in name order (letter case aside).
QStringList JarsInFolder(const QString &folder);

} // namespace orvane
