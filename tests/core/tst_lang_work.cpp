// The language files of a whole mod at work: the keys without Chinese first, a translation offered to
// the keys of the same English text and undone on its own, what is written counting as the files'
// own texts for the next write, and one resource pack of several mods.

#include "TestSupport.h"
#include "ZipBuilder.h"
#include "archive/JarArchive.h"
#include "langfile/LangWork.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

using namespace orvane;
using namespace orvane::test;

namespace
{

QStringList keysOf(const LangWork &work)
{
    QStringList keys;
    for (int r = 0; r < work.rows().size(); ++r)
        keys.append(work.key(r));
    return keys;
}

int rowOf(const LangWork &work, const QString &key)
{
    return int(keysOf(work).indexOf(key));
}

ModLanguages read(const QString &path)
{
    Result<ModLanguages> mod = ReadModLanguages(path);
    if (!mod)
        qFatal("%s", qPrintable(mod.reason()));
    return mod.value();
}

} // namespace

class TestLangWork : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void keysWithoutChineseFirst();
    void offeredAndUndoneOnItsOwn();
    void writtenTextsAreTheFilesOwn();
    void resourcePackOfSeveralMods();
};

void TestLangWork::keysWithoutChineseFirst()
{
    TempTree tree;
    const QString jar =
        tree.put(u"mod.jar"_qs,
                 zipOf({zipEntry("assets/ex/lang/en_us.json", R"({"a": "Apple", "b": "Bean", "c": "Apple"})"),
                        zipEntry("assets/ex/lang/zh_cn.json", R"({"b": "豆", "c": ""})"),
                        zipEntry("assets/old/lang/en_US.lang", "d=Door\n")}));
    LangWork work;
    work.load({read(jar)});
    // An empty Chinese text counts as none; each group keeps the files' order.
    QCOMPARE(keysOf(work), (QStringList{u"a"_qs, u"c"_qs, u"d"_qs, u"b"_qs}));
    QCOMPARE(work.chinese(rowOf(work, u"b"_qs)), u"豆"_qs);
    QCOMPARE(work.translatedRows(), 1);
    QVERIFY(!work.modified());
    // The next key without Chinese wraps round past the translated ones.
    QCOMPARE(work.nextUntranslatedRow(rowOf(work, u"d"_qs)), rowOf(work, u"a"_qs));
    QCOMPARE(work.nextUntranslatedRow(rowOf(work, u"a"_qs)), rowOf(work, u"c"_qs));
}

void TestLangWork::offeredAndUndoneOnItsOwn()
{
    TempTree tree;
    const QString jar =
        tree.put(u"mod.jar"_qs,
                 zipOf({zipEntry("assets/ex/lang/en_us.json", R"({"a": "Apple", "b": "Bean", "c": "Apple"})"),
                        zipEntry("assets/ex/lang/zh_cn.json", R"({"b": "豆"})")}));
    LangWork work;
    work.load({read(jar)});
    const int a = rowOf(work, u"a"_qs), b = rowOf(work, u"b"_qs), c = rowOf(work, u"c"_qs);
    QVERIFY(!work.setTranslation(a, QString()));
    QVERIFY(!work.modified());
    QVERIFY(work.setTranslation(a, u"苹果"_qs));
    QCOMPARE(work.offerToSameTexts(a), QList<int>{c});
    QVERIFY(work.filledFromOther(c) && !work.filledFromOther(a));
    QVERIFY(work.modified());
    QCOMPARE(work.translatedRows(), 3);
    // Undoing the filled key leaves the typed one; a text the file had cannot be undone.
    QVERIFY(work.undo(c));
    QCOMPARE(work.chinese(c), QString());
    QCOMPARE(work.chinese(a), u"苹果"_qs);
    QVERIFY(!work.undo(b));
    QCOMPARE(work.translations(0).size(), 1);
    QCOMPARE(work.translations(0).first().key, u"a"_qs);
    // A key typed after it was filled is no longer a filled one.
    work.offerToSameTexts(a);
    QVERIFY(work.setTranslation(c, u"苹果2"_qs));
    QVERIFY(!work.filledFromOther(c));
    QVERIFY(work.undo(a) && work.undo(c));
    QVERIFY(!work.modified());
}

