// The one-click run in the core: what becomes of each kind of row (a class saved, one without
// candidates, one its texts leave as it was, one the pack does not name, rows without a readable
// class), a Cancel between classes, and the summary's text.

#include "BadFiles.h"
#include "RecordingPort.h"
#include "TestSupport.h"
#include "session/ModLocaliser.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace orvane;
using namespace orvane::test;

namespace
{

// Each kind decides how the middle row of rowsOfARun is prepared. Named and NotNamed get the
// original class, NoCandidates gets a one-string class, and Unchanged gets the localised class
// beside an earlier backup. NotAClass gets plain text, Missing gets no file at all, and Bad gets
// whatever makeBadFile builds from the row's BadFile column.
enum class RowKind { Named, NoCandidates, Unchanged, NotNamed, Missing, NotAClass, Bad };

// The two class images differ only in their first string. So a file equals kLocalised exactly when
// Start=开始 was applied and Quit was left alone.
const QByteArray kOriginal = makeClassBytes({"Start", "Quit"});
const QByteArray kLocalised = makeClassBytes({QStringLiteral("开始").toUtf8(), "Quit"});

} // namespace

// Registered so that the data functions can carry these enums in QTest columns.
Q_DECLARE_METATYPE(RowKind)
Q_DECLARE_METATYPE(orvane::ClassStep)

class TestModLocaliser : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void init();
    void cleanup();

    void rowsOfARun_data();
    void rowsOfARun();
    void cancelStopsBeforeTheNextClass();
    void summaryText_data();
    void summaryText();

  private:
    QString path(const QString &name) const { return dir_->filePath(name); }
    QString put(const QString &name, const QByteArray &bytes)
    {
        writeFile(path(name), bytes);
        return path(name);
    }

    // init makes a fresh temporary folder for each test function and cleanup removes it, so no
    // class or .bak file from one data row is ever seen by the next.
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestModLocaliser::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

void TestModLocaliser::cleanup()
{
    dir_.reset();
}

void TestModLocaliser::rowsOfARun_data()
{
    QTest::addColumn<RowKind>("kind");
    QTest::addColumn<BadFile>("bad");
    QTest::addColumn<ClassStep>("step");
    // The expected lines are the whole run's log, not only the row's, because First and Last are
    // fully matched by the pack and add no line of their own.
    QTest::addColumn<QStringList>("log"); // how the row's log lines start; "@" is its path

    const QString unchanged = u"【Row.class】没有变化，未保存"_qs;
    // A named row that is saved writes no log line, so with the two neighbours the run's log stays
    // empty.
    QTest::newRow("named") << RowKind::Named << BadFile::Missing << ClassStep::Saved << QStringList();
    // The pack's Start finds no candidate in a class holding only "x", so the row logs the miss
    // and then that nothing changed, and no save or backup follows.
    QTest::newRow("no candidate string") << RowKind::NoCandidates << BadFile::Missing << ClassStep::NotWritten
                                         << QStringList{u"【Row.class】未找到 Start"_qs, unchanged};
    QTest::newRow("its texts applied by an earlier run")
        << RowKind::Unchanged << BadFile::Missing << ClassStep::NotWritten
        << QStringList{u"【Row.class】未找到 Start"_qs, unchanged};
    QTest::newRow("not named by the pack")
        << RowKind::NotNamed << BadFile::Missing << ClassStep::NoSection
        << QStringList{u"【Row.class】语言包中没有这个class的语言文本，未修改"_qs};
    QTest::newRow("missing") << RowKind::Missing << BadFile::Missing << ClassStep::Missing
                             << QStringList{u"已跳过【@】：文件不存在"_qs};
    QTest::newRow("not a class") << RowKind::NotAClass << BadFile::Missing << ClassStep::NotAClass
                                 << QStringList{u"已跳过【@】：不是class文件（为空或不含 CA FE BA BE）"_qs};
    QTest::newRow("a folder") << RowKind::Bad << BadFile::Folder << ClassStep::Unreadable
                              << QStringList{u"已跳过【@】：无法打开【Row.class】：这是一个文件夹"_qs};
    QTest::newRow("a named pipe") << RowKind::Bad << BadFile::Fifo << ClassStep::Unreadable
                                  << QStringList{u"已跳过【@】：无法打开【Row.class】：这不是普通文件"_qs};
    QTest::newRow("too big") << RowKind::Bad << BadFile::TooBig << ClassStep::Unreadable
                             << QStringList{u"已跳过【@】：无法打开【Row.class】：文件过大"_qs};
    // The line is checked only up to the colon, since the reason after it comes from the system
    // and is matched by prefix at the comparison below.
    QTest::newRow("unreadable") << RowKind::Bad << BadFile::Unreadable << ClassStep::Unreadable
                                << QStringList{u"已跳过【@】：无法读取【Row.class】："_qs};
}

