// orvane-cli and the kinds of strings: 'strings --kinds' with its fifth column and the recipe rows
// after the scanned ones, and what 'replace' refuses or needs --force for.

#include "FixtureCopy.h"
#include "KindClass.h"
#include "TestSupport.h"
#include "classfile/StringKind.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace orvane;
using namespace orvane::test;

namespace
{

// The number 'strings --kinds' gives the line whose text column is `shown`, or 0.
int numberOf(const QStringList &lines, const QString &shown)
{
    // Column 3 holds the text and column 0 the number. The first matching line wins.
    for (const QString &line : lines) {
        if (line.section(u'\t', 3, 3) == shown)
            return line.section(u'\t', 0, 0).toInt();
    }
    // 0 means not found, since the numbers start at 1.
    return 0;
}

} // namespace

class TestCliKinds : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void init();

    void stringsWithKinds_data();
    void stringsWithKinds();
    void replaceGuards_data();
    void replaceGuards();
    void wrongArguments_data();
    void wrongArguments();

  private:
    QString put(const QString &fixture);

    // Each init replaces it, and the unique_ptr destroys the previous test's folder.
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestCliKinds::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

QString TestCliKinds::put(const QString &fixture)
{
    // The name built stands for the class that makeKindClass makes, written as Built.class. Any
    // other name is a fixture copied in. An empty path means failure, which callers check with
    // QVERIFY.
    if (fixture != u"built")
        return copyFixture(fixture, dir_->path());
    const QString path = dir_->filePath(QStringLiteral("Built.class"));
    return writeFile(path, makeKindClass()) ? path : QString();
}

void TestCliKinds::stringsWithKinds_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QStringList>("tail"); // the last lines of --kinds: number, text, kind
    QTest::addColumn<QStringList>("some"); // a few other lines: text and kind

    // Its three recipe rows come after the scanned rows, with their argument marks shown as \x01
    // and \x02.
    QTest::newRow("recipes after the scanned rows")
        << QStringLiteral("java/recipe/KindRecipe.class")
        << QStringList{QStringLiteral("Level \\x01 reached\t拼接"), QStringLiteral("Energy: \\x01 FE\t拼接"),
                       QStringLiteral("Stored \\x01 \\x01\\x02\t拼接")}
        << QStringList{QStringLiteral("FE\t文本"), QStringLiteral("makeConcatWithConstants\t名称")};
    QTest::newRow("every kind") << QStringLiteral("built")
                                << QStringList{QStringLiteral("Got \\x01 of \\x02\t拼接")}
                                << QStringList{QStringLiteral("Hello there\t文本"),
                                               QStringLiteral("Never referred\t未用"),
                                               QStringLiteral("Open\t共用"), QStringLiteral("close\t名称"),
                                               QStringLiteral("Stray bytes\t字节")};
    // A class with no recipes gets no rows after the scanned ones, so the tail is empty.
    QTest::newRow("no structure") << QStringLiteral("java/ModTexts.class") << QStringList()
                                  << QStringList{QStringLiteral("Iron Sword\t文本")};
}

void TestCliKinds::stringsWithKinds()
{
    QFETCH(QString, fixture);
    QFETCH(QStringList, tail);
    QFETCH(QStringList, some);

    const QString path = put(fixture);
    QVERIFY(!path.isEmpty());
    const ProcessResult plain = runCli({QStringLiteral("strings"), path});
    const ProcessResult kinds = runCli({QStringLiteral("strings"), QStringLiteral("--kinds"), path});
    QCOMPARE(plain.exitCode, 0);
    QCOMPARE(kinds.exitCode, 0);
    QCOMPARE(kinds.err, QByteArray());

    // The scanned rows come first, exactly as without the option but for the fifth column.
    const QStringList plainLines = linesOf(plain.out);
    const QStringList kindLines = linesOf(kinds.out);
    // --kinds adds exactly the tail rows. For example, KindRecipe.class has three more lines than
    // the plain listing.
    QCOMPARE(kindLines.size(), plainLines.size() + tail.size());
    for (int i = 0; i < kindLines.size(); ++i) {
        const QStringList fields = kindLines[i].split(u'\t');
        QCOMPARE(fields.size(), 5);
        // The numbering runs on without a gap from the scanned rows into the tail rows.
        QCOMPARE(fields[0], QString::number(i + 1));
        // Scanned rows must match the plain listing in the first four columns. Tail rows are
        // checked from column 3 on, that is, their text and kind.
        if (i < plainLines.size())
            QCOMPARE(fields.mid(0, 4).join(u'\t'), plainLines[i]);
        else
            QCOMPARE(fields.mid(3).join(u'\t'), tail[i - plainLines.size()]);
    }
    for (const QString &line : std::as_const(some)) {
        const int number = numberOf(kindLines, line.section(u'\t', 0, 0));
        QVERIFY2(number > 0, qPrintable(line));
        // number − 1 is a valid index, because the loop above proved that each line's number
        // equals its position plus one. section(3) gives text, a tab, then the kind.
        QCOMPARE(kindLines[number - 1].section(u'\t', 3), line);
    }
}

