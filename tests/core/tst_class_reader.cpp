// The class reader and the kinds of pool strings: the committed classes read whole, each string
// classed by what refers to it, and damaged classes refused with a reason instead of misread.

#include "ClassBuilder.h"
#include "ClassBytes.h"
#include "TestSupport.h"
#include "classfile/ClassReader.h"
#include "classfile/HexImage.h"
#include "classfile/StringCodec.h"
#include "classfile/StringKind.h"
#include "classfile/StringScan.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QTest>

using namespace orvane;
using namespace orvane::test;

// Registers StringKind as a metatype so that addColumn<StringKind> and QFETCH can carry it through
// QTest's data rows.
Q_DECLARE_METATYPE(orvane::StringKind)

namespace
{

// Reads a fixture by its path relative to the test data folder, for tests that use one fixed class
// instead of a data column.
QByteArray fixture(const QString &relative)
{
    return readFile(dataPath(relative));
}

// Keeps the scanner's row order, so the kinds that KindsOfOffsets returns line up index for index
// with the rows they came from.
QList<qsizetype> openedOffsets(const QList<StringEntry> &rows)
{
    QList<qsizetype> offsets;
    for (const StringEntry &row : rows)
        offsets.append(row.OpenedOffset);
    return offsets;
}

// Finishes `b` as a class with one method that carries `annotationsContent` as its annotations.
QByteArray annotatedClass(const QByteArray &annotationsContent, ClassBuilder &b)
{
    // Adds the method's name and descriptor to the pool of `b` before building, so the built class
    // also holds every entry the caller added earlier, such as the annotation's type, element name
    // and innermost text.
    const int name = b.utf8("run");
    const int descriptor = b.utf8("()V");
    b.method(name, descriptor, {b.attribute("RuntimeVisibleAnnotations", annotationsContent)});
    return b.build();
}

// One annotation nested `depth` levels deep in arrays (or in annotations), holding the string value
// `text` innermost.
QByteArray nestedAnnotation(ClassBuilder &b, int depth, bool throughAnnotations, int text)
{
    // The result is one annotation with one element pair whose value is `depth` openings, then a
    // string value. For example, depth 1 through arrays gives u2(1) u2(type) u2(1) u2(element) '['
    // u2(1) 's' u2(text), which is 13 bytes.
    const int type = b.utf8("LConfig;");
    const int element = b.utf8("value");
    // The innermost value is three bytes: the 's' tag and the u2 index of `text`. deepNesting cuts
    // off exactly these three bytes.
    QByteArray value = QByteArray(1, 's') + u2(text);
    QByteArray opening;
    for (int level = 0; level < depth; ++level) {
        if (throughAnnotations)
            opening += QByteArray(1, '@') + u2(type) + u2(1) + u2(element);
        else
            opening += QByteArray(1, '[') + u2(1);
    }
    // The leading u2(1) is the count of annotations, and the u2(1) after the type is its count of
    // element pairs; the openings then nest inside that single pair's value.
    return u2(1) + u2(type) + u2(1) + u2(element) + opening + value;
}

} // namespace

class TestClassReader : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void fixtureKinds_data();
    void fixtureKinds();
    void committedClassesReadWhole_data();
    void committedClassesReadWhole();
    void builtClassKinds_data();
    void builtClassKinds();
    void unreadableClassGivesUnknownRows();
    void recipesOfTheConcatenations();
    void textReferences_data();
    void textReferences();
    void labelsAndTips();

    void damagedClassesAreRefused_data();
    void damagedClassesAreRefused();
    void everyTruncationIsRefused_data();
    void everyTruncationIsRefused();
    void deepNesting_data();
    void deepNesting();
};

