// The language pack: the four matching rules, the two apply commands, importing a pack, choosing and
// matching its sections, clearing it, and saving the class's replacements as a pack section.

#include "BadFiles.h"
#include "RecordingPort.h"
#include "TestSupport.h"
#include "langpack/IniFile.h"
#include "langpack/LanguagePack.h"
#include "session/ClassSession.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

using namespace orvane;
using namespace orvane::test;

namespace
{

// The status every refused apply command leaves, in any of the refusals below; the tests compare
// it whole, so its wording and this constant must change together.
const QString kRefused =
    QStringLiteral("Class或语言包文件未打开 或 语言文本与Class文件未匹配 或 汉化文本内容为空");

// Builds a language-text row with the marker a fresh import shows, "－"; the braces fill marker,
// original and translation in that order, so a test starts from rows nothing was applied to yet.
LanguageTextRow row(const QString &original, const QString &translation)
{
    return {QStringLiteral("－"), original, translation};
}

// One program: a class session, the pack on top of it, and what the window was asked to select.
struct Desk {
    // Every file a test writes goes under this folder, and QTemporaryDir removes the folder with
    // the Desk, so no test sees another's files.
    QTemporaryDir dir;
    // Members are built in the order they are declared, and session and pack both take this port
    // by reference, so the port must stay declared before them.
    RecordingPort port;
    // The session must come before the pack, which is built on it; being declared later, the pack
    // is also destroyed first.
    ClassSession session{port};
    LanguagePack pack{session, port};
    // Each of these three stays -1 while the signal never came, which is how the refusal tests
    // show that nothing was selected.
    int classRow = -1;   // last rowSelectionRequested
    int textRow = -1;    // last textRowSelectionRequested
    int sectionRow = -1; // last sectionRowSelectionRequested
    // Counts of signals, so a test can tell how often an import, a clear or the clearing of the
    // mod list took place.
    int modListClears = 0;
    int imports = 0;
    int clears = 0;

    Desk()
    {
        // The emitter itself is the context object, so each connection ends with the session or
        // the pack it listens to.
        QObject::connect(&session, &ClassSession::rowSelectionRequested, &session,
                         [this](int r) { classRow = r; });
        QObject::connect(&pack, &LanguagePack::textRowSelectionRequested, &pack,
                         [this](int r) { textRow = r; });
        QObject::connect(&pack, &LanguagePack::sectionRowSelectionRequested, &pack,
                         [this](int r) { sectionRow = r; });
        QObject::connect(&pack, &LanguagePack::modListCleared, &pack, [this] { ++modListClears; });
        QObject::connect(&pack, &LanguagePack::packImported, &pack, [this] { ++imports; });
        QObject::connect(&pack, &LanguagePack::packCleared, &pack, [this] { ++clears; });
    }

    // Only names a file under the temporary folder; nothing is created.
    QString path(const QString &name) const { return dir.filePath(name); }

    QString put(const QString &name, const QByteArray &bytes)
    {
        const QString p = path(name);
        // The parent folders are made first, so names such as "other/X.class" or "plain/p.ini" can
        // be written.
        QDir().mkpath(QFileInfo(p).absolutePath());
        // A failed write is only warned of and the path is still returned, so the test fails later
        // where it reads the file.
        if (!writeFile(p, bytes))
            qWarning("cannot write %s", qPrintable(p));
        return p;
    }

    // Writes a class of these texts as `name` and opens it.
    bool open(const QString &name, const QStringList &texts)
    {
        // True only for OpenOutcome::Loaded; a class built from an empty list still loads, which
        // the tests of a class without strings rely on.
        return session.OpenClassFile(put(name, makeClassBytes(utf8(texts)))) == OpenOutcome::Loaded;
    }

    // Shows rows as a matched section, as an import with the class loaded would.
    void show(const QString &section, const QList<LanguageTextRow> &rows)
    {
        // Sets the three fields an import would set, with no pack file behind them, so the apply
        // commands can be tried on chosen rows; matched is set true so they accept the rows.
        pack.LanguageTextRows = rows;
        pack.LanguageTextSection = section;
        pack.LanguageTextMatched = true;
    }

    // The marker of each row on show, in row order, for comparing whole columns at once.
    QStringList markers() const
    {
        QStringList out;
        for (const LanguageTextRow &r : pack.LanguageTextRows)
            out.append(r.Marker);
        return out;
    }

    // The original text of each row on show, in row order.
    QStringList originals() const
    {
        QStringList out;
        for (const LanguageTextRow &r : pack.LanguageTextRows)
            out.append(r.Original);
        return out;
    }

    // The translation of each row on show, in row order; an empty string is a key without a value.
    QStringList translations() const
    {
        QStringList out;
        for (const LanguageTextRow &r : pack.LanguageTextRows)
            out.append(r.Translation);
        return out;
    }
};

// Each value breaks one precondition of the apply commands for preconditions(); the others are
// left met, so each case shows that this one alone makes the command refuse.
enum class Spoil {
    NoSelectedRow,
    SelectedPastTheEnd,
    EmptySelectedTranslation,
    NotMatched,
    NoRows,
    NoStrings,
    NoClass
};

// Each way saving a pack ends without a file: nothing to save, or a save dialog that returns no
// path.
enum class SaveRefusal { NoClass, NoStrings, NothingReplaced, ReplacementUndone, DialogCancelled };

} // namespace

// QTest::addColumn and QFETCH carry these types only once they are declared as metatypes; Answer
// is named with its namespace because the macro stands outside it.
Q_DECLARE_METATYPE(Spoil)
Q_DECLARE_METATYPE(SaveRefusal)
Q_DECLARE_METATYPE(orvane::Answer)

class TestLanguagePack : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    // Each _data slot fills the table that its namesake reads with QFETCH, and QTest runs the test
    // once for each newRow.
    void matchingRules_data();
    void matchingRules();
    void preconditions_data();
    void preconditions();
    void allRowsMarksLogsAndReports();
    void appliedRowsThatDifferAreLogged();
    void replacedOnlyViewLimitsTheCandidates();
    void applyingTwiceChangesNothingMore_data();
    void applyingTwiceChangesNothingMore();
    void replacementSizeLimit_data();
    void replacementSizeLimit();

    // The tests from here on cover reading a pack, choosing its sections, matching them to the
    // loaded class and clearing them.
    void importListsClassSections_data();
    void importListsClassSections();
    void importWithoutClassSectionsKeepsTheRows_data();
    void importWithoutClassSectionsKeepsTheRows();
    void importEncodings_data();
    void importEncodings();
    void selectingASection_data();
    void selectingASection();
    void matchingFollowsEveryOpen();
    void packIsReadAgainWhenChangedOnDisk();
    void importOfAPackThatCannotBeRead_data();
    void importOfAPackThatCannotBeRead();
    void packThatCannotBeReadAgain();
    void importTellsOfMixedEncoding_data();
    void importTellsOfMixedEncoding();
    void mixedEncodingIsToldWhenThePackIsReadAgain();
    void clearing_data();
    void clearing();

    // The last group saves the class's replacements as a pack section and reads such a pack back.
    void saveRefusals_data();
    void saveRefusals();
    void saveNewPack();
    void saveIntoExistingPack();
    void saveOverwriteAnsweredNo();
    void savingTwiceEqualsSavingOnce();
    void saveFailureNamesTheFile();
    void savedPackAppliesTheSameReplacements();
};

// ---- the matching rules ----

