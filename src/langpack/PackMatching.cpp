#include "langpack/PackMatching.h"

#include "common/AsciiText.h"

#include <QHash>
#include <QStringView>

namespace orvane
{
namespace
{

constexpr int kRules = 4;

// What the candidates said about one text: the first rule (0-based) that matched it, how many candidates
// that rule matched and the first of them (all of them in `entries`, when it is given), and whether a
// name matched by any rule.
struct Found {
    int rule = kRules; // none yet
    int count = 0;
    int first = -1;
    QList<int> *entries = nullptr;
    bool name = false;
};

// Walks the candidates once and tells `lookup` each one's four forms; `lookup` returns what is known of
// the text a form equals, or null when no row has that text. The walk allocates nothing per string.
template <typename Lookup>
void walkCandidates(const QList<StringEntry> &entries, const QList<int> &candidates, Lookup lookup)
{
    for (const int entry : candidates) {
        const StringEntry &e = entries[entry];
        const bool name = e.Kind == StringKind::Name;
        if (!name && !TakesLanguageTexts(e.Kind))
            continue;
        auto note = [&](int rule, QStringView form) {
            Found *f = lookup(form);
            if (!f)
                return;
            if (name) {
                f->name = true;
            } else if (rule < f->rule) {
                f->rule = rule;
                f->count = 1;
                f->first = entry;
                if (f->entries) {
                    f->entries->clear();
                    f->entries->append(entry);
                }
            } else if (rule == f->rule) {
                ++f->count;
                if (f->entries)
                    f->entries->append(entry);
            }
        };
        const QStringView text(e.Text);
        note(0, text);
        const qsizetype lead = leadingBlanks(e.Text);
        const qsizetype trail = lead == text.size() ? 0 : trailingBlanks(e.Text);
        // A trimmed form equal to the text itself could only match where the exact rule already did, and
        // a text of blanks only is matched by rule 2 before rule 3 could.
        if (lead > 0)
            note(1, text.sliced(lead));
        if (trail > 0)
            note(2, text.first(text.size() - trail));
        if (lead > 0 || trail > 0)
            note(3, text.sliced(lead, text.size() - lead - trail));
    }
}

TextMatch matchOf(const Found &found)
{
    TextMatch match;
    if (found.rule < kRules) {
        match.Rule = found.rule + 1;
        match.Count = found.count;
        match.First = found.first;
    }
    match.OnlyNames = match.Count == 0 && found.name;
    return match;
}

} // namespace

bool TakesLanguageTexts(StringKind kind)
{
    return kind != StringKind::Name && kind != StringKind::Stray;
}

RowMatch MatchLanguageText(const QString &original, const QList<StringEntry> &entries,
                           const QList<int> &candidates)
{
    RowMatch match;
    Found found;
    found.entries = &match.Entries;
    const QStringView wanted(original);
    walkCandidates(entries, candidates,
                   [&](QStringView form) { return form == wanted ? &found : static_cast<Found *>(nullptr); });
    const TextMatch decided = matchOf(found);
    match.Rule = decided.Rule;
    match.OnlyNames = decided.OnlyNames;
    return match;
}

QList<TextMatch> MatchLanguageTexts(const QStringList &originals, const QList<StringEntry> &entries,
                                    const QList<int> &candidates)
{
    // The index holds the rows' texts, not the class's, and its keys are views. Rows naming the same
    // text share one Found.
    QHash<QStringView, int> textIndex;
    textIndex.reserve(originals.size());
    QList<Found> found;
    found.reserve(originals.size());
    QList<int> foundOfRow(originals.size());
    for (int row = 0; row < originals.size(); ++row) {
        const QStringView original(originals[row]);
        auto it = textIndex.constFind(original);
        if (it == textIndex.constEnd()) {
            it = textIndex.insert(original, int(found.size()));
            found.append(Found());
        }
        foundOfRow[row] = *it;
    }
    walkCandidates(entries, candidates, [&](QStringView form) {
        const auto it = textIndex.constFind(form);
        return it == textIndex.constEnd() ? static_cast<Found *>(nullptr) : &found[*it];
    });

    QList<TextMatch> matches;
    matches.reserve(originals.size());
    for (int row = 0; row < originals.size(); ++row)
        matches.append(matchOf(found[foundOfRow[row]]));
    return matches;
}

QString ReplacementFor(int rule, const QString &candidate, const QString &translation)
{
    // What was trimmed comes back as spaces, whatever blanks they were.
    switch (rule) {
    case 2:
        return QString(leadingBlanks(candidate), u' ') + translation;
    case 3:
        return translation + QString(trailingBlanks(candidate), u' ');
    case 4:
        return u' ' + translation + u' ';
    default:
        return translation;
    }
}

} // namespace orvane