// The row under test stands between two classes: the one before is saved once and not again on the
// row's account, and the run goes on to the one after. A row that is not saved keeps the backup an
// earlier run made.
void TestModLocaliser::rowsOfARun()
{
    QFETCH(RowKind, kind);
    QFETCH(BadFile, bad);
    QFETCH(ClassStep, step);
    QFETCH(QStringList, log);

    const QString first = put(u"First.class"_qs, kOriginal);
    const QString last = put(u"Last.class"_qs, kOriginal);
    const QString row = path(u"Row.class"_qs);
    QByteArray rowBytes;
    switch (kind) {
    case RowKind::Named:
    case RowKind::NotNamed:
        rowBytes = kOriginal;
        break;
    case RowKind::NoCandidates:
        rowBytes = makeClassBytes({"x"}); // too short to be listed
        break;
    case RowKind::Unchanged:
        rowBytes = kLocalised;
        put(u"Row.class.bak"_qs, kOriginal);
        break;
    case RowKind::NotAClass:
        rowBytes = "no class at all";
        break;
    case RowKind::Missing:
        break;
    case RowKind::Bad:
        // A non-empty answer from makeBadFile means this kind of bad file cannot be made here, so
        // the row is skipped. MaxClassFileSize + 1 makes TooBig exactly one byte over the limit.
        if (const QString cannot = makeBadFile(bad, row, kOriginal, MaxClassFileSize + 1); !cannot.isEmpty())
            QSKIP(qPrintable(cannot));
        break;
    }
    // Missing and Bad leave rowBytes empty, so nothing is written over the absent or specially
    // made file.
    if (!rowBytes.isEmpty())
        put(u"Row.class"_qs, rowBytes);
    QByteArray pack = "[First.class]\nStart=开始\n[Last.class]\nStart=开始\n";
    // Only NotNamed lacks a Row.class section; every other kind is named by the pack.
    if (kind != RowKind::NotNamed)
        pack += "[Row.class]\nStart=开始\n";
    const QString packPath = put(u"p.ini"_qs, pack);

    RecordingPort port;
    ModLocaliser localiser(port);
    QVERIFY(localiser.importPack(packPath));
    QList<ClassResult> results;
    localiser.setClassFinished([&](const ClassResult &r) { results.append(r); });
    const LocaliseTotals totals = localiser.run({first, row, last});

    // One ClassResult comes for every row, skipped rows included, in the order the paths were
    // given.
    QCOMPARE(results.size(), 3);
    QCOMPARE(results[1].Step, step);
    QCOMPARE(results[2].Step, ClassStep::Saved);
    log.replaceInStrings(u"@"_qs, row);
    QCOMPARE(port.log.size(), log.size());
    for (int i = 0; i < log.size(); ++i)
        QVERIFY2(port.log[i].startsWith(log[i]), qPrintable(port.log[i]));
    QVERIFY(port.errors.isEmpty());

    for (const QString &saved : {first, last}) {
        QCOMPARE(readFile(saved), kLocalised);
        QCOMPARE(readFile(saved + u".bak"_qs), kOriginal);
    }
    if (kind == RowKind::Named) {
        QCOMPARE(readFile(row), kLocalised);
    } else if (kind == RowKind::Unchanged) {
        QCOMPARE(readFile(row), kLocalised);
        QCOMPARE(readFile(row + u".bak"_qs), kOriginal);
    } else {
        // Bad rows are not compared by content, since makeBadFile's file may not be readable at
        // all.
        if (!rowBytes.isEmpty())
            QCOMPARE(readFile(row), rowBytes);
        QVERIFY(!QFileInfo::exists(row + u".bak"_qs));
    }

    // Worked counts: each readable row with a pack section adds one language text. Named gives 3
    // texts and 3 localised; NoCandidates and Unchanged give 3 texts and 2 localised. NotNamed and
    // the skipped kinds give 2 and 2, and a skipped row also drops ClassesDone from 3 to 2.
    const bool skipped = kind == RowKind::Missing || kind == RowKind::NotAClass || kind == RowKind::Bad;
    const bool counted =
        kind == RowKind::Named || kind == RowKind::NoCandidates || kind == RowKind::Unchanged;
    QCOMPARE(totals.ClassCount, 3);
    QCOMPARE(totals.ClassesSkipped, skipped ? 1 : 0);
    QCOMPARE(totals.ClassesDone, skipped ? 2 : 3);
    QCOMPARE(totals.LanguageTextTotal, counted ? 3 : 2);
    QCOMPARE(totals.LocalisedTotal, kind == RowKind::Named ? 3 : 2);
    QVERIFY(!totals.Cancelled);
    QVERIFY(!totals.Ended);
    // The run ends with the last class open, as the window takes it over.
    QVERIFY(localiser.classLoaded());
    // The pack view is left on the last class's section, with its first text marked as applied.
    QCOMPARE(localiser.session().ClassFileName, last);
    QVERIFY(!localiser.session().DataModified);
    QCOMPARE(localiser.pack().LanguageTextSection, u"Last.class"_qs);
    QCOMPARE(localiser.pack().LanguageTextRows.first().Marker, u"√"_qs);
}