void TestLanguagePack::matchingRules_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("original");
    // The rule that decided the match, 1 to 4; 0 means no string of the class matched at all.
    QTest::addColumn<int>("rule");
    // "√" for one string found and replaced, "×" for none, or the number of strings when several
    // matched under the deciding rule.
    QTest::addColumn<QString>("marker");
    // Compared with a class built from these strings, so the whole file is checked, not just one
    // entry.
    QTest::addColumn<QStringList>("after"); // the class's strings afterwards
    QTest::addColumn<QString>("logLine");

    const QString start = QStringLiteral("Start");
    auto list = [](std::initializer_list<const char16_t *> texts) {
        QStringList out;
        for (const char16_t *t : texts)
            out.append(QString::fromUtf16(t));
        return out;
    };

    // An exact match replaces the string as it is and logs nothing.
    QTest::newRow("exact") << list({u"Start"}) << start << 1 << QStringLiteral("√") << list({u"开始"})
                           << QString();
    // Leading blanks are matched by rule 2; two spaces come back as the same two spaces, so
    // nothing differs and nothing is logged.
    QTest::newRow("two spaces before: rule 2 keeps two spaces")
        << list({u"  Start"}) << start << 2 << QStringLiteral("√") << list({u"  开始"}) << QString();
    // A trailing tab is matched by rule 3 and comes back as one space; the blanks differ, so the
    // row is applied and the difference logged.
    QTest::newRow("tab after: rule 3 gives one space")
        << list({u"Start\t"}) << start << 3 << QStringLiteral("√") << list({u"开始 "})
        << QStringLiteral(
               "【X.class】译文与原文不一致 Start：首尾空白不一致：原文结尾有1个制表符，译文有1个空格");
    // Blanks on both sides are rule 4, and one space is put on each side: the end had two spaces
    // and got one, so the end is logged.
    QTest::newRow("blanks both sides: rule 4 gives one space each side")
        << list({u" Start  "}) << start << 4 << QStringLiteral("√") << list({u" 开始 "})
        << QStringLiteral(
               "【X.class】译文与原文不一致 Start：首尾空白不一致：原文结尾有2个空格，译文有1个空格");
    // A tab and a newline count as blanks for rule 2 and come back as two spaces, one for each
    // blank, logged by kind.
    QTest::newRow("control blanks come back as spaces")
        << list({u"\t\nStart"}) << start << 2 << QStringLiteral("√") << list({u"  开始"})
        << QStringLiteral(
               "【X.class】译文与原文不一致 Start：首尾空白不一致：原文开头有1个制表符、1个换行符，"
               "译文有2个空格");
    // U+3000 is not a blank here, otherwise the first text would match by rule 2 and win; it stays
    // as it was, and the second text is matched by rule 4, whose start had two spaces and got one
    // while its one trailing space is kept, so only the start is logged.
    QTest::newRow("CJK text with blanks both sides")
        << list({u"\u3000开始游戏", u"  开始游戏 "}) << QStringLiteral("开始游戏") << 4 << QStringLiteral("√")
        << list({u"\u3000开始游戏", u" 开始 "})
        << QStringLiteral(
               "【X.class】译文与原文不一致 开始游戏：首尾空白不一致：原文开头有2个空格，译文有1个空格");
    // Both texts match, but the lowest rule that finds anything decides: the exact text is
    // replaced and " Start" is left.
    QTest::newRow("exact beats trimmed") << list({u" Start", u"Start"}) << start << 1 << QStringLiteral("√")
                                         << list({u" Start", u"开始"}) << QString();
    // Leading blanks, rule 2, win over trailing blanks, rule 3.
    QTest::newRow("rule 2 beats rule 3") << list({u"Start ", u" Start"}) << start << 2 << QStringLiteral("√")
                                         << list({u"Start ", u" 开始"}) << QString();
    // A trailing blank alone, rule 3, wins over blanks on both sides, rule 4.
    QTest::newRow("rule 3 beats rule 4") << list({u" Start ", u"Start  "}) << start << 3
                                         << QStringLiteral("√") << list({u" Start ", u"开始  "}) << QString();
    // When the deciding rule finds several strings, the marker is their count, nothing is replaced
    // and the places are logged; the single space of the first text makes no difference to rule 2.
    QTest::newRow("one and two spaces before: rule 2 finds two")
        << list({u" Start", u"  Start"}) << start << 2 << QStringLiteral("2") << list({u" Start", u"  Start"})
        << QStringLiteral("【X.class】有2处 Start");
    // Three exact matches with another string between them give "3", and all four strings stay.
    QTest::newRow("three exact") << list({u"Start", u"Menu", u"Start", u"Start"}) << start << 1
                                 << QStringLiteral("3") << list({u"Start", u"Menu", u"Start", u"Start"})
                                 << QStringLiteral("【X.class】有3处 Start");
    // Two strings that both need rule 4 give "2", however their blanks differ.
    QTest::newRow("two by rule 4") << list({u" Start ", u"\tStart\t"}) << start << 4 << QStringLiteral("2")
                                   << list({u" Start ", u"\tStart\t"})
                                   << QStringLiteral("【X.class】有2处 Start");
    // Letter case must match: "start" is not "Start", so the rule is 0 and the marker "×".
    QTest::newRow("letter case counts") << list({u"start"}) << start << 0 << QStringLiteral("×")
                                        << list({u"start"}) << QStringLiteral("【X.class】未找到 Start");
    // The blanks of the language text itself are not trimmed, so " Start" finds nothing; the log
    // line shows two spaces, one from the message and one from the original.
    QTest::newRow("blanks of the language text stay")
        << list({u"Start"}) << QStringLiteral(" Start") << 0 << QStringLiteral("×") << list({u"Start"})
        << QStringLiteral("【X.class】未找到  Start");
    // U+00A0 is not a blank, so no rule strips it and nothing is found.
    QTest::newRow("no-break space is no blank")
        << list({u"\u00A0Start"}) << start << 0 << QStringLiteral("×") << list({u"\u00A0Start"})
        << QStringLiteral("【X.class】未找到 Start");
}

void TestLanguagePack::matchingRules()
{
    QFETCH(QStringList, texts);
    QFETCH(QString, original);
    QFETCH(int, rule);
    QFETCH(QString, marker);
    QFETCH(QStringList, after);
    QFETCH(QString, logLine);

    // Both commands are tried, each in a new Desk, so what one command changed cannot reach the
    // other.
    for (const bool allRows : {false, true}) {
        Desk d;
        QVERIFY(d.open(QStringLiteral("X.class"), texts));
        // The status after the open is kept, to show that a row that was not applied leaves it as
        // it was.
        const QString opened = d.port.status();
        d.show(QStringLiteral("X.class"), {row(original, QStringLiteral("开始"))});

        // MatchLanguageRow only looks: it gives the deciding rule and the entries it found without
        // changing the class.
        const RowMatch match = d.pack.MatchLanguageRow(original);
        QCOMPARE(match.Rule, rule);
        // Turns the marker into the count of entries: "×" is 0, "√" is 1, and otherwise the marker
        // is the count itself.
        QCOMPARE(match.Entries.size(), marker == u"×" ? 0 : marker == u"√" ? 1 : marker.toInt());

        // The argument is the selected language-text row; row 0 is the only row here.
        if (allRows)
            d.pack.ApplyAllCommand(0);
        else
            d.pack.ApplyRowCommand(0);

        QCOMPARE(d.markers(), QStringList{marker});
        QCOMPARE(d.session.ClassHexText.bytes(), makeClassBytes(utf8(after)));
        QCOMPARE(d.port.log, logLine.isEmpty() ? QStringList() : QStringList{logLine});
        if (marker == u"√") {
            const int entry = match.Entries.first();
            // The Replacement of the entry holds the text as written, with the blanks the rule put
            // around it.
            QCOMPARE(d.session.StringEntries[entry].Replacement, after[entry]);
            QCOMPARE(d.port.status(), QStringLiteral("【") + texts[entry] + QStringLiteral("】 替换为 【") +
                                          after[entry] + u'】');
            // With no filtered view the view row that shows an entry is the entry's own number.
            QCOMPARE(d.classRow, entry);
            // Only the all-rows command selects the language-text row, and only after an exact match.
            QCOMPARE(d.textRow, allRows && rule == 1 ? 0 : -1);
            QVERIFY(d.session.DataModified);
        } else {
            // A row that was not applied sets no status, selects no row and leaves the class
            // unmodified.
            QCOMPARE(d.port.status(), opened);
            QCOMPARE(d.classRow, -1);
            QCOMPARE(d.textRow, -1);
            QVERIFY(!d.session.DataModified);
        }
    }
}

// ---- the two commands ----

void TestLanguagePack::preconditions_data()
{
    // One case for each way of breaking a precondition; each runs for both commands.
    QTest::addColumn<Spoil>("spoil");
    QTest::newRow("no selected row") << Spoil::NoSelectedRow;
    QTest::newRow("selected row past the end") << Spoil::SelectedPastTheEnd;
    QTest::newRow("empty translation in the selected row") << Spoil::EmptySelectedTranslation;
    QTest::newRow("section not matched") << Spoil::NotMatched;
    QTest::newRow("no language-text rows") << Spoil::NoRows;
    QTest::newRow("class without strings") << Spoil::NoStrings;
    QTest::newRow("no class loaded") << Spoil::NoClass;
}

void TestLanguagePack::preconditions()
{
    QFETCH(Spoil, spoil);

    for (const bool allRows : {false, true}) {
        Desk d;
        // For NoClass nothing is opened; for NoStrings a class is opened with no strings, which
        // still loads.
        if (spoil != Spoil::NoClass) {
            QVERIFY(d.open(QStringLiteral("X.class"),
                           spoil == Spoil::NoStrings
                               ? QStringList()
                               : QStringList{QStringLiteral("Start"), QStringLiteral("Quit")}));
        }
        QList<LanguageTextRow> rows = {row(QStringLiteral("Start"), QStringLiteral("开始")),
                                       row(QStringLiteral("Quit"), QStringLiteral("退出"))};
        // Row 0 is the usual selection: it exists and has a translation.
        int selected = 0;
        switch (spoil) {
        case Spoil::NoSelectedRow:
            // -1 stands for no selected row.
            selected = -1;
            break;
        case Spoil::SelectedPastTheEnd:
            // 2 is one past the last of the two rows.
            selected = 2;
            break;
        case Spoil::EmptySelectedTranslation:
            // Every other row has a translation; the all-rows command refuses all the same.
            selected = 1;
            // In allRowsMarksLogsAndReports a row with an empty translation is applied when
            // another row is selected, so this refusal rests on the selected row alone.
            rows[1].Translation.clear();
            break;
        case Spoil::NoRows:
            // With no rows, the selected row 0 is past the end as well.
            rows.clear();
            break;
        default:
            break;
        }
        d.show(QStringLiteral("X.class"), rows);
        // Set after show, because show makes the section matched.
        if (spoil == Spoil::NotMatched)
            d.pack.LanguageTextMatched = false;
        // The class bytes and markers before the command, to show the refusal changed neither.
        const QByteArray before = d.session.ClassHexText.bytes();
        const QStringList markersBefore = d.markers();

        if (allRows)
            d.pack.ApplyAllCommand(selected);
        else
            d.pack.ApplyRowCommand(selected);

        // Every refusal leaves only the refusal status: no bytes, markers, log, modified flag or
        // selection changes.
        QCOMPARE(d.port.status(), kRefused);
        QCOMPARE(d.session.ClassHexText.bytes(), before);
        QCOMPARE(d.markers(), markersBefore);
        QVERIFY(d.port.log.isEmpty());
        QVERIFY(!d.session.DataModified);
        QCOMPARE(d.classRow, -1);
        QCOMPARE(d.textRow, -1);
    }
}

