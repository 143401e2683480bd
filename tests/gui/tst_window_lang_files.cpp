// The language files in the window "整个MOD": one row per English key (those without Chinese first),
// the same keys and the same English text filled, the findings marked, undo on its own, and the save
// that writes them with the classes into the jar once, or into a resource pack leaving the mod as it was.

#include "FormHarness.h"
#include "JarCheck.h"
#include "ModWorkWindow.h"
#include "ZipBuilder.h"
#include "archive/JarArchive.h"
#include "langfile/LangFile.h"
#include "langfile/LangWork.h"
#include "modwork/ModWork.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

using namespace orvane;
using namespace orvane::test;

namespace
{

const QByteArray kMenu = makeClassBytes({"Start game", "Options"});
const QByteArray kEnglish = R"({
  "menu.start": "Start game",
  "menu.quit": "Quit",
  "tip.start": "Start game",
  "gui.count": "%s items",
  "gui.done": "Done"
}
)";
const char *const kChineseEntry = "assets/ex/lang/zh_cn.json";

// "key=text" of each, in order.
QStringList pairsOf(const QList<LangText> &texts)
{
    QStringList out;
    for (const LangText &t : texts)
        out.append(t.key + u'=' + t.text);
    return out;
}

struct LangFilesWindow : FormHarness {
    QTemporaryDir dir;
    QString jar;
    QByteArray original;

    // A mod with one class and an English file; `chinese` is its Chinese file, none when empty.
    // `beforeOpen` runs before the mod is opened.
    explicit LangFilesWindow(const QByteArray &chinese = "{\"gui.done\": \"完成\"}\n",
                             const std::function<void(LangFilesWindow &)> &beforeOpen = {})
    {
        if (beforeOpen)
            beforeOpen(*this);
        jar = dir.filePath(u"mod.jar"_qs);
        QList<ZipEntryRecipe> entries{zipEntry("a/Menu.class", kMenu),
                                      zipEntry("assets/ex/lang/en_us.json", kEnglish)};
        if (!chinese.isEmpty())
            entries.append(zipEntry(kChineseEntry, chinese));
        entries.append(zipEntry("assets/ex/textures/x.png", QByteArray(300, 'p')));
        original = zipOf(entries);
        writeFile(jar, original);
        port.openChoices.append(jar);
        QTest::mouseClick(find("Button_openjar"), Qt::LeftButton);
        find<QAction>("Action_wholemod")->trigger();
        window()->findChild<QTabWidget *>(u"TabWidget_wholemod"_qs)->setCurrentIndex(1);
    }
    ModWorkWindow *window() { return form.findChild<ModWorkWindow *>(u"ModWorkWindow"_qs); }
    QTableView *list() { return window()->findChild<QTableView *>(u"ListView_langfile"_qs); }
    QLineEdit *edit() { return window()->findChild<QLineEdit *>(u"Edit_modchange"_qs); }
    QString progress() { return window()->findChild<QLabel *>(u"Label_langProgress"_qs)->text(); }
    QString cell(int row, int column) { return list()->model()->index(row, column).data().toString(); }
    QStringList keys()
    {
        QStringList out;
        for (int r = 0; r < list()->model()->rowCount(); ++r)
            out.append(cell(r, LangListModel::KeyColumn));
        return out;
    }
    int rowOf(const QString &key) { return int(keys().indexOf(key)); }
    void type(const QString &key, const QString &text, Qt::KeyboardModifiers modifiers = {})
    {
        window()->selectRow(rowOf(key));
        edit()->setFocus();
        edit()->setText(text);
        QTest::keyClick(edit(), Qt::Key_Return, modifiers);
    }
    void click(const char *name)
    {
        QTest::mouseClick(window()->findChild<QPushButton *>(QLatin1String(name)), Qt::LeftButton);
    }
    // The Chinese file as the jar holds it now, read back strictly.
    QStringList chineseInJar()
    {
        const Result<QList<LangText>> texts =
            ParseLangJson(jarEntryBytes(jar, QLatin1String(kChineseEntry)), jar);
        return texts ? pairsOf(texts.value()) : QStringList{texts.reason()};
    }
};

} // namespace

