// orvane-cli index and localise on a mod's jar and on a mods folder of jars: the rows, the jar written
// once with its backup and every other entry as it was, a signed jar's line, the runs of a mods folder
// with a jar that is refused, the arguments, and a jar the JDK built that still runs once localised.

#include "JarCheck.h"
#include "JdkJar.h"
#include "TestSupport.h"
#include "common/FileWrite.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace orvane;
using namespace orvane::test;

namespace
{

// kOriginal and kLocalised differ only in their first string, Start against 开始. kLocalised is what
// each class built from kOriginal should become after a run with kPack, because the pack
// translates Start and leaves Quit alone.
const QByteArray kOriginal = makeClassBytes({"Start", "Quit"});
const QByteArray kLocalised = makeClassBytes({QStringLiteral("开始").toUtf8(), "Quit"});

// A mod whose classes and resources live under `prefix`.
ZipRecipe modRecipe(const QByteArray &prefix)
{
    // Other tests pick these entries by index, so their order matters: 0 is the manifest that
    // localiseWritesTheJarOnce rewrites, 2 is a/gui/Bar.class and 3 is the language file that
    // damagedEntriesAreNamed corrupts.
    ZipRecipe recipe;
    recipe.entries = {zipEntry("META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\n\r\n"),
                      zipEntry(prefix + "/Foo.class", kOriginal),
                      zipEntry(prefix + "/gui/Bar.class", kOriginal, 0),
                      zipEntry("assets/" + prefix + "/lang/en_us.json", "{}\n")};
    // The descriptor flag and the entry comment give the jar entries whose details must come
    // through a rewrite unchanged, as unchangedEntriesDiffer checks.
    recipe.entries[0].descriptor = true;
    recipe.entries[3].comment = "kept";
    return recipe;
}

QByteArray modJar(const QByteArray &prefix)
{
    // Only the archive bytes of buildZip's result are kept; the rest of the result is dropped.
    return buildZip(modRecipe(prefix)).bytes;
}

// Each mod jar therefore yields 3 texts: Start in Bar.class, plus Start and Missing in Foo.class.
// Two are translated, and Foo.class gets one 未找到 Missing line, which gives the 3处/2处 totals
// expected below.
const QByteArray kPack = "[Bar.class]\nStart=开始\n[Foo.class]\nStart=开始\nMissing=缺\n";

} // namespace

class TestCliJar : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void init();
    void cleanup();

    void indexListsJars();
    void localiseWritesTheJarOnce();
    void secondRunOverAJar_data();
    void secondRunOverAJar();
    void jarThatCannotBeWritten();
    void modsFolderRunsEachJar();
    void damagedEntriesAreNamed_data();
    void damagedEntriesAreNamed();
    void arguments_data();
    void arguments();
    void jarOfTheJdkRunsLocalised();
    void signedJarLoadsLocalised();

  private:
    // Both helpers work relative to the tree that init creates fresh for each test function.
    QString at(const QString &relative) const { return dir_->at(relative); }
    QString put(const QString &relative, const QByteArray &bytes) { return dir_->put(relative, bytes); }

    // Replaced in every init and dropped in cleanup, so no test sees another's jars, backups or
    // packs.
    std::unique_ptr<TempTree> dir_;
};

void TestCliJar::init()
{
    dir_ = std::make_unique<TempTree>();
    QVERIFY(dir_->isValid());
}

void TestCliJar::cleanup()
{
    dir_.reset();
}

