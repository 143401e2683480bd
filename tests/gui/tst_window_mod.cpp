// The mod folder commands driven through the window's own controls: indexing a folder by
// "打开MOD文件夹" (and what the status line and the log say of a list the pack empties and of places
// the search passes over), opening a listed class by a double click, the one-click run through the
// list's context menu (its questions, summary, backups, a second run that keeps them, end state,
// skipped rows, a failed backup, Cancel and the window taking no input meanwhile), extraction, and the
// two reveal commands.

#include "DeepTree.h"
#include "FormHarness.h"
#include "LanguageTextModel.h"
#include "RecordingDesktop.h"
#include "ZipBuilder.h"

#include <QAction>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>

using namespace orvane;
using namespace orvane::test;

namespace
{

// The window with a mod folder and a program folder of its own.
struct ModWindow : FormHarness {
    QTemporaryDir dir;
    RecordingDesktop desktop;

    ModWindow()
    {
        form.setDesktopPort(&desktop);
        form.setProgramFolder(dir.filePath(QStringLiteral("program")));
    }

    QString at(const QString &relative) const { return dir.filePath(relative); }
    QString put(const QString &relative, const QByteArray &bytes)
    {
        const QString path = at(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        writeFile(path, bytes);
        return path;
    }
    QTableView *textList() { return find<QTableView>("ListView_text"); }
    QString logText() { return find<QPlainTextEdit>("Memo1")->toPlainText(); }

    void importPack(const QByteArray &ini)
    {
        port.openChoices.append(put(QStringLiteral("pack.ini"), ini));
        QTest::mouseClick(find("Button_openini"), Qt::LeftButton);
    }
    // "打开MOD文件夹", with the folder dialog answering `folder` (nothing: the dialog is cancelled).
    void openMod(const QString &folder)
    {
        if (!folder.isEmpty())
            port.folderChoices.append(folder);
        QTest::mouseClick(find("Button_openmod"), Qt::LeftButton);
    }
    QList<ModClassEntry> modRows() { return form.modClassList(); }
    QStringList modNames()
    {
        QStringList names;
        for (const ModClassEntry &row : modRows())
            names.append(row.FileName);
        return names;
    }
    int selectedModRow() { return form.selectedModRow(); }
    QStringList textColumn(int column)
    {
        QStringList out;
        for (int r = 0; r < textList()->model()->rowCount(); ++r)
            out.append(textList()->model()->index(r, column).data().toString());
        return out;
    }
};

// A mod of classes C0.class .. C<n-1>.class in sub-folders, each holding "Start" and "Quit", and a pack
// with a section for each that translates "Start".
struct SmallMod {
    QStringList paths;
    QByteArray original = makeClassBytes({"Start", "Quit"});
    QByteArray localised = makeClassBytes({QStringLiteral("开始").toUtf8(), "Quit"});

    SmallMod(ModWindow &w, int classes)
    {
        QByteArray pack;
        for (int i = 0; i < classes; ++i) {
            const QString name = QStringLiteral("C%1.class").arg(i);
            paths.append(w.put(QStringLiteral("mod/part%1/%2").arg(i % 2).arg(name), original));
            pack += "[" + name.toUtf8() + "]\nStart=开始\n";
        }
        w.importPack(pack);
        w.openMod(w.at(QStringLiteral("mod")));
    }
};

} // namespace

class TestWindowMod : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void openModFolder_data();
    void openModFolder();
    void modListTellsWhatItLacks_data();
    void modListTellsWhatItLacks();
    void doubleClickOpensTheRow_data();
    void doubleClickOpensTheRow();
    void oneClickRun();
    void oneClickAsksAboutUnsavedReplacements_data();
    void oneClickAsksAboutUnsavedReplacements();
    void oneClickTwiceKeepsTheBackups();
    void oneClickSkipsARowWithoutAClass();
    void oneClickFailedBackupEndsTheRun();
    void oneClickCancelMidRun();
    void commandsNeedTheirList_data();
    void commandsNeedTheirList();
    void revealAndExtractReachTheDesktop();
};

