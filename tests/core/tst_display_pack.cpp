// The pack of a mod's display texts: a section per class file name in the order of the mod list, the
// rows of each class in its order and once, classes of one name sharing a section, and a text left out
// where the section would change another class of that name by the blanks of one of its strings.

#include "TestSupport.h"
#include "modwork/DisplayPack.h"

#include <QTest>

using namespace orvane;
using namespace orvane::test;

namespace
{

// Class files below the mod folder with the texts of their strings, or a pack's sections with theirs.
using Named = QList<std::pair<QString, QStringList>>;
using ModFiles = Named;
using Sections = Named;

} // namespace

Q_DECLARE_METATYPE(Named)

class TestDisplayPack : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void sectionsOfTheMod_data();
    void sectionsOfTheMod();
};

void TestDisplayPack::sectionsOfTheMod_data()
{
    QTest::addColumn<ModFiles>("files");
    QTest::addColumn<Sections>("sections");
    QTest::addColumn<QStringList>("leftOut"); // "file: text, other file: its string"

    QTest::newRow("the display rows of a class, in its order, each once")
        << ModFiles{{u"A.class"_qs, {u"Start"_qs, u"modid"_qs, u"Quit"_qs, u"Start"_qs, u"Click to open"_qs}}}
        << Sections{{u"A.class"_qs, {u"Start"_qs, u"Quit"_qs, u"Click to open"_qs}}} << QStringList();
    QTest::newRow("a class without display rows has no section")
        << ModFiles{{u"A.class"_qs, {u"modid"_qs}}, {u"B.class"_qs, {u"Done"_qs}}}
        << Sections{{u"B.class"_qs, {u"Done"_qs}}} << QStringList();
    // Classes with as many display rows keep the order the folder search found them in.
    QTest::newRow("most display rows first") << ModFiles{{u"A.class"_qs, {u"Start"_qs, u"Quit"_qs}},
                                                         {u"B.class"_qs, {u"One"_qs, u"Two"_qs, u"Three"_qs}},
                                                         {u"C.class"_qs, {u"Done"_qs}}}
                                             << Sections{{u"B.class"_qs, {u"One"_qs, u"Two"_qs, u"Three"_qs}},
                                                         {u"A.class"_qs, {u"Start"_qs, u"Quit"_qs}},
                                                         {u"C.class"_qs, {u"Done"_qs}}}
                                             << QStringList();
    QTest::newRow("one file name in two folders shares a section at its first class's place")
        << ModFiles{{u"a/Foo.class"_qs, {u"Start"_qs, u"Quit"_qs, u"Open"_qs}},
                    {u"Bar.class"_qs, {u"Open"_qs, u"Shut"_qs}},
                    {u"b/Foo.class"_qs, {u"Quit"_qs}}}
        << Sections{{u"Foo.class"_qs, {u"Start"_qs, u"Quit"_qs, u"Open"_qs}},
                    {u"Bar.class"_qs, {u"Open"_qs, u"Shut"_qs}}}
        << QStringList();
    QTest::newRow("the texts of both classes of one name, each once")
        << ModFiles{{u"a/Foo.class"_qs, {u"Start"_qs, u"Quit"_qs}},
                    {u"b/Foo.class"_qs, {u"Quit"_qs, u"Done"_qs, u"Open"_qs}}}
        << Sections{{u"Foo.class"_qs, {u"Quit"_qs, u"Done"_qs, u"Open"_qs, u"Start"_qs}}} << QStringList();
    QTest::newRow("a text that would change the other class's string by its line break is left out")
        << ModFiles{{u"a/Foo.class"_qs, {u"Done"_qs, u"Start"_qs}}, {u"b/Foo.class"_qs, {u"Done\n"_qs}}}
        << Sections{{u"Foo.class"_qs, {u"Start"_qs, u"Done\n"_qs}}}
        << QStringList{u"a/Foo.class: Done, b/Foo.class: Done\n"_qs};
    QTest::newRow("one that matches blanks that are spaces changes nothing and stays")
        << ModFiles{{u"a/Foo.class"_qs, {u"Done"_qs, u"Start"_qs}}, {u"b/Foo.class"_qs, {u"Done  "_qs}}}
        << Sections{{u"Foo.class"_qs, {u"Done"_qs, u"Start"_qs, u"Done  "_qs}}} << QStringList();
}

void TestDisplayPack::sectionsOfTheMod()
{
    QFETCH(ModFiles, files);
    QFETCH(Sections, sections);
    QFETCH(QStringList, leftOut);
    TempTree dir;
    QVERIFY(dir.isValid());
    for (const auto &[file, texts] : files)
        dir.put(u"mod/"_qs + file, makeClassBytes(utf8(texts)));

    ModSurveyor surveyor;
    surveyor.setKeepClasses(true);
    const Result<ModSurveyResult> survey = surveyor.run({ModSource::Folder, dir.at(u"mod"_qs), {}});
    QVERIFY(survey);
    QCOMPARE(survey.value().problems, QStringList());
    const DisplayPack pack = MakeDisplayPack(survey.value().classes);

    Sections made;
    for (const IniSection &section : pack.sections) {
        QStringList texts;
        for (const auto &[key, value] : section.pairs) {
            QCOMPARE(value, key);
            texts.append(key);
        }
        made.append({section.name, texts});
    }
    QCOMPARE(made, sections);
    QStringList madeLeftOut;
    const QString mod = dir.at(u"mod/"_qs);
    for (const LeftOutText &text : pack.leftOut)
        madeLeftOut.append(QString(text.path).remove(mod) + u": "_qs + text.text + u", "_qs +
                           QString(text.otherPath).remove(mod) + u": "_qs + text.otherText);
    QCOMPARE(madeLeftOut, leftOut);
}

QTEST_GUILESS_MAIN(TestDisplayPack)
#include "tst_display_pack.moc"
