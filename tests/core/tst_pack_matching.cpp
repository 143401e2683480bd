// The four matching rules as pure functions: one text, many texts at once, and the replacement a rule
// puts back. The many-texts walk skips forms that cannot decide; it is held to the rules as stated on
// random candidates.

#include "langpack/PackMatching.h"

#include <QRandomGenerator>
#include <QTest>

using namespace orvane;

namespace
{

using Candidate = std::pair<QString, StringKind>;

// Builds entries with only Text and Kind set, in input order, so each entry's index equals its
// candidate's position.
QList<StringEntry> entriesOf(const QList<Candidate> &candidates)
{
    QList<StringEntry> entries;
    for (const auto &[text, kind] : candidates) {
        StringEntry e;
        e.Text = text;
        e.Kind = kind;
        entries.append(e);
    }
    return entries;
}

// Lists every index from 0 to size-1, standing in for a row whose shown list is empty.
QList<int> allOf(const QList<StringEntry> &entries)
{
    QList<int> all;
    for (int i = 0; i < entries.size(); ++i)
        all.append(i);
    return all;
}

// A blank is any code unit at or below U+0020, which covers space, tab, newline and the other
// control characters.
bool isBlank(QChar c)
{
    return c.unicode() <= 0x20;
}

// The rules as the user reads them: the text as it is, then without the blanks at its start, at its
// end, at both; the first rule that matches a string decides.
RowMatch plainMatch(const QString &original, const QList<StringEntry> &entries, const QList<int> &candidates)
{
    // Rule 1 keeps the text, rule 2 strips leading blanks, rule 3 trailing blanks, and rule 4
    // both. The entry's text is transformed, while the original is compared as given.
    auto form = [](int rule, QString s) {
        if (rule == 2 || rule == 4)
            while (!s.isEmpty() && isBlank(s.front()))
                s.remove(0, 1);
        if (rule == 3 || rule == 4)
            while (!s.isEmpty() && isBlank(s.back()))
                s.chop(1);
        return s;
    };
    RowMatch match;
    bool name = false;
    // Rules are tried in order, and the loop stops after the first rule that collects any entry. A
    // rule that only hits names or stray entries does not stop it.
    for (int rule = 1; rule <= 4 && match.Entries.isEmpty(); ++rule) {
        // Candidates are visited in the order of the shown list rather than by index, so matches
        // come out in that order.
        for (const int entry : candidates) {
            const StringEntry &e = entries[entry];
            if (form(rule, e.Text) != original)
                continue;
            // Name hits are remembered but never listed, and Stray entries are ignored outright.
            // Every other kind counts as a match.
            if (e.Kind == StringKind::Name)
                name = true;
            else if (e.Kind != StringKind::Stray)
                match.Entries.append(entry);
        }
        if (!match.Entries.isEmpty())
            match.Rule = rule;
    }
    // OnlyNames is set only when no rule matched a listed kind and some rule hit a name. The
    // tables expect Rule 0 when nothing matched.
    match.OnlyNames = match.Entries.isEmpty() && name;
    return match;
}

// A match as applying a row reads it: the rule, how many entries, the first, only names.
QString described(const TextMatch &m)
{
    return QStringLiteral("rule %1, %2 entries from %3, only names %4")
        .arg(m.Rule)
        .arg(m.Count)
        .arg(m.First)
        .arg(m.OnlyNames);
}

QString described(const RowMatch &m)
{
    // Reduces a full row match to the summary the many-texts walk returns: the count and the first
    // entry, or -1 when there is none.
    return described(TextMatch{m.Rule, int(m.Entries.size()), m.Entries.value(0, -1), m.OnlyNames});
}

} // namespace

// Checks the matching functions against fixed tables and against plainMatch on random data, then
// checks the replacement each rule builds.
class TestPackMatching : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void rules_data();
    void rules();
    void plainRulesOnRandomCandidates();
    void replacement_data();
    void replacement();
};

