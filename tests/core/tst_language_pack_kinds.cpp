// Language texts against the kinds of a class's strings: names and stray bytes take no part in the
// matching (a row found only among names says so), shared strings are split, unused strings and
// recipes take a text, and a recipe's marks must survive it — one row and all rows alike.

#include "KindClass.h"
#include "RecordingPort.h"
#include "TestSupport.h"
#include "classfile/ClassReader.h"
#include "langpack/LanguagePack.h"
#include "session/ClassSession.h"

#include <QTemporaryDir>
#include <QTest>

using namespace orvane;
using namespace orvane::test;

// Qt Test runs each private slot as a test case, and rowsAgainstKinds takes one pass per row that
// rowsAgainstKinds_data adds, under that row's name.
class TestLanguagePackKinds : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void rowsAgainstKinds_data();
    void rowsAgainstKinds();
    void sectionOfEveryKind();
    void savedPackAppliesSplitsAndRecipes();
};

// Each row gives one language row and what it must do: the marker it ends with, whether the match
// was found only among names, the single log line (empty means nothing is logged) and the string
// entry it replaced.
void TestLanguagePackKinds::rowsAgainstKinds_data()
{
    QTest::addColumn<QString>("original");
    QTest::addColumn<QString>("translation");
    QTest::addColumn<QString>("marker");
    QTest::addColumn<bool>("onlyNames");
    QTest::addColumn<QString>("logLine");
    QTest::addColumn<QString>("replacedText"); // the listed text that took it; empty for none

    const QString hello = QStringLiteral("Hello there");
    // "close" is expected only as a name, so the match reports OnlyNames, the marker turns to a
    // cross and a line is logged, but no entry is replaced.
    QTest::newRow("name only") << QStringLiteral("close") << QStringLiteral("关闭") << QStringLiteral("×")
                               << true << QStringLiteral("【Built.class】只在名称中找到，未汉化 close")
                               << QString();
    QTest::newRow("name only, by a trimming rule")
        << QStringLiteral("Built") << QStringLiteral("构建") << QStringLiteral("×") << true
        << QStringLiteral("【Built.class】只在名称中找到，未汉化 Built") << QString();
    // The text lies in the class only as stray bytes, not as a string entry, so it counts as not
    // found at all rather than as a name.
    QTest::newRow("stray bytes are not found")
        << QStringLiteral("Stray bytes") << QStringLiteral("字节") << QStringLiteral("×") << false
        << QStringLiteral("【Built.class】未找到 Stray bytes") << QString();
    // "Menu" is both a name and a text; the row still succeeds, because the text entry is matched
    // and replaced while the name is left alone.
    QTest::newRow("a name and a text: the text alone counts")
        << QStringLiteral("Menu") << QStringLiteral("菜单") << QStringLiteral("√") << false << QString()
        << QStringLiteral("Menu");
    // "Open" is the one row here whose replacement adds a constant pool entry; the check near the
    // end of rowsAgainstKinds expects poolCount to grow by one.
    QTest::newRow("shared") << QStringLiteral("Open") << QStringLiteral("打开") << QStringLiteral("√")
                            << false << QString() << QStringLiteral("Open");
    QTest::newRow("unused") << QStringLiteral("Never referred") << QStringLiteral("从未")
                            << QStringLiteral("√") << false << QString() << QStringLiteral("Never referred");
    QTest::newRow("text") << hello << QStringLiteral("你好") << QStringLiteral("√") << false << QString()
                          << hello;
    QTest::newRow("recipe keeping its marks")
        << QStringLiteral("Got \u0001 of \u0002") << QStringLiteral("得到\u0001个\u0002")
        << QStringLiteral("√") << false << QString() << QStringLiteral("Got \u0001 of \u0002");
    // Here the translation drops both marks, so the recipe refuses it: the row gets a cross and a
    // log line, and the class is left unchanged.
    QTest::newRow("recipe losing its marks")
        << QStringLiteral("Got \u0001 of \u0002") << QStringLiteral("得到") << QStringLiteral("×") << false
        << QStringLiteral("【Built.class】拼接模板的参数标记数量不一致，未汉化 Got \u0001 of \u0002")
        << QString();
}