void TestCliJar::indexListsJars()
{
    // B.jar is capitalised on purpose: the folder run must list a.jar, then B.jar, then refuse
    // c.jar. The expected order is a before B, whereas byte order would put B first.
    const QString a = put(u"mods/a.jar"_qs, modJar("a"));
    const QString b = put(u"mods/B.jar"_qs, modJar("b"));
    // Starts with a zip signature but holds no archive, so it must be refused and left as it was.
    const QString bad = put(u"mods/c.jar"_qs, "PK\x03\x04 no archive");
    // A file that is not a jar, in a subfolder of mods, must add no row to the output and no error
    // line.
    put(u"mods/config/a.cfg"_qs, "x");
    const QString pack = put(u"p.ini"_qs, kPack);

    // Each class the pack names is listed as its section name, a tab, then the jar path, "!/" and
    // the entry path. Bar.class comes first even though the jar stores Foo.class first.
    const ProcessResult one = runCli({u"index"_qs, u"--pack"_qs, pack, a});
    QCOMPARE(one.exitCode, 0);
    QCOMPARE(one.err, QByteArray());
    QCOMPARE(linesOf(one.out), (QStringList{u"Bar.class\t"_qs + a + u"!/a/gui/Bar.class"_qs,
                                            u"Foo.class\t"_qs + a + u"!/a/Foo.class"_qs}));

    // A folder without class files but with jars: each jar in name order; the refused one is named.
    const ProcessResult all = runCli({u"index"_qs, u"--pack"_qs, pack, at(u"mods"_qs)});
    // The refused c.jar makes the run end with 1, yet the rows of a.jar and B.jar are all still
    // printed.
    QCOMPARE(all.exitCode, 1);
    QCOMPARE(linesOf(all.out), (QStringList{u"Bar.class\t"_qs + a + u"!/a/gui/Bar.class"_qs,
                                            u"Foo.class\t"_qs + a + u"!/a/Foo.class"_qs,
                                            u"Bar.class\t"_qs + b + u"!/b/gui/Bar.class"_qs,
                                            u"Foo.class\t"_qs + b + u"!/b/Foo.class"_qs}));
    // The only error line belongs to c.jar; the config file adds none.
    QCOMPARE(linesOf(all.err).size(), 1);
    QVERIFY2(all.err.contains("c.jar"), all.err.constData());
    QCOMPARE(readFile(bad), QByteArray("PK\x03\x04 no archive"));
}

void TestCliJar::localiseWritesTheJarOnce()
{
    // The manifest is replaced by one that holds a digest for a/Foo.class, and signature files are
    // added, so the run sees a signed jar whose signed class it changes.
    ZipRecipe recipe = modRecipe("a");
    // The manifest holds a digest of a class the run changes, and a signature vouches for it: the
    // signature could only break, and is left out.
    recipe.entries[0].data = "Manifest-Version: 1.0\r\n\r\nName: a/Foo.class\r\nSHA-256-Digest: AAAA\r\n\r\n";
    recipe.entries +=
        {zipEntry("META-INF/MOD.SF", "Signature-Version: 1.0\r\n"), zipEntry("META-INF/MOD.DSA", "\x30\x80")};
    recipe.comment = "archive comment";
    const QByteArray original = buildZip(recipe).bytes;
    const QString jar = put(u"mods/mod.jar"_qs, original);
    const QString pack = put(u"p.ini"_qs, kPack);
    // The inode is recorded so the test can tell that a new file replaced the jar, rather than the
    // same file being changed where it stood.
    const FileState before = FileState::of(jar);

    const ProcessResult r = runCli({u"localise"_qs, u"--pack"_qs, pack, jar});

    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.err, QByteArray());
    // The signature line names the jar because a/Foo.class, which the run changes, is listed in
    // the manifest. The totals are those of kPack: 3 texts, 2 translated.
    QCOMPARE(
        linesOf(r.out),
        (QStringList{u"【Foo.class】未找到 Missing"_qs,
                     u"【mod.jar】已签名：改动的class在签名范围内，已移除签名文件（原文件保存在.bak）"_qs,
                     u"语言文本总计3处，其中汉化成功2处！"_qs}));
    // One new file took the jar's place; the jar before the run is the backup.
    QVERIFY(FileState::of(jar).inode != before.inode);
    QCOMPARE(readFile(jar + u".bak"_qs), original);
    const QByteArray now = readFile(jar);
    // Apart from the two localised classes and the two removed signature files, every entry of the
    // new jar must match the original. An empty string means no difference was found.
    QCOMPARE(unchangedEntriesDiffer(original, now, {"a/Foo.class", "a/gui/Bar.class"}, 0,
                                    {"META-INF/MOD.SF", "META-INF/MOD.DSA"}),
             QString());
    QCOMPARE(jarEntryBytes(jar, u"a/Foo.class"_qs), kLocalised);
    // Bar.class is localised too, because the pack's Bar.class section also names Start.
    QCOMPARE(jarEntryBytes(jar, u"a/gui/Bar.class"_qs), kLocalised);

    // A second run finds nothing to change: the jar and its backup stay as they are.
    const ProcessResult again = runCli({u"localise"_qs, u"--pack"_qs, pack, jar});
    // The run still counts the 3 texts, but 0 succeed because Start no longer occurs in either
    // class. With the signature files gone, no signature line is printed either.
    QCOMPARE(again.exitCode, 0);
    QCOMPARE(linesOf(again.out).last(), u"语言文本总计3处，其中汉化成功0处！"_qs);
    QVERIFY(!again.out.contains("签名"));
    QCOMPARE(readFile(jar), now);
    // A run that writes nothing must not overwrite the backup of the jar as it first came.
    QCOMPARE(readFile(jar + u".bak"_qs), original);
}