void TestLangWork::writtenTextsAreTheFilesOwn()
{
    TempTree tree;
    // The Chinese file of `a` is laid out otherwise than the program writes it.
    tree.put(u"mod/assets/a/lang/en_us.json"_qs, R"({"a1": "One", "a2": "Two"})");
    tree.put(u"mod/assets/a/lang/zh_cn.json"_qs, "{\n    \"a1\": \"一\"\n}\n");
    tree.put(u"mod/assets/b/lang/en_US.lang"_qs, "b1=Bee\nb2=Bird\n");
    const QString folder = tree.at(u"mod"_qs);
    const QByteArray laidOut = readFile(tree.at(u"mod/assets/a/lang/zh_cn.json"_qs));
    LangWork work;
    work.load({read(folder)});

    // A write into b's file leaves a's as it is, and must not make a's look changed by another program.
    QVERIFY(work.setTranslation(rowOf(work, u"b1"_qs), u"蜜蜂"_qs));
    Result<LangApplyReport> first = ApplyTranslations(work.mods()[0], work.translations(0));
    QVERIFY2(first.ok(), qPrintable(first.reason()));
    work.markWritten(0, std::nullopt);
    QVERIFY(!work.modified() && !work.given(rowOf(work, u"b1"_qs)));
    QCOMPARE(work.chinese(rowOf(work, u"b1"_qs)), u"蜜蜂"_qs);
    QCOMPARE(readFile(tree.at(u"mod/assets/a/lang/zh_cn.json"_qs)), laidOut);

    // The next write reaches both files: each is compared with what the last write left.
    QVERIFY(work.setTranslation(rowOf(work, u"a2"_qs), u"二"_qs));
    QVERIFY(work.setTranslation(rowOf(work, u"b2"_qs), u"鸟"_qs));
    Result<LangApplyReport> second = ApplyTranslations(work.mods()[0], work.translations(0));
    QVERIFY2(second.ok(), qPrintable(second.reason()));
    QCOMPARE(readFile(tree.at(u"mod/assets/b/lang/zh_CN.lang"_qs)), QByteArray("b1=蜜蜂\nb2=鸟\n"));
    QCOMPARE(readFile(tree.at(u"mod/assets/a/lang/zh_cn.json"_qs)),
             QByteArray("{\n  \"a1\": \"一\",\n  \"a2\": \"二\"\n}\n"));
}

void TestLangWork::resourcePackOfSeveralMods()
{
    TempTree tree;
    const QString one =
        tree.put(u"mods/one.jar"_qs, zipOf({zipEntry("assets/one/lang/en_us.json", R"({"k": "A"})")}));
    const QString two =
        tree.put(u"mods/two.jar"_qs, zipOf({zipEntry("assets/two/lang/en_us.json", R"({"k": "A"})")}));
    const QString same =
        tree.put(u"mods/same.jar"_qs, zipOf({zipEntry("assets/one/lang/en_us.json", R"({"j": "B"})")}));
    LangWork work;
    work.load({read(one), read(two), read(same)});
    // The same key and text in two mods: one translation offered to the other.
    QVERIFY(work.setTranslation(0, u"甲"_qs));
    QCOMPARE(work.offerToSameTexts(0).size(), 1);
    const QString pack = tree.at(u"zh.zip"_qs);
    Result<LangApplyReport> written = WriteResourcePack(
        {{&work.mods()[0], work.translations(0)}, {&work.mods()[1], work.translations(1)}}, pack, 15);
    QVERIFY2(written.ok(), qPrintable(written.reason()));
    JarArchive archive;
    QVERIFY(archive.open(pack).ok());
    QStringList names;
    for (const JarEntry &e : archive.entries())
        names.append(e.Name);
    QCOMPARE(names, (QStringList{u"pack.mcmeta"_qs, u"assets/one/lang/zh_cn.json"_qs,
                                 u"assets/two/lang/zh_cn.json"_qs}));

    // Two mods of one mod id would hide each other's file: no pack at all.
    QVERIFY(work.setTranslation(rowOf(work, u"j"_qs), u"乙"_qs));
    const QString refused = tree.at(u"refused.zip"_qs);
    Result<LangApplyReport> clash = WriteResourcePack(
        {{&work.mods()[0], work.translations(0)}, {&work.mods()[2], work.translations(2)}}, refused, 15);
    QVERIFY(!clash);
    QVERIFY2(clash.reason().contains(u"assets/one/lang/zh_cn.json"_qs), qPrintable(clash.reason()));
    QVERIFY(!QFileInfo::exists(refused));
}

QTEST_MAIN(TestLangWork)
#include "tst_lang_work.moc"