class TestWindowLangFiles : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void keysToTranslateComeFirst();
    void readWhileTheWindowShowsProgress_data();
    void readWhileTheWindowShowsProgress();
    void sameEnglishFilledAndUndoneOnItsOwn();
    void savedIntoTheJarWithTheClasses_data();
    void savedIntoTheJarWithTheClasses();
    void resourcePackLeavesTheModAsItWas();
    void closingAsksAboutUnsavedKeys();
};

void TestWindowLangFiles::keysToTranslateComeFirst()
{
    LangFilesWindow h;
    QCOMPARE(h.keys(), (QStringList{u"menu.start"_qs, u"menu.quit"_qs, u"tip.start"_qs, u"gui.count"_qs,
                                    u"gui.done"_qs}));
    QCOMPARE(h.cell(4, LangListModel::EnglishColumn), u"Done"_qs);
    QCOMPARE(h.cell(4, LangListModel::ChineseColumn), u"完成"_qs);
    QCOMPARE(h.progress(), u"已翻译 1 / 5"_qs);
    // The key's tooltip names the file it is of.
    QVERIFY(h.list()
                ->model()
                ->index(0, LangListModel::KeyColumn)
                .data(Qt::ToolTipRole)
                .toString()
                .endsWith(u"mod.jar!/assets/ex/lang/en_us.json"_qs));
    // The class rows stay in their own list.
    QCOMPARE(h.window()->findChild<QTableView *>(u"ListView_wholemod"_qs)->model()->rowCount(), 2);
}

void TestWindowLangFiles::readWhileTheWindowShowsProgress_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("read") << false;
    QTest::newRow("cancelled") << true;
}

// The language files are read on a worker while the window takes the steps of a long run; a Cancel
// leaves the mod's classes open in the whole-mod lists without the files not read, and says so.
void TestWindowLangFiles::readWhileTheWindowShowsProgress()
{
    QFETCH(bool, cancel);
    QStringList steps;
    LangFilesWindow h("{\"gui.done\": \"完成\"}\n", [&](LangFilesWindow &w) {
        w.port.onStatus = [&w, &steps, cancel](const QString &status) {
            auto *dialog = w.form.findChild<QProgressDialog *>(u"LongRunProgress"_qs);
            if (!status.startsWith(u"正在读取语言文件"_qs) || !dialog)
                return;
            steps.append(status);
            if (cancel)
                dialog->findChild<QPushButton *>()->click();
        };
    });
    QCOMPARE(steps, QStringList{u"正在读取语言文件：0 / 1 个MOD"_qs});
    QCOMPARE(h.list()->model()->rowCount(), cancel ? 0 : 5);
    if (!cancel) {
        QCOMPARE(h.keys(), (QStringList{u"menu.start"_qs, u"menu.quit"_qs, u"tip.start"_qs, u"gui.count"_qs,
                                        u"gui.done"_qs}));
        QCOMPARE(h.cell(4, LangListModel::ChineseColumn), u"完成"_qs);
    }
    const QString skipped = u"已取消读取语言文件：1个MOD的语言文件未读取，整个MOD中不含它们"_qs;
    QCOMPARE(h.port.log.contains(skipped), cancel);
    QCOMPARE(h.window()->findChild<QTableView *>(u"ListView_wholemod"_qs)->model()->rowCount(), 2);
}