void TestCliJar::secondRunOverAJar_data()
{
    QTest::addColumn<QString>("fixture"); // a class under tests/data/java
    QTest::addColumn<QByteArray>("firstPack");
    QTest::addColumn<QByteArray>("secondPack");
    QTest::addColumn<QStringList>("secondOut");
    // secondWrites says whether the second run is expected to change the jar.
    QTest::addColumn<bool>("secondWrites");

    // The printed load got a constant of its own in the first run; the load the code parses keeps the
    // text, and the same pack must not translate it the second time.
    const QByteArray kept = "[KeptTexts.class]\nInfinity=无穷\n";
    QTest::newRow("the same pack over a text the code also needs")
        << u"KeptTexts.class"_qs << kept << kept
        << QStringList{u"【KeptTexts.class】显示处已是译文，其余只用于代码，未改动 Infinity"_qs,
                       u"语言文本总计1处，其中汉化成功0处！"_qs}
        << false;
    // The second pack names a text the first one left alone, so the second run must write again.
    QTest::newRow("another pack") << u"ModTexts.class"_qs << QByteArray("[ModTexts.class]\nStart=开始\n")
                                  << QByteArray("[ModTexts.class]\nIron Sword=铁剑\n")
                                  << QStringList{u"语言文本总计1处，其中汉化成功1处！"_qs} << true;
}

void TestCliJar::secondRunOverAJar()
{
    QFETCH(QString, fixture);
    QFETCH(QByteArray, firstPack);
    QFETCH(QByteArray, secondPack);
    QFETCH(QStringList, secondOut);
    QFETCH(bool, secondWrites);

    // The fixture class is placed under mod/ in a jar that has a manifest and no signature.
    const QString entry = u"mod/"_qs + fixture;
    const QByteArray original = zipOf({zipEntry("META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\n\r\n"),
                                       zipEntry(entry.toUtf8(), readFile(dataPath(u"java/"_qs + fixture)))});
    const QString jar = put(u"mods/mod.jar"_qs, original);
    const QString backup = jar + u".bak"_qs;

    const ProcessResult first = runCli({u"localise"_qs, u"--pack"_qs, put(u"first.ini"_qs, firstPack), jar});
    QCOMPARE(first.exitCode, 0);
    QCOMPARE(linesOf(first.out).last(), u"语言文本总计1处，其中汉化成功1处！"_qs);
    const QByteArray afterFirst = readFile(jar);
    // The first run must write the jar and create the backup, because the state of both is
    // compared after the second run.
    QVERIFY(afterFirst != original);
    QCOMPARE(readFile(backup), original);
    const FileState jarFirst = FileState::of(jar);
    const FileState backupFirst = FileState::of(backup);

    const ProcessResult second =
        runCli({u"localise"_qs, u"--pack"_qs, put(u"second.ini"_qs, secondPack), jar});

    QCOMPARE(second.exitCode, 0);
    QCOMPARE(second.err, QByteArray());
    QCOMPARE(linesOf(second.out), secondOut);
    // The jar's bytes change only when this row expects the second run to write.
    QCOMPARE(readFile(jar) != afterFirst, secondWrites);
    // A run that changes nothing writes neither the jar nor its backup; one that does keeps the
    // backup of the jar as it came.
    QCOMPARE(FileState::of(jar).sameVersion(jarFirst), !secondWrites);
    // Whichever way the row goes, the backup is never written again, so it still holds the jar
    // from before the first run.
    QVERIFY(FileState::of(backup).sameVersion(backupFirst));
    QCOMPARE(readFile(backup), original);
}

