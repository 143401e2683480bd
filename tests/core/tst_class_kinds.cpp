// The kinds of the listed strings in the session: each row's kind, the concatenation recipes listed
// after the scanned rows, shared strings split on their first replacement and joined back by undo in
// any order, the question before a name is replaced, and what is refused (stray bytes, a recipe that
// loses its marks, a full pool) — typed, one at a time and in the one-pass batch alike.

#include "ClassBytes.h"
#include "FixtureCopy.h"
#include "KindClass.h"
#include "RecordingPort.h"
#include "TestSupport.h"
#include "classfile/ClassReader.h"
#include "classfile/StringCodec.h"
#include "session/ClassSession.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace orvane;
using namespace orvane::test;

namespace
{

// Checks how ClassSession lists and changes the strings of class files: the kind of each listed
// row, the recipe rows listed after the scanned rows, splitting and undoing shared strings, the
// one-pass batch against single replacements, the name question, and the refusals. Each test opens
// a fixture copied into a fresh temporary folder, a class built by makeKindClass, or the ModTexts
// bytes with one extra byte, in its own session over a RecordingPort that records statuses,
// questions and scripted answers. After every step the helpers entryOf and misplacedRow check that
// each row still finds its text and sits at the bytes the session reports. initTestCase teaches
// the consumer line once before any test, and init makes a new folder before each test row.
const QString kTexts = QStringLiteral("java/kinds/KindTexts.class");
const QString kRecipe = QStringLiteral("java/recipe/KindRecipe.class");
const QString kMod = QStringLiteral("java/ModTexts.class");
// Not fixtures: the built class of every kind, and ModTexts with one byte too many (no structure).
const QString kBuilt = QStringLiteral("built");
const QString kUnreadable = QStringLiteral("unreadable");

using Replacements = QList<std::pair<QString, QString>>; // listed text → replacement

// The entry listed with this text, or -1; the text must be listed once.
int entryOf(const ClassSession &s, const QString &text)
{
    int found = -1;
    for (int i = 0; i < s.StringEntries.size(); ++i) {
        if (s.StringEntries[i].Text == text) {
            // A second match returns -2, so the callers' entry >= 0 checks fail for a text listed
            // twice just as for one not listed at all.
            if (found >= 0)
                return -2;
            found = i;
        }
    }
    return found;
}

// The first row of the session whose bytes in the class are not its two length bytes and its
// current text, or the empty text when every row is where the session says.
QString misplacedRow(const ClassSession &s)
{
    // Each row's bytes start one byte before ByteOffsetOf(Position), with the two length bytes,
    // and span Length + 2 bytes. For "Start" the expected slice is 7 bytes: the length, then 5
    // text bytes. The stored Length must also equal the size of the current encoded text.
    const QByteArray &bytes = s.ClassHexText.bytes();
    for (int i = 0; i < s.StringEntries.size(); ++i) {
        const StringEntry &e = s.StringEntries[i];
        // A replaced row must hold its Replacement, and any other row must hold the text it was
        // opened with.
        const QString now = e.Replaced ? e.Replacement : e.Text;
        const QByteArray expected = withLength(EncodeModifiedUtf8(now));
        if (bytes.mid(ByteOffsetOf(e.Position) - 1, e.Length + 2) != expected ||
            e.Length != expected.size() - 2)
            return QStringLiteral("row %1 (%2) at %3").arg(i).arg(e.Text).arg(e.Position);
    }
    return {};
}

// A recipe's translation that keeps its marks in their order.
QString translatedKeepingMarks(const QString &text)
{
    QString out = QStringLiteral("译");
    for (const QChar c : text) {
        if (c == QChar(1) || c == QChar(2))
            out += c + QStringLiteral("文");
    }
    return out;
}

} // namespace

// These registrations let QTest data columns and QFETCH carry these types.
Q_DECLARE_METATYPE(Replacements)
Q_DECLARE_METATYPE(orvane::StringKind)
Q_DECLARE_METATYPE(orvane::ReplaceRefusal)
Q_DECLARE_METATYPE(orvane::Answer)

class TestClassKinds : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase();
    void init();

    void kindsOfListedStrings_data();
    void kindsOfListedStrings();
    void recipesFollowTheScannedRows_data();
    void recipesFollowTheScannedRows();

    void splitAndUndoInAnyOrder_data();
    void splitAndUndoInAnyOrder();
    void everyReplacementUndoneGivesTheOpenedBytes_data();
    void everyReplacementUndoneGivesTheOpenedBytes();
    void splitUndoWaitsForAHiddenReference();
    void ownBytesChangeNothing_data();
    void ownBytesChangeNothing();
    void oneBatchEqualsSingleReplacements_data();
    void oneBatchEqualsSingleReplacements();

    void nameQuestion_data();
    void nameQuestion();
    void refusals_data();
    void refusals();
    void fullPool_data();
    void fullPool();

  private:
    // Opens a fixture (or kBuilt, kUnreadable) copied into the test folder in `session`.
    QString open(ClassSession &session, const QString &fixture, int poolCount = 0);

    // Replaced in init before each test row, so no copied or built file carries over from one row
    // to the next.
    std::unique_ptr<QTemporaryDir> dir_;
};

// KindTexts keeps its configuration comments in an annotation of its own, read through reflection: the
// user teaches it as a config text, as a translator would for such a mod. Taught nothing, its value is
// needed as it is and keeps its text.
void TestClassKinds::initTestCase()
{
    // Runs once before all test functions, so every KindTexts session opened later sees the taught
    // annotation.
    QVERIFY(teachConsumers("KindTexts$Comment\tcomment\t@\t*\tconfig\n"));
}