void TestWindowMod::openModFolder_data()
{
    QTest::addColumn<QString>("folder"); // under the test folder; empty: the dialog is cancelled
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("informs");

    QTest::newRow("named classes, in the sections' order")
        << u"mod"_qs << QStringList{u"B.class"_qs, u"Foo.class"_qs, u"Foo.class"_qs} << QStringList();
    QTest::newRow("no class file: the list stays, with a box")
        << u"texts"_qs << QStringList{u"Old.class"_qs}
        << QStringList{u"该文件夹内未找到class文件，请检查后再打开！"_qs};
    QTest::newRow("class files the pack does not name: emptied")
        << u"others"_qs << QStringList() << QStringList();
    QTest::newRow("dialog cancelled") << QString() << QStringList{u"Old.class"_qs} << QStringList();
}

void TestWindowMod::openModFolder()
{
    QFETCH(QString, folder);
    QFETCH(QStringList, names);
    QFETCH(QStringList, informs);

    ModWindow w;
    w.importPack("[B.class]\nx=y\n[Foo.class]\nx=y\n[A.class]\nx=y\n[Old.class]\nx=y\n");
    QVERIFY(w.find("Button_openmod")->isEnabled());
    w.put(u"mod/a/Foo.class"_qs, "1");
    w.put(u"mod/b/c/Foo.class"_qs, "2");
    w.put(u"mod/b/B.class"_qs, "3");
    w.put(u"mod/Foo.CLASS"_qs, "4");
    w.put(u"mod/.hidden/A.class"_qs, "5");
    w.put(u"mod/.A.class"_qs, "6");
    QVERIFY(QFile::link(w.at(u"mod"_qs), w.at(u"mod/b/loop"_qs)));
    w.put(u"texts/sub/readme.txt"_qs, "7");
    w.put(u"others/Other.class"_qs, "8");
    w.put(u"first/Old.class"_qs, "9");
    w.openMod(w.at(u"first"_qs));
    QCOMPARE(w.modNames(), QStringList{u"Old.class"_qs});

    w.openMod(folder.isEmpty() ? QString() : w.at(folder));

    QCOMPARE(w.port.folderPrompts, QStringList(2, u"请选择语言包对应的Mod文件夹"_qs));
    QCOMPARE(w.modNames(), names);
    QCOMPARE(w.port.informs, informs);
    QCOMPARE(w.port.informTitles, QStringList(informs.size(), QStringLiteral("【Kelvary】提醒")));
    if (folder == u"mod") {
        const QList<ModClassEntry> rows = w.modRows();
        QCOMPARE(rows[0].Path, w.at(u"mod/b/B.class"_qs));
        QCOMPARE((QStringList{rows[1].Path, rows[2].Path}).count(w.at(u"mod/a/Foo.class"_qs)), 1);
        QCOMPARE((QStringList{rows[1].Path, rows[2].Path}).count(w.at(u"mod/b/c/Foo.class"_qs)), 1);
        // The path column is there but one pixel wide.
        QCOMPARE(w.modList()->columnWidth(1), 1);
        QCOMPARE(w.modList()->item(0, 1)->text(), rows[0].Path);
    }
}

void TestWindowMod::modListTellsWhatItLacks_data()
{
    QTest::addColumn<QString>("mod"); // what is opened: a folder, or a jar by its dialog
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("status"); // "@" stands for the path of what is opened
    QTest::addColumn<QStringList>("log");

    const QString noneNamed = u"语言包中没有【@】内任何class的语言文本，列表已清空"_qs;
    QTest::newRow("a folder whose classes the pack does not name")
        << u"others"_qs << QStringList() << noneNamed << QStringList();
    QTest::newRow("a jar whose classes the pack does not name")
        << u"others.jar"_qs << QStringList() << noneNamed << QStringList();
    QTest::newRow("a folder the search could not read whole")
        << u"mod"_qs << QStringList{u"Named.class"_qs} << u"1处无法搜索，已跳过，详见记录"_qs
        << QStringList{u"已跳过【@/bad\\xFE】：文件夹名不是有效的UTF-8，无法打开，其中的文件都未搜索"_qs};
    QTest::newRow("neither named nor read whole")
        << u"mixed"_qs << QStringList() << noneNamed + u"；1处无法搜索，已跳过，详见记录"_qs
        << QStringList{u"已跳过【@/bad\\xFE】：文件夹名不是有效的UTF-8，无法打开，其中的文件都未搜索"_qs};
}

