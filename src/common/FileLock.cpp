#include "common/FileLock.h"

#include <QFileInfo>
#include <QLockFile>

#include <map>
#include <memory>

namespace orvane
{

namespace
{

struct Hold {
    std::unique_ptr<QLockFile> file;
    int count = 0;
};

// The locks this thread holds. Another thread of the program opens its own QLockFile and waits like
// another program.
thread_local std::map<QString, Hold> heldHere;

// The real path of the file, so a link and its target, or two spellings of one path, share a lock.
QString realPath(const QString &path)
{
    const QFileInfo info(path);
    const QString real = info.canonicalFilePath();
    if (!real.isEmpty())
        return real;
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? info.absoluteFilePath() : folder + u'/' + info.fileName();
}

} // namespace

FileLock::FileLock(const QString &path)
    : lockPath_(path.isEmpty() ? QString() : realPath(path) + QStringLiteral(".lock"))
{
    acquire();
}

FileLock::~FileLock()
{
    release();
}

void FileLock::acquire()
{
    if (held_ || lockPath_.isEmpty())
        return;
    auto it = heldHere.find(lockPath_);
    if (it != heldHere.end()) {
        ++it->second.count;
        held_ = true;
        return;
    }
    // A holder that died is noticed at once by its process id; QLockFile's age limit (30 s) only
    // clears a lock file left unreadable, as holds last no longer than one class's read and write.
    auto file = std::make_unique<QLockFile>(lockPath_);
    if (!file->lock())
        return;
    heldHere.emplace(lockPath_, Hold{std::move(file), 1});
    held_ = true;
}

void FileLock::release()
{
    if (!held_)
        return;
    held_ = false;
    auto it = heldHere.find(lockPath_);
    if (it != heldHere.end() && --it->second.count == 0)
        heldHere.erase(it); // QLockFile unlocks as it goes
}

} // namespace orvane