void TestClassKinds::init()
{
    // Assigning the new folder destroys the previous QTemporaryDir and the files in it.
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

QString TestClassKinds::open(ClassSession &session, const QString &fixture, int poolCount)
{
    QString path;
    // The built class is written to Built.class. poolCount is passed through to makeKindClass, and
    // most rows leave it at 0.
    if (fixture == kBuilt) {
        path = dir_->filePath(QStringLiteral("Built.class"));
        if (!writeFile(path, makeKindClass(poolCount)))
            return {};
    } else if (fixture == kUnreadable) {
        path = dir_->filePath(QStringLiteral("ModTexts.class"));
        // The ModTexts bytes with one zero byte appended. The file is named ModTexts.class like
        // the fixture.
        if (!writeFile(path, readFile(dataPath(kMod)) + '\0'))
            return {};
    } else {
        path = copyFixture(fixture, dir_->path());
    }
    // Any failed write, copy or open, and any outcome other than Loaded, returns an empty path.
    // Callers check for that with QVERIFY.
    if (path.isEmpty() || session.OpenClassFile(path) != OpenOutcome::Loaded)
        return {};
    return path;
}

// ---- the kinds ----

void TestClassKinds::kindsOfListedStrings_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("text");
    QTest::addColumn<StringKind>("kind");
    QTest::addColumn<bool>("recipeRow"); // listed after the scanned rows

    // Most rows are scanned rows, so recipeRow defaults to false.
    const auto row = [](const char *name, const QString &fixture, const QString &text, StringKind kind,
                        bool recipeRow = false) {
        QTest::newRow(name) << fixture << text << kind << recipeRow;
    };
    row("method named like its text", kTexts, QStringLiteral("Start"), StringKind::Shared);
    row("field named like its text", kTexts, QStringLiteral("Energy"), StringKind::Shared);
    row("static final constant", kTexts, QStringLiteral("Welcome to the workshop"), StringKind::Text);
    row("annotation value", kTexts, QStringLiteral("Shown when the workshop opens"), StringKind::Text);
    row("own method", kTexts, QStringLiteral("metal"), StringKind::Name);
    row("attribute name", kTexts, QStringLiteral("LineNumberTable"), StringKind::Name);
    row("recipe", kRecipe, QStringLiteral("Energy: \u0001 FE"), StringKind::Recipe, true);
    row("recipe with a constant", kRecipe, QStringLiteral("Stored \u0001 \u0001\u0002"), StringKind::Recipe,
        true);
    row("recipe also a constant", kRecipe, QStringLiteral("Level \u0001 reached"), StringKind::Recipe, true);
    row("text beside a concatenation", kRecipe, QStringLiteral("FE"), StringKind::Text);
    row("bootstrap method", kRecipe, QStringLiteral("makeConcatWithConstants"), StringKind::Name);
    row("display text of a mod", kMod, QStringLiteral("Iron Sword"), StringKind::Text);
    row("String", kBuilt, QStringLiteral("Hello there"), StringKind::Text);
    row("entry nothing names", kBuilt, QStringLiteral("Never referred"), StringKind::Unused);
    row("method name and String", kBuilt, QStringLiteral("Open"), StringKind::Shared);
    row("01 00 L inside code", kBuilt, QStringLiteral("Stray bytes"), StringKind::Stray);
    row("built recipe", kBuilt, QStringLiteral("Got \u0001 of \u0002"), StringKind::Recipe, true);
    row("class without a structure", kUnreadable, QStringLiteral("Iron Sword"), StringKind::Unknown);
}

void TestClassKinds::kindsOfListedStrings()
{
    QFETCH(QString, fixture);
    QFETCH(QString, text);
    QFETCH(StringKind, kind);
    QFETCH(bool, recipeRow);

    RecordingPort port;
    ClassSession session(port);
    QVERIFY(!open(session, fixture).isEmpty());
    const int entry = entryOf(session, text);
    QVERIFY2(entry >= 0, qPrintable(text));
    const StringEntry &e = session.StringEntries[entry];
    QCOMPARE(e.Kind, kind);
    // A recipe row is one whose index is at or past scannedRowCount, so the kind and the position
    // in the list must agree.
    QCOMPARE(entry >= session.scannedRowCount(), recipeRow);
    // Every row, a recipe row too, stands where it says: its two length bytes, then its text.
    QCOMPARE(misplacedRow(session), QString());
    // OpenedOffset is the first text byte, two bytes after the start of the length.
    QCOMPARE(e.OpenedOffset, ByteOffsetOf(e.Position) + 1);
    QCOMPARE(e.OpenedLength, e.Length);
    // Right after opening there is one shown row for each entry, recipe rows included.
    QCOMPARE(session.ShownRows.size(), session.StringEntries.size());
}

void TestClassKinds::recipesFollowTheScannedRows_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QStringList>("recipes");

    // The tail must match this list in this exact order, not only hold the same texts.
    QTest::newRow("javac for Java 11")
        << kRecipe
        << QStringList{QStringLiteral("Level \u0001 reached"), QStringLiteral("Energy: \u0001 FE"),
                       QStringLiteral("Stored \u0001 \u0001\u0002")};
    QTest::newRow("built") << kBuilt << QStringList{QStringLiteral("Got \u0001 of \u0002")};
    QTest::newRow("javac for Java 8: no recipe") << kTexts << QStringList();
    QTest::newRow("no structure, no recipe") << kUnreadable << QStringList();
}

