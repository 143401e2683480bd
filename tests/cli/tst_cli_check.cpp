// orvane-cli check: a language pack's texts checked against class files, one line per finding, with
// nothing written; classes the pack does not name, files that cannot be read, and wrong arguments.

#include "BadFiles.h"
#include "TestSupport.h"
#include "langpack/IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace orvane::test;

class TestCliCheck : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void init();
    void cleanup();

    void findings_data();
    void findings();
    void severalClassesInOrder();
    void arguments_data();
    void arguments();
    void packThatCannotBeRead_data();
    void packThatCannotBeRead();
    void mixedEncodingIsToldOnStderr();

  private:
    QString put(const QString &name, const QByteArray &bytes);
    QString path(const QString &name) const { return dir_->filePath(name); }
    // The names in the test folder, to see that a check left it as it was.
    QStringList folder() const { return QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden); }

    std::unique_ptr<QTemporaryDir> dir_;
};

void TestCliCheck::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

void TestCliCheck::cleanup()
{
    dir_.reset();
}

QString TestCliCheck::put(const QString &name, const QByteArray &bytes)
{
    const QString p = path(name);
    if (!writeFile(p, bytes))
        qWarning("cannot write %s", qPrintable(p));
    return p;
}

void TestCliCheck::findings_data()
{
    QTest::addColumn<QString>("fixture");    // a class under tests/data/java
    QTest::addColumn<QByteArray>("section"); // key lines of the class's section
    QTest::addColumn<QStringList>("found");  // language text and problem of each line, tab separated
    QTest::addColumn<int>("exitCode");

    const QString texts = QStringLiteral("ModTexts.class");
    const QString recipe = QStringLiteral("recipe/KindRecipe.class");

    QTest::newRow("nothing to report")
        << texts << QByteArray("Start=开始\nPress a key=按任意键\nCafé=咖啡馆\n") << QStringList() << 0;
    QTest::newRow("not in the class")
        << texts << QByteArray("Start=开始\nAbsent=缺\n") << QStringList{u"Absent\t在class中未找到"_qs} << 3;
    QTest::newRow("specifier added") << texts << QByteArray("Press a key=按 %s 键\n")
                                     << QStringList{u"Press a key\t格式符不一致：原文 无，译文 %s"_qs} << 3;
    QTest::newRow("code added") << texts << QByteArray("Iron Sword=§a铁剑\n")
                                << QStringList{u"Iron Sword\t§颜色代码不一致：原文 无，译文 §a"_qs} << 3;
    QTest::newRow("placeholder added") << texts << QByteArray("Café={0}咖啡馆\n")
                                       << QStringList{u"Café\t占位符不一致：原文 无，译文 {0}"_qs} << 3;
    QTest::newRow("blanks added")
        << texts << QByteArray("Open the gate=\"  打开大门\"\n")
        << QStringList{u"Open the gate\t首尾空白不一致：原文开头没有空白，译文有2个空格"_qs} << 3;
    // The text column is escaped as 'strings' escapes it, so a line stays one line of four fields.
    QTest::newRow("escaped text, two problems")
        << texts << QByteArray("Name:\tSteve=§a名字：%s\n")
        << QStringList{u"Name:\\tSteve\t格式符不一致：原文 无，译文 %s"_qs,
                       u"Name:\\tSteve\t§颜色代码不一致：原文 无，译文 §a"_qs}
        << 3;
    // A field's name: language texts never replace names.
    QTest::newRow("only in names") << texts << QByteArray("owner=主人\n")
                                   << QStringList{u"owner\t只在名称中找到"_qs} << 3;
    QTest::newRow("empty translation") << texts << QByteArray("Iron Sword=\n") << QStringList() << 0;
    QTest::newRow("too long")
        << texts << QByteArray("Start=" + QString(21846, u'长').toUtf8() + "\n")
        << QStringList{u"Start\t替换文本过长（65538 字节），class字符串最多 65535 字节，未替换"_qs} << 3;
    // A concatenation's recipe: U+0001 is where an argument goes, and the JVM fails the
    // concatenation when the count changes.
    QTest::newRow("recipe keeps its marks")
        << recipe << QByteArray("~\"Level \\u0001 reached\"=~\"等级 \\u0001 达成\"\n") << QStringList() << 0;
    QTest::newRow("recipe loses its marks")
        << recipe << QByteArray("~\"Level \\u0001 reached\"=等级达成\n")
        << QStringList{u"Level \\x01 reached\t拼接模板的参数标记数量不一致（原文 1 个，译文 0 个），"
                       u"游戏运行到此处会出错，未替换"_qs}
        << 3;
    QTest::newRow("rows in pack order")
        << texts << QByteArray("Missing=缺\nStart=%d开始\nGone=无\n")
        << QStringList{u"Missing\t在class中未找到"_qs, u"Start\t格式符不一致：原文 无，译文 %d"_qs,
                       u"Gone\t在class中未找到"_qs}
        << 3;
}

