/*
 * Opens a class either from a file of its own or from a jar entry, and saves it back under a file
 * lock. Opening reads the bytes and keeps them only when they hold the class magic. It also
 * records the file's (or jar's) state for a later save to compare against. Every save goes through
 * GuardedWrite, which takes the lock, looks at the file as it is now, and either stops with a
 * WriteStop or runs a writer callback. That callback backs up and writes a class file of its own,
 * or rewrites the jar with the changed entries.
 */
#include "classfile/ClassStore.h"

#include "archive/JarArchive.h"
#include "common/FileBackup.h"
#include "common/FileIO.h"
#include "common/FileLock.h"

#include <QFileInfo>

namespace orvane
{

Result<HexImage> ReadClassHexText(const QString &path)
{
    // The limit passed here is the same one the TooBig messages below quote.
    Result<QByteArray, ReadFailure> read = readWholeFile(path, MaxClassFileSize);
    if (read)
        return HexImage(std::move(read).value());
    const QFileInfo info(path);
    // A path whose file name part is empty, such as one ending in a separator, is named by the
    // whole path in the messages.
    const QString name = info.fileName().isEmpty() ? path : info.fileName();
    const ReadFailure &failure = read.failure();
    switch (failure.kind) {
    case ReadError::Missing:
        // A missing file is no error: the empty image lacks the class magic, so OpenClassFile
        // turns it into std::nullopt.
        return HexImage();
    case ReadError::Folder:
        return Failure{QStringLiteral("无法打开【%1】：这是一个文件夹，不是class文件").arg(name)};
    case ReadError::NotRegularFile:
        return Failure{QStringLiteral("无法打开【%1】：这不是普通文件，不是class文件").arg(name)};
    case ReadError::TooBig:
        // A negative size means the size could not be told, so this message quotes only the limit.
        if (failure.size < 0)
            return Failure{QStringLiteral("无法打开【%1】：文件过大，class文件不会超过 %2 字节")
                               .arg(name)
                               .arg(MaxClassFileSize)};
        return Failure{QStringLiteral("无法打开【%1】：文件过大（%2 字节），class文件不会超过 %3 字节")
                           .arg(name)
                           .arg(failure.size)
                           .arg(MaxClassFileSize)};
    case ReadError::Unreadable:
        return Failure{QStringLiteral("无法读取【%1】：%2").arg(name, failure.reason)};
    }
    // Reached only for a kind value that none of the cases above names.
    return Failure{QStringLiteral("无法读取【%1】").arg(name)};
}

namespace
{

std::optional<LoadedClass> classOf(HexImage &&image, const FileState &state, const ClassLocation &where)
{
    // Bytes without the magic are no class, which is an empty result rather than a failure.
    if (!image.hasClassMagic())
        return std::nullopt;
    LoadedClass loaded;
    loaded.image = std::move(image);
    // A copy of the bytes as opened, kept apart from `image`, whose bytes splice can change.
    loaded.openedBytes = loaded.image.bytes();
    loaded.knownState = state;
    loaded.location = where;
    loaded.path = where.path();
    return loaded;
}

} // namespace

OpenedClass OpenClassFile(const QString &path)
{
    // Taken before the read: a change while it reads then shows as a change at the save.
    const FileState state = FileState::of(path);
    Result<HexImage> image = ReadClassHexText(path);
    if (!image)
        return image.failure();
    return classOf(std::move(image).value(), state, {path, {}});
}

OpenedClass OpenJarClass(const JarArchive &jar, const QString &entry, const QByteArray &changedBytes)
{
    const int index = jar.indexOf(entry);
    // A name the jar does not hold, or a folder entry, gives no class rather than a failure.
    if (index < 0 || jar.entries()[index].IsFolder)
        return std::optional<LoadedClass>();
    QByteArray bytes = changedBytes;
    // Empty `changedBytes` means this run did not change the entry, so its bytes are read from the
    // archive under the same limit as a file.
    if (bytes.isEmpty()) {
        Result<QByteArray> read = jar.read(entry, MaxClassFileSize);
        if (!read)
            return read.failure();
        bytes = std::move(read).value();
    }
    // The state is the jar's as it was opened, so a later save compares against that, not against
    // the jar as it is now.
    return classOf(HexImage(std::move(bytes)), jar.stateAtOpen(),
                   ClassLocation::inJarFile(jar.path(), entry));
}

OpenedClass OpenClassAt(const ClassLocation &where)
{
    if (!where.inJar())
        return OpenClassFile(where.File);
    // A jar opened for this one entry only; its stateAtOpen is the jar as of this call.
    JarArchive jar;
    if (const Outcome opened = jar.open(where.File); !opened)
        return opened.failure();
    return OpenJarClass(jar, where.Entry);
}

Result<FileState, WriteStop> GuardedWrite(FileLock &lock, const QString &path, const FileState &known,
                                          Overwrite overwrite, bool writeWhenGone, const FileWriter &write)
{
    lock.acquire(); // a caller that asked released it; one that holds it keeps holding it
    const FileState now = FileState::of(path);
    // A class file is written anew when gone (writeWhenGone true), but a jar cannot be; its
    // absence stops the write with an empty reason that the callers fill in.
    if (!now.exists && !writeWhenGone) {
        lock.release();
        return WriteStop{WriteStop::Gone, {}};
    }
    // A file deleted meanwhile holds no one's work: it is written anew, without a question.
    if (now.exists && !now.sameVersion(known) && overwrite == Overwrite::Ask) {
        // Other runs of the program are not kept waiting while the user reads the question.
        lock.release();
        return WriteStop{WriteStop::ChangedOnDisk, {}};
    }
    // The writer gets the state just read under the lock, so a backup is taken of the file as it
    // is at this moment.
    Result<FileState> written = write(now);
    // Released before the result is checked, so a failed write leaves the lock free as well.
    lock.release();
    if (!written)
        return WriteStop{WriteStop::Failed, written.failure().reason};
    return written.value();
}

namespace
{

Result<FileState> writeClassFile(const LoadedClass &loaded, const FileState &now)
{
    const QString &path = loaded.location.File;
    // The backup is the file as it is on disk just before this save. A file that is gone has none, and
    // a backup already there is then left as it is.
    const QString backup = path + QStringLiteral(".bak");
    if (now.exists) {
        if (const Outcome backedUp = backUpFile(path, now, backup, QFileInfo(path).fileName()); !backedUp)
            return backedUp.failure();
    }
    // Returned as the file's state after the save, passed out through options.written.
    FileState written;
    WriteOptions options;
    // Lets the write go into the file itself where no temporary file can be made beside it.
    options.inPlaceFallback = true;
    options.written = &written;
    if (const Outcome saved = WriteFileAtomically(path, loaded.image.bytes(), options); !saved) {
        QString error = QStringLiteral("无法保存【%1】：%2").arg(path, saved.reason());
        // The backup is named in the error only when one was made.
        if (now.exists)
            error += QStringLiteral("（保存前的文件在【%1】）").arg(backup);
        return Failure{error};
    }
    return written;
}

Result<FileState> writeJarEntry(const LoadedClass &loaded, QStringList *removedSignature)
{
    const QString &jar = loaded.location.File;
    // The other entries are copied from the jar as it is now, so a change another program made to
    // them is kept; only this class's entry gets the new bytes.
    JarWriteOptions options;
    options.removedSignature = removedSignature;
    const Outcome error = WriteJar(jar, {{loaded.location.Entry, loaded.image.bytes()}}, options);
    // Taken before the error is checked, but returned only on success.
    const FileState written = FileState::of(jar);
    if (!error)
        return Failure{QStringLiteral("无法保存【%1】：%2").arg(loaded.location.shortName(), error.reason())};
    return written;
}

} // namespace

Result<FileState, WriteStop> SaveLoadedClass(const LoadedClass &loaded, Overwrite overwrite,
                                             QStringList *removedSignature)
{
    const ClassLocation &where = loaded.location;
    FileLock lock(where.File);
    // A class file of its own may be written when gone; a jar entry may not.
    if (!where.inJar())
        return GuardedWrite(lock, where.File, loaded.knownState, overwrite, true,
                            [&](const FileState &now) { return writeClassFile(loaded, now); });
    Result<FileState, WriteStop> written =
        GuardedWrite(lock, where.File, loaded.knownState, overwrite, false,
                     [&](const FileState &) { return writeJarEntry(loaded, removedSignature); });
    // GuardedWrite leaves the Gone reason empty; here it gets a text naming the class and its jar.
    if (!written && written.failure().kind == WriteStop::Gone)
        return WriteStop{
            WriteStop::Gone,
            QStringLiteral("无法保存【%1】：jar文件【%2】已不存在").arg(where.shortName(), where.File)};
    return written;
}

Result<FileState, WriteStop> SaveJarClasses(const QString &jar, const FileState &known,
                                            const QHash<QString, QByteArray> &changed, Overwrite overwrite,
                                            const QList<std::pair<QString, QByteArray>> &put,
                                            QStringList *removedSignature)
{
    FileLock lock(jar);
    JarWriteOptions options;
    options.removedSignature = removedSignature;
    const auto writeJar = [&]() -> Outcome {
        // With nothing to put, only the changed entries are rewritten, and the jar need not be
        // opened first.
        if (put.isEmpty())
            return WriteJar(jar, changed, options);
        // Opened inside the write, under the lock, so the entry names checked are those of the jar
        // as it is now.
        JarArchive opened;
        if (Outcome read = opened.open(jar); !read)
            return read;
        QHash<QString, QByteArray> replaced = changed;
        NewJarEntries added;
        for (const auto &[entry, bytes] : put) {
            // A put file whose name the jar holds replaces that entry, and insert also overrides
            // an entry of the same name in `changed`; other put files are added. Example: the jar
            // holds a.class and put is {a.class, new.txt}: a.class goes to replaced, new.txt to
            // added.
            if (opened.indexOf(entry) >= 0)
                replaced.insert(entry, bytes);
            else
                added.append({entry, bytes});
        }
        return WriteJarAdding(std::move(opened), replaced, added, options);
    };
    Result<FileState, WriteStop> written =
        GuardedWrite(lock, jar, known, overwrite, false, [&](const FileState &) -> Result<FileState> {
            const Outcome error = writeJar();
            // Taken right after the write whether it failed or not, but returned only on success.
            const FileState now = FileState::of(jar);
            if (!error)
                return Failure{
                    QStringLiteral("无法保存【%1】：%2").arg(QFileInfo(jar).fileName(), error.reason())};
            return now;
        });
    // As in SaveLoadedClass, the empty Gone reason is given a text, here naming the jar's path.
    if (!written && written.failure().kind == WriteStop::Gone)
        return WriteStop{WriteStop::Gone, QStringLiteral("无法保存【%1】：jar文件已不存在").arg(jar)};
    return written;
}

} // namespace orvane