void TestLanguagePack::allRowsMarksLogsAndReports()
{
    Desk d;
    // Entries 0 to 4 in this order; the two "Dup" strings are entries 1 and 2.
    QVERIFY(d.open(QStringLiteral("X.class"),
                   {QStringLiteral("Start"), QStringLiteral("Dup"), QStringLiteral("Dup"),
                    QStringLiteral("  Quit"), QStringLiteral("Menu")}));
    // The rows are not in the class's order: "Menu" comes before "Quit", whose class string is
    // entry 3 while Menu's is entry 4.
    d.show(QStringLiteral("X.class"), {
                                          row(QStringLiteral("Start"), QStringLiteral("开始")),
                                          row(QStringLiteral("Missing"), QStringLiteral("缺")),
                                          row(QStringLiteral("Dup"), QStringLiteral("重")),
                                          row(QStringLiteral("Menu"), QString()),
                                          row(QStringLiteral("Quit"), QStringLiteral("退出")),
                                      });

    // Row 0 is selected and has a translation, so the command runs over every row.
    d.pack.ApplyAllCommand(0);

    // Start exact, Missing not found, Dup found twice, Menu applied although empty, Quit found by
    // rule 2.
    QCOMPARE(d.markers(), (QStringList{QStringLiteral("√"), QStringLiteral("×"), QStringLiteral("2"),
                                       QStringLiteral("√"), QStringLiteral("√")}));
    // Only the missing text and the duplicate are logged; rule 2 kept the two spaces of "  Quit",
    // so there is nothing to report for it.
    QCOMPARE(d.port.log, (QStringList{QStringLiteral("【X.class】未找到 Missing"),
                                      QStringLiteral("【X.class】有2处 Dup")}));
    // The empty translation empties the string in the class, and the string counts as replaced.
    QCOMPARE(d.session.ClassHexText.bytes(),
             makeClassBytes(utf8({QStringLiteral("开始"), QStringLiteral("Dup"), QStringLiteral("Dup"),
                                  QStringLiteral("  退出"), QString()})));
    // The string emptied by an empty translation has an empty Replacement, counts as replaced, and
    // its Length, in bytes, is 0.
    QCOMPARE(d.session.StringEntries[4].Replacement, QString());
    QVERIFY(d.session.StringEntries[4].Replaced);
    QCOMPARE(d.session.StringEntries[4].Length, 0);
    // Neither "Dup" entry is touched, since two matches replace nothing.
    for (const int unreplaced : {1, 2})
        QVERIFY(!d.session.StringEntries[unreplaced].Replaced);
    // Rule 2 put the two leading spaces back in front of the translation.
    QCOMPARE(d.session.StringEntries[3].Replacement, QStringLiteral("  退出"));
    // The status tells of the last replacement in row order, the Quit row.
    QCOMPARE(d.port.status(), QStringLiteral("【  Quit】 替换为 【  退出】"));
    QVERIFY(d.session.DataModified);
    // The last replaced string, and the last row that matched exactly.
    QCOMPARE(d.classRow, 3);
    QCOMPARE(d.textRow, 3);
}

// A translation that lost a specifier, a § code or a placeholder is applied all the same, and logged
// where the row stands among the rows that were not applied.
void TestLanguagePack::appliedRowsThatDifferAreLogged()
{
    // Both paths must give the same markers, log lines and class bytes.
    for (const bool allRows : {false, true}) {
        Desk d;
        QVERIFY(d.open(QStringLiteral("X.class"), {QStringLiteral("%s has %d"), QStringLiteral("§aGreen§r"),
                                                   QStringLiteral("{0} items"), QStringLiteral("Plain")}));
        d.show(QStringLiteral("X.class"), {
                                              row(QStringLiteral("%s has %d"), QStringLiteral("%s有")),
                                              row(QStringLiteral("Absent"), QStringLiteral("无")),
                                              row(QStringLiteral("§aGreen§r"), QStringLiteral("§a绿色")),
                                              row(QStringLiteral("{0} items"), QStringLiteral("{0}个物品")),
                                              row(QStringLiteral("Plain"), QString()),
                                          });

        if (allRows) {
            d.pack.ApplyAllCommand(0);
        } else {
            // ApplyLanguageRow is called for each row in turn, the same rows the all-rows command
            // walks.
            for (int r = 0; r < d.pack.LanguageTextRows.size(); ++r)
                d.pack.ApplyLanguageRow(r, false);
        }

        // Every row that was found is applied, even where its translation dropped a specifier or a
        // § code.
        QCOMPARE(d.markers(), (QStringList{QStringLiteral("√"), QStringLiteral("×"), QStringLiteral("√"),
                                           QStringLiteral("√"), QStringLiteral("√")}));
        // The lines come in row order: row 0's specifier, row 1 not found, row 2's § code; row 3
        // kept its placeholder and row 4 is empty, and neither is logged.
        QCOMPARE(
            d.port.log,
            (QStringList{
                QStringLiteral("【X.class】译文与原文不一致 %s has %d：格式符不一致：原文 %s %d，译文 %s"),
                QStringLiteral("【X.class】未找到 Absent"),
                QStringLiteral(
                    "【X.class】译文与原文不一致 §aGreen§r：§颜色代码不一致：原文 §a…§r，译文 §a")}));
        // Plain is emptied by its empty translation.
        QCOMPARE(d.session.ClassHexText.bytes(),
                 makeClassBytes(utf8({QStringLiteral("%s有"), QStringLiteral("§a绿色"),
                                      QStringLiteral("{0}个物品"), QString()})));
    }
}

void TestLanguagePack::replacedOnlyViewLimitsTheCandidates()
{
    for (const bool allRows : {false, true}) {
        Desk d;
        QVERIFY(d.open(QStringLiteral("X.class"),
                       {QStringLiteral("Start"), QStringLiteral("Quit"), QStringLiteral("Menu")}));
        // Entry 1 is replaced first, so that the replaced-only view shows only it.
        QVERIFY(d.session.ReplaceEntry(1, QStringLiteral("退出")));
        QVERIFY(d.session.ReplacedOnlyCommand(true));
        // ShownRows maps view rows to entries: view row 0 shows entry 1.
        QCOMPARE(d.session.ShownRows, QList<int>{1});
        d.show(QStringLiteral("X.class"), {row(QStringLiteral("Start"), QStringLiteral("开始")),
                                           row(QStringLiteral("Quit"), QStringLiteral("离开"))});

        if (allRows) {
            // Row 1 is the selected one; it has a translation, so the command runs.
            d.pack.ApplyAllCommand(1);
        } else {
            d.pack.ApplyRowCommand(0);
            d.pack.ApplyRowCommand(1);
        }

        // Start is not found although entry 0 holds it, because only the entries on show are
        // candidates.
        QCOMPARE(d.markers(), (QStringList{QStringLiteral("×"), QStringLiteral("√")}));
        QCOMPARE(d.port.log, QStringList{QStringLiteral("【X.class】未找到 Start")});
        // The Quit entry is matched by its original text, not by its earlier replacement, and now
        // holds the new translation.
        QCOMPARE(
            d.session.ClassHexText.bytes(),
            makeClassBytes(utf8({QStringLiteral("Start"), QStringLiteral("离开"), QStringLiteral("Menu")})));
        // The row selected is the one that shows the entry, not the entry's number.
        QCOMPARE(d.classRow, 0);
    }
}

void TestLanguagePack::applyingTwiceChangesNothingMore_data()
{
    // One text for each matching rule.
    QTest::addColumn<QString>("text");
    QTest::newRow("exact") << QStringLiteral("Start");
    QTest::newRow("rule 2") << QStringLiteral("\t Start");
    QTest::newRow("rule 3") << QStringLiteral("Start\n");
    QTest::newRow("rule 4") << QStringLiteral("  Start  ");
}

void TestLanguagePack::applyingTwiceChangesNothingMore()
{
    QFETCH(QString, text);

    for (const bool allRows : {false, true}) {
        Desk d;
        QVERIFY(d.open(QStringLiteral("X.class"), {QStringLiteral("Menu"), text, QStringLiteral("Quit")}));
        d.show(QStringLiteral("X.class"), {row(QStringLiteral("Start"), QStringLiteral("开始游戏"))});
        // The same command is run twice on the same rows.
        auto apply = [&] {
            if (allRows)
                d.pack.ApplyAllCommand(0);
            else
                d.pack.ApplyRowCommand(0);
        };

        apply();
        const QByteArray once = d.session.ClassHexText.bytes();
        // The first run must change the class; otherwise an unchanged second run would prove
        // nothing.
        QVERIFY(once != makeClassBytes(utf8({QStringLiteral("Menu"), text, QStringLiteral("Quit")})));
        // The entries after the first run, to compare field by field after the second.
        const QList<StringEntry> entries = d.session.StringEntries;
        apply();

        // The second run finds the same entry by its original text and writes the same bytes, so
        // no replacement grows and no later position moves.
        QCOMPARE(d.session.ClassHexText.bytes(), once);
        QCOMPARE(d.markers(), QStringList{QStringLiteral("√")});
        for (int i = 0; i < entries.size(); ++i) {
            QCOMPARE(d.session.StringEntries[i].Replacement, entries[i].Replacement);
            QCOMPARE(d.session.StringEntries[i].Length, entries[i].Length);
            QCOMPARE(d.session.StringEntries[i].Position, entries[i].Position);
        }
    }
}