void TestCliCheck::findings()
{
    QFETCH(QString, fixture);
    QFETCH(QByteArray, section);
    QFETCH(QStringList, found);
    QFETCH(int, exitCode);

    const QString name = QFileInfo(fixture).fileName();
    const QByteArray original = readFile(dataPath(u"java/"_qs + fixture));
    const QString file = put(name, original);
    const QByteArray pack = "[Other.class]\nStart=别的\n[" + name.toUtf8() + "]\n" + section;
    const QString packPath = put(QStringLiteral("p.ini"), pack);
    const QStringList before = folder();

    const ProcessResult r = runCli({QStringLiteral("check"), QStringLiteral("--pack"), packPath, file});

    QCOMPARE(r.exitCode, exitCode);
    QCOMPARE(QString::fromUtf8(r.err), QString());
    QStringList expected;
    for (const QString &f : std::as_const(found))
        expected.append(file + u'\t' + name + u'\t' + f);
    QCOMPARE(linesOf(r.out), expected);
    QCOMPARE(readFile(file), original);
    QCOMPARE(readFile(packPath), pack);
    QCOMPARE(folder(), before);
}

// Each class in order, as apply takes them: one the pack does not name, one that cannot be read, and
// texts found in several strings. A class that could not be read outweighs the findings.
void TestCliCheck::severalClassesInOrder()
{
    const QByteArray twice = makeClassBytes({"Dup", "Dup", "Solo", "  Menu"});
    const QStringList files = {put(QStringLiteral("Twice.class"), twice),
                               put(QStringLiteral("Unnamed.class"), makeClassBytes({"Start"})),
                               put(QStringLiteral("Broken.class"), "not a class at all"),
                               put(QStringLiteral("Clean.class"), makeClassBytes({"Start"}))};
    const QString pack = put(QStringLiteral("p.ini"), "[Twice.class]\nDup=重 %s\nSolo=独\nMenu=菜单\n"
                                                      "[Broken.class]\nStart=开始\n"
                                                      "[Clean.class]\nStart=开始\n");
    const QStringList before = folder();

    const ProcessResult r =
        runCli(QStringList{QStringLiteral("check"), QStringLiteral("--pack"), pack} + files);

    QCOMPARE(r.exitCode, 1);
    // A row in several strings is still checked against its own text.
    QCOMPARE(linesOf(r.out), (QStringList{
                                 files[0] + u"\tTwice.class\tDup\t匹配到2个字符串"_qs,
                                 files[0] + u"\tTwice.class\tDup\t格式符不一致：原文 无，译文 %s"_qs,
                                 files[1] + u"\t\t\t语言包中没有这个class的语言文本"_qs,
                             }));
    const QStringList errors = linesOf(r.err);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(u"Broken.class"_qs), r.err.constData());
    QCOMPARE(readFile(files[0]), twice);
    QCOMPARE(folder(), before);

    // Without the unreadable class, findings alone give their own status.
    const ProcessResult found = runCli({QStringLiteral("check"), QStringLiteral("--pack"), pack, files[0]});
    QCOMPARE(found.exitCode, 3);
    QCOMPARE(linesOf(found.out).size(), 2);
}