void TestWindowLangFiles::sameEnglishFilledAndUndoneOnItsOwn()
{
    LangFilesWindow h;
    // Ctrl+Enter gives the key its text, fills the other key of the same English, and goes on to the
    // next key still without Chinese.
    h.type(u"menu.start"_qs, u"开始游戏"_qs, Qt::ControlModifier);
    QCOMPARE(h.cell(h.rowOf(u"menu.start"_qs), LangListModel::ChineseColumn), u"开始游戏"_qs);
    QCOMPARE(h.cell(h.rowOf(u"tip.start"_qs), LangListModel::ChineseColumn),
             ModWorkListModel::FilledMark() + u"开始游戏"_qs);
    QCOMPARE(h.window()->selectedRow(), h.rowOf(u"menu.quit"_qs));
    QVERIFY2(h.window()->status().contains(u"1处相同英文"_qs), qPrintable(h.window()->status()));
    QCOMPARE(h.progress(), u"已翻译 3 / 5"_qs);

    // A translation that drops the format specifier is kept, and marked.
    h.type(u"gui.count"_qs, u"物品"_qs);
    const int count = h.rowOf(u"gui.count"_qs);
    QVERIFY2(h.cell(count, LangListModel::ChineseColumn).startsWith(u"⚠ "_qs),
             qPrintable(h.cell(count, LangListModel::ChineseColumn)));
    QVERIFY(!h.list()
                 ->model()
                 ->index(count, LangListModel::ChineseColumn)
                 .data(Qt::ToolTipRole)
                 .toString()
                 .isEmpty());
    QVERIFY2(h.window()->status().contains(u"%s"_qs), qPrintable(h.window()->status()));

    // An empty text is refused; the key keeps none.
    h.type(u"menu.quit"_qs, QString());
    QCOMPARE(h.cell(h.rowOf(u"menu.quit"_qs), LangListModel::ChineseColumn), QString());
    QVERIFY(h.window()->status().contains(u"译文为空"_qs));

    // The filled key is undone alone; a text the file had is not undone.
    h.window()->selectRow(h.rowOf(u"tip.start"_qs));
    h.click("Button_modundo");
    QCOMPARE(h.cell(h.rowOf(u"tip.start"_qs), LangListModel::ChineseColumn), QString());
    QCOMPARE(h.cell(h.rowOf(u"menu.start"_qs), LangListModel::ChineseColumn), u"开始游戏"_qs);
    h.window()->selectRow(h.rowOf(u"gui.done"_qs));
    h.click("Button_modundo");
    QCOMPARE(h.cell(h.rowOf(u"gui.done"_qs), LangListModel::ChineseColumn), u"完成"_qs);

    // The dictionary looks up the text in the box of the key selected.
    h.window()->lookUp = [](const QString &text) -> std::optional<QString> {
        return text == u"Quit"_qs ? std::optional<QString>(u"退出"_qs) : std::nullopt;
    };
    h.window()->selectRow(h.rowOf(u"menu.quit"_qs));
    h.click("Button_modtxt");
    QCOMPARE(h.edit()->text(), u"退出"_qs);

    // The search looks in the keys and both texts of this list.
    h.window()->findChild<QLineEdit *>(u"Edit_modsearch"_qs)->setText(u"count"_qs);
    h.click("Button_modsearch");
    QCOMPARE(h.window()->selectedRow(), h.rowOf(u"gui.count"_qs));
}

void TestWindowLangFiles::savedIntoTheJarWithTheClasses_data()
{
    QTest::addColumn<QByteArray>("chinese");
    QTest::addColumn<QStringList>("written");

    // The English file's order, the file's own text kept; a Chinese file the mod lacked is added.
    QTest::newRow("merged into the Chinese file")
        << QByteArray("{\"gui.done\": \"完成\", \"old.key\": \"旧\"}\n")
        << QStringList{u"menu.start=开始游戏"_qs, u"tip.start=开始游戏"_qs, u"gui.done=完成"_qs,
                       u"old.key=旧"_qs};
    QTest::newRow("a Chinese file added")
        << QByteArray() << QStringList{u"menu.start=开始游戏"_qs, u"tip.start=开始游戏"_qs};
}

