// orvane-cli lang: the keys without Chinese text listed, translations written into a jar or a folder or
// a resource pack, a file that cannot be read refused with its name and line and nothing written, and
// wrong arguments told apart from refused files.

#include "JarCheck.h"
#include "TestSupport.h"
#include "ZipBuilder.h"
#include "archive/JarArchive.h"

#include <QFileInfo>
#include <QTest>

using namespace orvane;
using namespace orvane::test;

namespace
{

QString out(const ProcessResult &r)
{
    return QString::fromUtf8(r.out);
}

QString err(const ProcessResult &r)
{
    return QString::fromUtf8(r.err);
}

// Three keys in this order: item.sword, item.axe, gui.done. The JSON escape \t in item.sword must
// come back in the listing as a backslash and a t, and the %s in gui.done must pass through as is.
const QByteArray kEnglish =
    "{\n  \"item.sword\": \"Iron\\tSword\",\n  \"item.axe\": \"Axe\",\n  \"gui.done\": "
    "\"Done %s\"\n}\n";

} // namespace

// Each slot runs orvane-cli as its own process against a fresh TempTree, so no run sees files left
// by another.
class TestCliLang : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void listsKeysWithoutChinese_data();
    void listsKeysWithoutChinese();
    void applyWritesJarOnce();
    void applyWritesLangFileOfFolder();
    void refusedFilesWriteNothing_data();
    void refusedFilesWriteNothing();
    void resourcePackLeavesModAlone();
    void linksOfAFolderModAreNotFollowed_data();
    void linksOfAFolderModAreNotFollowed();
    void wrongArguments_data();
    void wrongArguments();
};

void TestCliLang::listsKeysWithoutChinese_data()
{
    QTest::addColumn<QByteArray>("chinese"); // empty: no Chinese file
    QTest::addColumn<QStringList>("lines");

    // With no Chinese file, every English key is listed as key, tab, English text, in the order of
    // the English file.
    QTest::newRow("no chinese file") << QByteArray()
                                     << QStringList{u"item.sword\tIron\\tSword"_qs, u"item.axe\tAxe"_qs,
                                                    u"gui.done\tDone %s"_qs};
    // An empty Chinese value counts as untranslated, so gui.done is still listed beside
    // item.sword.
    QTest::newRow("partly translated")
        << QByteArray("{\"item.axe\": \"斧\", \"gui.done\": \"\"}")
        << QStringList{u"item.sword\tIron\\tSword"_qs, u"gui.done\tDone %s"_qs};
    // The Chinese keys come in a different order from the English ones; with all three present the
    // listing is empty and the run still ends with 0.
    QTest::newRow("all translated")
        << QByteArray("{\"item.axe\": \"斧\", \"gui.done\": \"完成%s\", \"item.sword\": \"铁剑\"}")
        << QStringList{};
}

void TestCliLang::listsKeysWithoutChinese()
{
    QFETCH(QByteArray, chinese);
    QFETCH(QStringList, lines);
    TempTree tree;
    QList<ZipEntryRecipe> entries{zipEntry("assets/ex/lang/en_us.json", kEnglish)};
    // An empty column means no zh_cn.json entry is put into the jar at all.
    if (!chinese.isEmpty())
        entries.append(zipEntry("assets/ex/lang/zh_cn.json", chinese));
    const QString jar = tree.put(u"mod.jar"_qs, zipOf(entries));
    const ProcessResult r = runCli({u"lang"_qs, jar});
    // stderr is compared before the exit code so that a failing run shows its message.
    QCOMPARE(err(r), QString());
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(linesOf(r.out), lines);
}