void TestLanguagePack::replacementSizeLimit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("translation");
    QTest::addColumn<bool>("accepted");

    // '汉' is three UTF-8 bytes, so 21,845 of them make 3 × 21,845 = 65,535 bytes.
    const QString most = QString(21845, u'汉'); // 65,535 bytes
    QTest::newRow("65,535 bytes") << QStringLiteral("Start") << most << true;
    // One more ASCII byte makes 65,536, which is refused.
    QTest::newRow("65,536 bytes") << QStringLiteral("Start") << most + u'a' << false;
    // The spaces that rule 4 adds count towards the limit.
    QTest::newRow("rule 4: 65,533 bytes and two spaces")
        << QStringLiteral(" Start ") << most.left(21844) + u'a' << true;
    // 21,844 × 3 = 65,532; "ab" makes 65,534 and rule 4's two spaces 65,536, refused, while the
    // row above has 65,533 + 2 = 65,535, accepted.
    QTest::newRow("rule 4: 65,534 bytes and two spaces")
        << QStringLiteral(" Start ") << most.left(21844) + QStringLiteral("ab") << false;
}

void TestLanguagePack::replacementSizeLimit()
{
    QFETCH(QString, text);
    QFETCH(QString, translation);
    QFETCH(bool, accepted);

    for (const bool allRows : {false, true}) {
        Desk d;
        // The first string is the one the size is tested on; Quit gives a second row that always
        // fits.
        QVERIFY(d.open(QStringLiteral("X.class"), {text, QStringLiteral("Quit")}));
        const QByteArray before = d.session.ClassHexText.bytes();
        d.show(QStringLiteral("X.class"), {row(QStringLiteral("Start"), translation),
                                           row(QStringLiteral("Quit"), QStringLiteral("退出"))});

        if (allRows) {
            d.pack.ApplyAllCommand(0);
        } else {
            d.pack.ApplyRowCommand(0);
            d.pack.ApplyRowCommand(1);
        }

        // An exact "Start" takes the translation as it is; " Start " is rule 4 and gets one space
        // on each side.
        const QString replacement = text == u"Start" ? translation : u' ' + translation + u' ';
        if (accepted) {
            QCOMPARE(d.markers(), (QStringList{QStringLiteral("√"), QStringLiteral("√")}));
            QVERIFY(d.port.log.isEmpty());
            // Length is the UTF-8 byte count of the replacement, exactly 65,535 in both accepted
            // cases.
            QCOMPARE(d.session.StringEntries[0].Length, 65535);
            QCOMPARE(d.session.ClassHexText.bytes(),
                     makeClassBytes({replacement.toUtf8(), QStringLiteral("退出").toUtf8()}));
        } else {
            // The row that is too long is marked "×" and logged, while the Quit row is still
            // applied.
            QCOMPARE(d.markers(), (QStringList{QStringLiteral("×"), QStringLiteral("√")}));
            QCOMPARE(d.port.log, QStringList{QStringLiteral("【X.class】汉化文本过长 Start")});
            // A refused row leaves its entry with no replacement and its original text in the
            // class.
            QCOMPARE(d.session.StringEntries[0].Replacement, QString());
            QCOMPARE(d.session.ClassHexText.bytes(),
                     makeClassBytes({text.toUtf8(), QStringLiteral("退出").toUtf8()}));
            // The class still differs from before because the Quit row was applied.
            QVERIFY(d.session.ClassHexText.bytes() != before);
        }
        // The status is that of the last replacement made, Quit's, in both the accepted and the
        // refused case.
        QCOMPARE(d.port.status(), QStringLiteral("【Quit】 替换为 【退出】"));
    }
}

// ---- import, selection, matching, clearing ----

void TestLanguagePack::importListsClassSections_data()
{
    QTest::addColumn<QByteArray>("ini");
    // Opened with the single string "Start" before the import.
    QTest::addColumn<QString>("loaded"); // class file loaded before the import; empty for none
    QTest::addColumn<QStringList>("sections");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QStringList>("originals");
    QTest::addColumn<bool>("matched");

    // General is not listed; X.class is second in the list, so row 1 is shown and matched; "Quit="
    // is a key without a value.
    QTest::newRow("General before the class's section")
        << QByteArray("[General]\nName=p\n[Y.class]\nA=1\n[X.class]\nStart=\xE5\xBC\x80\xE5\xA7\x8B\nQuit=\n")
        << QStringLiteral("X.class") << QStringList{QStringLiteral("Y.class"), QStringLiteral("X.class")} << 1
        << QStringList{QStringLiteral("Start"), QStringLiteral("Quit")} << true;
    // Section names compare with letter case, so X.CLASS is not the loaded X.class: the first
    // section is shown unmatched.
    QTest::newRow("capitals differ") << QByteArray("[X.CLASS]\nC=1\n[Y.class]\nB=2\n")
                                     << QStringLiteral("X.class")
                                     << QStringList{QStringLiteral("X.CLASS"), QStringLiteral("Y.class")} << 0
                                     << QStringList{QStringLiteral("C")} << false;
    // With no class loaded the first section is shown and nothing is matched.
    QTest::newRow("no class loaded") << QByteArray("[Y.class]\nB=2\n[X.class]\nStart=3\n") << QString()
                                     << QStringList{QStringLiteral("Y.class"), QStringLiteral("X.class")} << 0
                                     << QStringList{QStringLiteral("B")} << false;
    // The names listed here all hold ".class" in some letter case; General, "classes" and "Xclass"
    // are left out, and the file's order is kept.
    QTest::newRow("names taken up")
        << QByteArray("[General]\n[x.class.old]\nA=1\n[Z.Class]\nB=2\n[classes]\nC=3\n[Xclass]\nD=4\n"
                      "[X.class]\nStart=5\n")
        << QStringLiteral("X.class")
        << QStringList{QStringLiteral("x.class.old"), QStringLiteral("Z.Class"), QStringLiteral("X.class")}
        << 2 << QStringList{QStringLiteral("Start")} << true;
    // A section that comes twice is listed once, at its first place, with the rows of both in file
    // order.
    QTest::newRow("two equal sections: listed once, with the rows of both")
        << QByteArray("[X.class]\nStart=1\n[Y.class]\nB=2\n[X.class]\nOpen=3\n") << QStringLiteral("X.class")
        << QStringList{QStringLiteral("X.class"), QStringLiteral("Y.class")} << 0
        << QStringList{QStringLiteral("Start"), QStringLiteral("Open")} << true;
}

void TestLanguagePack::importListsClassSections()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, loaded);
    QFETCH(QStringList, sections);
    QFETCH(int, shown);
    QFETCH(QStringList, originals);
    QFETCH(bool, matched);

    Desk d;
    if (!loaded.isEmpty())
        QVERIFY(d.open(loaded, {QStringLiteral("Start")}));
    // An earlier log line, to show that an import with class sections empties the log.
    d.port.log = QStringList{QStringLiteral("an earlier line")};
    // The path the open dialog will return.
    d.port.openChoices = QStringList{d.put(QStringLiteral("p.ini"), ini)};

    // Asks for the file through the port, then reads it as ImportLanguagePackFile does.
    d.pack.ImportLanguagePack();

    // The filter the open dialog was given.
    QCOMPARE(d.port.openFilters, QStringList{QStringLiteral("语言包文件(*.ini *.json)|*.ini;*.json")});
    QCOMPARE(d.pack.LanguagePackFileName, d.path(QStringLiteral("p.ini")));
    QCOMPARE(d.pack.LanguageSections, sections);
    QCOMPARE(d.pack.LanguageTextSection, sections[shown]);
    QCOMPARE(d.sectionRow, shown);
    QCOMPARE(d.originals(), originals);
    // Every row shown after an import starts with the marker "－".
    QCOMPARE(d.markers(), QStringList(originals.size(), QStringLiteral("－")));
    QCOMPARE(d.pack.LanguageTextMatched, matched);
    // The status names the chosen section only when it matched the loaded class.
    QCOMPARE(d.port.status(), matched ? QStringLiteral("打开【p.ini】语言包成功，自动选择【") + loaded +
                                            QStringLiteral("】语言文本")
                                      : QStringLiteral("打开【p.ini】语言包成功"));
    QVERIFY(d.port.log.isEmpty());
    // One import clears the mod list once and reports one import.
    QCOMPARE(d.modListClears, 1);
    QCOMPARE(d.imports, 1);
    // The "Quit=" key of the first case is a row with an empty translation.
    if (originals.contains(u"Quit"))
        QCOMPARE(d.translations().last(), QString()); // a key without a value
}

