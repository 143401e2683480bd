// The one-pass apply of all rows against the row-by-row algorithm it stands for: on random classes and
// random sections both must leave the same class, entries, markers, log, status line and selections.
// Half the classes are well-formed, so their strings have kinds: shared strings are split, names never
// take a text, recipes keep their marks.

#include "ClassBuilder.h"
#include "RecordingPort.h"
#include "TestSupport.h"
#include "langpack/LanguagePack.h"
#include "session/ClassSession.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace orvane;
using namespace orvane::test;

namespace
{

// A small alphabet, so that texts repeat, differ only by blanks at their ends, hold CJK, or hold what
// a translation must keep (so that applied rows are logged as differing too).
const QStringList kCores = {QStringLiteral("Start"), QStringLiteral("Go"),          QStringLiteral("开始"),
                            QStringLiteral("a b"),   QStringLiteral("Iron\tSword"), QStringLiteral("x"),
                            QStringLiteral("Ok"),    QStringLiteral("铁剑"),        QStringLiteral("%s left"),
                            QStringLiteral("§aGo"),  QStringLiteral("{0} ok")};
// The empty string appears three times, so about three picks in eight add no padding; every other
// entry is a run of characters at or below 0x20, which is exactly what leading() and trailing()
// count.
const QStringList kBlanks = {QString(),
                             QString(),
                             QString(),
                             QStringLiteral(" "),
                             QStringLiteral("  "),
                             QStringLiteral("\t"),
                             QStringLiteral(" \t"),
                             QStringLiteral("\n ")};
// Originals that original() falls back to: "start" differs from "Start" only in letter case,
// "Start Go" is two cores joined by one blank as classText() can build, and the empty string is an
// original too.
const QStringList kAbsent = {QStringLiteral("Absent"), QStringLiteral("start"), QStringLiteral("Start Go"),
                             QString()};
// Translations that pair with the cores: an empty one, one with a trailing blank, one with leading
// blanks, one holding U+0001 (the character makeKindedClass puts into recipes), and ones holding
// "%s" or "§a" like the cores that carry them.
const QStringList kTranslations = {QString(),
                                   QStringLiteral("开始"),
                                   QStringLiteral("走"),
                                   QStringLiteral("好 "),
                                   QStringLiteral("  铁剑"),
                                   QStringLiteral("Begin"),
                                   QStringLiteral("第\u0001个"),
                                   QStringLiteral("剩%s"),
                                   QStringLiteral("§a走")};

// Counts characters with code 0x20 or below at the start, so tabs and newlines count as blanks;
// "\n Go" gives 2, and an all-blank string gives its whole size.
qsizetype leading(const QString &s)
{
    qsizetype n = 0;
    while (n < s.size() && s[n].unicode() <= 0x20)
        ++n;
    return n;
}

// The same count taken from the end; for an all-blank string it returns the size, so left(size -
// n) leaves the empty string.
qsizetype trailing(const QString &s)
{
    qsizetype n = 0;
    while (n < s.size() && s[s.size() - 1 - n].unicode() <= 0x20)
        ++n;
    return n;
}

// All the randomness of one seed: the same seed rebuilds the same class, rows and earlier
// replacements, provided the calls come in the same order, since each one draws from the one
// generator.
class Case
{
  public:
    explicit Case(quint32 seed) : rng_(seed) {}

    // The list must not be empty; the index is drawn uniformly over its size.
    template <typename T> const T &pick(const QList<T> &list)
    {
        return list[rng_.bounded(qsizetype(list.size()))];
    }
    // True when a draw in 0..99 is below percent, so chance(4) is true for draws 0 to 3.
    bool chance(int percent) { return int(rng_.bounded(100)) < percent; }
    // A value in [0, n); callers guard against entryCount being zero before drawing with it.
    int below(int n) { return int(rng_.bounded(n)); }

    // About 4% of strings are blanks only; the rest are one core, or two joined by a blank one
    // time in five, with random padding on each side.
    QString classText()
    {
        if (chance(4))
            return pick(kBlanks) + QStringLiteral("  "); // blanks only
        QString core = pick(kCores);
        if (chance(20))
            core += u' ' + pick(kCores);
        return pick(kBlanks) + core + pick(kBlanks);
    }

