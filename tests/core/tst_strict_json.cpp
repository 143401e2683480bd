// The strict JSON reader under the language files and the modules: the line of every value as the file
// has it, nesting refused beyond its limit at the level where it goes too deep (however deep the file),
// and a NUL byte refused like any other byte after the text.

#include "common/StrictJson.h"

#include <QTest>

using namespace orvane;

namespace
{

const QString kShown = QStringLiteral("mods/x.json");

// Every value of `node` and below, in file order, as "kind@line"; an object's keys as "key:line".
void walk(const JsonNode &node, QStringList &out)
{
    out.append(JsonNode::kindWord(node.kind) + u'@' + QString::number(node.line));
    for (qsizetype i = 0; i < node.items.size(); ++i) {
        if (node.kind == JsonNode::Kind::Object)
            out.append(node.keys[i] + u':' + QString::number(node.keyLines[i]));
        walk(node.items[i], out);
    }
}

// `depth` levels opened and closed again: "[" and "]" for arrays, {"a": and } for objects, the two in
// turn for mixed; each level opening on a line of its own when `eachOnALine`.
QByteArray nested(const QByteArray &kinds, int depth, bool eachOnALine = false)
{
    QByteArray open, close;
    open.reserve(depth * 6);
    close.reserve(depth);
    for (int level = 0; level < depth; ++level) {
        const bool array = kinds == "arrays" || (kinds == "mixed" && level % 2 == 0);
        if (eachOnALine && level > 0)
            open += '\n';
        open += array ? "[" : "{\"a\":";
        close += array ? ']' : '}';
    }
    // The innermost object needs a value.
    if (!open.endsWith('['))
        open += '1';
    std::reverse(close.begin(), close.end());
    return open + close;
}

} // namespace

class TestStrictJson : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void linesOfValues_data();
    void linesOfValues();
    void refusesDeepNesting_data();
    void refusesDeepNesting();
    void refusesBytesAfterTheText_data();
    void refusesBytesAfterTheText();
};

void TestStrictJson::linesOfValues_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QStringList>("values");
    QTest::newRow("a language file") << QByteArray("{\n  \"a\": \"x\",\n\n  \"b\":\n    \"y\"\n}\n")
                                     << QStringList{u"对象@1"_qs, u"a:2"_qs, u"文本@2"_qs, u"b:4"_qs,
                                                    u"文本@5"_qs};
    // A number ends where the next byte shows, which may be a line break: it stays on its own line.
    QTest::newRow("numbers at the ends of lines")
        << QByteArray("[1,\n22\n,\n333\n]")
        << QStringList{u"数组@1"_qs, u"数字@1"_qs, u"数字@2"_qs, u"数字@4"_qs};
    QTest::newRow("an escaped line break is no line")
        << QByteArray("[\"a\\nb\",\n true, null]")
        << QStringList{u"数组@1"_qs, u"文本@1"_qs, u"true/false@2"_qs, u"null@2"_qs};
    QTest::newRow("a module")
        << QByteArray("[{\"name\": \"m\"},\n{\"target_class\": {\"name\": \"a.B\",\n \"method\": \"m\"},\n "
                      "\"pairs\": [\n{\"key\": \"k\", \"value\": \"v\"}]}]")
        << QStringList{u"数组@1"_qs,         u"对象@1"_qs,  u"name:1"_qs, u"文本@1"_qs, u"对象@2"_qs,
                       u"target_class:2"_qs, u"对象@2"_qs,  u"name:2"_qs, u"文本@2"_qs, u"method:3"_qs,
                       u"文本@3"_qs,         u"pairs:4"_qs, u"数组@4"_qs, u"对象@5"_qs, u"key:5"_qs,
                       u"文本@5"_qs,         u"value:5"_qs, u"文本@5"_qs};
    QTest::newRow("CRLF line ends") << QByteArray("{\r\n\"a\": \"x\",\r\n\"b\": \"y\"\r\n}")
                                    << QStringList{u"对象@1"_qs, u"a:2"_qs, u"文本@2"_qs, u"b:3"_qs,
                                                   u"文本@3"_qs};
}