void TestClassReader::fixtureKinds_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("text");
    QTest::addColumn<StringKind>("kind");

    // Adds one data row, so each case below fits on one line.
    const auto row = [](const char *name, const QString &fixture, const QString &text, StringKind kind) {
        QTest::newRow(name) << fixture << text << kind;
    };
    const QString texts = QStringLiteral("java/kinds/KindTexts.class");
    const QString comment = QStringLiteral("java/kinds/KindTexts$Comment.class");
    const QString caller = QStringLiteral("java/kinds/KindCaller.class");
    const QString recipe = QStringLiteral("java/recipe/KindRecipe.class");
    const QString mod = QStringLiteral("java/ModTexts.class");
    const QString circle = QStringLiteral("java/modern/Shapes$Circle.class");

    // The same text can get a different kind in a different class, because the kind comes from
    // what refers to the entry inside that class: "Start" is Shared here and in KindCaller, but
    // Text in ModTexts.
    row("method named like its text", texts, QStringLiteral("Start"), StringKind::Shared);
    row("field named like its text", texts, QStringLiteral("Energy"), StringKind::Shared);
    row("static final constant", texts, QStringLiteral("Welcome to the workshop"), StringKind::Text);
    row("annotation string value", texts, QStringLiteral("Shown when the workshop opens"), StringKind::Text);
    row("annotation array of strings", texts, QStringLiteral("screens"), StringKind::Text);
    row("switch case label", texts, QStringLiteral("iron"), StringKind::Text);
    row("returned text", texts, QStringLiteral("Unknown metal"), StringKind::Text);
    row("method the switch calls", texts, QStringLiteral("hashCode"), StringKind::Name);
    row("own method", texts, QStringLiteral("metal"), StringKind::Name);
    row("field name", texts, QStringLiteral("GREETING"), StringKind::Name);
    row("annotation element name", texts, QStringLiteral("comment"), StringKind::Name);
    row("annotation type", texts, QStringLiteral("LKindTexts$Comment;"), StringKind::Name);
    row("inner class name", texts, QStringLiteral("Comment"), StringKind::Name);
    row("attribute name", texts, QStringLiteral("ConstantValue"), StringKind::Name);
    row("local variable", texts, QStringLiteral("key"), StringKind::Name);
    row("source file", texts, QStringLiteral("KindTexts.java"), StringKind::Name);
    row("method descriptor", texts, QStringLiteral("(Ljava/lang/String;)Ljava/lang/String;"),
        StringKind::Name);
    row("annotation default string", comment, QStringLiteral("general"), StringKind::Text);
    row("enum constant of an annotation", comment, QStringLiteral("RUNTIME"), StringKind::Name);
    row("enum type of an annotation", comment, QStringLiteral("Ljava/lang/annotation/ElementType;"),
        StringKind::Name);
    row("class value of an annotation", comment, QStringLiteral("Ljava/lang/Object;"), StringKind::Name);
    row("called and reflected method", caller, QStringLiteral("Start"), StringKind::Shared);
    // Reflection names a member by a String constant, which no structure tells from a text.
    row("field name given to reflection", caller, QStringLiteral("Energy"), StringKind::Text);
    row("recipe", recipe, QStringLiteral("Energy: \u0001 FE"), StringKind::Recipe);
    row("recipe with a constant", recipe, QStringLiteral("Stored \u0001 \u0001\u0002"), StringKind::Recipe);
    row("constant of a recipe", recipe, QStringLiteral(" of \u0001 marked"), StringKind::Text);
    // An entry used both as a recipe and as a loaded String constant is classed Recipe, not Text
    // or Shared.
    row("recipe also loaded as a constant", recipe, QStringLiteral("Level \u0001 reached"),
        StringKind::Recipe);
    row("text beside a concatenation", recipe, QStringLiteral("FE"), StringKind::Text);
    row("concatenation bootstrap", recipe, QStringLiteral("makeConcatWithConstants"), StringKind::Name);
    row("bootstrap attribute", recipe, QStringLiteral("BootstrapMethods"), StringKind::Name);
    row("display text of a mod", mod, QStringLiteral("Start"), StringKind::Text);
    row("private field of a mod", mod, QStringLiteral("owner"), StringKind::Name);
    // A record's generated methods read its component names from one String: a name, not a text.
    row("record component names", circle, QStringLiteral("radius"), StringKind::Name);
    row("record component's own text", circle, QStringLiteral("radius in blocks"), StringKind::Text);
}

// Checks each kind two ways: by pool index through entryOfText and KindOfEntry, and by the
// scanner's rows through KindsOfOffsets. Both must agree for every row with the same text.
void TestClassReader::fixtureKinds()
{
    QFETCH(QString, fixture);
    QFETCH(QString, text);
    QFETCH(StringKind, kind);

    const QByteArray bytes = readFile(dataPath(fixture));
    QVERIFY(!bytes.isEmpty());
    const ClassStructure s = ReadClassStructure(bytes);
    QVERIFY2(s.wellFormed, qPrintable(s.problem));
    const int index = entryOfText(s, bytes, text);
    // Index 0 is never a pool entry in a class file, so a result of 0 or less means the text was
    // not found.
    QVERIFY2(index > 0, qPrintable(text));
    QCOMPARE(KindOfEntry(s, index), kind);
    // A listed row of the same text has the same kind.
    const QList<StringEntry> rows = ScanClassStrings(HexImage(bytes));
    const QList<StringKind> kinds = KindsOfOffsets(s, openedOffsets(rows));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows[i].Text == text)
            QCOMPARE(kinds[i], kind);
    }
}

