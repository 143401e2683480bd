#pragma once
// The copy of a file kept beside it ("<file>.bak") before the file is written anew.

#include "common/FileWrite.h"
#include "common/Result.h"

#include <QString>

namespace orvane
{

// Copies `path`, as it is on disk now (`now`), to `backup` with its permission bits and owner. The
// backup replaces only a plain file or nothing. When it cannot, the reason ends by saying that
// `shownName` was not saved.
Outcome backUpFile(const QString &path, const FileState &now, const QString &backup,
                   const QString &shownName);

} // namespace orvane