    // kind 0 (one time in ten), or a class with no texts, gives a text from kAbsent; 1 strips
    // leading blanks, 2 trailing, 3 both, 4 gives any core, which may or may not be in the class,
    // and 5 to 9 give the text unchanged. For t = " \tGo\n ", kind 1 gives "Go\n ", kind 2 " \tGo"
    // and kind 3 "Go".
    QString original(const QStringList &texts)
    {
        const int kind = below(10);
        if (texts.isEmpty() || kind == 0)
            return pick(kAbsent);
        const QString t = pick(texts);
        switch (kind) {
        case 1:
            return t.mid(leading(t));
        case 2:
            return t.left(t.size() - trailing(t));
        // The braces scope `left` to this case label.
        case 3: {
            const QString left = t.mid(leading(t));
            return left.left(left.size() - trailing(left));
        }
        case 4:
            return pick(kCores);
        default:
            return t;
        }
    }

    // The huge text comes only on seeds that allow it, on 5% of calls there; otherwise 5% are 90
    // to 129 copies of one CJK character, 3 UTF-8 bytes each, so 270 to 387 bytes; the rest come
    // from kTranslations.
    QString translation(bool allowHuge)
    {
        if (allowHuge && chance(5))
            return QString(21846, u'长'); // 65,538 bytes: refused
        if (chance(5))
            return QString(90 + below(40), u'译'); // more than 255 bytes
        return pick(kTranslations);
    }

  private:
    QRandomGenerator rng_;
};

// A well-formed class of these texts, each a String (text), a String and a method name (shared), a
// method name (name) or nothing (unused); now and then with concatenation recipes, whose texts are
// added to `texts`.
QByteArray makeKindedClass(Case &c, QStringList &texts)
{
    // Every text gets its own UTF-8 constant; use 0 or 1 makes it a String only (text), 2 a String
    // and a method name (shared), 3 a method name only (name), and 4 leaves it unused.
    ClassBuilder b;
    const int descriptor = b.utf8("()V");
    for (const QString &t : std::as_const(texts)) {
        const int index = b.utf8(t.toUtf8());
        const int use = c.below(5);
        if (use <= 2)
            b.string(index);
        if (use == 2 || use == 3)
            b.method(index, descriptor);
    }
    // Four classes in ten that have texts get 1 to 3 recipes: each bootstrap entry points at a
    // kind 6 (static) method handle for makeConcatWithConstants and takes one argument, the
    // recipe's String.
    if (!texts.isEmpty() && c.chance(40)) {
        const int factory = b.methodref(b.classNamed("java/lang/invoke/StringConcatFactory"),
                                        b.nameAndType(b.utf8("makeConcatWithConstants"), descriptor));
        const int handle = b.methodHandle(6, factory);
        QByteArray bootstraps;
        const int recipes = 1 + c.below(3);
        for (int r = 0; r < recipes; ++r) {
            // A recipe is a trimmed text, U+0001, then a blank half the time; appending it to
            // `texts` lets original() pick recipes as row originals.
            const QString recipe =
                c.pick(texts).trimmed() + QChar(1) + (c.chance(50) ? QStringLiteral(" ") : QString());
            bootstraps += u2(handle) + u2(1) + u2(b.string(b.utf8(recipe.toUtf8())));
            texts.append(recipe);
        }
        // The attribute body begins with the number of bootstrap entries as a u2.
        b.classAttribute(b.attribute("BootstrapMethods", u2(recipes) + bootstraps));
    }
    return b.build();
}

// One program run: a session, its pack and the selections the window was asked for.
struct Side {
    // Declaration order is construction order: the session needs the port, and the pack needs
    // both.
    RecordingPort port;
    ClassSession session{port};
    LanguagePack pack{session, port};
    // Selections stay -1 until a selection signal fires, so two runs that request none compare
    // equal.
    int classRow = -1;
    int textRow = -1;