// The list a mod fills (or empties) says what it lacks: the status line tells a list the pack empties,
// and the log names each place the search passed over.
void TestWindowMod::modListTellsWhatItLacks()
{
    QFETCH(QString, mod);
    QFETCH(QStringList, names);
    QFETCH(QString, status);
    QFETCH(QStringList, log);

    ModWindow w;
    w.importPack("[Named.class]\nStart=开始\n[Old.class]\nStart=开始\n");
    w.put(u"first/Old.class"_qs, "1");
    w.openMod(w.at(u"first"_qs));
    QCOMPARE(w.modNames(), QStringList{u"Old.class"_qs});
    w.put(u"others/a/Other.class"_qs, "2");
    w.put(u"others.jar"_qs, zipOf({zipEntry("a/Other.class", "2")}));
    w.put(u"mod/Named.class"_qs, "3");
    w.put(u"mixed/Other.class"_qs, "4");
    if (!log.isEmpty()) {
        for (const QString &folder : {u"mod"_qs, u"mixed"_qs}) {
            if (makeDeepFolder(w.at(folder), {"bad\xfe"}, {"Named.class", "5"}).isEmpty())
                QSKIP("a folder name that is not UTF-8 is made with POSIX calls");
        }
    }
    w.port.statuses.clear();
    w.form.clearLog();

    const QString opened = w.at(mod);
    if (mod.endsWith(u".jar")) {
        w.port.openChoices.append(opened);
        QTest::mouseClick(w.find("Button_openjar"), Qt::LeftButton);
    } else {
        w.openMod(opened);
    }

    QCOMPARE(w.modNames(), names);
    status.replace(u"@"_qs, opened);
    QCOMPARE(w.port.statuses, QStringList{status});
    QCOMPARE(w.statusText(), status);
    log.replaceInStrings(u"@"_qs, opened);
    QCOMPARE(w.logText(), log.join(u'\n'));
    QVERIFY(w.port.informs.isEmpty());
    QVERIFY(w.port.errors.isEmpty());
}

void TestWindowMod::doubleClickOpensTheRow_data()
{
    QTest::addColumn<bool>("modified");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<bool>("savedFirst");

    QTest::newRow("nothing unsaved: opens, no question") << false << Answer::No << true << false;
    QTest::newRow("unsaved, Yes: saves, then opens") << true << Answer::Yes << true << true;
    QTest::newRow("unsaved, No: opens, the replacement is dropped") << true << Answer::No << true << false;
    QTest::newRow("unsaved, Cancel: nothing changes") << true << Answer::Cancel << false << false;
}

