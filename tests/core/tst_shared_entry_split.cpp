// Splitting a pool string that is both a text and a name: the text gets its own entry, the names keep
// theirs, the join gives the original bytes back, and the split class runs on a real JVM.

#include "ClassBuilder.h"
#include "ClassBytes.h"
#include "FixtureCopy.h"
#include "TestSupport.h"
#include "classfile/ClassReader.h"
#include "classfile/SharedEntrySplit.h"
#include "classfile/StringCodec.h"
#include "classfile/StringKind.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace orvane;
using namespace orvane::test;

namespace
{

// Reads the big-endian unsigned 16-bit value at `offset`. For example, the bytes 0x01 0x2C give
// 300. Both `offset` and `offset + 1` must lie inside `bytes`.
int u2At(const QByteArray &bytes, qsizetype offset)
{
    return quint8(bytes[offset]) << 8 | quint8(bytes[offset + 1]);
}

const QString kTexts = QStringLiteral("java/kinds/KindTexts.class");

// What KindTexts and KindCaller print unchanged.
const QStringList kTextsPrint = {
    QStringLiteral("Start"),      QStringLiteral("Energy"),     QStringLiteral("Welcome to the workshop"),
    QStringLiteral("Iron Ingot"), QStringLiteral("Gold Ingot"), QStringLiteral("Unknown metal")};
const QStringList kCallerPrint = {QStringLiteral("Start"), QStringLiteral("Start"), QStringLiteral("Energy"),
                                  QStringLiteral("Start")};

} // namespace

class TestSharedEntrySplit : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase();

    void splitGivesTheTextItsOwnEntry_data();
    void splitGivesTheTextItsOwnEntry();
    void splitRefusals_data();
    void splitRefusals();
    void joinRefusals();
    void joinsInAnyOrder_data();
    void joinsInAnyOrder();
    void splitClassRunsOnTheJvm_data();
    void splitClassRunsOnTheJvm();

  private:
    // Path of the `java` executable found on PATH. It is empty when there is none, and then
    // splitClassRunsOnTheJvm skips every row.
    QString java_;
};

void TestSharedEntrySplit::initTestCase()
{
    java_ = QStandardPaths::findExecutable(QStringLiteral("java"));
}

void TestSharedEntrySplit::splitGivesTheTextItsOwnEntry_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<int>("annotationValues"); // of the references that move, those after the pool

    // The annotation value is the one reference that sits after the constant pool, so only its
    // offset grows by the shift. The Code references to the String sit before the inserted entry's
    // new position relative to the old pool end only when they precede it.
    QTest::newRow("method name, String and annotation value")
        << kTexts << QStringLiteral("Start") << QStringLiteral("开始") << 1;
    QTest::newRow("field name and String")
        << kTexts << QStringLiteral("Energy") << QStringLiteral("能量") << 0;
    // An empty new text still gets its own entry: tag, a zero length and no bytes, so the shift is
    // 3.
    QTest::newRow("empty new text") << kTexts << QStringLiteral("Energy") << QString() << 0;
    // Each 长 takes three bytes in modified UTF-8. The new text is therefore 900 bytes, and the
    // shift is 1 + 2 + 900 = 903.
    QTest::newRow("reflected names of another class") << QStringLiteral("java/kinds/KindCaller.class")
                                                      << QStringLiteral("Start") << QString(300, u'长') << 0;
}