// Adds one row for each .class file anywhere under the java data folder, with the row named after
// the file's name.
void TestClassReader::committedClassesReadWhole_data()
{
    QTest::addColumn<QString>("path");
    QDirIterator it(dataPath(QStringLiteral("java")), {QStringLiteral("*.class")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QTest::newRow(qPrintable(QFileInfo(path).fileName())) << path;
    }
}

void TestClassReader::committedClassesReadWhole()
{
    QFETCH(QString, path);
    const QByteArray bytes = readFile(path);
    const ClassStructure s = ReadClassStructure(bytes);
    QVERIFY2(s.wellFormed, qPrintable(s.problem));
    QVERIFY(s.problem.isEmpty());

    // The entries lie end to end from the pool count to the pool's end.
    qsizetype next = 10;
    // Pool indexes run from 1 to poolCount - 1, because slot 0 never holds an entry.
    for (int i = 1; i < s.poolCount; ++i) {
        const ConstantEntry &e = s.pool[i];
        // A Long or Double takes two slots; the second slot has no bytes of its own, so it neither
        // moves `next` nor has an offset to check.
        if (e.tag == ConstantTag::None) // the second slot of a Long or Double
            continue;
        QCOMPARE(e.offset, next);
        switch (e.tag) {
        case ConstantTag::Utf8:
            // A Utf8 entry is the tag, a u2 length and the bytes, and `first` holds that length.
            // For example, "run" takes 1 + 2 + 3 = 6 bytes.
            next += 3 + e.first;
            break;
        case ConstantTag::Long:
        case ConstantTag::Double:
            // The tag plus 8 bytes of value.
            next += 9;
            break;
        case ConstantTag::Integer:
        case ConstantTag::Float:
        case ConstantTag::Fieldref:
        case ConstantTag::Methodref:
        case ConstantTag::InterfaceMethodref:
        case ConstantTag::NameAndType:
        case ConstantTag::Dynamic:
        case ConstantTag::InvokeDynamic:
            // The tag plus 4 bytes, which are either one u4 value or two u2 indexes.
            next += 5;
            break;
        case ConstantTag::MethodHandle:
            // The tag, one byte of reference kind and a u2 index.
            next += 4;
            break;
        default:
            // The remaining tags, such as Class and String, are the tag plus one u2 index.
            next += 3;
            break;
        }
    }
    // Checks that poolEnd is the offset just past the last entry, where the access flags begin.
    QCOMPARE(s.poolEnd, next);

    // This class is named after its file, and its members' names are names.
    QCOMPARE(s.pool[s.thisClass].tag, ConstantTag::Class);
    // The class name is compared with the bare file name, so this holds only for fixtures whose
    // internal name has no package path.
    QCOMPARE(QString::fromUtf8(s.utf8Bytes(bytes, s.pool[s.thisClass].first)) + QStringLiteral(".class"),
             QFileInfo(path).fileName());
    // Every field and method name must be a Name, or Shared when the same entry is also used as a
    // String constant.
    for (const MemberInfo &m : s.fields + s.methods) {
        const StringKind kind = KindOfEntry(s, m.nameIndex);
        QVERIFY(kind == StringKind::Name || kind == StringKind::Shared);
    }

    // Every listed row has a kind, and a row that is an entry's text has that entry's kind.
    const QList<StringEntry> rows = ScanClassStrings(HexImage(bytes));
    const QList<StringKind> kinds = KindsOfOffsets(s, openedOffsets(rows));
    QCOMPARE(kinds.size(), rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // utf8IndexAt gives the pool index of the Utf8 entry that opens at this offset, or 0 or
        // less when none does. A row that matches no pool entry must be Stray.
        const int index = s.utf8IndexAt(rows[i].OpenedOffset);
        QCOMPARE(kinds[i], index > 0 ? KindOfEntry(s, index) : StringKind::Stray);
        // Unknown is kept for classes that cannot be read, so a well-formed class must never give
        // it.
        QVERIFY(kinds[i] != StringKind::Unknown);
    }
    // Offsets out of file order are each looked up on their own, with the same result.
    QList<qsizetype> reversed = openedOffsets(rows);
    std::reverse(reversed.begin(), reversed.end());
    // Looks up the offsets in descending order, then reverses the results back, so they can be
    // compared with the ascending lookup.
    QList<StringKind> reversedKinds = KindsOfOffsets(s, reversed);
    std::reverse(reversedKinds.begin(), reversedKinds.end());
    QCOMPARE(reversedKinds, kinds);
}

void TestClassReader::builtClassKinds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<StringKind>("kind");

    QTest::newRow("String constant") << QStringLiteral("Hello there") << StringKind::Text;
    QTest::newRow("entry nothing names") << QStringLiteral("Never referred") << StringKind::Unused;
    QTest::newRow("01 00 L inside code") << QStringLiteral("Stray bytes") << StringKind::Stray;
    QTest::newRow("method name and String") << QStringLiteral("Open") << StringKind::Shared;
    QTest::newRow("method name") << QStringLiteral("close") << StringKind::Name;
    QTest::newRow("recipe") << QStringLiteral("Got \u0001 items") << StringKind::Recipe;
    QTest::newRow("recipe and method name") << QStringLiteral("\u0001") << StringKind::Shared;
    QTest::newRow("second argument of a recipe") << QStringLiteral("Extra") << StringKind::Text;
    QTest::newRow("name of an unknown attribute") << QStringLiteral("Custom") << StringKind::Name;
    QTest::newRow("01 00 L inside an unknown attribute") << QStringLiteral("Fake text") << StringKind::Stray;
    QTest::newRow("recipe of another bootstrap method")
        << QStringLiteral("Not \u0001 a recipe") << StringKind::Text;
}