void TestLanguagePack::importWithoutClassSectionsKeepsTheRows_data()
{
    // QByteArray("") is empty but not null, so "empty file" writes a file of no bytes while
    // QByteArray() writes none.
    QTest::addColumn<QByteArray>("ini"); // empty: the file is missing
    QTest::newRow("only General") << QByteArray("[General]\nStart=1\n");
    QTest::newRow("empty file") << QByteArray("");
    // The length is given because the bytes hold NULs, at which a plain C string would stop; these
    // are the 12 bytes.
    QTest::newRow("binary bytes") << QByteArray("\x00\xFF\xFE[\x01\x02]\r\n\x00=\x00", 12);
    QTest::newRow("missing file") << QByteArray();
}

void TestLanguagePack::importWithoutClassSectionsKeepsTheRows()
{
    QFETCH(QByteArray, ini);

    Desk d;
    QVERIFY(d.open(QStringLiteral("X.class"), {QStringLiteral("Start")}));
    // A good pack first, so there are rows and a match for the second import to keep.
    d.pack.ImportLanguagePackFile(d.put(QStringLiteral("good.ini"), "[X.class]\nStart=1\n"));
    QVERIFY(d.pack.LanguageTextMatched);
    // A log line and the statuses so far, to show the second import leaves both.
    d.port.appendLog(QStringLiteral("a line"));
    const QStringList statuses = d.port.statuses;

    const QString second = d.path(QStringLiteral("second.ini"));
    // The missing-file case writes nothing, so the path names no file.
    if (!ini.isNull())
        d.put(QStringLiteral("second.ini"), ini);
    d.pack.ImportLanguagePackFile(second);

    // The file name does follow the second import, while the rows on show stay those of the first.
    QCOMPARE(d.pack.LanguagePackFileName, second);
    // The section list is emptied, yet the section on show, its rows and its match stay.
    QVERIFY(d.pack.LanguageSections.isEmpty());
    QCOMPARE(d.pack.LanguageTextSection, QStringLiteral("X.class"));
    QCOMPARE(d.originals(), QStringList{QStringLiteral("Start")});
    QVERIFY(d.pack.LanguageTextMatched);
    QCOMPARE(d.port.statuses, statuses);
    QCOMPARE(d.port.log, QStringList{QStringLiteral("a line")});
    QCOMPARE(d.imports, 2);       // 清空 and 打开MOD文件夹 are enabled all the same
    QCOMPARE(d.modListClears, 1); // only by the first import
}

