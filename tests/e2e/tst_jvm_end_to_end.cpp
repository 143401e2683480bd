// Class edits proven on a real JVM: the committed Java fixtures are opened, their texts replaced and
// saved, and the saved classes run; what they print shows which texts the JVM read from them.

#include "FixtureCopy.h"
#include "RecordingPort.h"
#include "TestSupport.h"
#include "session/ClassSession.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace orvane;
using namespace orvane::test;

namespace
{

// What ModTexts prints, one text a line, in the order of its source.
const QStringList kModTexts = {
    QStringLiteral("Start"),
    QStringLiteral("  Start"),
    QStringLiteral("Press a key"),
    QStringLiteral("Iron Sword"),
    QStringLiteral("Open the gate"),
    QStringLiteral("Name:\tSteve"),
    QStringLiteral("Saves in C:\\Games\\World"),
    QStringLiteral("Café"),
    QStringLiteral(
        "The old miner left a note at the bottom of the shaft. It says that the deepest caves hold "
        "diamonds, redstone and gold, but also creepers that wait in the dark for anyone who "
        "forgets to bring torches. Read it twice, pack food for three days, and tell a friend "
        "where you went before climbing down the long ladder."),
};

// What RgmcpTexts prints, one text a line; the middle one is the marker, and the session's list
// stops there, so the last text is never offered.
const QStringList kRgmcpTexts = {QStringLiteral("Before the marker"), QStringLiteral("RGMCP"),
                                 QStringLiteral("After the marker")};

// Any name but ModTexts gets the RgmcpTexts lines, so only the two committed classes may be passed
// here.
QStringList printedBy(const QString &className)
{
    return className == u"ModTexts" ? kModTexts : kRgmcpTexts;
}

using Replacements = QList<std::pair<QString, QString>>; // found text → replacement

} // namespace

// Registers the pair list as a meta-type, which QTest::addColumn and QFETCH need for a column of
// that type.
Q_DECLARE_METATYPE(Replacements)

class TestJvmEndToEnd : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase();
    // Runs before every row of every test, so each row opens its fixture in a fresh folder with a
    // fresh port and session, and never meets a saved class or .bak of an earlier row.
    void init();

    void committedClassesOpen_data();
    void committedClassesOpen();
    void unchangedSaveIsTheSameClass_data();
    void unchangedSaveIsTheSameClass();
    void replacedTextsRunOnTheJvm_data();
    void replacedTextsRunOnTheJvm();
    void replaceUndoSaveGivesTheOriginalBytes();

  private:
    // Runs the class from the test folder; fails the test when the JVM does not end normally.
    QStringList runClass(const QString &className);

    // Empty when no java is on PATH; the tests that run a class then skip, while
    // committedClassesOpen still runs.
    QString java_;
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<RecordingPort> port_;
    // Declared after port_, so at the end it is destroyed before the port it was built on.
    std::unique_ptr<ClassSession> session_;
};

void TestJvmEndToEnd::initTestCase()
{
    java_ = QStandardPaths::findExecutable(QStringLiteral("java"));
}

void TestJvmEndToEnd::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    port_ = std::make_unique<RecordingPort>();
    session_ = std::make_unique<ClassSession>(*port_);
}

QStringList TestJvmEndToEnd::runClass(const QString &className)
{
    // The JVM's stdout follows the locale unless told; these properties make it UTF-8 on every release.
    const ProcessResult r = runProgram(
        java_, {QStringLiteral("-Dfile.encoding=UTF-8"), QStringLiteral("-Dsun.stdout.encoding=UTF-8"),
                QStringLiteral("-Dstdout.encoding=UTF-8"), QStringLiteral("-cp"), dir_->path(), className});
    // A failed run yields one line no class prints, so the caller's comparison fails and shows it,
    // with the JVM's error already warned.
    if (r.exitCode != 0) {
        qWarning("java ended with %d: %s", r.exitCode, r.err.constData());
        return {QStringLiteral("<java failed>")};
    }
    // Each println ends with a newline, so splitting two printed lines gives three items, the last
    // one empty, and only that empty last item is dropped.
    QStringList lines = QString::fromUtf8(r.out).split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void TestJvmEndToEnd::committedClassesOpen_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QStringList>("listed"); // the display texts, in the order the list shows them
    QTest::addColumn<bool>("lastIsMarker");

    // ModTexts lists its first eight texts in source order; the ninth is the long note.
    QTest::newRow("ModTexts") << QStringLiteral("ModTexts") << kModTexts.mid(0, 8) << false;
    // RgmcpTexts lists the text before the marker and the marker itself, which ends the list.
    QTest::newRow("RgmcpTexts") << QStringLiteral("RgmcpTexts") << kRgmcpTexts.mid(0, 2) << true;
}

