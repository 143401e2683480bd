// A runtime patch module in the window: imported by "导入", the mod list of the classes it selects by
// their own names, a class's rows shown and the one-click run; "保存语言包" into a module, asking its
// name, description and authors; a module that cannot be read leaves the pack on show.

#include "FormHarness.h"
#include "RenamedClass.h"
#include "langpack/LanguagePack.h"
#include "langpack/PatchModule.h"
#include "session/ClassSession.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>

using namespace orvane;
using namespace orvane::test;

namespace
{

const QByteArray kModule = R"([
  {"name": "t", "desc": "", "authors": "a", "mods": "mod"},
  {"target_class": {"name": "@a.b"}, "pairs": [{"key": "Hello there", "value": "你好"}, {"key": "Goodbye", "value": "再见"}]},
  {"target_class": {"name": "#b.UseTexts", "method": "chorus"}, "key": "again", "value": "@再"}
])";

// Test window with a temporary folder of its own; put creates the parent folders first, so nested
// paths such as mod/moved/UseTexts.class can be written in one call.
struct ModuleWindow : FormHarness {
    QTemporaryDir dir;

    QString at(const QString &relative) const { return dir.filePath(relative); }
    QString put(const QString &relative, const QByteArray &bytes)
    {
        const QString path = at(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        writeFile(path, bytes);
        return path;
    }
    // The path is queued as the open dialog's answer before the click, because the port answers
    // the dialog from that list when the button asks.
    void importPack(const QString &path)
    {
        port.openChoices.append(path);
        QTest::mouseClick(find("Button_openini"), Qt::LeftButton);
    }
    QStringList sections()
    {
        auto *list = find<QTableWidget>("ListView_inilist");
        QStringList out;
        for (int r = 0; r < list->rowCount(); ++r)
            out.append(list->item(r, 0)->text());
        return out;
    }
    // Column 1 holds each row's original text and column 2 its translation, as the checks below
    // read them.
    QStringList textColumn(int column)
    {
        const QAbstractItemModel *model = find<QTableView>("ListView_text")->model();
        QStringList out;
        for (int r = 0; r < model->rowCount(); ++r)
            out.append(model->index(r, column).data().toString());
        return out;
    }
    // Read from the form's own list rather than the widget, so the check sees the full path of
    // every class.
    QStringList modPaths()
    {
        QStringList paths;
        for (const ModClassEntry &row : form.modClassList())
            paths.append(row.Path);
        return paths;
    }
    // Replaces the class list's row showing `text` by hand.
    void replaceText(const QString &text, const QString &replacement)
    {
        // Selecting the row first is what tells Button_change which row the edit box replaces.
        clickClassRow(int(classColumn(ClassListModel::TextColumn).indexOf(text)));
        find<QLineEdit>("Edit_change")->setText(replacement);
        QTest::mouseClick(find("Button_change"), Qt::LeftButton);
    }
};

// The class as the INI pack of the same translations leaves it.
QByteArray appliedByPack(const QString &folder, const QByteArray &classBytes, const QByteArray &section)
{
    // Builds the same translations as an INI pack, outside any window, with a session and a pack
    // of its own. Any failed step returns an empty array, so the comparison with the module's
    // result fails visibly instead of passing on two empties.
    RecordingPort port;
    ClassSession session(port);
    LanguagePack pack(session, port);
    QDir().mkpath(folder);
    const QString ini = QDir(folder).filePath(u"equal.ini"_qs);
    const QString classPath = QDir(folder).filePath(u"UseTexts.class"_qs);
    if (!writeFile(ini, "[UseTexts.class]\n" + section) || !writeFile(classPath, classBytes) ||
        !pack.ImportLanguagePackFile(ini) || session.OpenClassFile(classPath) != OpenOutcome::Loaded)
        return {};
    // Every row of the imported section is applied, and the class bytes are read back from the
    // session.
    pack.ApplyAllRows();
    return session.ClassHexText.bytes();
}

} // namespace

class TestWindowModule : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void importListsAndLocalises();
    void badModuleKeepsThePack();
    void saveIntoModule_data();
    void saveIntoModule();
};