void TestCliJar::jarThatCannotBeWritten()
{
    const QByteArray original = modJar("a");
    const QString jar = put(u"mod.jar"_qs, original);
    // A folder takes the backup's path, so the backup cannot be written and the run must save
    // nothing at all.
    QVERIFY(QDir().mkpath(jar + u".bak"_qs));
    const QString pack = put(u"p.ini"_qs, kPack);

    const ProcessResult r = runCli({u"localise"_qs, u"--pack"_qs, pack, jar});

    QCOMPARE(r.exitCode, 1);
    // No totals: no text of the run is in the jar.
    QCOMPARE(linesOf(r.out), QStringList{u"【Foo.class】未找到 Missing"_qs});
    // The error names the backup path that stood in the way and says that nothing was saved.
    QVERIFY2(r.err.contains("mod.jar.bak") && QString::fromUtf8(r.err).contains(u"都未保存"_qs),
             r.err.constData());
    QVERIFY(!QString::fromUtf8(r.out + r.err).contains(u"成功"_qs));
    // The jar must remain byte for byte as it was.
    QCOMPARE(readFile(jar), original);
}

void TestCliJar::modsFolderRunsEachJar()
{
    const QByteArray aOriginal = modJar("a");
    const QString a = put(u"mods/a.jar"_qs, aOriginal);
    const QString b = put(u"mods/b.jar"_qs, modJar("b"));
    // The first 100 bytes of a jar form a truncated archive, which must be refused while the other
    // jars still run.
    const QString bad = put(u"mods/bad.jar"_qs, modJar("x").left(100));
    // This jar has a class that the pack does not name. It is counted with 0 texts rather than
    // refused, and since nothing changes it gets no backup.
    const QString none = put(u"mods/library.jar"_qs, zipOf({zipEntry("lib/Util.class", kOriginal)}));
    const QString pack = put(u"p.ini"_qs, kPack);

    const ProcessResult r = runCli({u"localise"_qs, u"--pack"_qs, pack, at(u"mods"_qs)});

    // The exit code is 1 because of bad.jar, even though the other jars were written.
    QCOMPARE(r.exitCode, 1);
    // Each jar's total is prefixed with its name. The sum covers the 3 jars that ran, not the
    // refused one: 3+3+0 = 6 texts, of which 2+2+0 = 4 succeeded.
    QCOMPARE(
        linesOf(r.out),
        (QStringList{u"【Foo.class】未找到 Missing"_qs, u"【a.jar】语言文本总计3处，其中汉化成功2处！"_qs,
                     u"【Foo.class】未找到 Missing"_qs, u"【b.jar】语言文本总计3处，其中汉化成功2处！"_qs,
                     u"【library.jar】语言文本总计0处，其中汉化成功0处！"_qs,
                     u"3个jar合计：语言文本总计6处，其中汉化成功4处！"_qs}));
    QCOMPARE(linesOf(r.err).size(), 1);
    QVERIFY2(r.err.contains("bad.jar"), r.err.constData());
    QCOMPARE(readFile(a + u".bak"_qs), aOriginal);
    QCOMPARE(jarEntryBytes(a, u"a/Foo.class"_qs), kLocalised);
    QCOMPARE(jarEntryBytes(b, u"b/gui/Bar.class"_qs), kLocalised);
    QCOMPARE(readFile(bad), modJar("x").left(100));
    // Neither the refused jar nor the unchanged one may get a backup.
    for (const QString &untouched : {bad, none})
        QVERIFY(!QFileInfo::exists(untouched + u".bak"_qs));
}