void TestWindowMod::doubleClickOpensTheRow()
{
    QFETCH(bool, modified);
    QFETCH(Answer, answer);
    QFETCH(bool, opened);
    QFETCH(bool, savedFirst);

    ModWindow w;
    const QByteArray before = makeClassBytes({"Hello"});
    const QString loaded = w.put(u"Loaded.class"_qs, before);
    w.put(u"mod/x/Listed.class"_qs, makeClassBytes({"Start", "Quit"}));
    w.importPack("[Listed.class]\nStart=开始\n");
    w.openMod(w.at(u"mod"_qs));
    w.openByDialog(loaded);
    if (modified) {
        w.clickClassRow(0);
        w.find<QLineEdit>("Edit_change")->setText(u"你好"_qs);
        QTest::mouseClick(w.find("Button_change"), Qt::LeftButton);
        QVERIFY(w.form.session().DataModified);
    }
    w.port.answers = {answer};
    w.port.questions.clear();

    w.doubleClickModRow(0);

    QCOMPARE(w.port.questions, modified ? QStringList{u"数据已修改，是否保存？"_qs} : QStringList());
    QCOMPARE(w.form.session().ClassFileName, opened ? w.at(u"mod/x/Listed.class"_qs) : loaded);
    QCOMPARE(readFile(loaded), savedFirst ? makeClassBytes({QStringLiteral("你好").toUtf8()}) : before);
    QCOMPARE(w.form.session().DataModified, !opened);
    if (opened) {
        // The open chooses the section named like the class and shows its rows.
        QCOMPARE(w.statusText(), u"打开【Listed.class】文件成功！【Listed.class】语言文本已选择"_qs);
        QCOMPARE(w.textColumn(LanguageTextModel::OriginalColumn), QStringList{u"Start"_qs});
        QCOMPARE(w.classColumn(ClassListModel::TextColumn), (QStringList{u"Start"_qs, u"Quit"_qs}));
    } else {
        QCOMPARE(w.classCell(0, ClassListModel::ReplacementColumn), u"你好"_qs);
    }

    // A double click with no row selected does nothing.
    w.modList()->clearSelection();
    w.port.questions.clear();
    QTest::mouseDClick(w.modList()->viewport(), Qt::LeftButton, {},
                       QPoint(5, w.modList()->viewport()->height() - 5));
    QVERIFY(w.port.questions.isEmpty());
}