// The selected class lies in mod/moved but is named a/b/UseTexts inside. The other is named
// c/UseTexts, so only the name the module gives can tell them apart.
void TestWindowModule::importListsAndLocalises()
{
    ModuleWindow w;
    const QByteArray selected = useTextsNamed("a/b/UseTexts");
    const QByteArray other = useTextsNamed("c/UseTexts");
    const QString selectedPath = w.put(u"mod/moved/UseTexts.class"_qs, selected);
    const QString otherPath = w.put(u"mod/c/UseTexts.class"_qs, other);
    w.put(u"mod/ModTexts.class"_qs, readFile(dataPath(u"java/ModTexts.class"_qs)));

    w.importPack(w.put(u"m.json"_qs, kModule));
    QCOMPARE(w.port.openFilters, QStringList{u"语言包文件(*.ini *.json)|*.ini;*.json"_qs});
    QCOMPARE(w.statusText(), u"打开【m.json】语言包成功"_qs);
    QVERIFY(w.port.errors.isEmpty());
    // A module has no class sections until a mod folder is opened, so the section list is empty
    // here.
    QCOMPARE(w.sections(), QStringList());

    // The mod list holds the class the module selects by its own name, wherever its file lies.
    w.port.folderChoices.append(w.at(u"mod"_qs));
    QTest::mouseClick(w.find("Button_openmod"), Qt::LeftButton);
    QCOMPARE(w.modPaths(), QStringList{selectedPath});
    // Only the class the module selects becomes a mod row and a section; c/UseTexts and ModTexts
    // do not.
    QCOMPARE(w.sections(), QStringList{u"UseTexts.class"_qs});

    w.doubleClickModRow(0);
    QCOMPARE(w.find<QLabel>("Label4")->text(), u"已匹配"_qs);
    QCOMPARE(w.textColumn(1), (QStringList{u"Hello there"_qs, u"Goodbye"_qs, u"again"_qs}));
    QCOMPARE(w.textColumn(2), (QStringList{u"你好"_qs, u"再见"_qs, u"再"_qs}));

    // The one Yes is queued for the confirmation the one-click run asks before it changes files.
    w.port.answers = {Answer::Yes};
    w.chooseModMenuItem(0, "N8");
    QVERIFY(w.port.errors.isEmpty());
    QCOMPARE(w.port.informs.size(), 1);
    // There are three texts, from the module's two pairs and its one keyed row. Hello there and
    // again succeed, and Goodbye is not found, which gives 2 of 3.
    QVERIFY2(w.port.informs.first().contains(u"语言文本总计3处，其中汉化成功2处！"_qs),
             qPrintable(w.port.informs.first()));
    const QString memo = w.find<QPlainTextEdit>("Memo1")->toPlainText();
    QVERIFY2(memo.contains(u"【UseTexts.class】未找到 Goodbye"_qs), qPrintable(memo));
    QVERIFY2(memo.contains(u"【UseTexts.class】部分替换【again】：Again and again → Again and 再"_qs),
             qPrintable(memo));
    // The module's partial key "again" must leave the same bytes as an INI row that replaces the
    // whole text, "Again and again=Again and 再".
    QCOMPARE(readFile(selectedPath),
             appliedByPack(w.at(u"equal"_qs), selected, "Hello there=你好\nAgain and again=Again and 再\n"));
    // The unselected class with the same file name is not touched.
    QCOMPARE(readFile(otherPath), other);
}

void TestWindowModule::badModuleKeepsThePack()
{
    ModuleWindow w;
    w.openByDialog(w.put(u"UseTexts.class"_qs, useTextsNamed("UseTexts")));
    w.importPack(w.put(u"p.ini"_qs, "[UseTexts.class]\nHello there=你好\n"));
    QCOMPARE(w.sections(), QStringList{u"UseTexts.class"_qs});
    // The trailing comma on the third line makes the JSON invalid. The error names that line and
    // the path in native separators.
    const QString bad = w.put(u"bad.json"_qs, "[{\"name\": \"t\"},\n{\"key\": \"a\",\n \"value\": \"b\",}]");
    w.importPack(bad);
    QCOMPARE(w.port.errors,
             QStringList{QStringLiteral("【%1】第3行：不是有效的JSON").arg(QDir::toNativeSeparators(bad))});
    // The failed import leaves the previous pack, its rows and its match label as they were.
    QCOMPARE(w.sections(), QStringList{u"UseTexts.class"_qs});
    QCOMPARE(w.textColumn(1), QStringList{u"Hello there"_qs});
    QCOMPARE(w.find<QLabel>("Label4")->text(), u"已匹配"_qs);
}