void TestCliJar::damagedEntriesAreNamed_data()
{
    QTest::addColumn<int>("damaged");          // the entry of modRecipe("a") whose CRC is made wrong
    QTest::addColumn<bool>("modsFolder");      // the target is the jar's folder
    QTest::addColumn<QStringList>("expected"); // the output's lines; @ the jar's path

    const QString missing = u"【Foo.class】未找到 Missing"_qs;
    // %1 is filled with the name of the single damaged entry.
    const QString told = u"【mod.jar】中有1个条目已损坏（数据无法解压，或与声明的大小、CRC校验值不符）：%1。"
                         u"这些条目未汉化，在jar中保持原样"_qs;
    // The damaged language file is not a text the pack names, so the totals stay at 3 and 2.
    QTest::newRow("a resource the pack does not name")
        << 3 << false
        << QStringList{missing, told.arg(u"assets/a/lang/en_us.json"_qs),
                       u"语言文本总计3处，其中汉化成功2处！"_qs};
    // The damaged Bar.class is skipped with its own line, and its Start drops out of the count:
    // 3−1 = 2 texts, of which 1 succeeded.
    QTest::newRow("a class the pack names")
        << 2 << false
        << QStringList{
               u"已跳过【@!/a/gui/Bar.class】：【@】中的条目【a/gui/Bar.class】无法读取：CRC校验不符，"
               u"数据已损坏"_qs,
               missing, told.arg(u"a/gui/Bar.class"_qs), u"语言文本总计2处，其中汉化成功1处！"_qs};
    // The same damage as the first row, given as a folder: the totals take the jar-name prefix and
    // a sum line for the 1 jar.
    QTest::newRow("a jar of a mods folder")
        << 3 << true
        << QStringList{missing, told.arg(u"assets/a/lang/en_us.json"_qs),
                       u"【mod.jar】语言文本总计3处，其中汉化成功2处！"_qs,
                       u"1个jar合计：语言文本总计3处，其中汉化成功2处！"_qs};
}

// A jar with a damaged entry is written with its good classes, and the run says which entries are
// damaged and ends with 1.
void TestCliJar::damagedEntriesAreNamed()
{
    QFETCH(int, damaged);
    QFETCH(bool, modsFolder);
    QFETCH(QStringList, expected);

    ZipRecipe recipe = modRecipe("a");
    // Flipping the lowest bit makes the declared CRC differ from that of the data, whatever the
    // data is.
    recipe.entries[damaged].declaredCrc = crc32(recipe.entries[damaged].data) ^ 1;
    const QByteArray original = buildZip(recipe).bytes;
    const QString jar = put(u"mods/mod.jar"_qs, original);
    const QString pack = put(u"p.ini"_qs, kPack);

    const ProcessResult r = runCli({u"localise"_qs, u"--pack"_qs, pack, modsFolder ? at(u"mods"_qs) : jar});

    // Damage ends the run with 1 even though the jar is written, and it is reported on stdout, not
    // stderr.
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err, QByteArray());
    // replaceInStrings changes expected in place, putting the jar's path where each @ stands.
    QCOMPARE(linesOf(r.out), expected.replaceInStrings(u"@"_qs, jar));
    QCOMPARE(readFile(jar + u".bak"_qs), original);
    QCOMPARE(jarEntryBytes(jar, u"a/Foo.class"_qs), kLocalised);
    QList<QByteArray> changed{"a/Foo.class"};
    // A damaged Bar.class is kept as it was, so it stays out of the changed list and is compared
    // against the original like any other entry.
    if (damaged != 2) {
        QCOMPARE(jarEntryBytes(jar, u"a/gui/Bar.class"_qs), kLocalised);
        changed.append("a/gui/Bar.class");
    }
    QCOMPARE(unchangedEntriesDiffer(original, readFile(jar), changed), QString());
}