void TestClassReader::builtClassKinds()
{
    QFETCH(QString, text);
    QFETCH(StringKind, kind);

    // Builds one class that holds every kind at once; each data row then looks up only its own
    // text.
    ClassBuilder b;
    // A String constant and nothing else refers to it, so it is Text.
    b.string(b.utf8("Hello there"));
    // No entry or attribute refers to this Utf8, so it is Unused.
    b.utf8("Never referred");
    const int open = b.utf8("Open");
    // "Open" is a String constant here and also a method name below, so it is Shared.
    b.string(open);
    const int descriptor = b.utf8("()V");
    // makeConcatWithConstants, with two recipes; a handle to another method, with a recipe-like text.
    const int factory = b.methodref(b.classNamed("java/lang/invoke/StringConcatFactory"),
                                    b.nameAndType(b.utf8("makeConcatWithConstants"),
                                                  b.utf8("(Ljava/lang/invoke/MethodHandles$Lookup;)V")));
    // Reference kind 6 is an invokestatic handle; `concat` points to makeConcatWithConstants and
    // `other` to a different bootstrap method.
    const int concat = b.methodHandle(6, factory);
    const int other =
        b.methodHandle(6, b.methodref(b.classNamed("Other"), b.nameAndType(b.utf8("bootstrap"), descriptor)));
    // The marker is both the recipe of the second bootstrap method and a method's name below, so
    // it is Shared.
    const int marker = b.utf8("\x01");
    // There are three bootstrap methods. The first has a recipe and "Extra"; only the first
    // argument is a recipe, so "Extra" is Text. The second has the marker as its recipe. The third
    // calls `other`, so its \x01 text is not a recipe but Text.
    const QByteArray bootstraps = u2(3) + u2(concat) + u2(2) + u2(b.string(b.utf8("Got \x01 items"))) +
                                  u2(b.string(b.utf8("Extra"))) + u2(concat) + u2(1) + u2(b.string(marker)) +
                                  u2(other) + u2(1) + u2(b.string(b.utf8("Not \x01 a recipe")));
    b.classAttribute(b.attribute("BootstrapMethods", bootstraps));
    // The bytes 01 00 0B followed by 11 letters have the shape of a Utf8 entry of length 11. The
    // scanner therefore lists "Stray bytes" although no pool entry lies there. The length is
    // passed explicitly because the literal contains a zero byte.
    b.method(open, descriptor, {b.codeAttribute(QByteArray("\x11\x01\x00\x0BStray bytes\xB1", 15))});
    // Unknown attributes, and known ones where the JVM does not look for them, are skipped unread.
    b.classAttribute(b.attribute("Custom", QByteArray("\xFF\x01\x00\x09"
                                                      "Fake text",
                                                      13)));
    // As a field's ConstantValue, these 3 bytes would be refused for their length (see the damaged
    // rows). On a method the attribute must be skipped, or the class would not read as
    // well-formed.
    b.method(b.utf8("close"), descriptor, {b.attribute("ConstantValue", "\xFF\xFF\xFF")});
    b.method(marker, descriptor);
    const QByteArray bytes = b.build();

    const ClassStructure s = ReadClassStructure(bytes);
    QVERIFY2(s.wellFormed, qPrintable(s.problem));
    // A Stray text has no pool entry and can be found only among the scanned rows, so the test
    // passes if either path finds the text, and fails if neither does.
    bool found = false;
    if (const int index = entryOfText(s, bytes, text); index > 0) {
        QCOMPARE(KindOfEntry(s, index), kind);
        found = true;
    }
    const QList<StringEntry> rows = ScanClassStrings(HexImage(bytes));
    const QList<StringKind> kinds = KindsOfOffsets(s, openedOffsets(rows));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows[i].Text == text) {
            QCOMPARE(kinds[i], kind);
            found = true;
        }
    }
    QVERIFY2(found, qPrintable(text));
}

