#include "FileFilter.h"

namespace orvane
{

QStringList QtNameFilters(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList result;
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        const QString pattern = i + 1 < parts.size() ? parts[i + 1].trimmed() : QString();
        if (description.isEmpty() && pattern.isEmpty())
            continue;
        const QString patterns =
            pattern.isEmpty() ? QStringLiteral("*") : pattern.split(u';', Qt::SkipEmptyParts).join(u' ');
        // Qt reads the patterns from the parentheses that end the entry; a description that already
        // ends in them is shown as it stands.
        if (description.endsWith(u'(' + patterns + u')'))
            result.append(description);
        else
            result.append(description + u" (" + patterns + u')');
    }
    return result;
}

} // namespace orvane