    Side()
    {
        // The session and the pack are the context objects, so each connection ends with its
        // object.
        QObject::connect(&session, &ClassSession::rowSelectionRequested, &session,
                         [this](int r) { classRow = r; });
        QObject::connect(&pack, &LanguagePack::textRowSelectionRequested, &pack,
                         [this](int r) { textRow = r; });
    }
};

// The first difference between the two runs, or the empty text.
QString difference(const Side &fast, const Side &direct)
{
    // Checks run in a fixed order and the first mismatch is returned, so a class-byte difference
    // hides any later ones.
    const ClassSession &a = fast.session;
    const ClassSession &b = direct.session;
    if (a.ClassHexText.bytes() != b.ClassHexText.bytes())
        return QStringLiteral("class bytes differ");
    if (a.StringEntries.size() != b.StringEntries.size())
        return QStringLiteral("entry count");
    for (int i = 0; i < a.StringEntries.size(); ++i) {
        const StringEntry &x = a.StringEntries[i];
        const StringEntry &y = b.StringEntries[i];
        if (x.Text != y.Text || x.Kind != y.Kind || x.Replacement != y.Replacement ||
            x.Replaced != y.Replaced || x.Length != y.Length || x.Position != y.Position ||
            x.OpenedOffset != y.OpenedOffset || x.OpenedLength != y.OpenedLength)
            return QStringLiteral(
                       "entry %1: length %2/%3, position %4/%5, replacement [%6]/[%7], replaced %8/%9")
                .arg(i)
                .arg(x.Length)
                .arg(y.Length)
                .arg(x.Position)
                .arg(y.Position)
                .arg(x.Replacement.left(20), y.Replacement.left(20))
                .arg(x.Replaced)
                .arg(y.Replaced);
    }
    if (a.HexLengthBefore != b.HexLengthBefore || a.HexLengthAfter != b.HexLengthAfter)
        return QStringLiteral("splice lengths %1,%2 / %3,%4")
            .arg(a.HexLengthBefore)
            .arg(a.HexLengthAfter)
            .arg(b.HexLengthBefore)
            .arg(b.HexLengthAfter);
    if (a.DataModified != b.DataModified)
        return QStringLiteral("DataModified");
    if (a.ShownRows != b.ShownRows)
        return QStringLiteral("shown rows");
    // Indexing direct by fast's row count is sound because both sides were given the same rows.
    for (int r = 0; r < fast.pack.LanguageTextRows.size(); ++r) {
        if (fast.pack.LanguageTextRows[r].Marker != direct.pack.LanguageTextRows[r].Marker)
            return QStringLiteral("marker of row %1: %2 / %3")
                .arg(r)
                .arg(fast.pack.LanguageTextRows[r].Marker, direct.pack.LanguageTextRows[r].Marker);
    }
    if (fast.port.log != direct.port.log)
        return QStringLiteral("log:\n  ") + fast.port.log.join(QStringLiteral("\n  ")) +
               QStringLiteral("\n/\n  ") + direct.port.log.join(QStringLiteral("\n  "));
    if (fast.port.status() != direct.port.status())
        return QStringLiteral("status [%1] / [%2]")
            .arg(fast.port.status().left(60), direct.port.status().left(60));
    if (fast.classRow != direct.classRow)
        return QStringLiteral("class row %1 / %2").arg(fast.classRow).arg(direct.classRow);
    if (fast.textRow != direct.textRow)
        return QStringLiteral("text row %1 / %2").arg(fast.textRow).arg(direct.textRow);
    return {};
}

} // namespace

class TestApplyDifferential : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void oneIndexedPassEqualsRowByRow_data();
    void oneIndexedPassEqualsRowByRow();
};

// Four batches in two modes make eight rows of 50 seeds each, none overlapping: batch 0 runs
// 1000–1049 and 1050–1099 (replaced only), batch 3 runs 1300–1349 and 1350–1399.
void TestApplyDifferential::oneIndexedPassEqualsRowByRow_data()
{
    QTest::addColumn<quint32>("firstSeed");
    QTest::addColumn<bool>("replacedOnly");
    for (quint32 batch = 0; batch < 4; ++batch) {
        for (const bool replacedOnly : {false, true}) {
            const quint32 first = 1000 + batch * 100 + (replacedOnly ? 50 : 0);
            QTest::addRow("seeds %u-%u%s", first, first + 49, replacedOnly ? " replaced only" : "")
                << first << replacedOnly;
        }
    }
}