void TestSharedEntrySplit::splitGivesTheTextItsOwnEntry()
{
    QFETCH(QString, fixture);
    QFETCH(QString, text);
    QFETCH(QString, replacement);
    QFETCH(int, annotationValues);

    const QByteArray original = readFile(dataPath(fixture));
    const ClassStructure before = ReadClassStructure(original);
    QVERIFY2(before.wellFormed, qPrintable(before.problem));
    // The entry must be shared before the split. Its text references are collected now, because
    // after the split they point to the new index instead.
    const int old = entryOfText(before, original, text);
    QCOMPARE(KindOfEntry(before, old), StringKind::Shared);
    const QList<qsizetype> moved = TextReferenceOffsets(before, old);

    const QByteArray newText = EncodeModifiedUtf8(replacement);
    const PoolEdit split = SplitSharedEntry(original, old, newText);
    QVERIFY2(split.ok(), qPrintable(split.problem));
    // Pool indices run from 1 to poolCount - 1, so the appended entry takes index poolCount and
    // starts at the old end of the pool.
    QCOMPARE(split.newIndex, before.poolCount);
    QCOMPARE(split.at, before.poolEnd);
    // The shift is the tag byte, two length bytes and the text. For example, 开始 encodes as 6
    // bytes, so the shift is 9.
    QCOMPARE(split.shift, 3 + newText.size());

    // The new entry stands at the old end of the pool; every other byte is where it was, except the
    // pool count and the references that moved.
    const QByteArray &bytes = split.bytes;
    QCOMPARE(bytes.size(), original.size() + split.shift);
    // Tag 1 is CONSTANT_Utf8, followed by the u2 length and the encoded bytes.
    QCOMPARE(bytes.sliced(split.at, split.shift), QByteArray(1, 1) + u2(int(newText.size())) + newText);
    // Offset 8 holds constant_pool_count, after the 4-byte magic and the two u2 version numbers.
    QCOMPARE(u2At(bytes, 8), before.poolCount + 1);
    // Cutting out the inserted entry and undoing the count, and then every moved index below, must
    // leave the original byte for byte. This proves nothing else was touched.
    QByteArray restored = bytes.first(split.at) + bytes.sliced(split.at + split.shift);
    restored[8] = original[8];
    restored[9] = original[9];
    QCOMPARE(split.rewrittenOffsets.size(), moved.size());
    int afterPool = 0;
    for (qsizetype i = 0; i < moved.size(); ++i) {
        const qsizetype offset = split.rewrittenOffsets[i];
        // References before the insertion point keep their offset, and those after it move by the
        // shift. Each one now holds the new index.
        QCOMPARE(offset, moved[i] >= split.at ? moved[i] + split.shift : moved[i]);
        QCOMPARE(u2At(bytes, offset), split.newIndex);
        afterPool += moved[i] >= split.at;
        restored[moved[i]] = original[moved[i]];
        restored[moved[i] + 1] = original[moved[i] + 1];
    }
    QCOMPARE(restored, original);
    // Counts the moved references that lie after the pool, which the data row gives as annotation
    // values.
    QCOMPARE(afterPool, annotationValues);

    // Read again: the names keep the old entry, the texts have the new one.
    const ClassStructure after = ReadClassStructure(bytes);
    QVERIFY2(after.wellFormed, qPrintable(after.problem));
    QCOMPARE(KindOfEntry(after, old), StringKind::Name);
    QCOMPARE(KindOfEntry(after, split.newIndex), StringKind::Text);
    QCOMPARE(after.utf8Bytes(bytes, split.newIndex).toByteArray(), newText);
    QCOMPARE(TextReferenceOffsets(after, split.newIndex), split.rewrittenOffsets);
    QVERIFY(TextReferenceOffsets(after, old).isEmpty());

    // The join is the exact inverse, also after the split-off text was changed again.
    const PoolEdit join = JoinSplitEntry(bytes, split.newIndex, old);
    QVERIFY2(join.ok(), qPrintable(join.problem));
    QCOMPARE(join.bytes, original);
    QCOMPARE(join.at, split.at);
    QCOMPARE(join.shift, -split.shift);
    QCOMPARE(join.newIndex, old);
    QByteArray changed = bytes;
    // The split-off text is swapped for a 9-byte one, making a 12-byte entry. The join must still
    // restore the original, so it does not depend on the text it removes.
    const QByteArray longer = QByteArray(1, 1) + u2(9) + "different";
    changed.replace(split.at, split.shift, longer);
    QCOMPARE(JoinSplitEntry(changed, split.newIndex, old).bytes, original);
}

