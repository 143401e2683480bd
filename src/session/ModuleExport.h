#pragma once
// A language pack's translations written as a runtime patch module: each text placed in the class of
// the mod where it is found, under the name the class gives itself.

#include "common/Result.h"
#include "langpack/PatchModule.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace orvane
{

class UserPort;

// What ExportModule made.
struct ModuleExport {
    PatchModule module;
    int classes = 0;   // classes of the mod that gave the module translations
    QStringList notes; // a line for each text of the pack that no class of its section holds
};

// The module of the INI pack at `packPath` over the mod at `modPath` (a folder or a jar): every class
// a section names, opened, gives its translations (ClassModuleTranslations); `info` is the module's
// information, its `mods` the mod's file name without its extension when it is empty. A pack, mod or
// class that cannot be read is refused naming it; nothing is written.
Result<ModuleExport> ExportModule(const QString &packPath, const QString &modPath, ModuleInfo info);

// What SaveExportedModule did.
struct SavedModule {
    std::optional<QString> backup; // the copy of the module that stood at the path, when one did
};

// Writes an exported module at `path` (WriteModule). A module already there is another one, made
// from another pack perhaps, with its own information: it is copied to "<path>.bak" first. What is no
// plain file (a folder, a pipe, a link) is refused before anything is written.
Result<SavedModule> SaveExportedModule(const QString &path, const PatchModule &module);

} // namespace orvane