void TestCliJar::arguments_data()
{
    QTest::addColumn<QString>("target"); // under the test folder
    QTest::addColumn<QString>("error");

    QTest::newRow("a file that is no jar") << u"notes.txt"_qs << u"不是文件夹，也不是jar或zip文件"_qs;
    QTest::newRow("a jar without class files") << u"texts.jar"_qs << u"内未找到class文件"_qs;
    // The first 120 bytes of a jar; for this row the error only has to name the file.
    QTest::newRow("a jar the archive refuses") << u"broken.zip"_qs << u"broken.zip"_qs;
    QTest::newRow("a folder of neither classes nor jars") << u"empty"_qs << u"该文件夹内未找到class文件"_qs;
}

void TestCliJar::arguments()
{
    QFETCH(QString, target);
    QFETCH(QString, error);

    put(u"notes.txt"_qs, "x");
    put(u"texts.jar"_qs, zipOf({zipEntry("readme.txt", "x")}));
    put(u"broken.zip"_qs, modJar("a").left(120));
    put(u"empty/readme.txt"_qs, "x");
    const QString pack = put(u"p.ini"_qs, kPack);
    // Every target is tried with both commands. Each must end with 1, print nothing on stdout, and
    // leave the target's bytes as they were.
    for (const QString &command : {u"index"_qs, u"localise"_qs}) {
        const QByteArray before = readFile(at(target));
        const ProcessResult r = runCli({command, u"--pack"_qs, pack, at(target)});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(QString::fromUtf8(r.err).contains(error), r.err.constData());
        QCOMPARE(r.out, QByteArray());
        QCOMPARE(readFile(at(target)), before);
    }
}

void TestCliJar::jarOfTheJdkRunsLocalised()
{
    const Jdk jdk = Jdk::find();
    // The test is skipped, not failed, when the JDK tools it needs cannot be found.
    if (const QString missing = jdk.missing(); !missing.isEmpty())
        QSKIP(qPrintable(missing));
    const QString jar = buildFixtureJar(jdk, dir_->path());
    QVERIFY(!jar.isEmpty());
    const QByteArray original = readFile(jar);
    const QStringList printed = runJar(jdk, jar);
    QCOMPARE(printed.size(), 9);
    // Four pack entries across two classes, all expected to be found and translated: 4 texts, 4
    // successes.
    const QString pack = put(u"p.ini"_qs, QStringLiteral("[ModTexts.class]\n"
                                                         "Start=开始\n"
                                                         "Iron Sword=铁剑\n"
                                                         "Café=咖啡馆\n"
                                                         "[RgmcpTexts.class]\n"
                                                         "Before the marker=标记之前\n")
                                              .toUtf8());

    const ProcessResult r = runCli({u"localise"_qs, u"--pack"_qs, pack, jar});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(linesOf(r.out), QStringList{u"语言文本总计4处，其中汉化成功4处！"_qs});

    QStringList expected = printed;
    expected[0] = u"开始"_qs;
    expected[3] = u"铁剑"_qs;
    expected[7] = u"咖啡馆"_qs;
    QCOMPARE(runJar(jdk, jar), expected);
    QCOMPARE(readFile(jar + u".bak"_qs), original);
    // Only the two classes the pack names may differ from the original jar.
    QCOMPARE(unchangedEntriesDiffer(original, readFile(jar), {"ModTexts.class", "RgmcpTexts.class"}),
             QString());
}

