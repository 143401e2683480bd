#pragma once
// Makes runs of the program that read, change and write back one file take turns.

#include <QString>

namespace orvane
{

// Holds the advisory lock of a file while it lives: a lock file beside the file's real path (after
// symbolic links), named like it with ".lock" added. It is a separate file, not the file itself,
// because a save renames a new file over the path, and a lock on the old one would let the next run
// in early. Another run of the program waits for it; a run that died leaves a lock the next one clears.
// Within one thread holds nest, so an operation may lock a file its caller already holds.
// Where no lock file can be made (a folder the user may not write), nothing is held and the caller
// goes on unguarded.
class FileLock
{
  public:
    explicit FileLock(const QString &path);
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    // Lets others in for a while (a question to the user) and takes the lock again.
    void release();
    void acquire();

  private:
    QString lockPath_;
    bool held_ = false;
};

} // namespace orvane
