#include "modfolder/FolderSearch.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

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

// A name the system gave as bytes that are not UTF-8 comes back with U+FFFD in it, and the path made of
// it names no file; a name that truly holds U+FFFD still names one.
bool namesAFile(const QString &name, const QString &path)
{
    return !name.contains(QChar::ReplacementCharacter) || QFileInfo(path).exists() ||
           QFileInfo(path).isSymLink();
}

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

    QDir::Filters filters = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::NoSymLinks;
    if (attributes.testFlag(SearchAttribute::Hidden))
        filters |= QDir::Hidden;

    QStringList found;
    // Folders still to read, the next on top: a folder's sub-folders go on in reverse, so they are
    // read in the order they were listed, each with all below it before the next.
    QStringList pending{start};
    QStringList subfolders;
    int foldersRead = 0;
    while (!pending.isEmpty()) {
        if (cancelled())
            return {};
        const QString folder = pending.takeLast();
        subfolders.clear();
        QDirIterator it(folder, filters);
        while (it.hasNext()) {
            const QString path = it.next();
            const QFileInfo info = it.fileInfo();
            const QString name = info.fileName();
            if (info.isDir()) {
                if (namesAFile(name, path))
                    subfolders.append(path);
            } else if (info.isFile() && mask.matches(name) && namesAFile(name, path)) {
                found.append(path);
            }
        }
        std::reverse(subfolders.begin(), subfolders.end());
        pending.append(subfolders);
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