void TestCliJar::signedJarLoadsLocalised()
{
    const Jdk jdk = Jdk::find();
    const QString keytool = QStandardPaths::findExecutable(u"keytool"_qs);
    const QString jarsigner = QStandardPaths::findExecutable(u"jarsigner"_qs);
    if (const QString missing = jdk.missing(); !missing.isEmpty())
        QSKIP(qPrintable(missing));
    if (keytool.isEmpty() || jarsigner.isEmpty())
        QSKIP("keytool and jarsigner are not both on PATH");
    const QString jar = buildFixtureJar(jdk, dir_->path());
    QVERIFY(!jar.isEmpty());
    const QString keys = at(u"keys.p12"_qs);
    // Creates an EC key pair in a PKCS12 store under the alias mod, which the jarsigner call below
    // signs with.
    const ProcessResult made =
        runProgram(keytool, {u"-genkeypair"_qs, u"-keystore"_qs, keys, u"-storetype"_qs, u"PKCS12"_qs,
                             u"-storepass"_qs, u"secret"_qs, u"-keypass"_qs, u"secret"_qs, u"-alias"_qs,
                             u"mod"_qs, u"-keyalg"_qs, u"EC"_qs, u"-groupname"_qs, u"secp384r1"_qs,
                             u"-dname"_qs, u"CN=Fixture"_qs, u"-validity"_qs, u"2"_qs});
    QVERIFY2(made.exitCode == 0, made.err.constData());
    const ProcessResult signedJar =
        runProgram(jarsigner, {u"-keystore"_qs, keys, u"-storepass"_qs, u"secret"_qs, jar, u"mod"_qs});
    QVERIFY2(signedJar.exitCode == 0, signedJar.err.constData());
    // This is the signed jar, and the backup is later compared against it.
    const QByteArray original = readFile(jar);
    // Every entry read through a JarFile that checks the signature, as a loader that checks one does.
    const QString verifier =
        put(u"Verify.java"_qs, "import java.util.jar.*;\n"
                               "public class Verify {\n"
                               "  public static void main(String[] a) throws Exception {\n"
                               "    try (JarFile jar = new JarFile(a[0], true)) {\n"
                               "      byte[] b = new byte[8192];\n"
                               "      for (JarEntry e : java.util.Collections.list(jar.entries()))\n"
                               "        try (java.io.InputStream in = jar.getInputStream(e)) {\n"
                               "          while (in.read(b) >= 0) {}\n"
                               "        }\n"
                               "    }\n"
                               "    System.out.println(\"verified\");\n"
                               "  }\n"
                               "}\n");
    // On failure the verifier's stderr is returned, so a failed comparison shows the Java
    // exception.
    const auto verify = [&] {
        const ProcessResult r = runProgram(jdk.java, {verifier, jar});
        return r.exitCode == 0 ? QString::fromUtf8(r.out).trimmed() : QString::fromUtf8(r.err);
    };
    // The signed jar must verify before the run, or the check after the run would prove nothing.
    QCOMPARE(verify(), u"verified"_qs);
    const QString pack = put(u"p.ini"_qs, "[ModTexts.class]\nStart=开始\n");

    const ProcessResult r = runCli({u"localise"_qs, u"--pack"_qs, pack, jar});

    QCOMPARE(r.exitCode, 0);
    QCOMPARE(
        linesOf(r.out),
        (QStringList{u"【mod.jar】已签名：改动的class在签名范围内，已移除签名文件（原文件保存在.bak）"_qs,
                     u"语言文本总计1处，其中汉化成功1处！"_qs}));
    // The localised jar must still read cleanly, because its signature files were removed rather
    // than left to disagree with the changed class; jarsigner then calls it unsigned.
    QCOMPARE(verify(), u"verified"_qs);
    const ProcessResult checked = runProgram(jarsigner, {u"-verify"_qs, jar});
    QCOMPARE(checked.exitCode, 0);
    QVERIFY2(checked.out.contains("jar is unsigned"), checked.out.constData());
    // The first printed line of the localised jar is the translated Start.
    QCOMPARE(runJar(jdk, jar).value(0), u"开始"_qs);
    QCOMPARE(readFile(jar + u".bak"_qs), original);
}

QTEST_GUILESS_MAIN(TestCliJar)
#include "tst_cli_jar.moc"