void TestLanguagePack::importEncodings_data()
{
    QTest::addColumn<QString>("fixture");
    for (const char *name :
         {"pack-utf8.ini", "pack-utf8-bom.ini", "pack-utf16le.ini", "pack-utf16be.ini", "pack-gb18030.ini"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestLanguagePack::importEncodings()
{
    QFETCH(QString, fixture);
    // Each pack is the same content in another encoding.
    const QString pack = dataPath(QStringLiteral("ini/") + fixture);
    // The encoded packs are data files; without them the test is skipped instead of failing.
    if (!QFileInfo::exists(pack))
        QSKIP("the INI fixtures are not there");

    Desk d;
    // A compiled class from the test data, with strings the pack's section names.
    const QString classPath =
        d.put(QStringLiteral("ModTexts.class"), readFile(dataPath(QStringLiteral("java/ModTexts.class"))));
    QCOMPARE(d.session.OpenClassFile(classPath), OpenOutcome::Loaded);
    d.pack.ImportLanguagePackFile(pack);

    // Both sections in the file's order, whatever its encoding.
    QCOMPARE(d.pack.LanguageSections,
             (QStringList{QStringLiteral("ModTexts.class"), QStringLiteral("RgmcpTexts.class")}));
    QVERIFY(d.pack.LanguageTextMatched);
    QCOMPARE(d.port.status(), QStringLiteral("打开【") + fixture +
                                  QStringLiteral("】语言包成功，自动选择【ModTexts.class】语言文本"));
    QCOMPARE(d.originals(), (QStringList{QStringLiteral("Start"), QStringLiteral("Press a key"),
                                         QStringLiteral("Iron Sword"), QStringLiteral("Open the gate")}));
    // The blanks around the last translation are kept as read.
    QCOMPARE(d.translations(), (QStringList{QStringLiteral("开始"), QStringLiteral("按任意键"),
                                            QStringLiteral("铁剑"), QStringLiteral("  打开大门  ")}));

    d.pack.ApplyAllCommand(0);
    // Each of the four rows found exactly one string.
    QCOMPARE(d.markers(), QStringList(4, QStringLiteral("√")));
    QStringList texts;
    // The text each entry now holds: its replacement if replaced, otherwise its own text.
    for (const StringEntry &e : std::as_const(d.session.StringEntries))
        texts.append(e.Replaced ? e.Replacement : e.Text);
    QVERIFY(texts.contains(QStringLiteral("开始")));
    QVERIFY(texts.contains(QStringLiteral("  Start"))); // only the exact text was taken
    // The translation's own blanks were written into the class.
    QVERIFY(texts.contains(QStringLiteral("  打开大门  ")));
}

void TestLanguagePack::selectingASection_data()
{
    QTest::addColumn<QString>("loaded");
    QTest::addColumn<int>("select");
    QTest::addColumn<QStringList>("originals");
    QTest::addColumn<bool>("matched");

    // Section 0 is X.class, the loaded class's own.
    QTest::newRow("the loaded class's section")
        << QStringLiteral("X.class") << 0 << QStringList{QStringLiteral("Start")} << true;
    QTest::newRow("another class's section")
        << QStringLiteral("X.class") << 1 << QStringList{QStringLiteral("B"), QStringLiteral("C")} << false;
    // Section 2 is X.CLASS, which differs only in letter case and so does not match.
    QTest::newRow("capitals differ") << QStringLiteral("X.class") << 2 << QStringList{QStringLiteral("D")}
                                     << false;
    // With E.class loaded, its section matches although it has no keys: matched, with no rows.
    QTest::newRow("section without keys") << QStringLiteral("E.class") << 3 << QStringList() << true;
    // With no class loaded, no section can match.
    QTest::newRow("no class loaded") << QString() << 0 << QStringList{QStringLiteral("Start")} << false;
}

void TestLanguagePack::selectingASection()
{
    QFETCH(QString, loaded);
    QFETCH(int, select);
    QFETCH(QStringList, originals);
    QFETCH(bool, matched);

    Desk d;
    if (!loaded.isEmpty())
        QVERIFY(d.open(loaded, {QStringLiteral("Start")}));
    d.pack.ImportLanguagePackFile(d.put(
        QStringLiteral("p.ini"), "[X.class]\nStart=1\n[Y.class]\nB=2\nC=3\n[X.CLASS]\nD=4\n[E.class]\n"));
    // Every marker is set to "√", so the reset that selecting brings can be seen.
    for (LanguageTextRow &r : d.pack.LanguageTextRows)
        r.Marker = QStringLiteral("√");

    d.pack.SelectLanguageSection(select);

    // The section chosen is the one at that row of the list.
    QCOMPARE(d.pack.LanguageTextSection, d.pack.LanguageSections[select]);
    QCOMPARE(d.originals(), originals);
    QCOMPARE(d.markers(), QStringList(originals.size(), QStringLiteral("－")));
    QCOMPARE(d.pack.LanguageTextMatched, matched);
    // Selecting always names the chosen section in the status, matched or not.
    QCOMPARE(d.port.status(),
             QStringLiteral("【") + d.pack.LanguageSections[select] + QStringLiteral("】语言文本已选择"));

    // A selection that is merely removed changes nothing.
    const QStringList statuses = d.port.statuses;
    // -1 is a removed selection: rows, match and statuses stay as they were.
    d.pack.SelectLanguageSection(-1);
    QCOMPARE(d.originals(), originals);
    QCOMPARE(d.pack.LanguageTextMatched, matched);
    QCOMPARE(d.port.statuses, statuses);
}

void TestLanguagePack::matchingFollowsEveryOpen()
{
    Desk d;
    // With no class open the first section is shown, unmatched.
    d.pack.ImportLanguagePackFile(d.put(QStringLiteral("p.ini"), "[X.class]\nStart=1\n[Y.class]\nQuit=2\n"));
    QCOMPARE(d.pack.LanguageTextSection, QStringLiteral("X.class"));
    QVERIFY(!d.pack.LanguageTextMatched);

    // Opening a class the pack covers switches to its section, selects its row in the list and
    // matches it.
    QVERIFY(d.open(QStringLiteral("Y.class"), {QStringLiteral("Quit")}));
    QCOMPARE(d.pack.LanguageTextSection, QStringLiteral("Y.class"));
    QCOMPARE(d.originals(), QStringList{QStringLiteral("Quit")});
    QVERIFY(d.pack.LanguageTextMatched);
    QCOMPARE(d.sectionRow, 1);
    // The status of the open and that of the selection are joined.
    QCOMPARE(d.port.status(), QStringLiteral("打开【Y.class】文件成功！【Y.class】语言文本已选择"));
    d.pack.ApplyAllCommand(0);
    QCOMPARE(d.markers(), QStringList{QStringLiteral("√")});

    // A class the pack does not cover keeps the rows on show, unmatched, so they cannot be applied to it.
    QVERIFY(d.open(QStringLiteral("Z.class"), {QStringLiteral("Quit")}));
    // Z.class has no section, so the Y.class rows stay on show with their markers, unmatched.
    QCOMPARE(d.pack.LanguageTextSection, QStringLiteral("Y.class"));
    QCOMPARE(d.originals(), QStringList{QStringLiteral("Quit")});
    QCOMPARE(d.markers(), QStringList{QStringLiteral("√")});
    QVERIFY(!d.pack.LanguageTextMatched);
    QCOMPARE(d.port.status(), QStringLiteral("打开【Z.class】文件成功！"));
    // The class bytes, to show the refused command left them.
    const QByteArray z = d.session.ClassHexText.bytes();
    d.pack.ApplyAllCommand(0);
    QCOMPARE(d.port.status(), kRefused);
    QCOMPARE(d.session.ClassHexText.bytes(), z);

    // A file that does not load is no open: nothing is matched again.
    QCOMPARE(d.session.OpenClassFile(d.put(QStringLiteral("other/X.class"), "not a class")),
             OpenOutcome::NotAClass);
    // The failed open changed nothing: still unmatched, still the Y.class section, although the
    // file was named X.class.
    QVERIFY(!d.pack.LanguageTextMatched);
    QCOMPARE(d.pack.LanguageTextSection, QStringLiteral("Y.class"));

    // A real X.class opened again switches back to section row 0 and matches.
    QVERIFY(d.open(QStringLiteral("X.class"), {QStringLiteral("Start")}));
    QCOMPARE(d.pack.LanguageTextSection, QStringLiteral("X.class"));
    QCOMPARE(d.originals(), QStringList{QStringLiteral("Start")});
    QVERIFY(d.pack.LanguageTextMatched);
    QCOMPARE(d.sectionRow, 0);
}

void TestLanguagePack::packIsReadAgainWhenChangedOnDisk()
{
    Desk d;
    QVERIFY(d.open(QStringLiteral("X.class"), {QStringLiteral("Start")}));
    // The pack is imported while X.class is open, so its rows are shown matched.
    const QString pack = d.put(QStringLiteral("p.ini"), "[X.class]\nStart=aa\n");
    d.pack.ImportLanguagePackFile(pack);
    QCOMPARE(d.translations(), QStringList{QStringLiteral("aa")});

    // Another size.
    d.put(QStringLiteral("p.ini"), "[X.class]\nStart=aa\nQuit=bb\n");
    // Opening the class reads the pack again because its size changed, so the new Quit row
    // appears.
    QVERIFY(d.open(QStringLiteral("X.class"), {QStringLiteral("Start")}));
    QCOMPARE(d.originals(), (QStringList{QStringLiteral("Start"), QStringLiteral("Quit")}));

    // The same size, a later modification time.
    d.put(QStringLiteral("p.ini"), "[X.class]\nStart=cc\nQuit=dd\n");
    // The new content has the same size as before, so only the time can tell; it is set ten
    // seconds ahead to be later than the time recorded, whatever the file system's time
    // resolution, and QFile must be open for setFileTime.
    QFile file(pack);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(10), QFileDevice::FileModificationTime));
    file.close();
    // Choosing a section also reads the pack again when it changed.
    d.pack.SelectLanguageSection(0);
    QCOMPARE(d.translations(), (QStringList{QStringLiteral("cc"), QStringLiteral("dd")}));

    // Gone: the section reads without keys, and is still the class's.
    QVERIFY(QFile::remove(pack));
    // A pack that is gone reads as no keys: no rows, yet X.class is still the listed section and
    // stays matched.
    QVERIFY(d.open(QStringLiteral("X.class"), {QStringLiteral("Start")}));
    QVERIFY(d.pack.LanguageTextRows.isEmpty());
    QVERIFY(d.pack.LanguageTextMatched);
    QCOMPARE(d.pack.LanguageSections, QStringList{QStringLiteral("X.class")});
}

void TestLanguagePack::importOfAPackThatCannotBeRead_data()
{
    // Each kind is a path that exists but cannot be read as a pack.
    QTest::addColumn<BadFile>("kind");
    QTest::newRow("a folder") << BadFile::Folder;
    QTest::newRow("a named pipe") << BadFile::Fifo;
    QTest::newRow("bigger than a pack can be") << BadFile::TooBig;
    QTest::newRow("unreadable") << BadFile::Unreadable;
}

// A pack that is there but cannot be read is an error, never an empty pack: what was on show stays.
void TestLanguagePack::importOfAPackThatCannotBeRead()
{
    QFETCH(BadFile, kind);

    Desk d;
    QVERIFY(d.open(QStringLiteral("X.class"), {QStringLiteral("Start")}));
    // A good pack first, so there is something for the failed import to leave in place.
    const QString good = d.put(QStringLiteral("good.ini"), "[X.class]\nStart=1\n[Y.class]\nB=2\n");
    QVERIFY(d.pack.ImportLanguagePackFile(good));
    d.port.appendLog(QStringLiteral("a line"));
    const QStringList statuses = d.port.statuses;

    const QString bad = d.path(QStringLiteral("bad.ini"));
    // makeBadFile returns a reason when this kind cannot be made here; for TooBig the file is one
    // byte over MaxIniFileSize.
    const QString cannot = makeBadFile(kind, bad, "[X.class]\nStart=2\n", MaxIniFileSize + 1);
    // A kind this system cannot make skips the case instead of failing it.
    if (!cannot.isEmpty())
        QSKIP(qPrintable(cannot));
    // The import reports failure by its result.
    QVERIFY(!d.pack.ImportLanguagePackFile(bad));

    // One error, naming the path with native separators.
    QCOMPARE(d.port.errors.size(), 1);
    QVERIFY2(
        d.port.errors.first().startsWith(QStringLiteral("无法读取语言包【") + QDir::toNativeSeparators(bad)),
        qPrintable(d.port.errors.first()));
    // Every field, the statuses, the log and the signal counts are as the good import left them.
    QCOMPARE(d.pack.LanguagePackFileName, good);
    QCOMPARE(d.pack.LanguageSections, (QStringList{QStringLiteral("X.class"), QStringLiteral("Y.class")}));
    QCOMPARE(d.pack.LanguageTextSection, QStringLiteral("X.class"));
    QCOMPARE(d.originals(), QStringList{QStringLiteral("Start")});
    QCOMPARE(d.translations(), QStringList{QStringLiteral("1")});
    QVERIFY(d.pack.LanguageTextMatched);
    QCOMPARE(d.port.statuses, statuses);
    QCOMPARE(d.port.log, QStringList{QStringLiteral("a line")});
    QCOMPARE(d.imports, 1);
    QCOMPARE(d.modListClears, 1);
    // The pack that was imported still serves.
    d.pack.SelectLanguageSection(1);
    // Section 1 is still read from the good pack.
    QCOMPARE(d.originals(), QStringList{QStringLiteral("B")});
}

// When the pack changed on disk and cannot be read now, neither an open nor a choice of section
// takes it for an empty pack, and nothing is applied from the rows still on show.
void TestLanguagePack::packThatCannotBeReadAgain()
{
    Desk d;
    QVERIFY(d.open(QStringLiteral("X.class"), {QStringLiteral("Start")}));
    // The bytes of the X.class value are kept as they are, to write the same content again later.
    const QByteArray content = "[X.class]\nStart=\xE5\xBC\x80\xE5\xA7\x8B\n[Y.class]\nQuit=2\n";
    const QString pack = d.put(QStringLiteral("p.ini"), content);
    QVERIFY(d.pack.ImportLanguagePackFile(pack));
    // A folder takes the file's place: the path exists but cannot be read.
    QVERIFY(QFile::remove(pack));
    QVERIFY(QDir().mkdir(pack));

    // Opening the class checks the pack again and reports the error once.
    QVERIFY(d.open(QStringLiteral("X.class"), {QStringLiteral("Start")}));
    QCOMPARE(d.port.errors.size(), 1);
    QVERIFY2(d.port.errors.first().contains(QDir::toNativeSeparators(pack)),
             qPrintable(d.port.errors.first()));
    // The rows stay on show but unmatched, so the apply command below refuses them.
    QVERIFY(!d.pack.LanguageTextMatched);
    QCOMPARE(d.originals(), QStringList{QStringLiteral("Start")});
    const QByteArray bytes = d.session.ClassHexText.bytes();
    d.pack.ApplyAllCommand(0);
    QCOMPARE(d.port.status(), kRefused);
    QCOMPARE(d.session.ClassHexText.bytes(), bytes);

    // Choosing another section reads again and fails again: a second error, and the section stays
    // X.class.
    d.pack.SelectLanguageSection(1);
    QCOMPARE(d.port.errors.size(), 2);
    QCOMPARE(d.pack.LanguageTextSection, QStringLiteral("X.class"));
    // The status line still reads the refusal.
    QCOMPARE(d.port.status(), kRefused);

    // Readable again, the pack serves again.
    QVERIFY(QDir().rmdir(pack));
    // The same content as a file again.
    d.put(QStringLiteral("p.ini"), content);
    // Choosing a section reads the pack again, and it serves once more.
    d.pack.SelectLanguageSection(0);
    QVERIFY(d.pack.LanguageTextMatched);
    d.pack.ApplyAllCommand(0);
    QCOMPARE(d.markers(), QStringList{QStringLiteral("√")});
    // No further error is reported.
    QCOMPARE(d.port.errors.size(), 2);
}

void TestLanguagePack::importTellsOfMixedEncoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QString>("status");

    // %1 is the number of the first line that is not UTF-8.
    const QString warning =
        QStringLiteral("语言包【p.ini】不是有效的UTF-8：第%1行不是UTF-8编码，整个文件已按GB18030读取，"
                       "请检查该文件的编码");
    const QString readAsGb18030 = QStringLiteral("语言包【p.ini】已按GB18030编码读取");
    QTest::newRow("a UTF-8 pack with one GBK line")
        << QStringLiteral("[X.class]\nStart=开始\nQuit=退出\n").toUtf8() +
               gb18030(QStringLiteral("Load=载入\n"))
        << QStringList{warning.arg(4)} << readAsGb18030;
    // A pack wholly in GB18030 gets no warning and the usual status.
    QTest::newRow("a GBK pack") << gb18030(QStringLiteral("[X.class]\nStart=开始\nQuit=退出\n"))
                                << QStringList()
                                << QStringLiteral("打开【p.ini】语言包成功，自动选择【X.class】语言文本");
    // Without class sections the earlier log line stays, as any such import leaves the log, and
    // the warning is added after it.
    QTest::newRow("a mixed pack without class sections")
        << QStringLiteral("[General]\nName=测试\nAuthor=作者\n").toUtf8() +
               gb18030(QStringLiteral("Note=注释\n"))
        << QStringList{QStringLiteral("an earlier line"), warning.arg(4)} << readAsGb18030;
}