// The run over 3 classes whose sections hold 10, 0 and 5 texts, 7 of which replace a string.
void TestWindowMod::oneClickRun()
{
    ModWindow w;
    const QStringList first = {u"T1"_qs, u"T2"_qs, u"T3"_qs, u"T4"_qs, u"T5"_qs, u"Other"_qs};
    const QStringList third = {u"U1"_qs, u"U2"_qs};
    const QByteArray c1 = makeClassBytes(utf8(first));
    const QByteArray c2 = makeClassBytes({"Nothing here"});
    const QByteArray c3 = makeClassBytes(utf8(third));
    const QString p1 = w.put(u"mod/a/C1.class"_qs, c1);
    const QString p2 = w.put(u"mod/b/C2.class"_qs, c2);
    const QString p3 = w.put(u"mod/C3.class"_qs, c3);
    QByteArray pack = "[C1.class]\n";
    for (int i = 1; i <= 5; ++i)
        pack += "T" + QByteArray::number(i) + "=译T" + QByteArray::number(i) + "\nM" + QByteArray::number(i) +
                "=缺\n";
    pack += "[C2.class]\n[C3.class]\nU1=译U1\nN1=缺\nU2=译U2\nN2=缺\nN3=缺\n";
    w.importPack(pack);
    w.openMod(w.at(u"mod"_qs));
    QCOMPARE(w.modNames(), (QStringList{u"C1.class"_qs, u"C2.class"_qs, u"C3.class"_qs}));

    // The first row's class is open with a replacement not yet saved; the last row is selected.
    w.doubleClickModRow(0);
    w.clickClassRow(0);
    w.find<QLineEdit>("Edit_change")->setText(u"手动"_qs);
    QTest::mouseClick(w.find("Button_change"), Qt::LeftButton);
    QVERIFY(w.form.session().DataModified);

    // No stops at the question.
    w.port.answers = {Answer::No};
    w.chooseModMenuItem(2, "N8");
    QCOMPARE(w.port.questions, QStringList{u"     确定一键汉化么？"_qs});
    QVERIFY(w.port.informs.isEmpty());
    QCOMPARE(readFile(p1), c1);
    QVERIFY(w.form.session().DataModified);

    // Yes, then No to the unsaved replacement: it is dropped, and the run reads C1 as it is on disk.
    w.port.questions.clear();
    w.port.answers = {Answer::Yes, Answer::No};
    w.chooseModMenuItem(2, "N8");

    QCOMPARE(w.port.questions, (QStringList{u"     确定一键汉化么？"_qs, u"数据已修改，是否保存？"_qs}));
    QCOMPARE(w.port.informs, QStringList{u"           一键汉化完成\r\r语言文本总计15处，其中汉化成功7处！\r\r"
                                         u"更多实用工具，请访问 Pellatra 官网："_qs +
                                         WebAddressUrl(WebAddress::PublisherHome)});
    QCOMPARE(w.port.informTitles, QStringList{QStringLiteral("【Kelvary】提醒")});
    QVERIFY(w.port.errors.isEmpty());

    QStringList translated = first;
    for (int i = 0; i < 5; ++i)
        translated[i] = u"译"_qs + first[i];
    QCOMPARE(readFile(p1), makeClassBytes(utf8(translated)));
    QCOMPARE(readFile(p1 + u".bak"_qs), c1);
    // Nothing of C2 changed: it is neither written nor backed up.
    QCOMPARE(readFile(p2), c2);
    QVERIFY(!QFileInfo::exists(p2 + u".bak"_qs));
    QCOMPARE(readFile(p3),
             makeClassBytes({QStringLiteral("译U1").toUtf8(), QStringLiteral("译U2").toUtf8()}));
    QCOMPARE(readFile(p3 + u".bak"_qs), c3);
    QCOMPARE(w.logText(), QStringList({u"【C1.class】未找到 M1"_qs, u"【C1.class】未找到 M2"_qs,
                                       u"【C1.class】未找到 M3"_qs, u"【C1.class】未找到 M4"_qs,
                                       u"【C1.class】未找到 M5"_qs, u"【C2.class】没有变化，未保存"_qs,
                                       u"【C3.class】未找到 N1"_qs, u"【C3.class】未找到 N2"_qs,
                                       u"【C3.class】未找到 N3"_qs})
                              .join(u'\n'));

    // The last class stays open as the run left it.
    QCOMPARE(w.form.session().ClassFileName, p3);
    QVERIFY(!w.form.session().DataModified);
    QCOMPARE(w.classColumn(ClassListModel::TextColumn), third);
    QCOMPARE(w.classColumn(ClassListModel::ReplacementColumn), (QStringList{u"译U1"_qs, u"译U2"_qs}));
    QCOMPARE(w.textColumn(LanguageTextModel::OriginalColumn),
             (QStringList{u"U1"_qs, u"N1"_qs, u"U2"_qs, u"N2"_qs, u"N3"_qs}));
    QCOMPARE(w.textColumn(LanguageTextModel::MarkerColumn),
             (QStringList{u"√"_qs, u"×"_qs, u"√"_qs, u"×"_qs, u"×"_qs}));
    QCOMPARE(w.find<QLabel>("Label4")->text(), u"已匹配"_qs);
    QCOMPARE(w.selectedModRow(), 2);
    QCOMPARE(w.selectedClassRow(), 1);
    QCOMPARE(w.statusText(), u"保存【C3.class】文件成功！"_qs);
    QVERIFY(!w.find("Button_saveclass")->isEnabled());
    for (const char *enabled : {"Button_saveini", "Button_savetxt", "CheckBox1", "Button_getclass"})
        QVERIFY2(w.find(enabled)->isEnabled(), enabled);
}

void TestWindowMod::oneClickAsksAboutUnsavedReplacements_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("saved"); // the open class's replacement is in its file
    QTest::addColumn<bool>("ran");

    QTest::newRow("Yes: saved, then the run") << Answer::Yes << true << true;
    QTest::newRow("No: dropped, then the run") << Answer::No << false << true;
    QTest::newRow("Cancel: no run, the replacement stays") << Answer::Cancel << false << false;
}