// The cancel is raised inside the progress call for row 2, so row 2 is announced but never worked.
// C0 and C1 end localised with backups, C2 to C4 stay untouched with no backup, and the session
// stays on C1.
void TestModLocaliser::cancelStopsBeforeTheNextClass()
{
    QStringList paths;
    QByteArray pack;
    for (int i = 0; i < 5; ++i) {
        const QString name = QStringLiteral("C%1.class").arg(i);
        paths.append(put(name, kOriginal));
        pack += "[" + name.toUtf8() + "]\nStart=开始\n";
    }
    RecordingPort port;
    ModLocaliser localiser(port);
    QVERIFY(localiser.importPack(put(u"p.ini"_qs, pack)));
    QList<int> announced;
    // The progress callback comes before each class with the row index, the row count and the
    // class path.
    localiser.setProgress([&](int row, int rows, const QString &p) {
        announced.append(row);
        QCOMPARE(rows, 5);
        QCOMPARE(p, paths[row]);
        if (row == 2)
            localiser.cancel();
    });

    const LocaliseTotals totals = localiser.run(paths);

    QCOMPARE(announced, (QList<int>{0, 1, 2}));
    QVERIFY(totals.Cancelled);
    QCOMPARE(totals.ClassesDone, 2);
    QCOMPARE(totals.LanguageTextTotal, 2);
    QCOMPARE(totals.LocalisedTotal, 2);
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(readFile(paths[i]), i < 2 ? kLocalised : kOriginal);
        QCOMPARE(QFileInfo::exists(paths[i] + u".bak"_qs), i < 2);
    }
    QCOMPARE(localiser.session().ClassFileName, paths[1]);
}

void TestModLocaliser::summaryText_data()
{
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("localised");
    QTest::addColumn<int>("done");
    QTest::addColumn<int>("skipped");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<QString>("text");

    // With nothing skipped and no cancel, the text holds only the heading and the totals line.
    QTest::newRow("complete") << 15 << 7 << 3 << 0 << 3 << false
                              << u"           一键汉化完成\r\r语言文本总计15处，其中汉化成功7处！\r\r谢谢"_qs;
    // The cancelled text states the done classes and the rest as count minus done, here 5 minus 2
    // giving 3.
    QTest::newRow("cancelled") << 4 << 1 << 2 << 0 << 5 << true
                               << u"           一键汉化已取消\r\r语言文本总计4处，其中汉化成功1处！\r"
                                  u"已处理2个class，其余3个未改动\r\r谢谢"_qs;
    // A skipped count above zero adds one line giving it, pointing to the log.
    QTest::newRow("rows skipped") << 2 << 2 << 2 << 1 << 3 << false
                                  << u"           一键汉化完成\r\r语言文本总计2处，其中汉化成功2处！\r"
                                     u"1个class无法读取，已跳过，详见记录\r\r谢谢"_qs;
}

void TestModLocaliser::summaryText()
{
    QFETCH(int, total);
    QFETCH(int, localised);
    QFETCH(int, done);
    QFETCH(int, skipped);
    QFETCH(int, count);
    QFETCH(bool, cancelled);
    QFETCH(QString, text);

    LocaliseTotals totals;
    totals.LanguageTextTotal = total;
    totals.LocalisedTotal = localised;
    totals.ClassesDone = done;
    totals.ClassesSkipped = skipped;
    totals.ClassCount = count;
    totals.Cancelled = cancelled;
    // The second argument ends the text after a blank line, as 谢谢 does in each expected string.
    QCOMPARE(LocaliseSummaryText(totals, u"谢谢"_qs), text);
}

QTEST_GUILESS_MAIN(TestModLocaliser)
#include "tst_mod_localiser.moc"