// A pack read as GB18030 whole although most of its lines are UTF-8 is told in the log, naming the
// first line that is not, and the status line says how it was read.
void TestLanguagePack::importTellsOfMixedEncoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, log);
    QFETCH(QString, status);

    Desk d;
    QVERIFY(d.open(QStringLiteral("X.class"), {QStringLiteral("Start")}));
    // An earlier log line, to see whether the import empties the log.
    d.port.log = QStringList{QStringLiteral("an earlier line")};
    // The import succeeds whichever way it read the file.
    QVERIFY(d.pack.ImportLanguagePackFile(d.put(QStringLiteral("p.ini"), bytes)));

    QCOMPARE(d.port.log, log);
    QCOMPARE(d.port.status(), status);
    // Mixed encoding is a log line, never an error.
    QVERIFY(d.port.errors.isEmpty());
}

void TestLanguagePack::mixedEncodingIsToldWhenThePackIsReadAgain()
{
    Desk d;
    const QByteArray utf8 = QStringLiteral("[X.class]\nStart=开始\nQuit=退出\n").toUtf8();
    const QString pack = d.put(QStringLiteral("p.ini"), utf8);
    // A pack wholly in UTF-8 logs nothing.
    QVERIFY(d.pack.ImportLanguagePackFile(pack));
    QVERIFY(d.port.log.isEmpty());

    // A GB18030 comment is put in front of the same UTF-8 content, so the first line is the one
    // that is not UTF-8.
    d.put(QStringLiteral("p.ini"), gb18030(QStringLiteral("; 注释\n")) + utf8);
    // Reopening the class reads the changed pack again and logs the warning.
    QVERIFY(d.open(QStringLiteral("X.class"), {QStringLiteral("Start")}));
    QCOMPARE(d.port.log, QStringList{QStringLiteral("语言包【p.ini】不是有效的UTF-8：第1行不是UTF-8编码，"
                                                    "整个文件已按GB18030读取，请检查该文件的编码")});
    // Read once, told once.
    d.pack.SelectLanguageSection(0);
    // The file has not changed since, so it is not read again and the warning is not repeated.
    QCOMPARE(d.port.log.size(), 1);
}

void TestLanguagePack::clearing_data()
{
    QTest::addColumn<bool>("imported");
    QTest::addColumn<Answer>("answer");
    // With nothing imported there is nothing to clear, and no question is asked.
    QTest::newRow("nothing listed") << false << Answer::Yes;
    QTest::newRow("No keeps everything") << true << Answer::No;
    QTest::newRow("Yes empties the lists") << true << Answer::Yes;
}

void TestLanguagePack::clearing()
{
    QFETCH(bool, imported);
    QFETCH(Answer, answer);

    Desk d;
    QVERIFY(d.open(QStringLiteral("X.class"), {QStringLiteral("Start")}));
    const QString pack = d.put(QStringLiteral("p.ini"), "[X.class]\nStart=1\n[Y.class]\nB=2\n");
    // Only the imported cases have sections and rows listed.
    if (imported)
        d.pack.ImportLanguagePackFile(pack);
    const QStringList sections = d.pack.LanguageSections;
    const QStringList originals = d.originals();
    const QStringList statuses = d.port.statuses;
    const int modListClears = d.modListClears;
    // The answer the port gives to the next question.
    d.port.answers = {answer};

    d.pack.ClearLanguagePack();

    // The question is asked only when something is listed.
    QCOMPARE(d.port.questions,
             imported ? QStringList{QStringLiteral("列表里有内容，是否清空？")} : QStringList());
    // With nothing listed, or the answer No, sections, rows, statuses and signals all stay as they
    // were.
    if (!imported || answer == Answer::No) {
        QCOMPARE(d.pack.LanguageSections, sections);
        QCOMPARE(d.originals(), originals);
        QCOMPARE(d.port.statuses, statuses);
        QCOMPARE(d.clears, 0);
        QCOMPARE(d.modListClears, modListClears);
        return;
    }
    // Yes empties the section list and the rows, reports the clear and clears the mod list once
    // more.
    QVERIFY(d.pack.LanguageSections.isEmpty());
    QVERIFY(d.pack.LanguageTextRows.isEmpty());
    QCOMPARE(d.port.status(), QStringLiteral("语言包及语言文本列表已清空！"));
    QCOMPARE(d.clears, 1);
    QCOMPARE(d.modListClears, modListClears + 1);
    // The file name, the section and the match stay after the lists are emptied.
    QCOMPARE(d.pack.LanguagePackFileName, pack);
    QCOMPARE(d.pack.LanguageTextSection, QStringLiteral("X.class"));
    QVERIFY(d.pack.LanguageTextMatched);
    // With no rows on show the apply commands refuse all the same.
    d.pack.ApplyAllCommand(0);
    // With no rows on show the command refuses.
    QCOMPARE(d.port.status(), kRefused);
}

// ---- saving a pack ----

void TestLanguagePack::saveRefusals_data()
{
    QTest::addColumn<SaveRefusal>("refusal");
    QTest::newRow("no class loaded") << SaveRefusal::NoClass;
    QTest::newRow("class without strings") << SaveRefusal::NoStrings;
    QTest::newRow("nothing replaced") << SaveRefusal::NothingReplaced;
    QTest::newRow("replacement undone") << SaveRefusal::ReplacementUndone;
    QTest::newRow("dialog cancelled") << SaveRefusal::DialogCancelled;
}

void TestLanguagePack::saveRefusals()
{
    QFETCH(SaveRefusal, refusal);

    Desk d;
    // NoStrings opens a class with no strings; NoClass opens nothing.
    if (refusal == SaveRefusal::NoStrings)
        QVERIFY(d.open(QStringLiteral("X.class"), {}));
    else if (refusal != SaveRefusal::NoClass)
        QVERIFY(d.open(QStringLiteral("X.class"), {QStringLiteral("Start"), QStringLiteral("Quit")}));
    // An entry is replaced, so the save gets as far as the dialog; no path is queued, so the
    // dialog returns none.
    if (refusal == SaveRefusal::ReplacementUndone || refusal == SaveRefusal::DialogCancelled)
        QVERIFY(d.session.ReplaceEntry(1, QStringLiteral("退出")));
    // Restoring the only replaced entry leaves nothing to save.
    if (refusal == SaveRefusal::ReplacementUndone)
        QVERIFY(d.session.RestoreEntry(1));
    const QStringList statuses = d.port.statuses;
    // The files in the folder, to show no save wrote one.
    const QStringList files = QDir(d.dir.path()).entryList(QDir::Files);

    d.pack.SaveLanguagePack();

    // Only the two cases without strings to save set a status; the others end with no status at
    // all.
    if (refusal == SaveRefusal::NoClass || refusal == SaveRefusal::NoStrings)
        QCOMPARE(d.port.statuses, statuses + QStringList{QStringLiteral("本次打开本进行替换操作")});
    else
        QCOMPARE(d.port.statuses, statuses);
    // The save dialog is reached only when there was something to save, and then with this filter.
    QCOMPARE(d.port.saveFilters,
             refusal == SaveRefusal::DialogCancelled
                 ? QStringList{QStringLiteral("语言包文件(*.ini)|*.ini|模块文件(*.json)|*.json")}
                 : QStringList());
    QVERIFY(d.port.questions.isEmpty());
    QCOMPARE(QDir(d.dir.path()).entryList(QDir::Files), files);
}