void TestCliKinds::replaceGuards_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<bool>("force");
    QTest::addColumn<QString>("shown"); // the text column of the string replaced
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("refusal"); // on stderr; empty when replaced
    QTest::addColumn<QString>("kindAfter");

    const QString recipe = QStringLiteral("java/recipe/KindRecipe.class");
    const QString name = QStringLiteral(
        "该字符串是类、方法或字段的名称，替换后class可能无法运行。加 --force 仍然替换，未替换");
    QTest::newRow("name") << QStringLiteral("built") << false << QStringLiteral("close")
                          << QStringLiteral("关") << name << QString();
    QTest::newRow("name with --force") << QStringLiteral("built") << true << QStringLiteral("close")
                                       << QStringLiteral("关") << QString() << QStringLiteral("名称");
    QTest::newRow("stray bytes, even with --force")
        << QStringLiteral("built") << true << QStringLiteral("Stray bytes") << QStringLiteral("字节")
        << QStringLiteral("该行是代码或其他数据中的字节，不是常量池字符串，不能替换") << QString();
    // The translation drops the one \x01 mark of the original, so the mark counts are 1 and 0 and
    // the replacement is refused.
    QTest::newRow("recipe without its mark")
        << recipe << false << QStringLiteral("Energy: \\x01 FE") << QStringLiteral("能量")
        << QStringLiteral(
               "拼接模板的参数标记数量不一致（原文 1 个，译文 0 个），游戏运行到此处会出错，未替换")
        << QString();
    QTest::newRow("recipe keeping its mark")
        << recipe << false << QStringLiteral("Energy: \\x01 FE") << QStringLiteral("能量：\u0001 FE")
        << QString() << QStringLiteral("拼接");
    // The split's new entry is a text; the names keep the old one, listed on as a name.
    QTest::newRow("shared") << QStringLiteral("built") << false << QStringLiteral("Open")
                            << QStringLiteral("打开") << QString() << QStringLiteral("文本");
    // This row replaces Hello there itself, so no extra good pair is added to its arguments.
    QTest::newRow("text") << QStringLiteral("built") << false << QStringLiteral("Hello there")
                          << QStringLiteral("你好") << QString() << QStringLiteral("文本");
}

void TestCliKinds::replaceGuards()
{
    QFETCH(QString, fixture);
    QFETCH(bool, force);
    QFETCH(QString, shown);
    QFETCH(QString, text);
    QFETCH(QString, refusal);
    QFETCH(QString, kindAfter);

    const QString path = put(fixture);
    QVERIFY(!path.isEmpty());
    const QByteArray original = readFile(path);
    const QStringList before =
        linesOf(runCli({QStringLiteral("strings"), QStringLiteral("--kinds"), path}).out);
    const int number = numberOf(before, shown);
    QVERIFY2(number > 0, qPrintable(shown));
    // 0 when the fixture has no Hello there, as with KindRecipe.class.
    const int hello = numberOf(before, QStringLiteral("Hello there"));

    // A good pair first: a refusal of the second leaves it unwritten too.
    QStringList args{QStringLiteral("replace")};
    if (force)
        args.append(QStringLiteral("--force"));
    args << path;
    // The good pair is added only when Hello there exists and is not the string being replaced.
    if (hello > 0 && hello != number)
        args << QString::number(hello) << QStringLiteral("你好");
    args << QString::number(number) << text;
    const ProcessResult r = runCli(args);

    // A refusal prints one stderr line prefixed with the string's number. Neither the class nor a
    // backup is written, not even for the good pair.
    if (!refusal.isEmpty()) {
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.out, QByteArray());
        QCOMPARE(linesOf(r.err),
                 QStringList{QStringLiteral("orvane-cli: 第 %1 个字符串：").arg(number) + refusal});
        QCOMPARE(readFile(path), original);
        QVERIFY(!QFile::exists(path + QStringLiteral(".bak")));
        return;
    }
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.err, QByteArray());
    // On success, the last stdout line names the saved file.
    QCOMPARE(linesOf(r.out).last(), QStringLiteral("保存【%1】文件成功！").arg(QFileInfo(path).fileName()));
    QCOMPARE(readFile(path + QStringLiteral(".bak")), original);
    const QStringList after =
        linesOf(runCli({QStringLiteral("strings"), QStringLiteral("--kinds"), path}).out);
    const int now = numberOf(after, QString(text).replace(QChar(1), QStringLiteral("\\x01")));
    QVERIFY2(now > 0, qPrintable(after.join(u'\n')));
    // section(4) is the kind column alone.
    QCOMPARE(after[now - 1].section(u'\t', 4), kindAfter);
}

void TestCliKinds::wrongArguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("strings --kinds without a file")
        << QStringList{QStringLiteral("strings"), QStringLiteral("--kinds")};
    QTest::newRow("strings, option after the file")
        << QStringList{QStringLiteral("strings"), QStringLiteral("A.class"), QStringLiteral("--kinds")};
    QTest::newRow("replace --force without a pair")
        << QStringList{QStringLiteral("replace"), QStringLiteral("--force"), QStringLiteral("A.class")};
    // A number with no text is an incomplete pair, which the command rejects like a missing pair.
    QTest::newRow("replace --force, number without text") << QStringList{
        QStringLiteral("replace"), QStringLiteral("--force"), QStringLiteral("A.class"), QStringLiteral("1")};
}

void TestCliKinds::wrongArguments()
{
    QFETCH(QStringList, args);
    const ProcessResult r = runCli(args);
    // A wrong argument list ends with 2, not the 1 of a refused or failed run. A.class is never
    // created, so these rows expect the argument error rather than an error about the file.
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(r.out, QByteArray());
    QVERIFY(r.err.startsWith("orvane-cli: wrong arguments for "));
    QVERIFY(r.err.endsWith("\nsee orvane-cli --help\n"));
}

QTEST_GUILESS_MAIN(TestCliKinds)
#include "tst_cli_kinds.moc"
