#pragma once
// The copy of a file kept beside it ("<file>.bak") before the file is written anew.

#include "common/FileWrite.h"
#include "common/Result.h"

#include <QString>

namespace orvane
{

// Which file the backup holds.
enum class BackupKeeps {
    // The file as it was just before the latest save: a class, whose backup undoes one save.
    LatestSave,
    // The file as it was before the program first changed it: a jar or a language file, which a
    // second save would otherwise leave with no copy of the mod as it came. A plain file standing at
    // the backup's name is that copy and is left as it is.
    Original,
};

// Copies `path`, as it is on disk now (`now`), to `backup` with its permission bits and owner. The
// backup replaces only a plain file or nothing. When it cannot, the reason ends by saying that
// `shownName` was not saved.
Outcome backUpFile(const QString &path, const FileState &now, const QString &backup, const QString &shownName,
                   BackupKeeps keeps = BackupKeeps::LatestSave);

} // namespace orvane