void TestJvmEndToEnd::committedClassesOpen()
{
    QFETCH(QString, className);
    QFETCH(QStringList, listed);
    QFETCH(bool, lastIsMarker);

    const QString path =
        copyFixture(QStringLiteral("java/") + className + QStringLiteral(".class"), dir_->path());
    QVERIFY(!path.isEmpty());
    QCOMPARE(session_->OpenClassFile(path), OpenOutcome::Loaded);

    QStringList texts;
    for (const StringEntry &e : session_->StringEntries) {
        texts.append(e.Text);
        // Each entry's Length is the UTF-8 byte count of its text, so Café counts 5 bytes for its
        // 4 characters.
        QCOMPARE(e.Length, int(e.Text.toUtf8().size()));
    }
    // The listed texts must stand together and in this order, starting wherever the first of them
    // is; other entries may come before or after that run.
    const qsizetype first = texts.indexOf(listed.first());
    QVERIFY2(first >= 0, qPrintable(texts.join(u'|')));
    QCOMPARE(texts.mid(first, listed.size()), listed);
    QVERIFY(!texts.contains(kModTexts.last())); // 311 bytes: never listed
    if (lastIsMarker) {
        // In the marker class the marker is the very last entry, and the text printed after it
        // never appears.
        QCOMPARE(texts.last(), QStringLiteral("RGMCP"));
        QVERIFY(!texts.contains(kRgmcpTexts.last()));
    }
    // Nothing of the class's own names and descriptors is offered for translation.
    for (const QString &text : std::as_const(texts))
        QVERIFY2(!text.contains(u'/') && !text.contains(u'('), qPrintable(text));
}

void TestJvmEndToEnd::unchangedSaveIsTheSameClass_data()
{
    QTest::addColumn<QString>("className");
    QTest::newRow("ModTexts") << QStringLiteral("ModTexts");
    QTest::newRow("RgmcpTexts") << QStringLiteral("RgmcpTexts");
}

void TestJvmEndToEnd::unchangedSaveIsTheSameClass()
{
    if (java_.isEmpty())
        QSKIP("java is not on PATH");
    QFETCH(QString, className);
    const QString path =
        copyFixture(QStringLiteral("java/") + className + QStringLiteral(".class"), dir_->path());
    QVERIFY(!path.isEmpty());
    const QByteArray original = readFile(path);

    QCOMPARE(session_->OpenClassFile(path), OpenOutcome::Loaded);
    QVERIFY(session_->SaveClassFile(SaveCaller::SaveButton));

    // An unedited save writes back the same bytes, and the copy it keeps at path plus .bak holds
    // those same bytes too.
    QCOMPARE(readFile(path), original);
    QCOMPARE(readFile(path + QStringLiteral(".bak")), original);
    QCOMPARE(runClass(className), printedBy(className));
}