void TestCliLang::applyWritesJarOnce()
{
    TempTree tree;
    // The jar also holds a class entry, so the check below can show that entries other than the
    // language file come through the rewrite unchanged.
    const QString jar = tree.put(u"mod.jar"_qs, zipOf({zipEntry("a/Foo.class", makeClassBytes({"Start"})),
                                                       zipEntry("assets/ex/lang/en_us.json", kEnglish)}));
    const QByteArray before = readFile(jar);
    // "nope" is not a key of kEnglish.
    const QString zh =
        tree.put(u"zh.json"_qs, "{\"gui.done\": \"完成%s\", \"item.sword\": \"铁剑\", \"nope\": \"无\"}");
    const ProcessResult r = runCli({u"lang"_qs, u"--apply"_qs, zh, jar});
    // A key the mod does not have is named and makes the run fail; the others are written.
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(err(r), u"orvane-cli: 键【nope】不在mod的语言文件中，未写入\n"_qs);
    QCOMPARE(out(r), QStringLiteral("已写入【%1!/assets/ex/lang/zh_cn.json】\n").arg(jar));
    const QByteArray after = readFile(jar);
    // An empty result means the comparison of the jar before and after found no difference to
    // report.
    const QString differ = unchangedEntriesDiffer(before, after, {}, 1);
    QVERIFY2(differ.isEmpty(), qPrintable(differ));
    // The backup sits beside the jar with ".bak" appended and holds the jar's bytes from before
    // the write.
    QCOMPARE(readFile(jar + u".bak"_qs), before);
    JarArchive archive;
    QVERIFY(archive.open(jar).ok());
    const Result<QByteArray> written = archive.read(u"assets/ex/lang/zh_cn.json"_qs, 4096);
    QVERIFY2(written.ok(), qPrintable(written.reason()));
    // The written file follows the English key order (item.sword before gui.done) rather than the
    // order in zh.json, leaves out "nope", and uses a two-space indent with a final newline.
    QCOMPARE(QString::fromUtf8(written.value()),
             u"{\n  \"item.sword\": \"铁剑\",\n  \"gui.done\": \"完成%s\"\n}\n"_qs);
    // The archive is closed before the next run reads the same jar.
    archive.close();
    // The key left is all the listing shows now.
    QCOMPARE(linesOf(runCli({u"lang"_qs, jar}).out), QStringList{u"item.axe\tAxe"_qs});
}

void TestCliLang::applyWritesLangFileOfFolder()
{
    TempTree tree;
    // An old-style .lang mod in a folder: key=value lines, with a comment line in the English
    // file.
    tree.put(u"mod/assets/old/lang/en_US.lang"_qs, "# old mod\nitem.a=Apple\nitem.b=Bread\n");
    const QString chinese = tree.put(u"mod/assets/old/lang/zh_CN.lang"_qs, "item.b=面包\n");
    const QString zh = tree.put(u"zh.json"_qs, "{\"item.a\": \"苹果\"}");
    const ProcessResult r = runCli({u"lang"_qs, u"--apply"_qs, zh, tree.at(u"mod"_qs)});
    QCOMPARE(err(r), QString());
    QCOMPARE(r.exitCode, 0);
    // The merged file lists item.a before item.b as the English file does, keeps the existing
    // item.b, and carries no comment line.
    QCOMPARE(readFile(chinese), QByteArray("item.a=苹果\nitem.b=面包\n"));
    // The backup holds the Chinese file as it was before the merge.
    QCOMPARE(readFile(chinese + u".bak"_qs), QByteArray("item.b=面包\n"));
}

void TestCliLang::refusedFilesWriteNothing_data()
{
    QTest::addColumn<QByteArray>("english");
    QTest::addColumn<QByteArray>("translations");
    QTest::addColumn<QString>("refused"); // the start of the message after "orvane-cli: "

    const QByteArray good = "{\"a\": \"x\"}";
    QTest::newRow("translations: duplicate key")
        << good << QByteArray("{\n\"a\": \"甲\",\n\"a\": \"乙\"\n}") << u"【ZH】第3行：键【a】重复出现"_qs;
    QTest::newRow("translations: not json")
        << good << QByteArray("a=甲") << u"【ZH】第1行：不是有效的JSON"_qs;
    QTest::newRow("translations: byte order mark")
        << good << QByteArray("\xEF\xBB\xBF{\"a\": \"甲\"}") << u"【ZH】第1行：文件以BOM"_qs;
    QTest::newRow("translations: bytes after the object")
        << good << QByteArray("{\"a\": \"甲\"}garbage") << u"【ZH】第1行：不是有效的JSON"_qs;
    // The explicit length of 20 keeps the bytes after the NUL: 12 bytes for the object (甲 is 3 in
    // UTF-8), 1 for the NUL and 7 for "garbage".
    QTest::newRow("translations: bytes after a NUL")
        << good << QByteArray("{\"a\": \"甲\"}\0garbage", 20) << u"【ZH】第1行：不是有效的JSON"_qs;
    QTest::newRow("english: bytes after a NUL")
        << QByteArray("{\"a\": \"x\"}\n\0garbage", 19) << QByteArray("{\"a\": \"甲\"}")
        << u"【MOD!/assets/ex/lang/en_us.json】第2行：不是有效的JSON"_qs;
    QTest::newRow("english: comment")
        << QByteArray("{\n/* c */ \"a\": \"x\"}") << QByteArray("{\"a\": \"甲\"}")
        << u"【MOD!/assets/ex/lang/en_us.json】第2行：有注释"_qs;
    // A non-text value is refused by naming its key and the line it is on.
    QTest::newRow("english: number value")
        << QByteArray("{\"a\": \"x\",\n\"b\": 2}") << QByteArray("{\"a\": \"甲\"}")
        << u"【MOD!/assets/ex/lang/en_us.json】第2行：键【b】的值不是文本"_qs;
}