void TestClassReader::unreadableClassGivesUnknownRows()
{
    QByteArray bytes = fixture(QStringLiteral("java/ModTexts.class"));
    // The extra byte alone makes the class unreadable, like the "trailing byte" row, while the
    // scanner still lists strings from the bytes.
    bytes.append('\0');
    const ClassStructure s = ReadClassStructure(bytes);
    QVERIFY(!s.wellFormed);
    const QList<StringEntry> rows = ScanClassStrings(HexImage(bytes));
    QVERIFY(!rows.isEmpty());
    QCOMPARE(KindsOfOffsets(s, openedOffsets(rows)), QList<StringKind>(rows.size(), StringKind::Unknown));
    // value(0) gives the first Utf8 index, or 0 if there is none; either way the kind must be
    // Unknown.
    QCOMPARE(KindOfEntry(s, s.utf8Indexes.value(0)), StringKind::Unknown);
}

void TestClassReader::recipesOfTheConcatenations()
{
    const QByteArray bytes = fixture(QStringLiteral("java/recipe/KindRecipe.class"));
    const ClassStructure s = ReadClassStructure(bytes);
    QVERIFY2(s.wellFormed, qPrintable(s.problem));

    QStringList texts;
    int previous = 0;
    // The recipes come in ascending Utf8 index, each linked from a String entry. Each recipe's
    // offset skips the Utf8's tag and u2 length (3 bytes), and its length is that entry's byte
    // length.
    for (const RecipeEntry &r : s.recipes) {
        texts.append(r.text);
        QVERIFY(r.utf8Index > previous);
        previous = r.utf8Index;
        QCOMPARE(s.pool[r.stringIndex].tag, ConstantTag::String);
        QCOMPARE(int(s.pool[r.stringIndex].first), r.utf8Index);
        QCOMPARE(r.offset, s.pool[r.utf8Index].offset + 3);
        QCOMPARE(r.length, int(s.pool[r.utf8Index].first));
        QCOMPARE(DecodeModifiedUtf8(QByteArrayView(bytes).sliced(r.offset, r.length)), r.text);
    }
    // The expected order follows the pool indexes, not the order of the fixture rows above.
    QCOMPARE(texts, QStringList({QStringLiteral("Level \u0001 reached"), QStringLiteral("Energy: \u0001 FE"),
                                 QStringLiteral("Stored \u0001 \u0001\u0002")}));
}

void TestClassReader::textReferences_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("strings");     // String constants naming the entry
    QTest::addColumn<int>("annotations"); // annotation string values naming it

    QTest::newRow("method name, text and annotation value") << QStringLiteral("Start") << 1 << 1;
    QTest::newRow("field name and text") << QStringLiteral("Energy") << 1 << 0;
    QTest::newRow("annotation value") << QStringLiteral("Shown when the workshop opens") << 0 << 1;
    QTest::newRow("name only") << QStringLiteral("metal") << 0 << 0;
}

void TestClassReader::textReferences()
{
    QFETCH(QString, text);
    QFETCH(int, strings);
    QFETCH(int, annotations);

    const QByteArray bytes = fixture(QStringLiteral("java/kinds/KindTexts.class"));
    const ClassStructure s = ReadClassStructure(bytes);
    QVERIFY2(s.wellFormed, qPrintable(s.problem));
    const int index = entryOfText(s, bytes, text);
    QVERIFY(index > 0);

    // Each offset points at the u2 index that refers to the entry, either inside a String constant
    // in the pool or after an 's' tag in an annotation. The offsets are expected in ascending
    // order.
    const QList<qsizetype> offsets = TextReferenceOffsets(s, index);
    QCOMPARE(offsets.size(), strings + annotations);
    QVERIFY(std::is_sorted(offsets.begin(), offsets.end()));
    for (const qsizetype offset : offsets) {
        // Reads the u2 big-endian; for example, bytes 01 2C give 300.
        QCOMPARE(int(quint8(bytes[offset])) << 8 | quint8(bytes[offset + 1]), index);
        const bool inPool = offset < s.poolEnd;
        if (inPool)
            QCOMPARE(bytes[offset - 1], char(ConstantTag::String));
        else
            QCOMPARE(bytes[offset - 1], 's');
        (inPool ? strings : annotations) -= 1;
    }
    QCOMPARE(strings, 0);
    QCOMPARE(annotations, 0);
}