// An empty shown list stands for all entries (see rules()). Expected entries are indices into the
// candidate list.
void TestPackMatching::rules_data()
{
    QTest::addColumn<QList<Candidate>>("candidates");
    QTest::addColumn<QList<int>>("shown");
    QTest::addColumn<QString>("original");
    QTest::addColumn<int>("rule");
    QTest::addColumn<QList<int>>("entries");
    QTest::addColumn<bool>("onlyNames");

    const auto text = StringKind::Text;
    const auto name = StringKind::Name;
    const QList<int> all;
    // ' Go' matches only after trimming, so the exact rule-1 hit on entry 1 decides and entry 0 is
    // not listed.
    QTest::newRow("exact beats trimmed")
        << QList<Candidate>{{QStringLiteral(" Go"), text}, {QStringLiteral("Go"), text}} << all
        << QStringLiteral("Go") << 1 << QList<int>{1} << false;
    // A tab counts as a blank. '\tGo' needs only its start trimmed (rule 2), which is tried before
    // 'Go ' needs its end trimmed (rule 3).
    QTest::newRow("start trimmed beats end trimmed")
        << QList<Candidate>{{QStringLiteral("Go "), text}, {QStringLiteral("\tGo"), text}} << all
        << QStringLiteral("Go") << 2 << QList<int>{1} << false;
    QTest::newRow("end trimmed beats both")
        << QList<Candidate>{{QStringLiteral(" Go "), text}, {QStringLiteral("Go\n"), text}} << all
        << QStringLiteral("Go") << 3 << QList<int>{1} << false;
    QTest::newRow("both trimmed") << QList<Candidate>{{QStringLiteral(" \tGo  "), text}} << all
                                  << QStringLiteral("Go") << 4 << QList<int>{0} << false;
    // Unknown and Recipe count as matches just as Text does. The result follows the shown order 3,
    // 1, 0, so the entries come out as 3 then 0, and entry 2 is not shown at all.
    QTest::newRow("several, in the order shown")
        << QList<Candidate>{{QStringLiteral("Go"), text},
                            {QStringLiteral("Stop"), text},
                            {QStringLiteral("Go"), StringKind::Unknown},
                            {QStringLiteral("Go"), StringKind::Recipe}}
        << QList<int>{3, 1, 0} << QStringLiteral("Go") << 1 << QList<int>{3, 0} << false;
    // Entry 0 is an exact match but is not shown, so the shown entry 1 decides by rule 2.
    QTest::newRow("a string not shown is no candidate")
        << QList<Candidate>{{QStringLiteral("Go"), text}, {QStringLiteral(" Go"), text}} << QList<int>{1}
        << QStringLiteral("Go") << 2 << QList<int>{1} << false;
    // ' Go' as a name matches by rule 2, but names are never entries. So nothing matches, Rule is
    // 0 and OnlyNames is true.
    QTest::newRow("only a name") << QList<Candidate>{{QStringLiteral(" Go"), name},
                                                     {QStringLiteral("Gone"), text}}
                                 << all << QStringLiteral("Go") << 0 << QList<int>{} << true;
    // The exact name hit at rule 1 does not decide. The search goes on until the Shared entry
    // decides by rule 3, and OnlyNames stays false.
    QTest::newRow("a name beside a text")
        << QList<Candidate>{{QStringLiteral("Go"), name}, {QStringLiteral("Go "), StringKind::Shared}} << all
        << QStringLiteral("Go") << 3 << QList<int>{1} << false;
    // Stray entries neither match nor count as names, so OnlyNames stays false.
    QTest::newRow("stray bytes are never matched")
        << QList<Candidate>{{QStringLiteral("Go"), StringKind::Stray}} << all << QStringLiteral("Go") << 0
        << QList<int>{} << false;
    // Trimming the leading blanks from '  ' or '\t' leaves the empty text. So rule 2 decides, and
    // both entries match the empty original.
    QTest::newRow("blanks only match the empty text by the start rule")
        << QList<Candidate>{{QStringLiteral("  "), text}, {QStringLiteral("\t"), text}} << all << QString()
        << 2 << QList<int>{0, 1} << false;
    // Comparison is case-sensitive, so 'go' never matches 'Go'.
    QTest::newRow("nothing") << QList<Candidate>{{QStringLiteral("go"), text}} << all << QStringLiteral("Go")
                             << 0 << QList<int>{} << false;
}

void TestPackMatching::rules()
{
    QFETCH(QList<Candidate>, candidates);
    QFETCH(QList<int>, shown);
    QFETCH(QString, original);
    QFETCH(int, rule);
    QFETCH(QList<int>, entries);
    QFETCH(bool, onlyNames);

    const QList<StringEntry> strings = entriesOf(candidates);
    if (shown.isEmpty())
        shown = allOf(strings);
    // The single-text result is checked in full: the rule, every entry in order, and the names
    // flag.
    const RowMatch one = MatchLanguageText(original, strings, shown);
    QCOMPARE(one.Rule, rule);
    QCOMPARE(one.Entries, entries);
    QCOMPARE(one.OnlyNames, onlyNames);

    // Among other texts, and twice: each row is matched as if alone.
    const QList<TextMatch> many = MatchLanguageTexts(
        {QStringLiteral("Stop"), original, QStringLiteral("Go "), original}, strings, shown);
    // There is one result per original, in order. Rows 1 and 3 hold the same text and must equal
    // the single result, whatever the other rows hold.
    QCOMPARE(many.size(), 4);
    for (const int row : {1, 3}) {
        QCOMPARE(many[row].Rule, rule);
        QCOMPARE(many[row].Count, int(entries.size()));
        QCOMPARE(many[row].First, entries.value(0, -1));
        QCOMPARE(many[row].OnlyNames, onlyNames);
    }
}