void TestCliLang::refusedFilesWriteNothing()
{
    QFETCH(QByteArray, english);
    QFETCH(QByteArray, translations);
    QFETCH(QString, refused);
    TempTree tree;
    const QString jar = tree.put(u"mod.jar"_qs, zipOf({zipEntry("assets/ex/lang/en_us.json", english)}));
    const QByteArray before = readFile(jar);
    const QString zh = tree.put(u"zh.json"_qs, translations);
    // Only a path: the pack is never created beforehand, and after a refusal it must not exist.
    const QString pack = tree.at(u"pack.zip"_qs);
    const QList<QStringList> calls{
        {u"lang"_qs, u"--apply"_qs, zh, jar},
        {u"lang"_qs, u"--resource-pack"_qs, pack, u"--pack-format"_qs, u"15"_qs, u"--apply"_qs, zh, jar}};
    // A refused file has to stop both the in-place apply and the resource-pack apply before
    // anything is written.
    for (const QStringList &call : calls) {
        const ProcessResult r = runCli(call);
        QCOMPARE(r.exitCode, 1);
        const QString message = err(r);
        QVERIFY2(message.startsWith(u"orvane-cli: "_qs +
                                    QString(refused).replace(u"ZH"_qs, zh).replace(u"MOD"_qs, jar)),
                 qPrintable(message));
        QCOMPARE(r.out, QByteArray());
        QCOMPARE(readFile(jar), before);
        // The tree holds only the two files it started with: no backup, no pack and nothing
        // half-written.
        QCOMPARE(folderContents(tree.path()), (QStringList{u"mod.jar"_qs, u"zh.json"_qs}));
    }
}

void TestCliLang::linksOfAFolderModAreNotFollowed_data()
{
    QTest::addColumn<QString>("link"); // in the mod, relative to it
    QTest::addColumn<QString>(
        "target"); // what it points at: relative to the folder beside the mod, or absolute
    QTest::addColumn<bool>("modHasEnglish"); // a file of its own at assets/x/lang/en_us.json
    QTest::addColumn<bool>("resourcePack");
    // What the run still names on stderr after the place passed over ("MOD" stands for the mod).
    QTest::addColumn<QString>("refused");

    // When a link replaces the mod-id folder, its lang folder or the English file itself, the mod
    // has no English file of its own left to read.
    const QString noEnglish = u"【MOD】中没有英文语言文件"_qs;
    QTest::newRow("the mod id's folder") << u"assets/x"_qs << u"x"_qs << false << false << noEnglish;
    QTest::newRow("its lang folder") << u"assets/x/lang"_qs << u"x/lang"_qs << false << false << noEnglish;
    // Targets that start with '/' are used as they stand, so this link points at a device outside
    // the tree.
    QTest::newRow("the English file, to a device")
        << u"assets/x/lang/en_us.json"_qs << u"/dev/zero"_qs << false << false << noEnglish;
    // Expected when the mod has a real English file but its Chinese file is a link, whether the
    // link points at a real file or at nothing.
    const QString chineseLink = u"【MOD/assets/x/lang/zh_cn.json】是一个链接，它指向别处，未写入"_qs;
    QTest::newRow("the Chinese file, to a file elsewhere")
        << u"assets/x/lang/zh_cn.json"_qs << u"x/lang/zh_cn.json"_qs << true << false << chineseLink;
    QTest::newRow("the Chinese file, to nothing yet")
        << u"assets/x/lang/zh_cn.json"_qs << u"nowhere.json"_qs << true << false << chineseLink;
    // No link inside the mod here: out.zip itself is a dangling link, and the run must refuse it
    // as existing rather than create a file through it.
    QTest::newRow("the resource pack, to nothing yet")
        << QString() << u"nowhere.zip"_qs << true << true << u"【OUT】已存在，未覆盖"_qs;
}

