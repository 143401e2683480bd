#pragma once
// The four rules that match a language text row to the class's strings, as pure functions of the row's
// text and the candidates: one row (汉化该行, the row check) and all rows at once (汉化全部, one-click)
// decide alike because both come from the one walk over the candidates here.
//
// Rule 1 takes a string whose text equals the row's; rule 2 one that equals it without the blanks at
// its start, rule 3 without those at its end, rule 4 without either. The first rule that matches any
// candidate decides, and the row applies only when it matched exactly one.

#include "classfile/StringKind.h"
#include "classfile/StringScan.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace orvane
{

// Which of the four matching rules decided, and the entries it matched.
struct RowMatch {
    int Rule = 0;           // 1..4, 0 when nothing matched
    QList<int> Entries;     // entry indexes, in the order the candidates are shown
    bool OnlyNames = false; // nothing matched but names, which language texts never replace
};

// A language text never replaces a name, which would break the class, nor bytes that are no pool string.
bool TakesLanguageTexts(StringKind kind);

// The match of a row whose text is `original` among `candidates`, indexes into `entries` in the order
// they are shown. Names are looked at only to tell OnlyNames.
RowMatch MatchLanguageText(const QString &original, const QList<StringEntry> &entries,
                           const QList<int> &candidates);

// What applying a row needs of its match: the rule, how many entries it matched, and the first of them.
struct TextMatch {
    int Rule = 0;   // as RowMatch::Rule
    int Count = 0;  // RowMatch::Entries.size()
    int First = -1; // RowMatch::Entries.first(), -1 when there is none
    bool OnlyNames = false;
};

// The match of every text in `originals`, in order, each as MatchLanguageText finds it, in one walk
// over the candidates that looks each one's four forms up among the texts. A section has thousands
// of rows, so no row keeps a list of its entries.
QList<TextMatch> MatchLanguageTexts(const QStringList &originals, const QList<StringEntry> &entries,
                                    const QList<int> &candidates);

// The text that replaces a string when `rule` decided on a string whose text is `candidate`.
QString ReplacementFor(int rule, const QString &candidate, const QString &translation);

} // namespace orvane