void TestLanguagePackKinds::rowsAgainstKinds()
{
    QFETCH(QString, original);
    QFETCH(QString, translation);
    QFETCH(QString, marker);
    QFETCH(bool, onlyNames);
    QFETCH(QString, logLine);
    QFETCH(QString, replacedText);

    // Each row runs twice, once through ApplyRowCommand and once through ApplyAllCommand, each
    // time with a fresh directory, port, session and pack, so the two passes share no state.
    for (const bool allRows : {false, true}) {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("Built.class"));
        // "Built" stands as a name with a blank after it, so only the third rule finds it.
        QByteArray bytes = makeKindClass();
        // The two-byte length before the text rises from 5 to 6 to match the blank added after it;
        // the expected class is this edited byte array, not the one makeKindClass returns.
        bytes.replace(QByteArray("\x00\x05"
                                 "Built",
                                 7),
                      QByteArray("\x00\x06"
                                 "Built ",
                                 8));
        QVERIFY(writeFile(path, bytes));
        RecordingPort port;
        ClassSession session(port);
        LanguagePack pack(session, port);
        QCOMPARE(session.OpenClassFile(path), OpenOutcome::Loaded);
        const QString opened = port.status();
        // The pack state is set by hand, not imported, so the commands act on one row in section
        // Built.class.
        pack.LanguageTextRows = {{QStringLiteral("－"), original, translation}};
        pack.LanguageTextSection = QStringLiteral("Built.class");
        pack.LanguageTextMatched = true;

        const RowMatch match = pack.MatchLanguageRow(original);
        QCOMPARE(match.OnlyNames, onlyNames);
        // A recipe that refuses the text was still the one string found.
        const bool recipeRefused = replacedText.isEmpty() && original.contains(QChar(1));
        // The expected count is 0 for the name-only and stray-byte rows and 1 for every other row.
        QCOMPARE(match.Entries.size(), replacedText.isEmpty() && !recipeRefused ? 0 : 1);
        if (allRows)
            pack.ApplyAllCommand(0);
        else
            pack.ApplyRowCommand(0);

        QCOMPARE(pack.LanguageTextRows.first().Marker, marker);
        // A row logs at most one line, so the expected log is empty or has exactly one line.
        QCOMPARE(port.log, logLine.isEmpty() ? QStringList() : QStringList{logLine});
        // If nothing was replaced, replaced stays -1; otherwise it holds the index of the last
        // entry that was.
        int replaced = -1;
        for (int i = 0; i < session.StringEntries.size(); ++i) {
            if (session.StringEntries[i].Replaced)
                replaced = i;
        }
        if (replacedText.isEmpty()) {
            QCOMPARE(replaced, -1);
            // When nothing is replaced, the class bytes must equal exactly what was written,
            // including the widened name.
            QCOMPARE(session.ClassHexText.bytes(), bytes);
            // The status is compared only when no recipe refused the text, so a refusal is free to
            // change it.
            if (!recipeRefused)
                QCOMPARE(port.status(), opened);
            continue;
        }
        QVERIFY(replaced >= 0);
        QCOMPARE(session.StringEntries[replaced].Text, replacedText);
        QCOMPARE(session.StringEntries[replaced].Replacement, translation);
        QCOMPARE(session.StringEntries[replaced].Kind == StringKind::Name, false);
        // The rewritten class must still parse; otherwise s.problem is printed as the failure
        // message.
        const ClassStructure s = ReadClassStructure(session.ClassHexText.bytes());
        QVERIFY2(s.wellFormed, qPrintable(s.problem));
        // Only a shared string needed a new entry.
        QCOMPARE(s.poolCount, ReadClassStructure(bytes).poolCount + (original == u"Open" ? 1 : 0));
    }
}

// Both commands run over seven rows of every kind, applied row by row or all at once, and must
// give the same bytes, markers and log.
void TestLanguagePackKinds::sectionOfEveryKind()
{
    // Both commands over one section: the same class, markers and log.
    const QList<LanguageTextRow> rows = {
        {QStringLiteral("－"), QStringLiteral("Open"), QStringLiteral("打开")},
        {QStringLiteral("－"), QStringLiteral("close"), QStringLiteral("关闭")},
        {QStringLiteral("－"), QStringLiteral("Shut"), QStringLiteral("关上")},
        {QStringLiteral("－"), QStringLiteral("Stray bytes"), QStringLiteral("字节")},
        {QStringLiteral("－"), QStringLiteral("Got \u0001 of \u0002"), QStringLiteral("得到")},
        {QStringLiteral("－"), QStringLiteral("Menu"), QStringLiteral("菜单")},
        {QStringLiteral("－"), QStringLiteral("Code"), QStringLiteral("代码")},
    };
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Built.class"));
    // Unlike rowsAgainstKinds, this class is not edited, so "Built" takes no part here.
    QVERIFY(writeFile(path, makeKindClass()));

    QList<QByteArray> classes;
    QList<QStringList> markers, logs;
    for (const bool allRows : {false, true}) {
        RecordingPort port;
        ClassSession session(port);
        LanguagePack pack(session, port);
        QCOMPARE(session.OpenClassFile(path), OpenOutcome::Loaded);
        pack.LanguageTextRows = rows;
        pack.LanguageTextSection = QStringLiteral("Built.class");
        pack.LanguageTextMatched = true;
        if (allRows) {
            pack.ApplyAllCommand(0);
        } else {
            // Rows are applied one by one in list order, so any entries added along the way come
            // in the same order as with ApplyAllCommand.
            for (int r = 0; r < rows.size(); ++r)
                pack.ApplyRowCommand(r);
        }
        classes.append(session.ClassHexText.bytes());
        QStringList m;
        for (const LanguageTextRow &row : std::as_const(pack.LanguageTextRows))
            m.append(row.Marker);
        markers.append(m);
        logs.append(port.log);
    }
    QCOMPARE(markers.first(),
             (QStringList{QStringLiteral("√"), QStringLiteral("×"), QStringLiteral("√"), QStringLiteral("×"),
                          QStringLiteral("×"), QStringLiteral("√"), QStringLiteral("×")}));
    // Only the four rows with a cross log a line, in row order; the three rows with a tick log
    // nothing.
    QCOMPARE(logs.first(),
             (QStringList{
                 QStringLiteral("【Built.class】只在名称中找到，未汉化 close"),
                 QStringLiteral("【Built.class】未找到 Stray bytes"),
                 QStringLiteral("【Built.class】拼接模板的参数标记数量不一致，未汉化 Got \u0001 of \u0002"),
                 QStringLiteral("【Built.class】只在名称中找到，未汉化 Code")}));
    QCOMPARE(markers.last(), markers.first());
    QCOMPARE(logs.last(), logs.first());
    QCOMPARE(classes.last(), classes.first());
    // The three applied rows add two pool entries in total.
    QCOMPARE(ReadClassStructure(classes.first()).poolCount,
             ReadClassStructure(makeKindClass()).poolCount + 2);
}