void TestLanguagePack::saveNewPack()
{
    Desk d;
    QVERIFY(d.open(QStringLiteral("X.class"),
                   {QStringLiteral("Start"), QStringLiteral("Quit"), QStringLiteral("Menu")}));
    // Entry 2 is replaced before entry 1, to show the saved order follows the entries.
    QVERIFY(d.session.ReplaceEntry(2, QStringLiteral("菜单")));
    QVERIFY(d.session.ReplaceEntry(1, QStringLiteral("退出")));
    // The replaced-only view does not change what is saved, nor its order.
    QVERIFY(d.session.ReplacedOnlyCommand(true));
    // A path with no extension.
    d.port.saveChoices = {d.path(QStringLiteral("new"))};

    d.pack.SaveLanguagePack();

    // The saved file gets ".ini" added to the path chosen.
    const QString saved = d.path(QStringLiteral("new.ini"));
    QVERIFY(QFileInfo::exists(saved));
    // The file did not exist, so no overwrite question was asked.
    QVERIFY(d.port.questions.isEmpty());
    QCOMPARE(d.port.status(), QStringLiteral("语言包保存成功"));
    const IniFile ini = IniFile::read(saved).value();
    QCOMPARE(ini.sectionNames(), QStringList{QStringLiteral("X.class")});
    // Only replaced entries are saved, in entry order: Quit, then Menu; Start was never replaced.
    QCOMPARE(ini.keys(QStringLiteral("X.class")),
             (QStringList{QStringLiteral("Quit"), QStringLiteral("Menu")}));
    QCOMPARE(ini.value(QStringLiteral("X.class"), QStringLiteral("Quit")), QStringLiteral("退出"));
    QCOMPARE(ini.value(QStringLiteral("X.class"), QStringLiteral("Menu")), QStringLiteral("菜单"));
    // Saving a pack does not clear the class's modified flag.
    QVERIFY(d.session.DataModified);
}

void TestLanguagePack::saveIntoExistingPack()
{
    Desk d;
    QVERIFY(d.open(QStringLiteral("X.class"), {QStringLiteral("Start"), QStringLiteral("Quit")}));
    QVERIFY(d.session.ReplaceEntry(0, QStringLiteral("开始")));
    QVERIFY(d.session.ReplaceEntry(1, QStringLiteral("退出")));
    // An existing pack with CRLF line ends, comments, spaces around "=", another section after
    // X.class and a last line without a line end.
    const QByteArray existing = QStringLiteral("; 我的语言包\r\n"
                                               "[Other.class]\r\n"
                                               "Start = 别的\r\n"
                                               ";   keep me  \r\n"
                                               "\r\n"
                                               "[X.class]\r\n"
                                               "Quit=旧\r\n"
                                               "Extra=留着\r\n"
                                               "[Tail.class]\r\n"
                                               "A=1")
                                    .toUtf8();
    const QString target = d.put(QStringLiteral("p.ini"), existing);
    d.port.saveChoices = {target};
    // Yes to the overwrite question the existing file brings.
    d.port.answers = {Answer::Yes};

    d.pack.SaveLanguagePack();

    QCOMPARE(d.port.questions, QStringList{QStringLiteral("该文件已存在，是否覆盖？")});
    QCOMPARE(d.port.status(), QStringLiteral("语言包保存成功"));
    // Everything else stays as it was written: Quit's value changes in place, Extra stays, Start
    // is added at the end of X.class's section with CRLF, and the last line still has no line end.
    QCOMPARE(readFile(target), QStringLiteral("; 我的语言包\r\n"
                                              "[Other.class]\r\n"
                                              "Start = 别的\r\n"
                                              ";   keep me  \r\n"
                                              "\r\n"
                                              "[X.class]\r\n"
                                              "Quit=退出\r\n"
                                              "Extra=留着\r\n"
                                              "Start=开始\r\n"
                                              "[Tail.class]\r\n"
                                              "A=1")
                                   .toUtf8());
}

void TestLanguagePack::saveOverwriteAnsweredNo()
{
    Desk d;
    QVERIFY(d.open(QStringLiteral("X.class"), {QStringLiteral("Start")}));
    QVERIFY(d.session.ReplaceEntry(0, QStringLiteral("开始")));
    const QByteArray existing("[Y.class]\nA=1\n");
    const QString target = d.put(QStringLiteral("p.ini"), existing);
    d.port.saveChoices = {target};
    // No to overwriting.
    d.port.answers = {Answer::No};

    d.pack.SaveLanguagePack();

    QCOMPARE(d.port.questions, QStringList{QStringLiteral("该文件已存在，是否覆盖？")});
    // Declining to overwrite ends as a failed save, and the file keeps its bytes.
    QCOMPARE(d.port.status(), QStringLiteral("保存语言包失败"));
    QCOMPARE(readFile(target), existing);
}

void TestLanguagePack::savingTwiceEqualsSavingOnce()
{
    Desk d;
    // The second string has blanks at both ends, which the save must keep stable.
    QVERIFY(d.open(QStringLiteral("X.class"), {QStringLiteral("Start"), QStringLiteral(" Quit\t")}));
    QVERIFY(d.session.ReplaceEntry(0, QStringLiteral("开始")));
    QVERIFY(d.session.ReplaceEntry(1, QStringLiteral(" 退出 ")));
    const QString target = d.path(QStringLiteral("p.ini"));
    // One path for each save; one answer suffices because the first save creates the file without
    // a question and only the second is asked.
    d.port.saveChoices = {target, target};
    d.port.answers = {Answer::Yes};

    d.pack.SaveLanguagePack();
    const QByteArray once = readFile(target);
    d.pack.SaveLanguagePack();

    // An empty first save would make the equality below prove nothing.
    QVERIFY(!once.isEmpty());
    QCOMPARE(readFile(target), once);
    QCOMPARE(d.port.status(), QStringLiteral("语言包保存成功"));
}

void TestLanguagePack::saveFailureNamesTheFile()
{
    Desk d;
    QVERIFY(d.open(QStringLiteral("X.class"), {QStringLiteral("Start")}));
    QVERIFY(d.session.ReplaceEntry(0, QStringLiteral("开始")));
    // "plain" is a file, so "plain/p.ini" cannot be created.
    d.put(QStringLiteral("plain"), "a file, not a folder");
    d.port.saveChoices = {d.path(QStringLiteral("plain/p.ini"))};
    const QStringList statuses = d.port.statuses;

    d.pack.SaveLanguagePack();

    // The failure is one error that names the file, with no status added, and the file in the way
    // is left as it was.
    QCOMPARE(d.port.errors.size(), 1);
    QVERIFY2(d.port.errors.first().contains(u"p.ini"), qPrintable(d.port.errors.first()));
    QCOMPARE(d.port.statuses, statuses);
    QCOMPARE(readFile(d.path(QStringLiteral("plain"))), QByteArray("a file, not a folder"));
}

void TestLanguagePack::savedPackAppliesTheSameReplacements()
{
    // Texts the INI syntax cannot hold as they stand must come back through the pack unchanged; a
    // string emptied by a language text is saved as "key=" and emptied again.
    const QStringList texts = {
        QStringLiteral("  Start"),   QStringLiteral("Name:\tSteve"), QStringLiteral("Quit "),
        QStringLiteral("a=b"),       QStringLiteral("[Menu]"),       QStringLiteral(";Note"),
        QStringLiteral("Line\nTwo"), QStringLiteral("Kept"),         QStringLiteral("Erased")};
    // nullopt leaves Kept unreplaced, so it is not saved; an empty QString empties Erased.
    const QList<std::optional<QString>> replacements = {QStringLiteral("  开始"),
                                                        QStringLiteral("名字：\t史蒂夫"),
                                                        QStringLiteral("退出 "),
                                                        QStringLiteral("甲=乙"),
                                                        QStringLiteral("[菜单]"),
                                                        QStringLiteral("\"注\""),
                                                        QStringLiteral("第一行\n第二行"),
                                                        std::nullopt,
                                                        QString()};
    Desk first;
    QVERIFY(first.open(QStringLiteral("X.class"), texts));
    // Each text is replaced where a replacement is given.
    for (int i = 0; i < texts.size(); ++i) {
        if (replacements[i])
            QVERIFY(first.session.ReplaceEntry(i, *replacements[i]));
    }
    const QString pack = first.path(QStringLiteral("p.ini"));
    first.port.saveChoices = {pack};
    first.pack.SaveLanguagePack();
    QCOMPARE(first.port.status(), QStringLiteral("语言包保存成功"));
    // The saved pack is read back with the same INI reader the program uses.
    const IniFile saved = IniFile::read(pack).value();
    // Erased is saved as a key with an empty value.
    QVERIFY(saved.keys(QStringLiteral("X.class")).contains(QStringLiteral("Erased")));
    QCOMPARE(saved.value(QStringLiteral("X.class"), QStringLiteral("Erased")), QString());

    Desk second;
    QVERIFY(second.open(QStringLiteral("X.class"), texts));
    // A fresh Desk with the same class imports the saved pack.
    second.pack.ImportLanguagePackFile(pack);
    QVERIFY(second.pack.LanguageTextMatched);
    // One row fewer than texts: Kept was never replaced, so it has no row.
    QCOMPARE(second.pack.LanguageTextRows.size(), texts.size() - 1);
    second.pack.ApplyAllCommand(0);

    // Every row found exactly one string, so each saved key reads back as the text it was saved
    // from.
    QCOMPARE(second.markers(), QStringList(texts.size() - 1, QStringLiteral("√")));
    // Applying the pack gives the same class bytes as the replacements made by hand.
    QCOMPARE(second.session.ClassHexText.bytes(), first.session.ClassHexText.bytes());
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, since no widget is used.
QTEST_GUILESS_MAIN(TestLanguagePack)
#include "tst_language_pack.moc"