void TestClassKinds::recipesFollowTheScannedRows()
{
    QFETCH(QString, fixture);
    QFETCH(QStringList, recipes);

    RecordingPort port;
    ClassSession session(port);
    const QString path = open(session, fixture);
    QVERIFY(!path.isEmpty());
    // The scanned rows are the scan's, unchanged, in its order.
    const QList<StringEntry> scanned = ScanClassStrings(HexImage(readFile(path)));
    QCOMPARE(session.scannedRowCount(), scanned.size());
    QStringList tail;
    for (int i = 0; i < session.StringEntries.size(); ++i) {
        const StringEntry &e = session.StringEntries[i];
        if (i < scanned.size()) {
            QCOMPARE(e.Text, scanned[i].Text);
            QCOMPARE(e.Position, scanned[i].Position);
            QVERIFY(e.Kind != StringKind::Recipe);
        } else {
            tail.append(e.Text);
            QCOMPARE(e.Kind, StringKind::Recipe);
        }
    }
    QCOMPARE(tail, recipes);
}

// ---- shared strings, undo, the batch ----

void TestClassKinds::splitAndUndoInAnyOrder_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<Replacements>("replacements");
    QTest::addColumn<QStringList>("undone"); // texts of the rows undone, in order

    const QString start = QStringLiteral("Start");
    const QString energy = QStringLiteral("Energy");
    const QString welcome = QStringLiteral("Welcome to the workshop");
    const QString iron = QStringLiteral("Iron Ingot");
    // Start again after the split: its new entry is replaced in place, and Energy's entry behind it moves.
    const Replacements texts = {{start, QStringLiteral("开始")},
                                {energy, QStringLiteral("能量 😀")},
                                {welcome, QStringLiteral("欢迎来到工坊")},
                                {start, QString(90, u'长')},
                                {iron, QStringLiteral("铁锭")}};
    // Each row undoes the same replacements in a different order. After every undo the bytes must
    // equal those of a fresh session given only the replacements still left.
    QTest::newRow("last split first") << kTexts << texts << QStringList{energy, start, welcome, iron};
    QTest::newRow("first split first") << kTexts << texts << QStringList{start, iron, energy, welcome};
    QTest::newRow("texts first") << kTexts << texts << QStringList{welcome, iron, start, energy};
    // In KindCaller the same two names are shared. This row checks that splitting them works there
    // too.
    QTest::newRow("split of a reflected name")
        << QStringLiteral("java/kinds/KindCaller.class")
        << Replacements{{start, QStringLiteral("开始")}, {energy, QStringLiteral("能量")}}
        << QStringList{start, energy};
    // Recipe rows stand in the pool among the scanned rows, and the split's entry before the stray bytes.
    QTest::newRow("recipe, shared strings and stray bytes behind them")
        << kBuilt
        << Replacements{{QStringLiteral("Open"), QStringLiteral("打开")},
                        {QStringLiteral("Got \u0001 of \u0002"),
                         QString(100, u'得') + QStringLiteral("\u0001 \u0002")},
                        {QStringLiteral("Shut"), QStringLiteral("关")},
                        {QStringLiteral("Hello there"), QStringLiteral("你好")},
                        {QStringLiteral("Open"), QStringLiteral("开")}}
        << QStringList{QStringLiteral("Got \u0001 of \u0002"), QStringLiteral("Open"),
                       QStringLiteral("Hello there"), QStringLiteral("Shut")};
}

