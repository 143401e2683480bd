#pragma once
// Finding the files of a folder tree whose names fit a mask: a folder's own files first, then its
// sub-folders depth first, each in the order the file system lists them.

#include <QFlags>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

namespace orvane
{

// Which entries the search takes besides ordinary files and folders.
enum class SearchAttribute {
    Hidden = 0x1, // names that start with "." (files listed, folders entered)
};
Q_DECLARE_FLAGS(SearchAttributes, SearchAttribute)
Q_DECLARE_OPERATORS_FOR_FLAGS(SearchAttributes)

// One walk that reports how far it got and can be stopped from another thread.
//
// The search pattern is a folder, a "/" and a mask in which "*" stands for any run of characters and "?"
// for one; letters match without regard to case. Symbolic links are neither listed nor entered: a link
// can lead round in a loop or out of the tree. What the walk cannot take in is passed over and named
// with the reason among skipped(), and the walk goes on: a folder that cannot be read (no permission,
// or a path longer than the system opens, which a very deep tree reaches), a folder or a file that
// fits the mask whose name is not valid UTF-8 (no path of text names it), and a file that fits the
// mask whose path is too long to be opened.
class FolderSearch
{
  public:
    // Called after each folder is read, in the walk's thread: the folders read so far, the folders
    // known so far (read or still to be read), the files found so far, and the folder just read.
    using Progress =
        std::function<void(int foldersRead, int foldersKnown, int filesFound, const QString &folder)>;

    void setProgress(Progress progress) { progress_ = std::move(progress); }
    // Stops the walk before the next folder; safe from any thread.
    void cancel() { cancelled_.store(true, std::memory_order_relaxed); }
    bool cancelled() const { return cancelled_.load(std::memory_order_relaxed); }

    // The full paths of the files found, "/" between folders; empty when cancelled.
    QStringList run(const QString &searchSpec, SearchAttributes attributes = {});

    // A place of the last run's tree that it passed over, and why.
    struct Skipped {
        QString path;   // a name that is not UTF-8 shows its other bytes as \xHH
        QString reason; // in the user's words, never empty
        friend bool operator==(const Skipped &, const Skipped &) = default;
    };
    // The places the last run passed over, in the order it met them.
    const QList<Skipped> &skipped() const { return skipped_; }

  private:
    Progress progress_;
    std::atomic<bool> cancelled_{false};
    QList<Skipped> skipped_;
};

// The walk without progress: the full paths of the files that fit the pattern's mask.
QStringList FindFilesRecursive(const QString &searchSpec, SearchAttributes attributes = {});

// Whether a file name fits a mask as FindFilesRecursive matches it.
bool MatchesNameMask(const QString &name, const QString &mask);

} // namespace orvane