// The run ends with its last class open: a class with unsaved replacements is asked about first, as
// opening another class asks.
void TestWindowMod::oneClickAsksAboutUnsavedReplacements()
{
    QFETCH(Answer, answer);
    QFETCH(bool, saved);
    QFETCH(bool, ran);

    ModWindow w;
    SmallMod mod(w, 2);
    const QByteArray before = makeClassBytes({"Hello"});
    const QString loaded = w.put(u"Loaded.class"_qs, before);
    w.openByDialog(loaded);
    w.clickClassRow(0);
    w.find<QLineEdit>("Edit_change")->setText(u"你好"_qs);
    QTest::mouseClick(w.find("Button_change"), Qt::LeftButton);
    QVERIFY(w.form.session().DataModified);
    w.port.questions.clear();
    w.port.answers = {Answer::Yes, answer};

    w.chooseModMenuItem(0, "N8");

    QCOMPARE(w.port.questions, (QStringList{u"     确定一键汉化么？"_qs, u"数据已修改，是否保存？"_qs}));
    QCOMPARE(readFile(loaded), saved ? makeClassBytes({QStringLiteral("你好").toUtf8()}) : before);
    for (const QString &path : std::as_const(mod.paths))
        QCOMPARE(readFile(path), ran ? mod.localised : mod.original);
    QCOMPARE(w.port.informs.size(), ran ? 1 : 0);
    if (ran) {
        QCOMPARE(w.form.session().ClassFileName, w.modRows().last().Path);
        QVERIFY(!w.form.session().DataModified);
    } else {
        QCOMPARE(w.form.session().ClassFileName, loaded);
        QVERIFY(w.form.session().DataModified);
        QCOMPARE(w.classCell(0, ClassListModel::ReplacementColumn), u"你好"_qs);
    }
}

// A second run of the pack (after rows were added, or by mistake) finds its texts applied already: no
// class is written again, so every backup still holds the class as it was before the first run. A
// translation that is its own text changes no byte either, and leaves nothing to save.
void TestWindowMod::oneClickTwiceKeepsTheBackups()
{
    ModWindow w;
    QStringList paths;
    for (const QString &relative : {u"mod/a/C0.class"_qs, u"mod/b/C1.class"_qs})
        paths.append(w.put(relative, makeClassBytes({"Start", "Quit"})));
    w.importPack("[C0.class]\nStart=开始\n[C1.class]\nStart=开始\nQuit=Quit\n");
    w.openMod(w.at(u"mod"_qs));
    QCOMPARE(w.modRows().size(), 2);
    const QByteArray localised = makeClassBytes({QStringLiteral("开始").toUtf8(), "Quit"});
    w.port.answers = {Answer::Yes};
    w.chooseModMenuItem(0, "N8");
    for (const QString &path : std::as_const(paths))
        QCOMPARE(readFile(path + u".bak"_qs), makeClassBytes({"Start", "Quit"}));

    w.port.answers = {Answer::Yes};
    w.port.questions.clear();
    w.chooseModMenuItem(0, "N8");

    QCOMPARE(w.port.questions, QStringList{u"     确定一键汉化么？"_qs});
    for (const QString &path : std::as_const(paths)) {
        QCOMPARE(readFile(path), localised);
        QCOMPARE(readFile(path + u".bak"_qs), makeClassBytes({"Start", "Quit"}));
    }
    QCOMPARE(w.logText(), QStringList({u"【C0.class】未找到 Start"_qs, u"【C0.class】没有变化，未保存"_qs,
                                       u"【C1.class】未找到 Start"_qs, u"【C1.class】没有变化，未保存"_qs})
                              .join(u'\n'));
    QCOMPARE(w.statusText(), u"【C1.class】没有变化，未保存"_qs);
    QCOMPARE(w.form.session().ClassFileName, paths[1]);
    QVERIFY(!w.form.session().DataModified);
    QVERIFY(!w.find("Button_saveclass")->isEnabled());
}