void TestClassKinds::splitAndUndoInAnyOrder()
{
    QFETCH(QString, fixture);
    QFETCH(Replacements, replacements);
    QFETCH(QStringList, undone);

    RecordingPort port;
    ClassSession session(port);
    const QString path = open(session, fixture);
    QVERIFY(!path.isEmpty());
    // These snapshots give the pool count before any split, and the bytes that undoing everything
    // must bring back.
    const QByteArray opened = session.ClassHexText.bytes();
    const ClassStructure before = ReadClassStructure(opened);

    // Every change of a row's Position is announced: the window redraws the rows after the one named.
    QList<qsizetype> positions;
    int lowestAnnounced = int(session.StringEntries.size());
    connect(&session, &ClassSession::positionsShifted, this,
            [&](int afterIndex) { lowestAnnounced = std::min(lowestAnnounced, afterIndex + 1); });
    const auto remember = [&] {
        positions.clear();
        for (const StringEntry &e : std::as_const(session.StringEntries))
            positions.append(e.Position);
        lowestAnnounced = int(session.StringEntries.size());
    };
    const auto announced = [&] {
        for (int i = 0; i < positions.size(); ++i) {
            if (session.StringEntries[i].Position != positions[i] && i < lowestAnnounced)
                return false;
        }
        return true;
    };

    // Counts only the first replacement of each Shared row (the bool adds 0 or 1). Each such
    // replacement must add exactly one pool entry.
    int splits = 0;
    for (const auto &[text, replacement] : replacements) {
        const int entry = entryOf(session, text);
        QVERIFY2(entry >= 0, qPrintable(text));
        splits +=
            session.StringEntries[entry].Kind == StringKind::Shared && !session.StringEntries[entry].Replaced;
        remember();
        QVERIFY2(session.ReplaceEntry(entry, replacement), qPrintable(port.status()));
        QVERIFY(announced());
        QCOMPARE(misplacedRow(session), QString());
    }

    // The names keep their entries; the texts have new ones at the end of the pool.
    const QByteArray &bytes = session.ClassHexText.bytes();
    const ClassStructure after = ReadClassStructure(bytes);
    QVERIFY2(after.wellFormed, qPrintable(after.problem));
    QCOMPARE(after.poolCount, before.poolCount + splits);
    for (const auto &[text, replacement] : replacements) {
        const StringEntry &e = session.StringEntries[entryOf(session, text)];
        // Maps the row's current text offset to the pool index of the UTF-8 entry there. Pool
        // indices start at 1, so a found entry is positive.
        const int now = after.utf8IndexAt(ByteOffsetOf(e.Position) + 1);
        QVERIFY(now > 0);
        // After a split, the shared row points at an appended entry of kind Text, at or past the
        // old pool count. The old entry, found through OpenedOffset, stays a Name and still holds
        // the original text.
        if (e.Kind == StringKind::Shared) {
            QVERIFY(now >= before.poolCount);
            QCOMPARE(KindOfEntry(after, now), StringKind::Text);
            const int old = before.utf8IndexAt(e.OpenedOffset);
            QCOMPARE(KindOfEntry(after, old), StringKind::Name);
            QCOMPARE(DecodeModifiedUtf8(after.utf8Bytes(bytes, old)), text);
        }
    }

    // Each undo gives the class the replacements left would have given it alone.
    Replacements left = replacements;
    for (const QString &text : std::as_const(undone)) {
        const int entry = entryOf(session, text);
        remember();
        session.UndoRowCommand(session.RowOfEntry(entry));
        // The status names the restored row's original text between 【 】.
        QCOMPARE(port.status(), QStringLiteral("该行已还原为【") + text + QStringLiteral("】"));
        QVERIFY(announced());
        QCOMPARE(misplacedRow(session), QString());
        QVERIFY(!session.StringEntries[entry].Replaced);
        left.removeIf([&](const auto &r) { return r.first == text; });

        // The reference session opens the same path again and applies only the replacements that
        // remain. Byte equality and equal Positions show that undo leaves no trace of the order in
        // which things were done.
        RecordingPort otherPort;
        ClassSession other(otherPort);
        QCOMPARE(other.OpenClassFile(path), OpenOutcome::Loaded);
        for (const auto &[t, replacement] : std::as_const(left))
            QVERIFY(other.ReplaceEntry(entryOf(other, t), replacement));
        QCOMPARE(session.ClassHexText.bytes(), other.ClassHexText.bytes());
        for (int i = 0; i < session.StringEntries.size(); ++i)
            QCOMPARE(session.StringEntries[i].Position, other.StringEntries[i].Position);
    }
    // Once every row is undone the bytes equal the opened ones, yet DataModified is still expected
    // to be true.
    QCOMPARE(session.ClassHexText.bytes(), opened);
    QVERIFY(session.DataModified);
}

void TestClassKinds::everyReplacementUndoneGivesTheOpenedBytes_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<bool>("names"); // the names replaced too, as a Yes to the question does
    QTest::addColumn<bool>("batch");
    // Seven fixtures, each with names and batch set both ways, give 28 rows. Each row is named by
    // the last path segment.
    for (const QString &fixture :
         {kTexts, QStringLiteral("java/kinds/KindCaller.class"),
          QStringLiteral("java/kinds/KindTexts$Comment.class"), kRecipe, kMod, kBuilt, kUnreadable}) {
        for (const bool names : {false, true}) {
            for (const bool batch : {false, true})
                QTest::addRow("%s%s%s", qPrintable(fixture.section(u'/', -1)), names ? ", names too" : "",
                              batch ? ", in one batch" : "")
                    << fixture << names << batch;
        }
    }
}

void TestClassKinds::everyReplacementUndoneGivesTheOpenedBytes()
{
    QFETCH(QString, fixture);
    QFETCH(bool, names);
    QFETCH(bool, batch);

    RecordingPort port;
    ClassSession session(port);
    QVERIFY(!open(session, fixture).isEmpty());
    const QByteArray opened = session.ClassHexText.bytes();

    // Every row that takes a text, some longer than 255 bytes.
    QList<std::pair<int, QString>> sequence;
    // Stray rows are skipped because they are refused. Name rows are skipped unless names is set,
    // standing in for answering Yes to the question.
    for (int i = 0; i < session.StringEntries.size(); ++i) {
        const StringEntry &e = session.StringEntries[i];
        if (e.Kind == StringKind::Stray || (e.Kind == StringKind::Name && !names))
            continue;
        // Recipes get a translation that keeps their marks so they are not refused. Every third
        // row also gets 270 extra bytes, which moves every row behind it.
        QString text =
            e.Kind == StringKind::Recipe ? translatedKeepingMarks(e.Text) : QStringLiteral("译文%1").arg(i);
        if (i % 3 == 0)
            text += QString(90, u'长');
        sequence.append({i, text});
    }
    // Each Replaced in the returned list must test true. On failure the port's last status is
    // shown.
    if (batch) {
        for (const Replaced &replaced : session.ReplaceEntries(sequence))
            QVERIFY2(replaced, qPrintable(port.status()));
    } else {
        for (const auto &[entry, text] : std::as_const(sequence))
            QVERIFY2(session.ReplaceEntry(entry, text), qPrintable(port.status()));
    }
    QCOMPARE(misplacedRow(session), QString());
    // Renamed attributes and descriptors may leave a class the reader no longer follows.
    if (fixture != kUnreadable && !names) {
        const ClassStructure s = ReadClassStructure(session.ClassHexText.bytes());
        QVERIFY2(s.wellFormed, qPrintable(s.problem));
    }

    // UndoAllCommand asks before it acts. The scripted Yes lets it go on.
    port.answers = {Answer::Yes};
    session.UndoAllCommand(0);
    QCOMPARE(port.status(), QStringLiteral("撤销全部汉化完成"));
    QCOMPARE(session.ClassHexText.bytes(), opened);
    QCOMPARE(misplacedRow(session), QString());
}