void TestJvmEndToEnd::replacedTextsRunOnTheJvm_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<Replacements>("replacements");

    // Several texts of one class at once, one of them keeping its tab among the Chinese.
    QTest::newRow("Chinese in several strings")
        << QStringLiteral("ModTexts")
        << Replacements({{QStringLiteral("Start"), QStringLiteral("开始")},
                         {QStringLiteral("Iron Sword"), QStringLiteral("铁剑")},
                         {QStringLiteral("Name:\tSteve"), QStringLiteral("名字：\t史蒂夫")},
                         {QStringLiteral("Café"), QStringLiteral("咖啡馆")}});
    // The replacement ends in two characters outside the Basic Multilingual Plane, which a class
    // file stores as surrogate pairs rather than as four-byte UTF-8.
    QTest::newRow("emoji, written as two surrogates")
        << QStringLiteral("ModTexts")
        << Replacements({{QStringLiteral("Press a key"),
                          QString::fromUtf8("按任意键 \xF0\x9F\x8E\xAE\xF0\x9F\x98\x80")}});
    // 100 characters of 3 bytes: the length needs its high byte.
    QTest::newRow("over 255 bytes") << QStringLiteral("ModTexts")
                                    << Replacements(
                                           {{QStringLiteral("Open the gate"), QString(100, QChar(0x95E8))},
                                            {QStringLiteral("Café"), QStringLiteral("咖啡馆")}});
    // Leading blanks must survive, keeping "  Start" apart from "Start", and an embedded U+0000,
    // which a class file stores as two bytes, must reach the printed line unchanged.
    QTest::newRow("blank-led and U+0000")
        << QStringLiteral("ModTexts")
        << Replacements({{QStringLiteral("  Start"), QStringLiteral("  开始")},
                         {QStringLiteral("Saves in C:\\Games\\World"),
                          QStringLiteral("存档在 C:\\游戏") + QChar(0) + QStringLiteral("世界")}});
    // Only the text before the marker is replaced; the marker and the text after it must print as
    // before.
    QTest::newRow("before the marker")
        << QStringLiteral("RgmcpTexts")
        << Replacements({{QStringLiteral("Before the marker"), QStringLiteral("标记之前")}});
}

void TestJvmEndToEnd::replacedTextsRunOnTheJvm()
{
    if (java_.isEmpty())
        QSKIP("java is not on PATH");
    QFETCH(QString, className);
    QFETCH(Replacements, replacements);

    const QString path =
        copyFixture(QStringLiteral("java/") + className + QStringLiteral(".class"), dir_->path());
    QVERIFY(!path.isEmpty());
    QCOMPARE(session_->OpenClassFile(path), OpenOutcome::Loaded);

    QStringList expected = printedBy(className);
    // For each pair the last entry whose text equals the found one is replaced, since the search
    // does not stop at the first match; expected swaps only its first equal line, so replacing
    // Start leaves "  Start" alone.
    for (const auto &[found, replacement] : replacements) {
        int entry = -1;
        for (int i = 0; i < session_->StringEntries.size(); ++i) {
            if (session_->StringEntries[i].Text == found)
                entry = i;
        }
        QVERIFY2(entry >= 0, qPrintable(found));
        QVERIFY(session_->ReplaceEntry(entry, replacement));
        expected[expected.indexOf(found)] = replacement;
    }
    QVERIFY(session_->SaveClassFile(SaveCaller::SaveButton));

    QCOMPARE(runClass(className), expected);
}

void TestJvmEndToEnd::replaceUndoSaveGivesTheOriginalBytes()
{
    if (java_.isEmpty())
        QSKIP("java is not on PATH");
    const QString path = copyFixture(QStringLiteral("java/ModTexts.class"), dir_->path());
    QVERIFY(!path.isEmpty());
    const QByteArray original = readFile(path);
    QCOMPARE(session_->OpenClassFile(path), OpenOutcome::Loaded);

    // Every second entry, 0, 2, 4 and so on, gets 90 copies of a three-byte character, so each
    // saved length passes 255 bytes and the class grows.
    for (int i = 0; i < session_->StringEntries.size(); i += 2)
        QVERIFY(session_->ReplaceEntry(i, QString(90, QChar(0x6C49)))); // 270 bytes each
    QVERIFY(session_->SaveClassFile(SaveCaller::SaveButton));
    // Yes is queued as the port's answer before undo-all, and the status must then report it
    // complete.
    port_->answers = {Answer::Yes};
    session_->UndoAllCommand(0);
    QCOMPARE(port_->status(), QStringLiteral("撤销全部汉化完成"));
    QVERIFY(session_->SaveClassFile(SaveCaller::SaveButton));

    // The second save after undoing every edit must give the fixture's exact bytes, even though
    // the first save rewrote the class with longer texts.
    QCOMPARE(readFile(path), original);
    QCOMPARE(runClass(QStringLiteral("ModTexts")), kModTexts);
}

QTEST_GUILESS_MAIN(TestJvmEndToEnd)
#include "tst_jvm_end_to_end.moc"