void TestCliCheck::arguments_data()
{
    QTest::addColumn<QStringList>("args"); // "@" stands for the test folder
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("error");

    const QString check = QStringLiteral("check");
    const QString option = QStringLiteral("--pack");
    QTest::newRow("no pack") << QStringList{check} << 2 << QStringLiteral("check --pack PACK.ini FILE.class");
    QTest::newRow("no class") << QStringList{check, option, u"@/p.ini"_qs} << 2 << QStringLiteral("usage");
    QTest::newRow("misspelt option") << QStringList{check, u"--pak"_qs, u"@/p.ini"_qs, u"@/A.class"_qs} << 2
                                     << QStringLiteral("usage");
    QTest::newRow("missing class") << QStringList{check, option, u"@/p.ini"_qs, u"@/Gone.class"_qs} << 1
                                   << QStringLiteral("Gone.class");
    QTest::newRow("class is a folder")
        << QStringList{check, option, u"@/p.ini"_qs, u"@/Dir.class"_qs} << 1 << QStringLiteral("文件夹");
}

void TestCliCheck::arguments()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, error);

    put(QStringLiteral("A.class"), makeClassBytes({"Start"}));
    QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("Dir.class")));
    put(QStringLiteral("p.ini"),
        "[A.class]\nStart=开始\n[Gone.class]\nStart=开始\n[Dir.class]\nStart=开始\n");
    const QStringList before = folder();
    args.replaceInStrings(QStringLiteral("@"), dir_->path());

    const ProcessResult r = runCli(args);

    QCOMPARE(r.exitCode, exitCode);
    QCOMPARE(QString::fromUtf8(r.out), QString());
    QVERIFY2(QString::fromUtf8(r.err).contains(error), r.err.constData());
    QCOMPARE(folder(), before);
}

void TestCliCheck::packThatCannotBeRead_data()
{
    QTest::addColumn<BadFile>("kind");
    QTest::newRow("missing") << BadFile::Missing;
    QTest::newRow("a folder named like the pack") << BadFile::Folder;
    QTest::newRow("a named pipe") << BadFile::Fifo;
    QTest::newRow("bigger than a pack can be") << BadFile::TooBig;
    QTest::newRow("unreadable") << BadFile::Unreadable;
}

// Never taken for a pack that names no class, which would report every class as unnamed.
void TestCliCheck::packThatCannotBeRead()
{
    QFETCH(BadFile, kind);
    const QString file = put(QStringLiteral("A.class"), makeClassBytes({"Start"}));
    const QString pack = path(QStringLiteral("p.ini"));
    const QString cannot =
        makeBadFile(kind, pack, QByteArray("[A.class]\nStart=开始\n"), orvane::MaxIniFileSize + 1);
    if (!cannot.isEmpty())
        QSKIP(qPrintable(cannot));

    const ProcessResult r = runCli({QStringLiteral("check"), QStringLiteral("--pack"), pack, file});

    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.out, QByteArray());
    const QStringList err = linesOf(r.err);
    QCOMPARE(err.size(), 1);
    QVERIFY2(err.first().startsWith(u"orvane-cli: 无法读取语言包【"_qs + QDir::toNativeSeparators(pack) +
                                    u"】："_qs),
             r.err.constData());
}

// The lines on stdout stay findings only; the pack's encoding warning goes with the errors.
void TestCliCheck::mixedEncodingIsToldOnStderr()
{
    const QString file = put(QStringLiteral("A.class"), makeClassBytes({"Start", "Quit", "Load", "Save"}));
    const QString pack =
        put(QStringLiteral("p.ini"), QByteArray("[A.class]\nStart=%s开始\nQuit=退出\n") +
                                         gb18030(u"Load=载入\n"_qs) + QByteArray("Save=保存\n"));

    const ProcessResult r = runCli({QStringLiteral("check"), QStringLiteral("--pack"), pack, file});

    QCOMPARE(r.exitCode, 3);
    QCOMPARE(linesOf(r.out), QStringList{file + u"\tA.class\tStart\t格式符不一致：原文 无，译文 %s"_qs});
    QCOMPARE(linesOf(r.err), QStringList{u"orvane-cli: 语言包【p.ini】不是有效的UTF-8：第4行不是UTF-8编码，"
                                         u"整个文件已按GB18030读取，请检查该文件的编码"_qs});
}

QTEST_GUILESS_MAIN(TestCliCheck)
#include "tst_cli_check.moc"
