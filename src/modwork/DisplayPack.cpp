#include "modwork/DisplayPack.h"

#include "classfile/ClassModel.h"
#include "langpack/PackMatching.h"

#include <QHash>
#include <QSet>

#include <numeric>

namespace orvane
{
namespace
{

// The class file's name, as a pack's section names it: the last part of a file's path or of a jar
// entry's name.
QString fileNameOf(const QString &path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

// A text some use needs as it is is written into no pack: a row of it would reach only the other
// places, and a pack's row applied by another tool would change them all.
bool isPackRow(const StringEntry &e)
{
    return !e.Text.isEmpty() && TakesLanguageTexts(e.Kind) && ClassModel::ShownAsDisplay(e) &&
           !SomeUseNeedsText(e.UseSites);
}

} // namespace

DisplayPack MakeDisplayPack(const QList<SurveyedClass> &classes)
{
    DisplayPack pack;
    QHash<QString, qsizetype> sectionOf;
    QList<QHash<QString, int>> originOf; // per section: each text's class
    for (const int c : DisplayListOrder(classes)) {
        const QString name = fileNameOf(classes[c].path);
        auto it = sectionOf.constFind(name);
        if (it == sectionOf.cend()) {
            it = sectionOf.insert(name, pack.sections.size());
            pack.sections.append({name, {}});
            originOf.append(QHash<QString, int>());
        }
        IniSection &section = pack.sections[*it];
        QHash<QString, int> &origins = originOf[*it];
        for (const StringEntry &e : classes[c].loaded.entries) {
            if (!isPackRow(e) || origins.contains(e.Text))
                continue;
            origins.insert(e.Text, c);
            section.pairs.append({e.Text, e.Text});
        }
    }

    // A section reaches every class of its name, also those that gave it no row. There a text matches
    // by the four rules of a pack, and one that matches another string only by its blanks would put
    // spaces in the place of that string's own blanks: such a text is left out.
    QHash<QString, QList<int>> classesNamed;
    for (int c = 0; c < classes.size(); ++c) {
        const QString name = fileNameOf(classes[c].path);
        if (sectionOf.contains(name))
            classesNamed[name].append(c);
    }
    for (qsizetype s = 0; s < pack.sections.size(); ++s) {
        IniSection &section = pack.sections[s];
        const QList<int> &named = classesNamed[section.name];
        if (named.size() < 2)
            continue;
        QStringList originals;
        for (const auto &pair : std::as_const(section.pairs))
            originals.append(pair.first);
        QSet<QString> dropped;
        for (const int c : named) {
            const QList<StringEntry> &entries = classes[c].loaded.entries;
            QList<int> candidates(entries.size());
            std::iota(candidates.begin(), candidates.end(), 0);
            const QList<TextMatch> matches = MatchLanguageTexts(originals, entries, candidates);
            for (qsizetype r = 0; r < matches.size(); ++r) {
                const TextMatch &match = matches[r];
                if (match.Count != 1 || dropped.contains(originals[r]))
                    continue;
                const StringEntry &e = entries[match.First];
                // A string the code only finds something by never takes a pack's text.
                if (OnlyGuardedUses(e.Uses) || ReplacementFor(match.Rule, e.Text, originals[r]) == e.Text)
                    continue;
                dropped.insert(originals[r]);
                pack.leftOut.append(
                    {classes[originOf[s].value(originals[r])].path, originals[r], classes[c].path, e.Text});
            }
        }
        if (!dropped.isEmpty())
            section.pairs.removeIf([&](const auto &pair) { return dropped.contains(pair.first); });
    }
    return pack;
}

} // namespace orvane