void TestApplyDifferential::oneIndexedPassEqualsRowByRow()
{
    QFETCH(quint32, firstSeed);
    QFETCH(bool, replacedOnly);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    int differingLogged = 0; // log lines of applied rows that differ from their strings
    for (quint32 seed = firstSeed; seed < firstSeed + 50; ++seed) {
        Case c(seed);

        QStringList texts;
        // Zero strings can be drawn, giving a class with no strings, whose rows then only take
        // kAbsent originals.
        const int stringCount = c.below(40);
        for (int i = 0; i < stringCount; ++i)
            texts.append(c.classText());
        QByteArray bytes;
        // Half the seeds build a class with kinded strings; the rest build plain constants.
        const bool kinded = c.chance(50);
        if (kinded) {
            bytes = makeKindedClass(c, texts);
        } else {
            QList<QByteArray> constants;
            for (const QString &t : std::as_const(texts))
                constants.append(t.toUtf8());
            bytes = makeClassBytes(constants);
            // Now and then the file ends inside its last string.
            if (!constants.isEmpty() && constants.last().size() > 2 && c.chance(12))
                bytes.chop(4 + 1 + c.below(int(constants.last().size()) - 1));
        }
        const QString path = dir.filePath(QStringLiteral("R%1.class").arg(seed));
        QVERIFY(writeFile(path, bytes));

        // Only 8% of seeds may produce the huge translation, and earlier replacements never do.
        const bool allowHuge = c.chance(8);
        QList<LanguageTextRow> rows;
        const int rowCount = 1 + c.below(30);
        for (int i = 0; i < rowCount; ++i)
            rows.append({QStringLiteral("－"), c.original(texts), c.translation(allowHuge)});

        // Earlier replacements, the same on both sides, so that rows also replace strings again and
        // the replaced-only view has rows to show.
        QList<std::pair<int, QString>> earlier;
        Side fast, direct;
        // Both sides must load the file, including a truncated one.
        QCOMPARE(fast.session.OpenClassFile(path), OpenOutcome::Loaded);
        QCOMPARE(direct.session.OpenClassFile(path), OpenOutcome::Loaded);
        const int entryCount = int(fast.session.StringEntries.size());
        for (const StringEntry &e : std::as_const(fast.session.StringEntries))
            QCOMPARE(e.Kind == StringKind::Unknown, !kinded);
        // Zero to three earlier replacements, drawn once and applied identically to both sides.
        for (int k = entryCount ? c.below(4) : 0; k > 0; --k)
            earlier.append({c.below(entryCount), c.translation(false)});
        // Both sides take the same steps in the same order: replacements, then the view mode, then
        // the rows.
        for (Side *side : {&fast, &direct}) {
            for (const auto &[entry, text] : std::as_const(earlier))
                (void)side->session.ReplaceEntry(entry, text); // refused ones stay as they are, on both sides
            if (replacedOnly)
                side->session.ReplacedOnlyCommand(true);
            side->pack.LanguageTextRows = rows;
            side->pack.LanguageTextSection = QStringLiteral("R%1.class").arg(seed);
            side->pack.LanguageTextMatched = true;
        }

        // The fast side applies everything in one call; the direct side applies row by row in
        // order, and localised counts the rows that report true.
        const ApplyCounts counts = fast.pack.ApplyAllRows();
        int localised = 0;
        for (int r = 0; r < rows.size(); ++r)
            localised += direct.pack.ApplyLanguageRow(r, true) ? 1 : 0;

        const QString diff = difference(fast, direct);
        QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("seed %1: ").arg(seed) + diff));
        QCOMPARE(counts.Rows, int(rows.size()));
        QCOMPARE(counts.Localised, localised);
        // Only the fast log is counted, since the logs were already compared as equal.
        differingLogged +=
            int(std::count_if(fast.port.log.begin(), fast.port.log.end(), [](const QString &line) {
                return line.contains(QStringLiteral("译文与原文不一致"));
            }));
    }
    // Across the 50 seeds at least one applied row must have been logged as differing, so the test
    // really reaches that path.
    QVERIFY(differingLogged > 0);
}

QTEST_GUILESS_MAIN(TestApplyDifferential)
#include "tst_apply_differential.moc"