void TestSharedEntrySplit::splitRefusals_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("newTextSize");
    QTest::addColumn<QString>("problem");

    const QByteArray texts = readFile(dataPath(kTexts));
    const ClassStructure s = ReadClassStructure(texts);
    const int welcome = entryOfText(s, texts, QStringLiteral("Welcome to the workshop"));
    const int metal = entryOfText(s, texts, QStringLiteral("metal"));
    const int start = entryOfText(s, texts, QStringLiteral("Start"));

    QTest::newRow("text only") << texts << welcome << 4
                               << QStringLiteral("常量池第%1项不是共用字符串，无需拆分").arg(welcome);
    QTest::newRow("name only") << texts << metal << 4
                               << QStringLiteral("常量池第%1项不是共用字符串，无需拆分").arg(metal);
    // Index 0 is never a constant pool entry, so it is refused as not a string.
    QTest::newRow("index 0") << texts << 0 << 4 << QStringLiteral("常量池第0项不是字符串");
    QTest::newRow("index past the pool")
        << texts << s.poolCount << 4 << QStringLiteral("常量池第%1项不是字符串").arg(s.poolCount);
    QTest::newRow("a Methodref") << texts << 1 << 4 << QStringLiteral("常量池第1项不是字符串");
    // A Utf8 length is a u2, so 65535 bytes is the most a text can have.
    QTest::newRow("new text of 65536 bytes")
        << texts << start << 65536 << QStringLiteral("新文本有65536字节，超过65535字节");
    // A single trailing NUL makes the structure reader fail. The problem names the offset where
    // the extra byte starts, which is the original size.
    QTest::newRow("not well-formed")
        << texts + '\0' << start << 4
        << QStringLiteral("无法解析该class的结构：第%1字节起多出1字节").arg(texts.size());

    // 65,534 entries in all: the count is 65535, the most it can be.
    ClassBuilder b;
    const int shared = b.utf8("Open");
    b.string(shared);
    b.method(shared, b.utf8("()V"));
    while (b.poolCount() < 65535 - 4) // build() adds two classes and their names
        b.integer(quint32(b.poolCount()));
    const QByteArray full = b.build();
    QCOMPARE(ReadClassStructure(full).poolCount, 65535);
    // With the count at its maximum of 65535, one more entry would need 65536, so the split is
    // refused even though "Open" is shared.
    QTest::newRow("full pool") << full << shared << 4 << QStringLiteral("常量池已满，无法再加一项");
}

void TestSharedEntrySplit::splitRefusals()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, index);
    QFETCH(int, newTextSize);
    QFETCH(QString, problem);

    // The new text is `newTextSize` copies of 'a'. Only its size matters to these refusals.
    const PoolEdit split = SplitSharedEntry(bytes, index, QByteArray(newTextSize, 'a'));
    QVERIFY(!split.ok());
    QCOMPARE(split.problem, problem);
    // A refused edit carries no bytes, only the problem.
    QVERIFY(split.bytes.isEmpty());
}

void TestSharedEntrySplit::joinRefusals()
{
    const QByteArray original = readFile(dataPath(kTexts));
    const ClassStructure s = ReadClassStructure(original);
    const int start = entryOfText(s, original, QStringLiteral("Start"));
    const int energy = entryOfText(s, original, QStringLiteral("Energy"));
    const int welcome = entryOfText(s, original, QStringLiteral("Welcome to the workshop"));
    const PoolEdit first = SplitSharedEntry(original, start, "A");
    // After these two splits, the split of Start is at poolCount and the split of Energy is at
    // poolCount + 1.
    const PoolEdit second = SplitSharedEntry(first.bytes, energy, "B");
    QVERIFY(first.ok() && second.ok());

    // The last pool entry of the original class is a name; a text inside the pool has names after it,
    // which a join would have to renumber.
    QCOMPARE(JoinSplitEntry(original, s.poolCount - 1, start).problem,
             QStringLiteral("常量池第%1项也被用作名称，无法合并").arg(s.poolCount - 1));
    // Finds the first entry after `welcome` that is either not a Utf8 or used as a name. That
    // entry is what a join of `welcome` would have to renumber, and the message names it.
    int blocking = welcome + 1;
    while (s.isUtf8(blocking) && !(s.pool[blocking].uses & UsedAsName))
        ++blocking;
    // The join target must come before `welcome` for the refusal to concern what follows
    // `welcome`.
    QVERIFY(s.utf8Indexes.first() < welcome);
    QCOMPARE(JoinSplitEntry(original, welcome, s.utf8Indexes.first()).problem,
             QStringLiteral("常量池第%1项之后的第%2项不是拆分出的文本，无法合并").arg(welcome).arg(blocking));
    // Only the last split-off entry can be joined; the message names the later entry that is in
    // the way.
    QCOMPARE(JoinSplitEntry(second.bytes, first.newIndex, second.newIndex).problem,
             QStringLiteral("常量池第%1项在第%2项之后，无法合并").arg(second.newIndex).arg(first.newIndex));
    // Entry 1 is not a Utf8, so the join is refused before any order check.
    QCOMPARE(JoinSplitEntry(second.bytes, second.newIndex, 1).problem,
             QStringLiteral("常量池第1项不是字符串"));
    QCOMPARE(JoinSplitEntry(QByteArray(second.bytes + '\0'), second.newIndex, energy).problem,
             QStringLiteral("无法解析该class的结构：第%1字节起多出1字节").arg(second.bytes.size()));
}