void TestClassReader::labelsAndTips()
{
    // Lists all seven kinds in the order of the expected labels below.
    const QList<StringKind> all = {StringKind::Unknown, StringKind::Text,   StringKind::Name,
                                   StringKind::Shared,  StringKind::Unused, StringKind::Stray,
                                   StringKind::Recipe};
    QStringList labels;
    for (const StringKind kind : all) {
        labels.append(StringKindLabel(kind));
        // Each tooltip must begin with its label followed by a full-width colon.
        QVERIFY(StringKindToolTip(kind).startsWith(StringKindLabel(kind) + u'：'));
    }
    QCOMPARE(labels, QStringList({QStringLiteral("未知"), QStringLiteral("文本"), QStringLiteral("名称"),
                                  QStringLiteral("共用"), QStringLiteral("未用"), QStringLiteral("字节"),
                                  QStringLiteral("拼接")}));
}

void TestClassReader::damagedClassesAreRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("problem"); // a pattern of the whole reason

    // The magic and the u2 minor and major versions, 8 bytes in all, so the pool count sits at
    // offset 8 and the first entry at offset 10.
    const QByteArray head("\xCA\xFE\xBA\xBE\x00\x00\x00\x34", 8);
    QTest::newRow("not a class") << QByteArray("Hello, world")
                                 << QStringLiteral("开头不是CA FE BA BE，不是class文件");
    QTest::newRow("empty") << QByteArray() << QStringLiteral("文件在第0字节处截断");
    QTest::newRow("pool count 0") << head + u2(0) << QStringLiteral("常量池项数为0");
    // The pool count is 3. Entry 1 is a Utf8 of length 0, and entry 2 has tag 2, which is no known
    // tag.
    QTest::newRow("unknown tag") << head + u2(3) + char(1) + u2(0) + char(2) + u2(0)
                                 << QStringLiteral("常量池第2项类型未知");
    QTest::newRow("pool count beyond the bytes")
        << head + u2(60000) + char(1) + u2(1) + 'x' << QStringLiteral("文件在第14字节处截断");
    QTest::newRow("Utf8 longer than the file")
        << head + u2(2) + char(1) + u2(500) + "abc" << QStringLiteral("文件在第16字节处截断");
    QTest::newRow("Long in the last slot")
        << head + u2(2) + char(5) + u4(0) + u4(1) << QStringLiteral("常量池第1项占两格，但常量池只有1项");

    {
        ClassBuilder b;
        b.string(99);
        QTest::newRow("index out of range") << b.build() << QStringLiteral("常量池第1项引用的第99项不存在");
    }
    {
        ClassBuilder b;
        b.classOf(0);
        // Index 0 names no entry, so it is refused like any index out of range.
        QTest::newRow("index 0") << b.build() << QStringLiteral("常量池第1项引用的第0项不存在");
    }
    {
        ClassBuilder b;
        b.classOf(b.integer(7) + 0);
        QTest::newRow("Class naming an Integer")
            << b.build() << QStringLiteral("常量池第2项引用的第1项类型不对");
    }
    {
        ClassBuilder b;
        const int number = b.integer(7);
        // The raw Long has tag 5 and takes slots 2 and 3, after the Integer in slot 1. The String
        // then lands in slot 4 and names slot 3.
        b.raw(5, u4(0) + u4(1), 2);
        b.string(number + 2); // the unusable slot after the Long
        QTest::newRow("String naming the slot after a Long")
            << b.build() << QStringLiteral("常量池第4项引用的第3项类型不对");
    }
    {
        ClassBuilder b;
        // The valid reference kinds are 1 to 9, so kind 0 is refused.
        b.methodHandle(0, b.integer(1));
        QTest::newRow("method handle kind 0")
            << b.build() << QStringLiteral("常量池第2项的方法句柄种类0未知");
    }
    {
        ClassBuilder b;
        // Entries 1 to 3 are "a", "()V" and the NameAndType, so the handle is entry 4. Kind 5
        // needs a method reference, not a NameAndType.
        b.methodHandle(5, b.nameAndType(b.utf8("a"), b.utf8("()V")));
        QTest::newRow("method handle naming a NameAndType")
            << b.build() << QStringLiteral("常量池第4项引用的第3项类型不对");
    }
    {
        ClassBuilder b;
        const int name = b.classNamed("NotAName");
        b.field(name, b.utf8("I"));
        QTest::newRow("field named by a Class entry")
            << b.build() << QStringLiteral("第\\d+字节处引用的常量池第%1项类型不对").arg(name);
    }
    {
        ClassBuilder b;
        // Tag 18 is InvokeDynamic, made of a bootstrap index and a NameAndType; entries 1 to 3
        // come first, so it is entry 4. The class has no BootstrapMethods attribute, so bootstrap
        // 0 does not exist.
        b.raw(18, u2(0) + u2(b.nameAndType(b.utf8("make"), b.utf8("()V"))));
        QTest::newRow("invokedynamic without bootstrap methods")
            << b.build() << QStringLiteral("常量池第4项引用的引导方法0不存在");
    }
    {
        ClassBuilder b;
        b.classAttribute(b.attribute("BootstrapMethods", u2(0)));
        b.classAttribute(b.attribute("BootstrapMethods", u2(0)));
        QTest::newRow("two BootstrapMethods")
            << b.build() << QStringLiteral("第\\d+字节处的BootstrapMethods属性重复");
    }
    {
        QByteArray bytes = ClassBuilder().build();
        bytes.append('\0');
        QTest::newRow("trailing byte")
            << bytes << QStringLiteral("第%1字节起多出1字节").arg(bytes.size() - 1);
    }
    {
        ClassBuilder b;
        const int name = b.utf8("LIMIT");
        const int descriptor = b.utf8("I");
        // ConstantValue content is exactly one u2 index, so three bytes are too long and one byte
        // is too short.
        b.field(name, descriptor, {b.attribute("ConstantValue", u2(b.integer(1)) + char(0))});
        QTest::newRow("attribute longer than its content")
            << b.build() << QStringLiteral("第\\d+字节处的ConstantValue属性长度与内容不符");
    }
    {
        ClassBuilder b;
        const int name = b.utf8("LIMIT");
        const int descriptor = b.utf8("I");
        b.field(name, descriptor, {b.attribute("ConstantValue", QByteArray(1, '\0'))});
        QTest::newRow("attribute shorter than its content")
            << b.build() << QStringLiteral("第\\d+字节处的ConstantValue属性长度与内容不符");
    }
    {
        ClassBuilder b;
        const int name = b.utf8("LIMIT");
        const int descriptor = b.utf8("I");
        b.field(name, descriptor, {b.attribute("ConstantValue", u2(b.utf8("text")))});
        QTest::newRow("ConstantValue naming a Utf8")
            << b.build() << QStringLiteral("第\\d+字节处引用的常量池第\\d+项类型不对");
    }
    {
        ClassBuilder b;
        const int name = b.utf8("run");
        const int descriptor = b.utf8("()V");
        // The code claims more bytes than the Code attribute holds.
        b.method(name, descriptor, {b.attribute("Code", u2(1) + u2(1) + u4(100) + "\xB1" + u2(0) + u2(0))});
        QTest::newRow("code longer than its attribute")
            << b.build() << QStringLiteral("第\\d+字节处的Code属性长度与内容不符");
    }
    {
        // The methods count is followed only by the class's attributes count.
        QByteArray bytes = ClassBuilder().build();
        // This assumes the empty class ends with a methods count of 0 and an attributes count of
        // 0. Setting the methods count's low byte to 5 leaves only two bytes for five methods, so
        // the truncation is at the file's end.
        bytes[bytes.size() - 3] = 5;
        QTest::newRow("method count beyond the bytes")
            << bytes << QStringLiteral("文件在第%1字节处截断").arg(bytes.size());
    }
    {
        ClassBuilder b;
        QByteArray bytes = b.build();
        // Drops the class's attribute count and adds one attribute that claims 1000 bytes the file
        // does not have.
        bytes.chop(2);
        bytes += u2(1) + u2(1) + u4(1000);
        QTest::newRow("attribute longer than the file")
            << bytes << QStringLiteral("文件在第%1字节处截断").arg(bytes.size());
    }
    {
        ClassBuilder b;
        const int name = b.utf8("run");
        const int descriptor = b.utf8("()V");
        b.method(name, descriptor,
                 {b.codeAttribute("\xB1", u2(1) + b.attribute("StackMapTable", u2(1) + char(200)))});
        QTest::newRow("stack map frame 200")
            << b.build() << QStringLiteral("第\\d+字节处的栈映射帧类型200未知");
    }
    {
        ClassBuilder b;
        const int name = b.utf8("run");
        const int descriptor = b.utf8("()V");
        b.method(name, descriptor,
                 {b.codeAttribute("\xB1", u2(1) + b.attribute("StackMapTable", u2(1) + char(64) + char(9)))});
        QTest::newRow("verification type 9") << b.build() << QStringLiteral("第\\d+字节处的验证类型9未知");
    }
    {
        ClassBuilder b;
        const int name = b.utf8("run");
        const int descriptor = b.utf8("()V");
        b.method(name, descriptor,
                 {b.codeAttribute(
                     "\xB1", u2(1) + b.attribute("StackMapTable", u2(1) + char(64) + char(7) + u2(name)))});
        QTest::newRow("stack map Object naming a Utf8")
            << b.build() << QStringLiteral("第\\d+字节处引用的常量池第%1项类型不对").arg(name);
    }
    {
        ClassBuilder b;
        const int type = b.utf8("LConfig;");
        const int element = b.utf8("value");
        const int method = b.utf8("run");
        const int descriptor = b.utf8("()V");
        b.method(method, descriptor,
                 {b.attribute("RuntimeVisibleAnnotations", u2(1) + u2(type) + u2(1) + u2(element) + 'x')});
        QTest::newRow("unknown element value tag")
            << b.build() << QStringLiteral("第\\d+字节处的注解值类型120未知");
    }
    {
        ClassBuilder b;
        const int type = b.utf8("LConfig;");
        const int element = b.utf8("value");
        const int method = b.utf8("run");
        const int descriptor = b.utf8("()V");
        b.method(method, descriptor,
                 {b.attribute("RuntimeVisibleAnnotations",
                              u2(1) + u2(type) + u2(1) + u2(element) + 'I' + u2(type))});
        QTest::newRow("int value naming a Utf8")
            << b.build() << QStringLiteral("第\\d+字节处引用的常量池第%1项类型不对").arg(type);
    }
    {
        ClassBuilder b;
        const int type = b.utf8("LConfig;");
        const int method = b.utf8("run");
        const int descriptor = b.utf8("()V");
        b.method(
            method, descriptor,
            {b.attribute("RuntimeVisibleTypeAnnotations", u2(1) + char(0x30) + char(0) + u2(type) + u2(0))});
        QTest::newRow("type annotation target 0x30")
            << b.build() << QStringLiteral("第\\d+字节处的类型注解目标48未知");
    }
}