void TestWindowMod::oneClickSkipsARowWithoutAClass()
{
    ModWindow w;
    SmallMod mod(w, 3);
    QCOMPARE(w.modRows().size(), 3);
    QVERIFY(QFile::remove(mod.paths[1]));
    w.port.answers = {Answer::Yes};
    w.chooseModMenuItem(0, "N8");

    QCOMPARE(w.logText(), u"已跳过【"_qs + mod.paths[1] + u"】：文件不存在"_qs);
    QCOMPARE(w.port.informs.size(), 1);
    QVERIFY2(
        w.port.informs.first().startsWith(u"           一键汉化完成\r\r语言文本总计2处，其中汉化成功2处！\r"
                                          u"1个class无法读取，已跳过，详见记录\r\r"_qs),
        qPrintable(w.port.informs.first()));
    // The class before the row was saved once, not again on the row's account.
    QCOMPARE(readFile(mod.paths[0]), mod.localised);
    QCOMPARE(readFile(mod.paths[0] + u".bak"_qs), mod.original);
    QVERIFY(!QFileInfo::exists(mod.paths[1]));
    QCOMPARE(readFile(mod.paths[2]), mod.localised);
    QCOMPARE(w.form.session().ClassFileName, mod.paths[2]);
}

void TestWindowMod::oneClickFailedBackupEndsTheRun()
{
    ModWindow w;
    SmallMod mod(w, 3);
    QVERIFY(QDir().mkdir(mod.paths[1] + u".bak"_qs));
    w.port.answers = {Answer::Yes};
    w.chooseModMenuItem(0, "N8");

    QCOMPARE(w.port.errors.size(), 1);
    QVERIFY2(w.port.errors.first().contains(mod.paths[1] + u".bak"_qs) &&
                 w.port.errors.first().contains(u"C1.class"_qs),
             qPrintable(w.port.errors.first()));
    QVERIFY(w.port.informs.isEmpty());
    QCOMPARE(readFile(mod.paths[0]), mod.localised);
    QCOMPARE(readFile(mod.paths[1]), mod.original);
    QCOMPARE(readFile(mod.paths[2]), mod.original);
    QVERIFY(!QFileInfo::exists(mod.paths[2] + u".bak"_qs));
    // The class that could not be written stays open with its replacement, to be saved again.
    QCOMPARE(w.form.session().ClassFileName, mod.paths[1]);
    QVERIFY(w.form.session().DataModified);
    QVERIFY(w.find("Button_saveclass")->isEnabled());
    QCOMPARE(w.selectedModRow(), 1);
}

// Cancel pressed while the fourth class is announced: three are done and saved, the rest untouched,
// and nothing the user clicks or types meanwhile reaches the window.
void TestWindowMod::oneClickCancelMidRun()
{
    qputenv("ORVANE_TEXTS_SUMMARYCREDIT", "感谢使用");
    ModWindow w;
    SmallMod mod(w, 6);
    QCOMPARE(w.modRows().size(), 6);
    const QList<ModClassEntry> rows = w.modRows();
    QStringList labels;
    bool closed = true;
    QObject::connect(w.modList()->selectionModel(), &QItemSelectionModel::currentRowChanged, &w.form,
                     [&](const QModelIndex &current) {
                         auto *dialog = w.form.findChild<QProgressDialog *>(u"LongRunProgress"_qs);
                         if (!dialog)
                             return;
                         labels.append(dialog->labelText());
                         if (current.row() != 3)
                             return;
                         // What the user does now is dropped: no dialog opens, no row is opened.
                         QTest::mouseClick(w.find("Button_openclass"), Qt::LeftButton);
                         QTest::mouseDClick(w.modList()->viewport(), Qt::LeftButton, {}, w.modRowPoint(0));
                         QTest::keyClick(w.modList(), Qt::Key_Return);
                         closed = w.form.close();
                         dialog->findChild<QPushButton *>()->click();
                     });
    w.port.answers = {Answer::Yes};
    w.port.openFilters.clear();
    w.chooseModMenuItem(5, "N8");
    qunsetenv("ORVANE_TEXTS_SUMMARYCREDIT");

    QCOMPARE(labels.size(), 4);
    QCOMPARE(labels[0], u"1 / 6\n"_qs + rows[0].FileName);
    QCOMPARE(labels[3], u"4 / 6\n"_qs + rows[3].FileName);
    QVERIFY(w.port.openFilters.isEmpty());
    QVERIFY(!closed);
    QVERIFY(w.form.isVisible());
    QCOMPARE(w.port.informs, QStringList{u"           一键汉化已取消\r\r语言文本总计3处，其中汉化成功3处！\r"
                                         u"已处理3个class，其余3个未改动\r\r感谢使用"_qs});
    for (int i = 0; i < 6; ++i) {
        const QString &path = rows[i].Path;
        QCOMPARE(readFile(path), i < 3 ? mod.localised : mod.original);
        QCOMPARE(QFileInfo::exists(path + u".bak"_qs), i < 3);
    }
    QCOMPARE(w.form.session().ClassFileName, rows[2].Path);
    QCOMPARE(w.selectedModRow(), 2);
    QVERIFY(!w.form.session().DataModified);
}

