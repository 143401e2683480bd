#pragma once
// The program's own folder, where the product keeps the work folder Temp and the custom dictionary.

#include <QString>

namespace orvane
{

// The folder of the running program when it may be written there; otherwise (an installed program,
// whose folder belongs to the system) the user's data folder for the program,
// QStandardPaths::AppLocalDataLocation. No trailing separator. Needs the application object.
QString ProgramFolder();

// The same decision for a given program folder.
QString ProgramFolderFor(const QString &executableFolder);

} // namespace orvane