void TestClassReader::damagedClassesAreRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, problem);
    const ClassStructure s = ReadClassStructure(bytes);
    QVERIFY(!s.wellFormed);
    // The anchored pattern has to match the whole problem text, not just part of it.
    QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(problem)).match(s.problem).hasMatch(),
             qPrintable(s.problem));
}

void TestClassReader::everyTruncationIsRefused_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::newRow("annotation type") << QStringLiteral("java/kinds/KindTexts$Comment.class");
    QTest::newRow("concatenations") << QStringLiteral("java/recipe/KindRecipe.class");
}

void TestClassReader::everyTruncationIsRefused()
{
    QFETCH(QString, fixture);
    const QByteArray bytes = readFile(dataPath(fixture));
    QVERIFY(ReadClassStructure(bytes).wellFormed);
    // Every proper prefix of a well-formed class must be refused as truncated exactly at its own
    // length, never read as complete or refused for another reason. Length 0 gives the same
    // message as the "empty" row.
    for (qsizetype length = 0; length < bytes.size(); ++length) {
        const ClassStructure s = ReadClassStructure(QByteArrayView(bytes).first(length));
        QVERIFY(!s.wellFormed);
        QCOMPARE(s.problem, QStringLiteral("文件在第%1字节处截断").arg(length));
    }
}