void TestSharedEntrySplit::joinsInAnyOrder_data()
{
    QTest::addColumn<QStringList>("splits"); // the texts split, in order; each gets its index as text
    QTest::addColumn<QStringList>("joins");  // the texts joined, in order

    const QString start = QStringLiteral("Start");
    const QString energy = QStringLiteral("Energy");
    QTest::newRow("last first") << QStringList{start, energy} << QStringList{energy, start};
    QTest::newRow("first first") << QStringList{start, energy} << QStringList{start, energy};
    QTest::newRow("the other class's order") << QStringList{energy, start} << QStringList{energy, start};
}

void TestSharedEntrySplit::joinsInAnyOrder()
{
    QFETCH(QStringList, splits);
    QFETCH(QStringList, joins);

    const QByteArray original = readFile(dataPath(kTexts));
    const ClassStructure s = ReadClassStructure(original);
    QList<SharedSplit> requests;
    for (const QString &text : std::as_const(splits))
        requests.append({entryOfText(s, original, text), (u"译" + text).toUtf8()});

    // Split at once, or one after another: the same bytes.
    QByteArray bytes = original;
    for (const SharedSplit &request : std::as_const(requests)) {
        const PoolEdit one = SplitSharedEntry(bytes, request.utf8Index, request.newText);
        QVERIFY2(one.ok(), qPrintable(one.problem));
        bytes = one.bytes;
    }
    // SplitSharedEntries must give exactly the bytes of splitting one request after another in the
    // same order. Its newIndex is the first appended index, and its shift is the total growth.
    const PoolEdit all = SplitSharedEntries(original, requests);
    QVERIFY2(all.ok(), qPrintable(all.problem));
    QCOMPARE(all.bytes, bytes);
    QCOMPARE(all.newIndex, s.poolCount);
    QCOMPARE(all.at, s.poolEnd);
    QCOMPARE(all.shift, bytes.size() - original.size());
    // The same entry twice is refused, because after the first split it is no longer shared.
    QCOMPARE(SplitSharedEntries(original, {requests.first(), requests.first()}).problem,
             QStringLiteral("常量池第%1项不是共用字符串，无需拆分").arg(requests.first().utf8Index));

    // Each join leaves the class the remaining splits alone would have made.
    QStringList remaining = splits;
    for (const QString &text : std::as_const(joins)) {
        const ClassStructure now = ReadClassStructure(bytes);
        // Split texts keep their order at the end of the pool. For example, with splits {Start,
        // Energy}, joining Energy first finds it at poolCount + 1; joining Start first lets Energy
        // move down to poolCount.
        const int newIndex = s.poolCount + int(remaining.indexOf(text));
        QCOMPARE(DecodeModifiedUtf8(now.utf8Bytes(bytes, newIndex)), u"译" + text);
        const PoolEdit join = JoinSplitEntry(bytes, newIndex, entryOfText(s, original, text));
        QVERIFY2(join.ok(), qPrintable(join.problem));
        remaining.removeOne(text);
        // The expected class is rebuilt from the original with only the remaining splits applied,
        // in their original order.
        QByteArray expected = original;
        for (const QString &left : std::as_const(remaining))
            expected =
                SplitSharedEntry(expected, entryOfText(s, original, left), (u"译" + left).toUtf8()).bytes;
        QCOMPARE(join.bytes, expected);
        bytes = join.bytes;
    }
    // Once every split is joined, the original class comes back.
    QCOMPARE(bytes, original);
}