void TestCliLang::linksOfAFolderModAreNotFollowed()
{
    QFETCH(QString, link);
    QFETCH(QString, target);
    QFETCH(bool, modHasEnglish);
    QFETCH(bool, resourcePack);
    QFETCH(QString, refused);
    TempTree tree;
    // The mod has its English file; the folder beside it has one of the same place, and a Chinese file
    // of its own.
    const QString english = u"{\"a\": \"x\"}"_qs;
    // The folder beside the mod has readable English and Chinese files, so following any link
    // would find something to read and change.
    tree.put(u"elsewhere/x/lang/en_us.json"_qs, english.toUtf8());
    tree.put(u"elsewhere/x/lang/zh_cn.json"_qs, "{\"a\": \"别处的\"}");
    const QString mod = tree.at(u"mod"_qs);
    // This creates the folder the link will sit in: mod/assets for "assets/x", mod/assets/x/lang
    // for the English file, and just mod/assets for the pack row, whose link column is empty.
    QVERIFY(QDir().mkpath(tree.at(resourcePack ? u"mod/assets"_qs : QFileInfo(u"mod/"_qs + link).path())));
    // These rows give the mod a real English file, so the run gets as far as writing the Chinese
    // file.
    if (modHasEnglish)
        tree.put(u"mod/assets/x/lang/en_us.json"_qs, english.toUtf8());
    const QString outZip = tree.at(u"out.zip"_qs);
    const QString linkPath = resourcePack ? outZip : tree.at(u"mod/"_qs + link);
    const QString pointsAt = target.startsWith(u'/') ? target : tree.at(u"elsewhere/"_qs + target);
    QVERIFY(QFile::link(pointsAt, linkPath));
    // Records every file beside the mod that the run could read, create or back up, including
    // zh_cn.json.bak, with "-" standing for an absent file.
    const auto snapshot = [&] {
        QStringList files;
        for (const QString &name : {u"x/lang/en_us.json"_qs, u"x/lang/zh_cn.json"_qs, u"nowhere.json"_qs,
                                    u"nowhere.zip"_qs, u"x/lang/zh_cn.json.bak"_qs}) {
            const QString path = tree.at(u"elsewhere/"_qs + name);
            files.append(name + u'=' +
                         (QFileInfo::exists(path) ? QString::fromUtf8(readFile(path)) : u"-"_qs));
        }
        return files;
    };
    const QStringList before = snapshot();
    const QString zh = tree.put(u"zh.json"_qs, "{\"a\": \"甲\"}");
    // The resource-pack variant puts the pack options straight after "lang" and keeps the rest of
    // the call.
    QStringList call{u"lang"_qs, u"--apply"_qs, zh, mod};
    if (resourcePack)
        call = QStringList{u"lang"_qs, u"--resource-pack"_qs, outZip, u"--pack-format"_qs, u"15"_qs} +
               call.mid(1);
    const ProcessResult r = runCli(call);

    QCOMPARE(r.exitCode, 1);
    QVERIFY2(!out(r).contains(u"已写入"_qs), qPrintable(out(r)));
    // Nothing outside the mod was read as its file or written.
    QCOMPARE(snapshot(), before);
    // The link is still a link, not replaced by a regular file.
    QVERIFY(QFileInfo(linkPath).isSymLink());
    QStringList lines = linesOf(r.err);
    // Only links inside the mod folder produce the skipped-place line; the pack row's link lies
    // outside the mod.
    if (!resourcePack) {
        // The link is named as a place passed over, as the class index names them.
        QCOMPARE(
            lines.value(0),
            u"orvane-cli: 已跳过【%1】：这是一个链接，它指向的内容不属于mod，不会读取或通过它写入"_qs.arg(
                linkPath));
        lines.removeFirst();
    }
    // Exactly one message is left after the skipped-place line is taken off.
    QCOMPARE(lines.size(), 1);
    const QString expected = QString(refused).replace(u"MOD"_qs, mod).replace(u"OUT"_qs, outZip);
    QVERIFY2(lines.first().startsWith(u"orvane-cli: "_qs + expected), qPrintable(lines.first()));
}