void TestClassReader::deepNesting_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("throughAnnotations");
    QTest::newRow("one array") << 1 << false;
    // Very deep nesting must still read the class whole and find the innermost string.
    QTest::newRow("200000 arrays") << 200000 << false;
    QTest::newRow("100000 annotations") << 100000 << true;
}

void TestClassReader::deepNesting()
{
    QFETCH(int, depth);
    QFETCH(bool, throughAnnotations);

    ClassBuilder b;
    const int text = b.utf8("Deep inside");
    const QByteArray content = nestedAnnotation(b, depth, throughAnnotations, text);
    // Each copy of `b` gets its own "run" and "()V" entries, so the whole build and the cut build
    // share the same indexes for the type, element and text.
    ClassBuilder whole = b;
    const QByteArray bytes = annotatedClass(content, whole);
    const ClassStructure s = ReadClassStructure(bytes);
    QVERIFY2(s.wellFormed, qPrintable(s.problem));
    QCOMPARE(KindOfEntry(s, text), StringKind::Text);
    // The string nested deepest is referred to only once, from its annotation value.
    QCOMPARE(TextReferenceOffsets(s, text).size(), 1);

    // Without its innermost value the same nesting runs out of bytes inside the attribute.
    ClassBuilder cut = b;
    // chopped(3) removes the innermost 's' value. The attribute's length still covers only the
    // content it was built with, so the reading runs out inside the attribute and is reported as a
    // length mismatch, not as file truncation.
    const QByteArray damaged = annotatedClass(content.chopped(3), cut);
    const ClassStructure refused = ReadClassStructure(damaged);
    QVERIFY(!refused.wellFormed);
    QVERIFY2(refused.problem.endsWith(QStringLiteral("RuntimeVisibleAnnotations属性长度与内容不符")),
             qPrintable(refused.problem));
}

QTEST_GUILESS_MAIN(TestClassReader)
#include "tst_class_reader.moc"