void TestWindowLangFiles::savedIntoTheJarWithTheClasses()
{
    QFETCH(QByteArray, chinese);
    QFETCH(QStringList, written);
    LangFilesWindow h(chinese);
    h.window()->findChild<QComboBox *>(u"ComboBox_langTarget"_qs)->setCurrentIndex(0);
    h.type(u"menu.start"_qs, u"开始游戏"_qs);
    // A class row too: both go into one write of the jar.
    h.window()->showLanguageFiles(false);
    auto *classes = h.window()->findChild<QTableView *>(u"ListView_wholemod"_qs);
    int options = -1;
    for (int r = 0; r < classes->model()->rowCount(); ++r) {
        if (classes->model()->index(r, ModWorkListModel::TextColumn).data().toString() == u"Options"_qs)
            options = r;
    }
    QVERIFY(options >= 0);
    h.window()->selectRow(options);
    h.edit()->setText(u"选项"_qs);
    QTest::keyClick(h.edit(), Qt::Key_Return);

    h.click("Button_modsave");
    QCOMPARE(h.window()->status(), u"已保存1个class；语言文件已写入1个"_qs);
    // One write: the backup is the jar as it was, and every entry but the two is as it was, raw.
    QCOMPARE(readFile(h.jar + u".bak"_qs), h.original);
    QCOMPARE(unchangedEntriesDiffer(h.original, readFile(h.jar), {"a/Menu.class", kChineseEntry},
                                    chinese.isEmpty() ? 1 : 0),
             QString());
    QVERIFY(jarEntryBytes(h.jar, u"a/Menu.class"_qs).contains("\xe9\x80\x89\xe9\xa1\xb9")); // 选项
    QCOMPARE(h.chineseInJar(), written);
    const QByteArray bytes = jarEntryBytes(h.jar, QLatin1String(kChineseEntry));
    QVERIFY(!bytes.startsWith("\xef\xbb\xbf"));
    QVERIFY2(bytes.contains("\n  \"menu.start\": \"开始游戏\""), bytes.constData());
    QVERIFY(!h.form.langWork()->modified());
    // Nothing is left to save: the window closes without a question, and a second save writes nothing.
    const QByteArray saved = readFile(h.jar);
    h.click("Button_modsave");
    QCOMPARE(readFile(h.jar), saved);
    QVERIFY(h.form.close());
    QVERIFY(h.port.questions.isEmpty());
}

void TestWindowLangFiles::resourcePackLeavesTheModAsItWas()
{
    LangFilesWindow h;
    h.window()->findChild<QComboBox *>(u"ComboBox_langTarget"_qs)->setCurrentIndex(1);
    auto *format = h.window()->findChild<QComboBox *>(u"ComboBox_packFormat"_qs);
    QVERIFY(format->isEnabled());
    const int version = format->findText(u"1.20.3–1.20.4"_qs, Qt::MatchStartsWith);
    QVERIFY(version >= 0);
    format->setCurrentIndex(version);
    h.type(u"menu.quit"_qs, u"退出"_qs);

    // Without a file chosen nothing is written and the work stays unsaved.
    h.click("Button_modsave");
    QCOMPARE(h.window()->status(), u"未选择资源包，未保存"_qs);
    QVERIFY(h.form.langWork()->modified());

    const QString pack = h.dir.filePath(u"zh.zip"_qs);
    h.port.saveChoices.append(pack);
    h.click("Button_modsave");
    QVERIFY2(h.window()->status().contains(u"资源包已生成"_qs), qPrintable(h.window()->status()));
    QCOMPARE(readFile(h.jar), h.original);
    QVERIFY(!QFileInfo::exists(h.jar + u".bak"_qs));
    QVERIFY(!h.form.langWork()->modified());

    JarArchive archive;
    QVERIFY2(archive.open(pack).ok(), "the pack opens as a zip");
    const Result<QByteArray> meta = archive.read(u"pack.mcmeta"_qs, 4096);
    QVERIFY(meta.ok());
    QVERIFY2(meta.value().contains("\"pack_format\": 22"), meta.value().constData());
    const Result<QByteArray> lang = archive.read(QLatin1String(kChineseEntry), 4096);
    QVERIFY(lang.ok());
    const Result<QList<LangText>> texts = ParseLangJson(lang.value(), pack);
    QVERIFY2(texts.ok(), qPrintable(texts.reason()));
    QCOMPARE(pairsOf(texts.value()), (QStringList{u"menu.quit=退出"_qs, u"gui.done=完成"_qs}));
}

void TestWindowLangFiles::closingAsksAboutUnsavedKeys()
{
    LangFilesWindow h;
    h.window()->findChild<QComboBox *>(u"ComboBox_langTarget"_qs)->setCurrentIndex(0);
    h.type(u"menu.quit"_qs, u"退出"_qs);
    h.port.answers = {Answer::Cancel};
    QVERIFY(!h.form.close());
    QCOMPARE(h.port.questions.size(), 1);
    QCOMPARE(readFile(h.jar), h.original);
    // Yes writes the key into the jar, then the window closes.
    h.port.answers = {Answer::Yes};
    QVERIFY(h.form.close());
    QCOMPARE(h.chineseInJar(), (QStringList{u"menu.quit=退出"_qs, u"gui.done=完成"_qs}));
    QCOMPARE(readFile(h.jar + u".bak"_qs), h.original);
}

QTEST_MAIN(TestWindowLangFiles)
#include "tst_window_lang_files.moc"
