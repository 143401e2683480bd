#pragma once
// A mod's jar (a zip archive): its entries listed and checked before any is trusted, one entry read
// under a size limit, and the archive written anew with some entries changed while every other entry
// is copied exactly as it was.

#include "common/FileWrite.h"
#include "common/Result.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>

namespace orvane
{

// One entry of the archive, in the archive's order.
struct JarEntry {
    QString Name;              // the entry's name as stored, "/"-separated ("a/b/Foo.class")
    qint64 Size = 0;           // the uncompressed size the archive declares
    qint64 CompressedSize = 0; // the stored size
    bool IsFolder = false;     // a name ending in "/"
};

struct JarWriteOptions;

// Entries a write adds to the archive, each a name and its bytes, in this order.
using NewJarEntries = QList<std::pair<QString, QByteArray>>;

class JarArchive
{
  public:
    JarArchive();
    ~JarArchive();
    JarArchive(JarArchive &&) noexcept;
    JarArchive &operator=(JarArchive &&) noexcept;

    // Opens the archive at `path` and checks every entry before any is read: a truncated or corrupt
    // archive, zip64 or split archives, records that overlap, duplicate names, names with "..",
    // absolute paths or backslashes, encrypted entries, unknown compression, declared sizes or
    // compression ratios no mod has (the limits are in archive/EntryChecks.h). On refusal nothing
    // stays open. The file stays open while the archive is, and the archive is read by one thread at
    // a time. A failure's reason names the jar and, where there is one, the entry.
    Outcome open(const QString &path);
    // Lets go of the file (where an open file cannot be replaced, before WriteJar).
    void close();
    bool isOpen() const;
    QString path() const;
    // The file as it was when it was opened, to notice another program's change before writing.
    FileState stateAtOpen() const;

    const QList<JarEntry> &entries() const;
    int indexOf(const QString &name) const; // -1 when there is no entry of that name

    // Reads one entry whole. Refuses an entry over `limit` bytes, and one whose bytes do not match
    // its declared size or its CRC.
    Result<QByteArray> read(const QString &name, qint64 limit) const;
    // The entries read() refused for damaged data (it does not unpack, or unpacks to another size or
    // CRC than the directory declares), in the archive's order; not those refused for their size or a
    // failed read of the file.
    QStringList damagedEntries() const;

    // The signature files (META-INF/*.SF together with their *.RSA, *.DSA or *.EC block) of a signed
    // jar; empty when the jar is not signed.
    QStringList signatureFiles() const;
    // The signature files, when the signature vouches for one of the entries `changed` (the manifest
    // holds a digest of it, or a signature file names it): written anew, such an entry would break the
    // signature, and a loader that checks it refuses the whole jar. Empty when none is vouched for.
    QStringList signatureCovering(const QStringList &changed) const;

  private:
    struct Data;
    std::unique_ptr<Data> d;

    // The writer copies the unchanged entries from the open file, as the checks saw it.
    friend Outcome WriteJar(const QString &path, const QHash<QString, QByteArray> &changed,
                            const JarWriteOptions &options);
    friend Outcome WriteJarAdding(JarArchive &&opened, const QHash<QString, QByteArray> &changed,
                                  const NewJarEntries &added, const JarWriteOptions &options);
};

struct JarWriteOptions {
    // Copy the jar as it is on disk to "<jar>.bak" before writing, unless a backup stands there already:
    // it holds the jar as it was before the first write. When the copy fails, nothing is written.
    bool backup = true;
    // When set, the data of every entry copied raw is unpacked on the way and checked against its size
    // and CRC; the names of the entries whose data is damaged go here, in the archive's order. They
    // are copied all the same, as they lie: the jar is no worse than it was.
    QStringList *damagedCopies = nullptr;
    // When set, receives the signature files the write left out, in the archive's order: a changed
    // entry the signature vouches for would break it, and a jar with a broken signature does not load
    // where a signed jar is checked, while one without a signature does. The manifest is copied as it
    // is: its digests, without a signature file, are not checked.
    QStringList *removedSignature = nullptr;
    // Tests only: the write of the new archive fails once this many bytes were written, as on a full
    // disk. Negative: no limit.
    qint64 failAfterBytes = -1;
    // Tests only: called after the backup, just before the new archive is written.
    std::function<void()> beforeWriting;
};

// Writes the jar at `path` anew: each entry named in `changed` gets the new bytes, stored deflated in
// its old place with its name, times, extra fields and comment; every other entry is copied raw (same
// local header, compressed bytes, data descriptor and directory record, only the position of its local
// header moved), as are the bytes before the first entry and the archive comment. The jar is opened
// and checked anew as JarArchive::open does, and refused the same way; a jar this process may not
// write is refused before anything is made, its backup included. The new archive is written to a
// temporary file beside the jar, with its permission bits and owner, and renamed over it, so a failure
// at any point, another program's change meanwhile included, leaves the jar as it was. Every name in
// `changed` must be an existing file entry. A changed entry a signature vouches for
// (signatureCovering) leaves the signature files out of the new jar. Callers that check stateAtOpen()
// first hold a FileLock of the jar from that check to the end of the write, as a class save does.
Outcome WriteJar(const QString &path, const QHash<QString, QByteArray> &changed,
                 const JarWriteOptions &options = {});

// The same for the jar `opened` was opened from, without opening and checking it again: the unchanged
// entries are copied from the file as it was opened, which must still be the jar at its path (else
// nothing is written). Takes the archive, and lets go of its file before the jar is replaced.
Outcome WriteJar(JarArchive &&opened, const QHash<QString, QByteArray> &changed,
                 const JarWriteOptions &options = {});

// WriteJar of `opened` that also adds the entries `added` after the last entry, deflated, stamped with
// the time of the write: a file the mod did not have yet, in the same one write and backup. Each name
// must be a file name no entry has, of the form the checks of JarArchive::open accept.
Outcome WriteJarAdding(JarArchive &&opened, const QHash<QString, QByteArray> &changed,
                       const NewJarEntries &added, const JarWriteOptions &options = {});

} // namespace orvane