void TestSharedEntrySplit::splitClassRunsOnTheJvm_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QStringList>("textsPrint");
    QTest::addColumn<QStringList>("callerPrints");

    // An empty text skips the split, so this row checks the fixtures themselves.
    QTest::newRow("unchanged") << QString() << QString() << kTextsPrint << kCallerPrint;
    QStringList texts = kTextsPrint, caller = kCallerPrint;
    texts[0] = caller[0] = caller[1] = caller[3] = QStringLiteral("开始");
    QTest::newRow("method Start") << QStringLiteral("Start") << QStringLiteral("开始") << texts << caller;
    texts = kTextsPrint;
    caller = kCallerPrint;
    // The emoji lies beyond U+FFFF, which modified UTF-8 writes as two three-byte surrogates.
    texts[1] = caller[2] = QStringLiteral("能量 😀");
    QTest::newRow("field Energy") << QStringLiteral("Energy") << QStringLiteral("能量 😀") << texts << caller;
}

void TestSharedEntrySplit::splitClassRunsOnTheJvm()
{
    if (java_.isEmpty())
        QSKIP("java is not on PATH");
    QFETCH(QString, text);
    QFETCH(QString, replacement);
    QFETCH(QStringList, textsPrint);
    QFETCH(QStringList, callerPrints);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The nested class and the caller are copied as well, so the temporary directory alone serves
    // as the classpath.
    for (const char *name : {"KindTexts.class", "KindTexts$Comment.class", "KindCaller.class"})
        QVERIFY(!copyFixture(QStringLiteral("java/kinds/") + QLatin1String(name), dir.path()).isEmpty());
    // Only KindTexts is rewritten. KindCaller still reaches its members by the names, which must
    // have kept the old entry.
    if (!text.isEmpty()) {
        const QString path = dir.filePath(QStringLiteral("KindTexts.class"));
        const QByteArray original = readFile(path);
        const ClassStructure s = ReadClassStructure(original);
        const PoolEdit split =
            SplitSharedEntry(original, entryOfText(s, original, text), EncodeModifiedUtf8(replacement));
        QVERIFY2(split.ok(), qPrintable(split.problem));
        QVERIFY(writeFile(path, split.bytes));
    }

    // The JVM checks every class it loads; the caller links Start by its name and reflects on both members.
    const auto run = [&](const QString &className) {
        // -Xverify:all makes the JVM verify every class it loads. The encoding properties make it
        // print UTF-8, which fromUtf8 then reads.
        const ProcessResult r = runProgram(
            java_, {QStringLiteral("-Xverify:all"), QStringLiteral("-Dfile.encoding=UTF-8"),
                    QStringLiteral("-Dsun.stdout.encoding=UTF-8"), QStringLiteral("-Dstdout.encoding=UTF-8"),
                    QStringLiteral("-cp"), dir.path(), className});
        // A failed run only warns here; its output then fails the comparison below.
        if (r.exitCode != 0)
            qWarning("java ended with %d: %s", r.exitCode, r.err.constData());
        QStringList lines = QString::fromUtf8(r.out).split(u'\n');
        // The final newline leaves an empty last element, which is dropped so the list matches the
        // expected lines.
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    };
    QCOMPARE(run(QStringLiteral("KindTexts")), textsPrint);
    QCOMPARE(run(QStringLiteral("KindCaller")), callerPrints);
}

QTEST_GUILESS_MAIN(TestSharedEntrySplit)
#include "tst_shared_entry_split.moc"