// Replacements made by hand in one session are saved as a pack, then imported and applied to a
// fresh session of the same class.
void TestLanguagePackKinds::savedPackAppliesSplitsAndRecipes()
{
    // A recipe's marks are control characters in the pack's keys and values; a split string is saved
    // by its text like any other, and a name replaced after a Yes is saved but never applied.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Built.class"));
    QVERIFY(writeFile(path, makeKindClass()));
    const QList<std::pair<QString, QString>> replacements = {
        {QStringLiteral("Got \u0001 of \u0002"), QStringLiteral("得到\u0001个\u0002")},
        {QStringLiteral("Open"), QStringLiteral("打开")},
        {QStringLiteral("Hello there"), QStringLiteral("你好")},
        {QStringLiteral("close"), QStringLiteral("关闭")}};

    RecordingPort firstPort;
    ClassSession first(firstPort);
    LanguagePack firstPack(first, firstPort);
    QCOMPARE(first.OpenClassFile(path), OpenOutcome::Loaded);
    // Every entry whose text matches is replaced, including the name "close", and each
    // ReplaceEntry call must succeed.
    for (const auto &[text, replacement] : replacements) {
        for (int i = 0; i < first.StringEntries.size(); ++i) {
            if (first.StringEntries[i].Text == text)
                QVERIFY(first.ReplaceEntry(i, replacement));
        }
    }
    const QString pack = dir.filePath(QStringLiteral("p.ini"));
    // The pack path is queued in the recording port as the answer to the save prompt.
    firstPort.saveChoices = {pack};
    firstPack.SaveLanguagePack();
    QCOMPARE(firstPort.status(), QStringLiteral("语言包保存成功"));

    RecordingPort secondPort;
    ClassSession second(secondPort);
    LanguagePack secondPack(second, secondPort);
    QCOMPARE(second.OpenClassFile(path), OpenOutcome::Loaded);
    secondPack.ImportLanguagePackFile(pack);
    QVERIFY(secondPack.LanguageTextMatched);
    // There is one row per replaced text, so a shared or split string is still saved only once.
    QCOMPARE(secondPack.LanguageTextRows.size(), replacements.size());
    secondPack.ApplyAllCommand(0);

    QStringList markers;
    for (const LanguageTextRow &row : std::as_const(secondPack.LanguageTextRows))
        markers.append(row.Marker);
    // Three of the four rows apply; "close" is found only among names, gets a cross and is logged.
    QCOMPARE(markers.count(QStringLiteral("√")), 3);
    QCOMPARE(secondPort.log, QStringList{QStringLiteral("【Built.class】只在名称中找到，未汉化 close")});
    // Both classes but for the name.
    for (int i = 0; i < first.StringEntries.size(); ++i) {
        if (first.StringEntries[i].Text == u"close")
            QVERIFY(first.RestoreEntry(i));
    }
    QCOMPARE(second.ClassHexText.bytes(), first.ClassHexText.bytes());
}

// The test runs without a GUI application, and because Q_OBJECT is declared in this .cpp, its moc
// output is included at the end of the file.
QTEST_GUILESS_MAIN(TestLanguagePackKinds)
#include "tst_language_pack_kinds.moc"