void TestClassKinds::ownBytesChangeNothing_data()
{
    // Uses the same 28 fixture, names and batch rows.
    everyReplacementUndoneGivesTheOpenedBytes_data();
}

// Every row given its own text, one by one or in one batch, leaves the class byte for byte as it was
// opened: a shared string is not split for it. Another text afterwards still splits the string.
void TestClassKinds::ownBytesChangeNothing()
{
    QFETCH(QString, fixture);
    QFETCH(bool, names);
    QFETCH(bool, batch);

    RecordingPort port;
    ClassSession session(port);
    QVERIFY(!open(session, fixture).isEmpty());
    const QByteArray opened = session.ClassHexText.bytes();

    QList<std::pair<int, QString>> sequence;
    // Remembers the first Shared row, used below to show that a different text does split it.
    int shared = -1;
    for (int i = 0; i < session.StringEntries.size(); ++i) {
        const StringEntry &e = session.StringEntries[i];
        if (e.Kind == StringKind::Stray || (e.Kind == StringKind::Name && !names))
            continue;
        if (e.Kind == StringKind::Shared && shared < 0)
            shared = i;
        // Every row is given its own opened text.
        sequence.append({i, e.Text});
    }
    if (batch) {
        for (const Replaced &replaced : session.ReplaceEntries(sequence))
            QVERIFY2(replaced, qPrintable(port.status()));
    } else {
        for (const auto &[entry, text] : std::as_const(sequence))
            QVERIFY2(session.ReplaceEntry(entry, text), qPrintable(port.status()));
    }
    QCOMPARE(session.ClassHexText.bytes(), opened);
    // Rows marked Replaced with their own text must not count as a change since opening.
    QVERIFY(!session.ChangedSinceOpen());
    QCOMPARE(misplacedRow(session), QString());
    for (const auto &[entry, text] : std::as_const(sequence)) {
        QVERIFY(session.StringEntries[entry].Replaced);
        // Each such row is marked Replaced but is not split, which explains why the bytes above
        // are unchanged.
        QVERIFY(!session.isSplit(entry));
    }

    // A text that differs from the original does split the shared row. RestoreEntry must then
    // remove the added entry and bring back the opened bytes.
    if (shared >= 0) {
        QVERIFY(session.ReplaceEntry(shared, QStringLiteral("开")));
        QVERIFY(session.isSplit(shared));
        QCOMPARE(misplacedRow(session), QString());
        QVERIFY(session.RestoreEntry(shared));
        QCOMPARE(session.ClassHexText.bytes(), opened);
    }
}

void TestClassKinds::splitUndoWaitsForAHiddenReference()
{
    RecordingPort port;
    ClassSession session(port);
    QVERIFY(!open(session, kTexts).isEmpty());
    const QByteArray opened = session.ClassHexText.bytes();
    const int start = entryOf(session, QStringLiteral("Start"));
    const int annotations = entryOf(session, QStringLiteral("RuntimeVisibleAnnotations"));
    QVERIFY(start >= 0 && annotations >= 0);
    QVERIFY(session.ReplaceEntry(start, QStringLiteral("开始")));
    // Renamed, the attribute that holds the annotation value "Start" is one the reader skips.
    QVERIFY(session.ReplaceEntry(annotations, QStringLiteral("注解")));
    const QByteArray replaced = session.ClassHexText.bytes();

    // Undoing Start is refused while the renamed attribute hides a reference to it: the status
    // explains, and the bytes and the Replaced flag stay as they were. Once the rename is undone,
    // the same undo succeeds and the bytes return to the opened class, so the order of the undos
    // matters.
    session.UndoRowCommand(session.RowOfEntry(start));
    QCOMPARE(port.status(), QStringLiteral("无法还原该行：拆分出的文本的引用已找不全，请先撤销名称的替换"));
    QCOMPARE(session.ClassHexText.bytes(), replaced);
    QVERIFY(session.StringEntries[start].Replaced);

    session.UndoRowCommand(session.RowOfEntry(annotations));
    session.UndoRowCommand(session.RowOfEntry(start));
    QCOMPARE(port.status(), QStringLiteral("该行已还原为【Start】"));
    QCOMPARE(session.ClassHexText.bytes(), opened);
}

