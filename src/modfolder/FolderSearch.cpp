#include "modfolder/FolderSearch.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace orvane
{

namespace
{

// The mask's test, decided once per walk: "*.class" and the like are a suffix compared without
// regard to case, any other mask a wildcard expression.
class NameMask
{
  public:
    explicit NameMask(const QString &mask)
    {
        const QStringView rest = QStringView(mask).sliced(mask.startsWith(u'*') ? 1 : 0);
        if (mask.startsWith(u'*') && !rest.contains(u'*') && !rest.contains(u'?') && !rest.contains(u'[')) {
            suffix_ = rest.toString();
            suffixOnly_ = true;
        } else {
            // A file name holds no "/", so the path rules of the conversion never come into play.
            expression_ = QRegularExpression::fromWildcard(mask, Qt::CaseInsensitive);
        }
    }
    bool matches(const QString &name) const
    {
        return suffixOnly_ ? name.endsWith(suffix_, Qt::CaseInsensitive) : expression_.match(name).hasMatch();
    }

  private:
    bool suffixOnly_ = false;
    QString suffix_;
    QRegularExpression expression_;
};

// What one folder holds that the walk goes on with.
struct FolderEntries {
    QStringList files;      // full paths of the files that fit the mask
    QStringList subfolders; // full paths, in the order the folder lists them
};

QString joined(const QString &folder, const QString &name)
{
    return folder.endsWith(u'/') ? QString(folder + name) : QString(folder + u'/' + name);
}

#ifdef Q_OS_UNIX

// The longest path, in bytes, that the system opens; a very deep tree reaches it.
constexpr qsizetype kMaxPathBytes = PATH_MAX - 1;

QString tooLong(qsizetype bytes)
{
    return QStringLiteral("路径过长（%1字节，系统最多能打开%2字节的路径），无法打开")
        .arg(bytes)
        .arg(kMaxPathBytes);
}

// The system's reason for a folder it would not open or read.
QString folderFailure(int error, qsizetype pathBytes)
{
    switch (error) {
    case ENAMETOOLONG:
        return tooLong(pathBytes);
    case EACCES:
    case EPERM:
        return QStringLiteral("没有读取该文件夹的权限");
    case ENOENT:
        return QStringLiteral("文件夹不存在");
    default:
        return QStringLiteral("无法读取该文件夹：%1").arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

// A name that is not UTF-8, shown with the bytes that are not as \xHH so the user can find it.
QString shownName(const QByteArray &name)
{
    QString shown;
    for (qsizetype at = 0; at < name.size();) {
        const auto byte = static_cast<unsigned char>(name[at]);
        const qsizetype length = byte < 0x80 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 0;
        if (length > 0 && at + length <= name.size()) {
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString character = utf8(QByteArrayView(name).sliced(at, length));
            if (!utf8.hasError()) {
                shown += character;
                at += length;
                continue;
            }
        }
        shown += QStringLiteral("\\x") + QString::number(byte, 16).rightJustified(2, u'0').toUpper();
        ++at;
    }
    return shown;
}

// Reads a folder with the system's own calls: Qt passes over names that are not UTF-8 without a word,
// and gives no reason for a folder it cannot open.
bool readFolder(const QString &folder, bool hidden, const NameMask &mask, FolderEntries &entries,
                QList<FolderSearch::Skipped> &skipped, QString &failure)
{
    const QByteArray native = QFile::encodeName(folder);
    DIR *dir = ::opendir(native.constData());
    if (!dir) {
        failure = folderFailure(errno, native.size());
        return false;
    }
    const int descriptor = ::dirfd(dir);
    for (;;) {
        errno = 0;
        const dirent *entry = ::readdir(dir);
        if (!entry) {
            if (errno != 0)
                skipped.append({folder, QStringLiteral("没有读完该文件夹：%1")
                                            .arg(QString::fromLocal8Bit(std::strerror(errno)))});
            break;
        }
        const QByteArray name(entry->d_name);
        if (name == "." || name == ".." || (!hidden && name.startsWith('.')))
            continue;
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) {
            struct stat status;
            if (::fstatat(descriptor, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
                continue; // gone since it was listed
            type = S_ISDIR(status.st_mode) ? DT_DIR : S_ISREG(status.st_mode) ? DT_REG : DT_UNKNOWN;
        }
        // Links, pipes, devices and sockets are no part of a mod.
        if (type != DT_DIR && type != DT_REG)
            continue;
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8(name);
        if (type == DT_REG && !mask.matches(text))
            continue;
        if (utf8.hasError()) {
            skipped.append({joined(folder, shownName(name)),
                            type == DT_DIR
                                ? QStringLiteral("文件夹名不是有效的UTF-8，无法打开，其中的文件都未搜索")
                                : QStringLiteral("文件名不是有效的UTF-8，无法打开")});
            continue;
        }
        const QString path = joined(folder, text);
        if (type == DT_DIR) {
            entries.subfolders.append(path);
        } else if (const qsizetype bytes = QFile::encodeName(path).size(); bytes > kMaxPathBytes) {
            skipped.append({path, tooLong(bytes)});
        } else {
            entries.files.append(path);
        }
    }
    ::closedir(dir);
    return true;
}

#else

bool readFolder(const QString &folder, bool hidden, const NameMask &mask, FolderEntries &entries,
                QList<FolderSearch::Skipped> &, QString &failure)
{
    const QFileInfo info(folder);
    if (!info.isDir() || !info.isReadable()) {
        failure = info.exists() ? QStringLiteral("没有读取该文件夹的权限") : QStringLiteral("文件夹不存在");
        return false;
    }
    QDir::Filters filters = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::NoSymLinks;
    if (hidden)
        filters |= QDir::Hidden;
    QDirIterator it(folder, filters);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo entry = it.fileInfo();
        if (entry.isDir())
            entries.subfolders.append(path);
        else if (entry.isFile() && mask.matches(entry.fileName()))
            entries.files.append(path);
    }
    return true;
}

#endif

} // namespace

bool MatchesNameMask(const QString &name, const QString &mask)
{
    return NameMask(mask).matches(name);
}

QStringList FolderSearch::run(const QString &searchSpec, SearchAttributes attributes)
{
    const qsizetype slash = searchSpec.lastIndexOf(u'/');
    QString start = slash < 0 ? QStringLiteral(".") : searchSpec.left(slash);
    if (slash == 0)
        start = QStringLiteral("/");
    const NameMask mask(searchSpec.mid(slash + 1));
    const bool hidden = attributes.testFlag(SearchAttribute::Hidden);

    skipped_.clear();
    QStringList found;
    // Folders still to read, the next on top: a folder's sub-folders go on in reverse, so they are
    // read in the order they were listed, each with all below it before the next.
    QStringList pending{start};
    int foldersRead = 0;
    while (!pending.isEmpty()) {
        if (cancelled())
            return {};
        const QString folder = pending.takeLast();
        FolderEntries entries;
        QString failure;
        if (!readFolder(folder, hidden, mask, entries, skipped_, failure))
            skipped_.append({folder, failure});
        found.append(entries.files);
        std::reverse(entries.subfolders.begin(), entries.subfolders.end());
        pending.append(entries.subfolders);
        ++foldersRead;
        if (progress_)
            progress_(foldersRead, foldersRead + int(pending.size()), int(found.size()), folder);
    }
    return cancelled() ? QStringList() : found;
}

QStringList FindFilesRecursive(const QString &searchSpec, SearchAttributes attributes)
{
    return FolderSearch().run(searchSpec, attributes);
}

} // namespace orvane