void TestCliLang::resourcePackLeavesModAlone()
{
    TempTree tree;
    // The jar already has a Chinese file with item.axe translated.
    const QString jar =
        tree.put(u"mod.jar"_qs, zipOf({zipEntry("assets/ex/lang/en_us.json", kEnglish),
                                       zipEntry("assets/ex/lang/zh_cn.json", "{\"item.axe\": \"斧\"}")}));
    const QByteArray before = readFile(jar);
    const QString zh = tree.put(u"zh.json"_qs, "{\"item.sword\": \"铁剑\"}");
    const QString pack = tree.at(u"pack.zip"_qs);
    const QStringList call{u"lang"_qs, u"--resource-pack"_qs, pack, u"--pack-format"_qs,
                           u"34"_qs,   u"--apply"_qs,         zh,   jar};
    const ProcessResult r = runCli(call);
    QCOMPARE(err(r), QString());
    QCOMPARE(r.exitCode, 0);
    // The mod jar is byte for byte the same and gets no backup.
    QCOMPARE(readFile(jar), before);
    QVERIFY(!QFileInfo::exists(jar + u".bak"_qs));

    JarArchive archive;
    QVERIFY(archive.open(pack).ok());
    const Result<QByteArray> meta = archive.read(u"pack.mcmeta"_qs, 4096);
    QVERIFY(meta.ok());
    QVERIFY2(meta.value().contains("\"pack_format\": 34"), meta.value().constData());
    const Result<QByteArray> lang = archive.read(u"assets/ex/lang/zh_cn.json"_qs, 4096);
    QVERIFY(lang.ok());
    // The pack's file joins the jar's existing item.axe with the new item.sword, in English key
    // order (sword, then axe).
    QCOMPARE(QString::fromUtf8(lang.value()),
             u"{\n  \"item.sword\": \"铁剑\",\n  \"item.axe\": \"斧\"\n}\n"_qs);
    archive.close();

    // A pack that is there already is not replaced.
    const QByteArray made = readFile(pack);
    const ProcessResult again = runCli(call);
    QCOMPARE(again.exitCode, 1);
    QVERIFY2(err(again).contains(u"已存在"_qs), r.err.constData());
    QCOMPARE(readFile(pack), made);
}

void TestCliLang::wrongArguments_data()
{
    QTest::addColumn<QStringList>("args");

    QTest::newRow("no mod") << QStringList{u"lang"_qs};
    QTest::newRow("two mods") << QStringList{u"lang"_qs, u"a.jar"_qs, u"b.jar"_qs};
    QTest::newRow("apply without mod") << QStringList{u"lang"_qs, u"--apply"_qs, u"zh.json"_qs};
    QTest::newRow("apply twice") << QStringList{u"lang"_qs,    u"--apply"_qs, u"zh.json"_qs,
                                                u"--apply"_qs, u"zh.json"_qs, u"a.jar"_qs};
    QTest::newRow("pack without format") << QStringList{u"lang"_qs,    u"--resource-pack"_qs, u"p.zip"_qs,
                                                        u"--apply"_qs, u"zh.json"_qs,         u"a.jar"_qs};
    QTest::newRow("pack without translations") << QStringList{
        u"lang"_qs, u"--resource-pack"_qs, u"p.zip"_qs, u"--pack-format"_qs, u"15"_qs, u"a.jar"_qs};
    QTest::newRow("format without pack")
        << QStringList{u"lang"_qs, u"--pack-format"_qs, u"15"_qs, u"--apply"_qs, u"zh.json"_qs, u"a.jar"_qs};
    QTest::newRow("format not a number")
        << QStringList{u"lang"_qs, u"--resource-pack"_qs, u"p.zip"_qs,   u"--pack-format"_qs,
                       u"x15"_qs,  u"--apply"_qs,         u"zh.json"_qs, u"a.jar"_qs};
    QTest::newRow("unknown option") << QStringList{u"lang"_qs, u"--all"_qs, u"x"_qs, u"a.jar"_qs};
}

// Exit code 2 marks a usage error, apart from the 1 of refused files. The first stderr line is the
// usage text, and the tree passed to runProgram stays empty.
void TestCliLang::wrongArguments()
{
    QFETCH(QStringList, args);
    TempTree tree;
    const ProcessResult r = runProgram(QStringLiteral(ORVANE_CLI_PATH), args, tree.path());
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(
        linesOf(r.err).value(0),
        u"orvane-cli: wrong arguments for lang; usage: orvane-cli lang [--apply ZH.json [--resource-pack "
        "OUT.zip --pack-format N]] MOD"_qs);
    QCOMPARE(folderContents(tree.path()), QStringList());
}

QTEST_GUILESS_MAIN(TestCliLang)
#include "tst_cli_lang.moc"
