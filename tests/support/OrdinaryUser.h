#pragma once
// Files an ordinary user may not write, for tests that run as root: permission bits stop everyone but
// the superuser, so the accesses of a test are made as `nobody` meanwhile.

#include <QFile>
#include <QString>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/fsuid.h>
#endif

namespace orvane::test
{

#ifdef Q_OS_UNIX
// While it lives, this thread's file accesses are made as `nobody` (Linux, run as root), so the system
// refuses what it would refuse a user; run as an ordinary user, the test is that user already.
class AccessAsNobody
{
  public:
    static constexpr uid_t kNobody = 65534;

    // Whether this system can take the test through: as root only where fsuid exists.
    static bool possible()
    {
#ifdef Q_OS_LINUX
        return true;
#else
        return ::geteuid() != 0;
#endif
    }
    // Hands a file or folder to the user the accesses are made as.
    static bool own(const QString &path)
    {
        return ::geteuid() != 0 || ::chown(QFile::encodeName(path).constData(), kNobody, kNobody) == 0;
    }
    // A folder others may enter: `nobody` must reach the files below it.
    static bool openToOthers(const QString &folder)
    {
        return QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                 QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                 QFileDevice::ExeOther);
    }

    AccessAsNobody()
    {
#ifdef Q_OS_LINUX
        if (::geteuid() == 0) {
            ::setfsgid(kNobody);
            ::setfsuid(kNobody);
            active_ = true;
        }
#endif
    }
    ~AccessAsNobody()
    {
#ifdef Q_OS_LINUX
        if (active_) {
            ::setfsuid(0);
            ::setfsgid(0);
        }
#endif
    }
    AccessAsNobody(const AccessAsNobody &) = delete;
    AccessAsNobody &operator=(const AccessAsNobody &) = delete;

  private:
    bool active_ = false;
};
#endif

} // namespace orvane::test