void TestClassKinds::oneBatchEqualsSingleReplacements_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("poolCount");
    QTest::addColumn<Replacements>("replacements");
    QTest::addColumn<QList<bool>>("accepted");

    const QString start = QStringLiteral("Start");
    const QString energy = QStringLiteral("Energy");
    // Energy is replaced again after its split. The second, 300-byte text goes into the entry
    // already split off, so no further entry is added.
    QTest::newRow("two splits, one replaced again")
        << kTexts << 0
        << Replacements{{energy, QStringLiteral("能量")},
                        {QStringLiteral("Iron Ingot"), QStringLiteral("铁锭")},
                        {start, QStringLiteral("开始")},
                        {energy, QString(100, u'能')}}
        << QList<bool>{true, true, true, true};
    QTest::newRow("ends with a split") << kTexts << 0
                                       << Replacements{{QStringLiteral("Iron Ingot"), QStringLiteral("铁锭")},
                                                       {start, QStringLiteral("开始")}}
                                       << QList<bool>{true, true};
    // The last recipe loses its only mark, so it alone is refused. The two accepted replacements
    // before it must still match between batch and single.
    QTest::newRow("recipes, one that loses its marks last")
        << kRecipe << 0
        << Replacements{{QStringLiteral("Energy: \u0001 FE"), QStringLiteral("能量：\u0001 FE")},
                        {QStringLiteral("FE"), QStringLiteral("福")},
                        {QStringLiteral("Level \u0001 reached"), QStringLiteral("达到等级")}}
        << QList<bool>{true, true, false};
    // The stray row is refused while the replacements before and after it stay, so a refusal in
    // the middle of a batch must not stop the rest.
    QTest::newRow("stray bytes and both shared strings")
        << kBuilt << 0
        << Replacements{{QStringLiteral("Shut"), QStringLiteral("关")},
                        {QStringLiteral("Stray bytes"), QStringLiteral("字节")},
                        {QStringLiteral("Open"), QStringLiteral("开")},
                        {QStringLiteral("Got \u0001 of \u0002"), QStringLiteral("得\u0001\u0002")}}
        << QList<bool>{true, false, true, true};
    // Giving Open its own text does not split it, so the later real text is the one that must
    // split it.
    QTest::newRow("a shared string given itself, then another text")
        << kBuilt << 0
        << Replacements{{QStringLiteral("Open"), QStringLiteral("Open")},
                        {QStringLiteral("Shut"), QStringLiteral("关")},
                        {QStringLiteral("Open"), QStringLiteral("开")}}
        << QList<bool>{true, true, true};
    // Start is split and then given its own text back. Energy is given its own text and is never
    // split.
    QTest::newRow("a shared string given another text, then itself")
        << kTexts << 0 << Replacements{{start, QStringLiteral("开始")}, {energy, energy}, {start, start}}
        << QList<bool>{true, true, true};
    // Room for one new entry: the first shared string gets it, the second is refused, again too.
    QTest::newRow("room for one split")
        << kBuilt << 65534
        << Replacements{{QStringLiteral("Open"), QStringLiteral("开")},
                        {QStringLiteral("Shut"), QStringLiteral("关")},
                        {QStringLiteral("Open"), QStringLiteral("打开")},
                        {QStringLiteral("Hello there"), QStringLiteral("你好")},
                        {QStringLiteral("Shut"), QStringLiteral("关上")}}
        << QList<bool>{true, false, true, true, false};
}

void TestClassKinds::oneBatchEqualsSingleReplacements()
{
    QFETCH(QString, fixture);
    QFETCH(int, poolCount);
    QFETCH(Replacements, replacements);
    QFETCH(QList<bool>, accepted);

    RecordingPort batchPort, singlePort;
    ClassSession batch(batchPort), single(singlePort);
    QVERIFY(!open(batch, fixture, poolCount).isEmpty());
    QVERIFY(!open(single, fixture, poolCount).isEmpty());
    QList<std::pair<int, QString>> sequence;
    // Indices are resolved in the batch session before any change and reused for the single
    // session. This relies on both listing the same rows at the same indices.
    for (const auto &[text, replacement] : replacements)
        sequence.append({entryOf(batch, text), replacement});

    QList<bool> batched;
    QList<ReplaceRefusal> refusals;
    // Keeps the outcome and the refusal of each batch item, in order, to compare them item by item
    // with single ReplaceEntry calls.
    for (const Replaced &replaced : batch.ReplaceEntries(sequence)) {
        batched.append(replaced.ok());
        refusals.append(RefusalOf(replaced));
    }
    QCOMPARE(batched, accepted);
    QList<bool> singly;
    QList<ReplaceRefusal> singleRefusals;
    for (const auto &[entry, text] : std::as_const(sequence)) {
        const Replaced replaced = single.ReplaceEntry(entry, text);
        singly.append(replaced.ok());
        singleRefusals.append(RefusalOf(replaced));
    }

    QCOMPARE(singly, accepted);
    QCOMPARE(refusals, singleRefusals);
    // Bytes, each row's Position, Length, Replacement and Replaced flag, the hex lengths and the
    // last status must all match, so the batch differs from single calls only in doing one pass.
    QCOMPARE(batch.ClassHexText.bytes(), single.ClassHexText.bytes());
    for (int i = 0; i < batch.StringEntries.size(); ++i) {
        const StringEntry &a = batch.StringEntries[i];
        const StringEntry &b = single.StringEntries[i];
        QCOMPARE(a.Position, b.Position);
        QCOMPARE(a.Length, b.Length);
        QCOMPARE(a.Replacement, b.Replacement);
        QCOMPARE(a.Replaced, b.Replaced);
    }
    QCOMPARE(batch.HexLengthBefore, single.HexLengthBefore);
    QCOMPARE(batch.HexLengthAfter, single.HexLengthAfter);
    QCOMPARE(batchPort.status(), singlePort.status());
    QCOMPARE(refusals.isEmpty() ? ReplaceRefusal::None : refusals.last(),
             singleRefusals.isEmpty() ? ReplaceRefusal::None : singleRefusals.last());
    QCOMPARE(misplacedRow(batch), QString());

    // And both undo to the opened class.
    const QByteArray opened = readFile(batch.ClassFileName);
    for (ClassSession *s : {&batch, &single}) {
        // Restores every replaced row in index order. Both sessions must end at the bytes of the
        // file.
        for (int i = 0; i < s->StringEntries.size(); ++i) {
            if (s->StringEntries[i].Replaced)
                QVERIFY(s->RestoreEntry(i));
        }
        QCOMPARE(s->ClassHexText.bytes(), opened);
    }
}

