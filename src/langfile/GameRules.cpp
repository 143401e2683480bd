// What the game itself reads of a resource pack: the namespaces of its folders and the pack formats
// of its releases.

#include "langfile/LangFile.h"

namespace orvane
{

bool GameNamespace(const QString &modId)
{
    if (modId.isEmpty() || modId.size() > 255)
        return false;
    bool dotsOnly = true;
    for (const QChar c : modId) {
        const char16_t u = c.unicode();
        if (!((u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'_' || u == u'-' || u == u'.'))
            return false;
        dotsOnly = dotsOnly && u == u'.';
    }
    return !dotsOnly;
}

const QList<PackFormat> &ResourcePackFormats()
{
    // The resource pack formats of the game's releases, as the game's pack format table lists them.
    static const QList<PackFormat> formats{
        {QStringLiteral("1.6.1–1.8.9"), 1},    {QStringLiteral("1.9–1.10.2"), 2},
        {QStringLiteral("1.11–1.12.2"), 3},    {QStringLiteral("1.13–1.14.4"), 4},
        {QStringLiteral("1.15–1.16.1"), 5},    {QStringLiteral("1.16.2–1.16.5"), 6},
        {QStringLiteral("1.17–1.17.1"), 7},    {QStringLiteral("1.18–1.18.2"), 8},
        {QStringLiteral("1.19–1.19.2"), 9},    {QStringLiteral("1.19.3"), 12},
        {QStringLiteral("1.19.4"), 13},        {QStringLiteral("1.20–1.20.1"), 15},
        {QStringLiteral("1.20.2"), 18},        {QStringLiteral("1.20.3–1.20.4"), 22},
        {QStringLiteral("1.20.5–1.20.6"), 32}, {QStringLiteral("1.21–1.21.1"), 34},
        {QStringLiteral("1.21.2–1.21.3"), 42}, {QStringLiteral("1.21.4"), 46},
        {QStringLiteral("1.21.5"), 55},        {QStringLiteral("1.21.6"), 63},
        {QStringLiteral("1.21.7–1.21.8"), 64},
    };
    return formats;
}

} // namespace orvane