void TestStrictJson::linesOfValues()
{
    QFETCH(QByteArray, json);
    QFETCH(QStringList, values);
    const Result<JsonNode> read = ParseStrictJson(json, kShown);
    QVERIFY2(read, qPrintable(read.reason()));
    QStringList shown;
    walk(read.value(), shown);
    QCOMPARE(shown, values);
}

void TestStrictJson::refusesDeepNesting_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("line"); // of the level too deep; 0: read
    const QString tooDeep = u"嵌套超过64层，不是语言文件或模块的格式"_qs;
    for (const char *kinds : {"arrays", "objects", "mixed"}) {
        const QByteArray k(kinds);
        QTest::addRow("%s, 64 levels", kinds) << nested(k, 64) << 0;
        QTest::addRow("%s, 65 levels", kinds) << nested(k, 65) << 1;
        QTest::addRow("%s, 65 levels, one a line", kinds) << nested(k, 65, true) << 65;
        QTest::addRow("%s, 1,000,000 levels", kinds) << nested(k, 1000000) << 1;
        QTest::addRow("%s, 1,000,000 levels, one a line", kinds) << nested(k, 1000000, true) << 65;
    }
    // Only the level past the limit counts, not how many there are in all.
    QTest::newRow("64 levels, twice")
        << QByteArray("[" + nested("arrays", 63) + ",\n" + nested("objects", 63) + "]") << 0;
    QTest::newRow("not closed, 65 levels") << QByteArray(65, '[') << 1;
    QTest::newRow("not closed, 64 levels") << QByteArray(64, '[') << -1;
}

void TestStrictJson::refusesDeepNesting()
{
    QFETCH(QByteArray, json);
    QFETCH(int, line);
    const Result<JsonNode> read = ParseStrictJson(json, kShown);
    if (line == 0) {
        QVERIFY2(read, qPrintable(read.reason()));
        return;
    }
    QVERIFY(!read);
    if (line < 0) {
        QVERIFY2(read.reason().endsWith(u"JSON在文件末尾不完整"_qs), qPrintable(read.reason()));
        return;
    }
    QCOMPARE(read.reason(),
             QStringLiteral("【%1】第%2行：嵌套超过64层，不是语言文件或模块的格式").arg(kShown).arg(line));
}

void TestStrictJson::refusesBytesAfterTheText_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("line");
    QTest::newRow("other bytes") << QByteArray("{\"k\":\"v\"}garbage") << 1;
    QTest::newRow("a NUL, then bytes") << QByteArray("{\"k\":\"v\"}\0garbage", 17) << 1;
    QTest::newRow("a NUL at the end") << QByteArray("{\"k\":\"v\"}\0", 10) << 1;
    QTest::newRow("a NUL lines after the text") << QByteArray("{\"k\":\"v\"}\n\n\0{\"x\": 1}", 20) << 3;
    QTest::newRow("a NUL after an array") << QByteArray("[\n1\n]\n\0", 7) << 4;
    QTest::newRow("a NUL before the text") << QByteArray("\0{\"k\":\"v\"}", 10) << 1;
    QTest::newRow("a NUL between values") << QByteArray("{\"k\":\n\0\"v\"}", 11) << 2;
}

void TestStrictJson::refusesBytesAfterTheText()
{
    QFETCH(QByteArray, json);
    QFETCH(int, line);
    const Result<JsonNode> read = ParseStrictJson(json, kShown);
    QVERIFY(!read);
    QCOMPARE(read.reason(), QStringLiteral("【%1】第%2行：不是有效的JSON").arg(kShown).arg(line));
}

QTEST_APPLESS_MAIN(TestStrictJson)
#include "tst_strict_json.moc"