void TestWindowModule::saveIntoModule_data()
{
    QTest::addColumn<QByteArray>("existing");
    // Each answer fills one text prompt in turn: name, description, authors. A nullopt cancels at
    // that prompt, so no later prompt is asked.
    QTest::addColumn<QList<std::optional<QString>>>("answers");
    // These are the texts offered in the prompts. A new module offers its file's base name, m,
    // then empty texts, and an existing module offers its stored information.
    QTest::addColumn<QStringList>("offers");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("names"); // the module's classes as written; none when not written
    using Answers = QList<std::optional<QString>>;
    // The two replaced rows are written as two translations of the same class, one for each method
    // that shows them.
    QTest::newRow("new module") << QByteArray() << Answers{u"汉化"_qs, u"说明"_qs, u"某人"_qs}
                                << QStringList{u"m"_qs, QString(), QString()} << u"语言包保存成功"_qs
                                << QStringList{u"a.b.UseTexts"_qs, u"a.b.UseTexts"_qs};
    // The module on disk keeps its information, offered again, and the translations of other classes;
    // those of this class are replaced.
    QTest::newRow("into a module")
        << QByteArray(R"([{"name": "旧", "desc": "旧说明", "authors": "旧人", "mods": "mod"},
            {"target_class": {"name": "x.Other"}, "key": "Start", "value": "开始"},
            {"target_class": {"name": "a.b.UseTexts"}, "key": "Old", "value": "旧"}])")
        << Answers{u"汉化"_qs, u"说明"_qs, u"某人"_qs} << QStringList{u"旧"_qs, u"旧说明"_qs, u"旧人"_qs}
        << u"语言包保存成功"_qs << QStringList{u"x.Other"_qs, u"a.b.UseTexts"_qs, u"a.b.UseTexts"_qs};
    // Cancelling at the description prompt asks two prompts only and writes nothing.
    QTest::newRow("cancelled") << QByteArray() << Answers{u"汉化"_qs, std::nullopt}
                               << QStringList{u"m"_qs, QString()} << u"保存语言包失败"_qs << QStringList{};
}

void TestWindowModule::saveIntoModule()
{
    QFETCH(QByteArray, existing);
    QFETCH(QList<std::optional<QString>>, answers);
    QFETCH(QStringList, offers);
    QFETCH(QString, status);
    QFETCH(QStringList, names);
    ModuleWindow w;
    const QString module = w.at(u"m.json"_qs);
    // QByteArray() is null, so the "new module" and "cancelled" rows write no file beforehand.
    if (!existing.isNull())
        w.put(u"m.json"_qs, existing);
    w.openByDialog(w.put(u"a/b/UseTexts.class"_qs, useTextsNamed("a/b/UseTexts")));
    w.replaceText(u"Hello there"_qs, u"你好"_qs);
    w.replaceText(u"Again and again"_qs, u"一遍又一遍"_qs);

    // The file dialog answers with the module path. The queued Yes answers the question the save
    // may ask before the text prompts.
    w.port.saveChoices = {module};
    w.port.answers = {Answer::Yes};
    w.port.textAnswers = answers;
    QTest::mouseClick(w.find("Button_saveini"), Qt::LeftButton);

    QCOMPARE(w.port.saveFilters, QStringList{u"语言包文件(*.ini)|*.ini|模块文件(*.json)|*.json"_qs});
    // The prompts asked are the first offers.size() of the three, so a cancel at the second leaves
    // out the authors prompt.
    QCOMPARE(w.port.textPrompts,
             (QStringList{u"模块名称："_qs, u"模块说明："_qs, u"作者："_qs}.mid(0, offers.size())));
    QCOMPARE(w.port.textOffers, offers);
    QCOMPARE(w.statusText(), status);
    QVERIFY(w.port.errors.isEmpty());
    if (names.isEmpty()) {
        // On cancel the file on disk is what it was before, or absent for a new module.
        QCOMPARE(readFile(module), existing);
        return;
    }
    // The written module is read back through the library's own reader, so the check covers what a
    // later import would see.
    const Result<PatchModule> read = ReadPatchModule(module);
    QVERIFY2(read, qPrintable(read.reason()));
    QCOMPARE(read.value().info.name, answers[0].value());
    QCOMPARE(read.value().info.desc, answers[1].value());
    QCOMPARE(read.value().info.authors, answers[2].value());
    QStringList written;
    for (const ModuleTranslation &t : read.value().translations)
        written.append(t.className);
    QCOMPARE(written, names);
    // The class's replacements, each under the method that shows it.
    const QList<ModuleRow> rows = ModuleRowsFor(read.value(), u"a.b.UseTexts"_qs);
    QStringList lines;
    for (const ModuleRow &r : rows)
        lines.append(r.original + u'=' + r.translation + u'@' + r.method);
    QCOMPARE(lines, (QStringList{u"Hello there=你好@main"_qs, u"Again and again=一遍又一遍@chorus"_qs}));
}

QTEST_MAIN(TestWindowModule)
#include "tst_window_module.moc"