// ---- what is asked and what is refused ----

void TestClassKinds::nameQuestion_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<Answer>>("answers"); // none scripted: the default, No
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("replaced");

    const QString metal = QStringLiteral("metal");
    QTest::newRow("name, Yes") << kTexts << metal << QStringLiteral("金属") << QList<Answer>{Answer::Yes}
                               << true << true;
    QTest::newRow("name, No") << kTexts << metal << QStringLiteral("金属") << QList<Answer>{Answer::No}
                              << true << false;
    QTest::newRow("name, no answer") << kTexts << metal << QStringLiteral("金属") << QList<Answer>{} << true
                                     << false;
    // 21846 characters of 3 bytes each make 65538 bytes, over the 65535 limit, so the text is
    // refused before any question is asked.
    QTest::newRow("name, text refused anyway: no question")
        << kTexts << metal << QString(21846, u'长') << QList<Answer>{Answer::Yes} << false << false;
    QTest::newRow("name, empty text: no question")
        << kTexts << metal << QString() << QList<Answer>{Answer::Yes} << false << false;
    // A shared row is split instead, which leaves its names alone, so no question is needed.
    QTest::newRow("shared: the names keep theirs")
        << kTexts << QStringLiteral("Start") << QStringLiteral("开始") << QList<Answer>{} << false << true;
    QTest::newRow("text") << kTexts << QStringLiteral("Iron Ingot") << QStringLiteral("铁锭")
                          << QList<Answer>{} << false << true;
    QTest::newRow("unused") << kBuilt << QStringLiteral("Never referred") << QStringLiteral("从未")
                            << QList<Answer>{} << false << true;
    QTest::newRow("kind unknown") << kUnreadable << QStringLiteral("Iron Sword") << QStringLiteral("铁剑")
                                  << QList<Answer>{} << false << true;
}

void TestClassKinds::nameQuestion()
{
    QFETCH(QString, fixture);
    QFETCH(QString, text);
    QFETCH(QString, typed);
    QFETCH(QList<Answer>, answers);
    QFETCH(bool, asked);
    QFETCH(bool, replaced);

    RecordingPort port;
    ClassSession session(port);
    QVERIFY(!open(session, fixture).isEmpty());
    const QByteArray opened = session.ClassHexText.bytes();
    const QString status = port.status();
    const int entry = entryOf(session, text);
    QVERIFY(entry >= 0);
    // An empty script gives the port's default answer, which the rows expect to be No.
    port.answers = answers;

    // The typed command goes through the shown row of the entry, like a user edit, and asks the
    // question itself when needed.
    session.ReplaceCommand(session.RowOfEntry(entry), typed);

    QCOMPARE(port.questions,
             asked ? QStringList{QStringLiteral(
                         "该字符串是类、方法或字段的名称，替换后class可能无法运行。仍然替换吗？")}
                   : QStringList());
    QCOMPARE(port.questionKinds,
             asked ? QList<QuestionKind>{QuestionKind::YesNoDefaultNo} : QList<QuestionKind>());
    QCOMPARE(session.StringEntries[entry].Replaced, replaced);
    // DataModified follows the outcome: it is set only when a replacement took place.
    QCOMPARE(session.DataModified, replaced);
    QCOMPARE(misplacedRow(session), QString());
    if (replaced) {
        QCOMPARE(port.status(), QStringLiteral("【") + text + QStringLiteral("】 替换为 【") + typed + u'】');
        QVERIFY(session.ClassHexText.bytes() != opened);
    } else {
        QCOMPARE(session.ClassHexText.bytes(), opened);
        // A declined question leaves the status line as it was before the command.
        if (asked)
            QCOMPARE(port.status(), status);
    }
}

void TestClassKinds::refusals_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<ReplaceRefusal>("refusal");
    QTest::addColumn<QString>("status"); // of a refusal

    const QString stray = QStringLiteral("该行是代码或其他数据中的字节，不是常量池字符串，不能替换");
    const auto marks = [](int before, int after) {
        return QStringLiteral(
                   "拼接模板的参数标记数量不一致（原文 %1 个，译文 %2 个），游戏运行到此处会出错，未替换")
            .arg(before)
            .arg(after);
    };
    const QString energy = QStringLiteral("Energy: \u0001 FE");
    const QString stored = QStringLiteral("Stored \u0001 \u0001\u0002");
    const QString got = QStringLiteral("Got \u0001 of \u0002");

    QTest::newRow("stray bytes") << kBuilt << QStringLiteral("Stray bytes") << QStringLiteral("字节")
                                 << ReplaceRefusal::Stray << stray;
    QTest::newRow("recipe without its mark")
        << kRecipe << energy << QStringLiteral("能量") << ReplaceRefusal::RecipeMarks << marks(1, 0);
    QTest::newRow("recipe with a mark more") << kRecipe << energy << QStringLiteral("能量 \u0001\u0001")
                                             << ReplaceRefusal::RecipeMarks << marks(1, 2);
    QTest::newRow("recipe that lost a value mark") << kRecipe << stored << QStringLiteral("存储 \u0001\u0002")
                                                   << ReplaceRefusal::RecipeMarks << marks(2, 1);
    QTest::newRow("recipe that lost its constant mark")
        << kBuilt << got << QStringLiteral("得到 \u0001") << ReplaceRefusal::RecipeMarks << marks(1, 0);
    QTest::newRow("recipe with a value mark for a constant mark")
        << kBuilt << got << QStringLiteral("得到 \u0001 \u0001") << ReplaceRefusal::RecipeMarks
        << marks(1, 2);
    QTest::newRow("recipe keeping its marks")
        << kRecipe << energy << QStringLiteral("能量：\u0001 FE") << ReplaceRefusal::None << QString();
    QTest::newRow("recipe keeping its marks, words between them moved")
        << kRecipe << stored << QStringLiteral("\u0001\u0002 里存了 \u0001") << ReplaceRefusal::None
        << QString();
    // FE is a Text row, so a mark in its replacement is not counted.
    QTest::newRow("text with a mark is no recipe")
        << kRecipe << QStringLiteral("FE") << QStringLiteral("\u0001") << ReplaceRefusal::None << QString();
    // 21846 × 3 = 65538 bytes, the count the status reports.
    QTest::newRow("too long") << kBuilt << QStringLiteral("Hello there") << QString(21846, u'长')
                              << ReplaceRefusal::TooLong
                              << QStringLiteral(
                                     "替换文本过长（65538 字节），class字符串最多 65535 字节，未替换");
}

