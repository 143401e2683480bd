#pragma once
// Copying the mod's listed classes (files, or entries of a jar) into one flat work folder named after
// the language pack, in Temp in the program's folder, and clearing that folder first.

#include "common/Result.h"
#include "common/UserPort.h"
#include "modfolder/DesktopPort.h"
#include "modfolder/ModIndex.h"

#include <QList>
#include <QString>

namespace orvane
{

// The file name part of the pack's path, cut before its last "."; empty when the name has no ".".
QString PackStem(const QString &LanguagePackFileName);

// Fails, saying why, when a stem cannot name a folder of its own inside Temp. "." and ".."
// (packs named "..ini" and "...ini") would make the clearing step empty Temp or the program's folder,
// and a separator would lead elsewhere. The empty stem is Temp itself, as it has always been.
Outcome CheckStem(const QString &stem);

// Program folder + "/Temp/" + stem; with the empty stem, Temp itself (ending with "/").
QString ExtractionFolderOf(const QString &programFolder, const QString &stem);

// True when the folder holds no entry at all (hidden ones count), or is not there.
bool IsFolderEmpty(const QString &path);

// Removes everything inside the folder, and the folder itself when `removeFolder`. A symbolic link is
// removed as a link: its target, file or folder, is never touched, and a link given as `path` is
// never entered. True when everything went.
bool DeleteFolderTree(const QString &path, bool removeFolder);

struct ExtractionResult {
    bool Ran = false; // false when the command was refused before anything on disk changed
    QString Stem;
    QString Folder;
    int Copied = 0;
    int Total = 0;    // the classes to copy: the rows, a class listed twice counted once
    int Numbered = 0; // copies named with a number, their name taken by another class
};

// The names the classes of `rows` take in the flat folder, one a row: its own, unless a row before it
// took that name already (letter case aside), then the name with the first free number before its
// extension ("ModTexts (2).class"). No name holds a folder separator.
QStringList FlatClassNames(const QList<ModClassEntry> &rows);

// 提取所选class: the selected row's file. 提取全部class: every row's file, first to last, each class
// once. Classes of one name in different packages (or of names that differ in letter case alone, which
// many systems' folders cannot hold side by side) are all kept: the first under its name, each other
// numbered before its extension ("ModTexts (2).class") with a log line naming its path. A row of a jar
// ("<jar>!/<entry>") is read out of its jar. Both need a selected row, empty the work folder first,
// report each copy that failed as a log line with the system's reason, open the folder and say in the
// status line how many of how many were copied.
ExtractionResult ExtractSelectedClass(const QList<ModClassEntry> &ModClassList, int selectedRow,
                                      const QString &LanguagePackFileName, const QString &programFolder,
                                      UserPort &port, DesktopPort &desktop);
ExtractionResult ExtractAllClasses(const QList<ModClassEntry> &ModClassList, int selectedRow,
                                   const QString &LanguagePackFileName, const QString &programFolder,
                                   UserPort &port, DesktopPort &desktop);

} // namespace orvane