void TestWindowMod::commandsNeedTheirList_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("rows");
    QTest::addColumn<QString>("status");

    for (const char *item : {"N8", "N6", "N7", "N3"}) {
        QTest::addRow("%s, empty list", item)
            << QString::fromLatin1(item) << false << u"还未打开MOD文件夹"_qs;
        QTest::addRow("%s, no row selected", item)
            << QString::fromLatin1(item) << true << u"还未打开MOD文件夹"_qs;
    }
    QTest::newRow("Button_getclass, no class open")
        << u"Button_getclass"_qs << false << u"还未打开class文件"_qs;
}

void TestWindowMod::commandsNeedTheirList()
{
    QFETCH(QString, command);
    QFETCH(bool, rows);
    QFETCH(QString, status);

    ModWindow w;
    if (rows) {
        SmallMod mod(w, 2);
        w.modList()->clearSelection();
        w.port.statuses.clear();
    }
    if (command == u"Button_getclass")
        w.form.revealClassInFileManager();
    else
        w.find<QAction>(command.toLatin1().constData())->trigger();

    QCOMPARE(w.port.statuses, QStringList{status});
    QVERIFY(w.port.questions.isEmpty());
    QVERIFY(w.port.informs.isEmpty());
    QVERIFY(w.desktop.shownItems.isEmpty());
    QVERIFY(w.desktop.openedFolders.isEmpty());
    QVERIFY(!QFileInfo::exists(w.at(u"program/Temp"_qs)));
}

void TestWindowMod::revealAndExtractReachTheDesktop()
{
    ModWindow w;
    SmallMod mod(w, 2);
    const QList<ModClassEntry> rows = w.modRows();

    w.chooseModMenuItem(1, "N3");
    QCOMPARE(w.desktop.shownItems, QList<QStringList>{{QUrl::fromLocalFile(rows[1].Path).toString()}});

    // "打开所在文件夹" of the class on show; the file need not be there any more.
    w.doubleClickModRow(0);
    QVERIFY(w.find("Button_getclass")->isEnabled());
    QVERIFY(QFile::remove(rows[0].Path));
    QTest::mouseClick(w.find("Button_getclass"), Qt::LeftButton);
    QCOMPARE(w.desktop.shownItems.size(), 2);
    QCOMPARE(w.desktop.shownItems.last(), QStringList{QUrl::fromLocalFile(rows[0].Path).toString()});

    // 提取全部class from the pack "pack.ini": one copy fails, and the status says so.
    w.clickModRow(1);
    w.find<QAction>("N7")->trigger();
    const QString folder = w.at(u"program/Temp/pack"_qs);
    QCOMPARE(w.desktop.openedFolders, QStringList{folder});
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{rows[1].FileName});
    QCOMPARE(w.statusText(),
             u"只提取了2个class中的1个到程序目录下的Temp文件夹里的【pack】文件夹内，失败的见记录"_qs);
    QVERIFY2(w.logText().startsWith(u"复制【"_qs + rows[0].Path), qPrintable(w.logText()));
    w.find<QAction>("N6")->trigger();
    QCOMPARE(w.statusText(), u"已经提取到程序目录下的Temp文件夹里的【pack】文件夹内"_qs);
    // Nothing of the loaded class changed.
    QCOMPARE(w.form.session().ClassFileName, rows[0].Path);
}

QTEST_MAIN(TestWindowMod)
#include "tst_window_mod.moc"
