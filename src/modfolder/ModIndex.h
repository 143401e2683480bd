#pragma once
// The mod folder index: every class file below a mod folder that the language pack names, in the
// order of the pack's sections.

#include "modfolder/FolderSearch.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace orvane
{

// One row of ListView_mod.
struct ModClassEntry {
    QString FileName; // the file's name with its extension, equal to one of LanguageSections
    QString Path;     // the file's full path

    friend bool operator==(const ModClassEntry &, const ModClassEntry &) = default;
};

struct ModIndexResult {
    bool cancelled = false;
    // False when the folder holds no *.class file at all: the list on show is then kept.
    bool foundClassFiles = false;
    QList<ModClassEntry> ModClassList;
};

// The search pattern of a mod folder: the folder, one "/" and the mask "*.class".
QString ModSearchSpec(const QString &folder);

// The rows for the found paths: for each section in order, the paths whose file name equals it
// exactly, in search order. A section named twice lists its files twice.
QList<ModClassEntry> ModClassRows(const QStringList &paths, const QStringList &LanguageSections);

// Searches a mod folder and lists the class files the sections name; can be stopped from another
// thread, and reports each folder it has read.
class ModFolderIndexer
{
  public:
    void setProgress(FolderSearch::Progress progress) { search_.setProgress(std::move(progress)); }
    void cancel() { search_.cancel(); }
    ModIndexResult run(const QString &folder, const QStringList &LanguageSections);

  private:
    FolderSearch search_;
};

// The index without progress.
ModIndexResult IndexModFolder(const QString &folder, const QStringList &LanguageSections);

} // namespace orvane
