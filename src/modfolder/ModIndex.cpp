#include "modfolder/ModIndex.h"

#include <QHash>

namespace orvane
{

QString ModSearchSpec(const QString &folder)
{
    // The root folder already ends with the separator; a second would make every path start with "//".
    const QString base = folder.endsWith(u'/') ? folder : folder + u'/';
    return base + QStringLiteral("*.class");
}

QList<ModClassEntry> ModClassRows(const QStringList &paths, const QStringList &LanguageSections)
{
    // The paths of each file name in search order, so each section costs one look-up rather than a
    // pass over every path.
    QHash<QStringView, QList<int>> byName;
    byName.reserve(paths.size());
    for (int i = 0; i < paths.size(); ++i) {
        const QStringView path(paths[i]);
        byName[path.sliced(path.lastIndexOf(u'/') + 1)].append(i);
    }
    QList<ModClassEntry> rows;
    for (const QString &section : LanguageSections) {
        const auto it = byName.constFind(QStringView(section));
        if (it == byName.constEnd())
            continue;
        for (const int i : *it)
            rows.append({section, paths[i]});
    }
    return rows;
}

ModIndexResult ModFolderIndexer::run(const QString &folder, const QStringList &LanguageSections)
{
    ModIndexResult result;
    const QStringList paths = search_.run(ModSearchSpec(folder));
    if (search_.cancelled()) {
        result.cancelled = true;
        return result;
    }
    result.foundClassFiles = !paths.isEmpty();
    result.ModClassList = ModClassRows(paths, LanguageSections);
    return result;
}

ModIndexResult IndexModFolder(const QString &folder, const QStringList &LanguageSections)
{
    return ModFolderIndexer().run(folder, LanguageSections);
}

} // namespace orvane