void TestClassKinds::refusals()
{
    QFETCH(QString, fixture);
    QFETCH(QString, text);
    QFETCH(QString, replacement);
    QFETCH(ReplaceRefusal, refusal);
    QFETCH(QString, status);

    // Typed, one replacement, and the batch: the same refusal.
    for (int way = 0; way < 3; ++way) {
        RecordingPort port;
        ClassSession session(port);
        QVERIFY(!open(session, fixture).isEmpty());
        const QByteArray opened = session.ClassHexText.bytes();
        const int entry = entryOf(session, text);
        QVERIFY(entry >= 0);

        // checkReplacement must predict the same refusal that each of the three ways then reports.
        QCOMPARE(session.checkReplacement(entry, replacement).refusal, refusal);
        bool accepted = false;
        if (way == 0) {
            // The typed command tells its refusal on the status line alone (checked below).
            session.ReplaceCommand(session.RowOfEntry(entry), replacement);
            accepted = session.StringEntries[entry].Replaced;
        } else if (way == 1) {
            const Replaced replaced = session.ReplaceEntry(entry, replacement);
            accepted = replaced.ok();
            QCOMPARE(RefusalOf(replaced), refusal);
        } else {
            const Replaced replaced = session.ReplaceEntries({{entry, replacement}}).first();
            accepted = replaced.ok();
            QCOMPARE(RefusalOf(replaced), refusal);
        }

        QCOMPARE(accepted, refusal == ReplaceRefusal::None);
        // None of these rows is a Name, so no way asks the question.
        QVERIFY(port.questions.isEmpty());
        if (accepted) {
            QCOMPARE(misplacedRow(session), QString());
            // An accepted replacement only needs its rows in place. The checks for unchanged bytes
            // and flags below apply to refusals.
            continue;
        }
        QCOMPARE(port.status(), status);
        QCOMPARE(session.ClassHexText.bytes(), opened);
        QVERIFY(!session.StringEntries[entry].Replaced);
        QVERIFY(!session.DataModified);
    }
}

void TestClassKinds::fullPool_data()
{
    QTest::addColumn<bool>("batch");
    QTest::newRow("one replacement") << false;
    QTest::newRow("batch") << true;
}

void TestClassKinds::fullPool()
{
    QFETCH(bool, batch);

    RecordingPort port;
    ClassSession session(port);
    // 65535 is the largest count the pool's two-byte count field allows, so there is no room for a
    // split entry.
    QVERIFY(!open(session, kBuilt, 65535).isEmpty());
    QCOMPARE(ReadClassStructure(session.ClassHexText.bytes()).poolCount, 65535);
    const QByteArray opened = session.ClassHexText.bytes();
    const int open = entryOf(session, QStringLiteral("Open"));
    const int hello = entryOf(session, QStringLiteral("Hello there"));

    QList<bool> accepted;
    QList<ReplaceRefusal> refusals;
    if (batch) {
        for (const Replaced &replaced :
             session.ReplaceEntries({{hello, QStringLiteral("你好")}, {open, QStringLiteral("打开")}})) {
            accepted.append(replaced.ok());
            refusals.append(RefusalOf(replaced));
        }
    } else {
        for (const auto &[entry, text] :
             {std::pair{hello, QStringLiteral("你好")}, std::pair{open, QStringLiteral("打开")}}) {
            const Replaced replaced = session.ReplaceEntry(entry, text);
            accepted.append(replaced.ok());
            refusals.append(RefusalOf(replaced));
        }
    }

    // A text replaced in place needs no entry.
    QCOMPARE(accepted, (QList<bool>{true, false}));
    QCOMPARE(port.status(), QStringLiteral("常量池已满（65535项），无法为共用字符串新建条目，未替换"));
    QCOMPARE(refusals.last(), ReplaceRefusal::PoolFull);
    QVERIFY(!session.StringEntries[open].Replaced);
    QCOMPARE(misplacedRow(session), QString());
    // Only Hello there changed: its 11 bytes became the 6 bytes of "你好" (2 characters × 3), so the
    // class shrinks by 5 bytes.
    QCOMPARE(session.ClassHexText.bytes().size(), opened.size() + 6 - 11);
}

QTEST_GUILESS_MAIN(TestClassKinds)
#include "tst_class_kinds.moc"
