#pragma once
// Where a class comes from and goes back to: a class file of its own or an entry of a jar. The store
// reads and writes and says what it found; it never asks. A file another program changed since the
// class was opened comes back as ChangedOnDisk, and whoever may ask the user calls again with
// Overwrite::Yes.

#include "classfile/LoadedClass.h"
#include "common/Result.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace orvane
{

class FileLock;
class JarArchive;

// Reads a file into its hex image. A missing file gives the empty image; a file that exists but
// cannot be read (a folder, too big, unreadable) gives the error text naming it.
Result<HexImage> ReadClassHexText(const QString &path);

// A class file, or an entry of a jar, read with the change stamp of its file (or jar) and its
// location; its strings are not scanned yet. Empty (std::nullopt) when it is no class: missing,
// empty, without CA FE BA BE, or an entry the jar does not hold. A failure is a file or entry that is
// there but cannot be read, with the error text.
using OpenedClass = Result<std::optional<LoadedClass>>;

OpenedClass OpenClassFile(const QString &path);
// An entry of a jar that is already open, read under MaxClassFileSize as a file is. A run that
// changed the entry already passes its bytes as `changedBytes`, which are opened in place of the
// archive's.
OpenedClass OpenJarClass(const JarArchive &jar, const QString &entry, const QByteArray &changedBytes = {});
// A file of its own, or an entry read from its jar as the jar is now.
OpenedClass OpenClassAt(const ClassLocation &where);

// Whether a change another program made to the file since it was opened stops a write.
enum class Overwrite {
    Ask, // it stops the write: the outcome is ChangedOnDisk, for the caller to ask about
    Yes, // the user said so: it is written over
};

// Why a guarded write wrote nothing.
struct WriteStop {
    enum Kind {
        ChangedOnDisk, // another program changed the file since `known`; asked with Overwrite::Ask only
        Gone,          // the file is not there, and it must be (a jar)
        Failed,        // the backup or the write failed: `reason` is the error text
    };
    Kind kind = Failed;
    QString reason;
};

// What writing a file needs to be told: the file as it is now, just before the write. It returns the
// file as written, or the error text.
using FileWriter = std::function<Result<FileState>(const FileState &now)>;

// The one guarded write of a class file or a jar. Under `lock` (taken again when a caller released
// it), it looks at `path`: gone, and `writeWhenGone` is false, it stops; changed since `known` while
// `overwrite` is Ask, it stops with the lock released, so that other runs of the program need not
// wait while the user reads the question. Otherwise `write` writes it and the lock is released.
// Returns the file as written.
Result<FileState, WriteStop> GuardedWrite(FileLock &lock, const QString &path, const FileState &known,
                                          Overwrite overwrite, bool writeWhenGone, const FileWriter &write);

// Writes the class back where it lives. A class file is copied as it is now to path + ".bak" first
// (a file deleted meanwhile holds no one's work: it is written anew, without a backup); the write goes
// to a temporary file beside it that is then renamed over it, or where the folder takes no new file,
// in place. A class in a jar is written into the jar, as WriteJar writes a jar with its backup
// "<jar>.bak"; the jar's other entries are copied as they are now, less a signature that vouched for
// the class, whose files `removedSignature` receives when given. Returns the file (or jar) as written.
Result<FileState, WriteStop> SaveLoadedClass(const LoadedClass &loaded, Overwrite overwrite,
                                             QStringList *removedSignature = nullptr);

// Writes several classes of one jar at once: the entries named in `changed` get their new bytes and
// every other entry is copied as it is now, in one write with the backup "<jar>.bak", guarded as
// SaveLoadedClass guards a jar (`known` is the jar as the classes were read from it). The files in
// `put` go into the same write: an entry of that name gets the bytes, else it is added. A signature
// that vouches for a changed class is left out of the jar (WriteJar); `removedSignature`, when given,
// receives its files.
Result<FileState, WriteStop> SaveJarClasses(const QString &jar, const FileState &known,
                                            const QHash<QString, QByteArray> &changed, Overwrite overwrite,
                                            const QList<std::pair<QString, QByteArray>> &put = {},
                                            QStringList *removedSignature = nullptr);

} // namespace orvane