// The fixed seed 19 makes all 400 rounds repeatable. Each round builds 0 to 11 candidates of
// random kinds, shows each with chance 4 in 5, and matches 1 to 6 random originals.
void TestPackMatching::plainRulesOnRandomCandidates()
{
    // The empty core lets an original or a candidate consist of blanks only, or be empty.
    const QStringList cores = {QStringLiteral("Go"), QStringLiteral("开始"), QStringLiteral("a b"),
                               QString()};
    // The two empty entries make an untouched end twice as likely as each other choice.
    const QStringList blanks = {QString(), QString(), QStringLiteral(" "), QStringLiteral("\t "),
                                QStringLiteral("\n")};
    const QList<StringKind> kinds = {StringKind::Text,  StringKind::Name,    StringKind::Shared,
                                     StringKind::Stray, StringKind::Unknown, StringKind::Recipe};
    QRandomGenerator rng(19);
    auto pick = [&rng](const auto &list) { return list[rng.bounded(qsizetype(list.size()))]; };
    // Counts rows by the rule that decided them, with index 0 for no match; all five counts must
    // end up positive.
    int decided[5] = {0, 0, 0, 0, 0};
    for (int round = 0; round < 400; ++round) {
        QList<Candidate> candidates;
        for (int i = int(rng.bounded(12)); i > 0; --i)
            candidates.append({pick(blanks) + pick(cores) + pick(blanks), pick(kinds)});
        const QList<StringEntry> strings = entriesOf(candidates);
        QList<int> shown;
        for (int i = 0; i < strings.size(); ++i) {
            if (rng.bounded(5) != 0)
                shown.append(i);
        }
        QStringList originals;
        for (int i = 1 + int(rng.bounded(6)); i > 0; --i)
            originals.append(pick(blanks) + pick(cores) + pick(blanks));

        const QList<TextMatch> many = MatchLanguageTexts(originals, strings, shown);
        QCOMPARE(many.size(), originals.size());
        for (int row = 0; row < originals.size(); ++row) {
            const RowMatch plain = plainMatch(originals[row], strings, shown);
            const RowMatch one = MatchLanguageText(originals[row], strings, shown);
            // The single-text call must equal the reference entry for entry. The batch call is
            // compared through the summary, since it reports only the count and the first entry.
            QCOMPARE(one.Entries, plain.Entries);
            QCOMPARE(described(one), described(plain));
            QCOMPARE(described(many[row]), described(plain));
            ++decided[many[row].Rule];
        }
    }
    // Every rule decided somewhere, so the comparison covered each.
    for (const int count : decided)
        QVERIFY(count > 0);
}

// ReplacementFor rebuilds the candidate's shape around the translation, according to the rule that
// matched.
void TestPackMatching::replacement_data()
{
    QTest::addColumn<int>("rule");
    QTest::addColumn<QString>("candidate");
    QTest::addColumn<QString>("expected");

    // Rule 1 returns the translation bare and ignores the candidate's blanks.
    QTest::newRow("exact") << 1 << QStringLiteral(" Go\t") << QStringLiteral("走");
    // Rules 2 and 3 give back each trimmed blank as one space: two leading blanks become two
    // spaces.
    QTest::newRow("start blanks come back as spaces")
        << 2 << QStringLiteral("\t\nGo") << QStringLiteral("  走");
    QTest::newRow("end blanks come back as spaces") << 3 << QStringLiteral("Go\t") << QStringLiteral("走 ");
    // Rule 4 puts a single space at each end, however many blanks were trimmed there.
    QTest::newRow("both ends, one space each") << 4 << QStringLiteral("  Go\t\t") << QStringLiteral(" 走 ");
}

void TestPackMatching::replacement()
{
    QFETCH(int, rule);
    QFETCH(QString, candidate);
    QFETCH(QString, expected);
    QCOMPARE(ReplacementFor(rule, candidate, QStringLiteral("走")), expected);
}

QTEST_GUILESS_MAIN(TestPackMatching)
#include "tst_pack_matching.moc"
