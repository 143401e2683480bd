// The class string editing commands driven through the window's own controls: open by the dialog and
// by dropping files, the unsaved-changes question, save, replace (also by Enter), undo, the
// replaced-only view and search.

#include "FormHarness.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace orvane;
using namespace orvane::test;

namespace
{

// These strings become rows 0 to 3 in this order, and the tests pick rows by these indices; Hello,
// at 5 bytes, is the basis of the length checks.
const QList<QByteArray> kStrings = {"Hello", "Open the door", "Diamond Sword", "Back to game"};

// This turns the constants into the text column's expected strings, read as UTF-8.
QStringList texts(const QList<QByteArray> &constants)
{
    QStringList out;
    for (const QByteArray &c : constants)
        out.append(QString::fromUtf8(c));
    return out;
}

} // namespace

class TestWindowClass : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void openThroughDialog();
    void dropOnList_data();
    void dropOnList();
    void dropWithUnsavedChanges_data();
    void dropWithUnsavedChanges();
    void dropElsewhereDoesNothing_data();
    void dropElsewhereDoesNothing();
    void unsavedQuestion_data();
    void unsavedQuestion();
    void saveButton();
    void saveOnEmptyListWritesNothing();
    void saveThatDoesNotHappenKeepsTheWindow_data();
    void saveThatDoesNotHappenKeepsTheWindow();
    void replaceAndSave();
    void replaceRefusals_data();
    void replaceRefusals();
    void replaceWarnings_data();
    void replaceWarnings();
    void longReplacementSurvivesSelectAndReplace();
    void enterPressesChange_data();
    void enterPressesChange();
    void enterOnFocusedButton();
    void undoRow_data();
    void undoRow();
    void undoAll_data();
    void undoAll();
    void replacedOnlyView();
    void replacedOnlyWithNothingReplaced();
    void search_data();
    void search();

  private:
    // This folder lives as long as the test object. The slots that use it write their own file
    // names, and a data row that writes the same name again overwrites the file.
    QTemporaryDir dir_;
};

void TestWindowClass::openThroughDialog()
{
    const QString path = writeClass(dir_, QStringLiteral("Open.class"), kStrings);
    FormHarness h;
    // Text is typed in beforehand to show that a successful open empties Edit_change.
    h.find<QLineEdit>("Edit_change")->setText(QStringLiteral("left over"));

    // A cancelled dialog opens nothing.
    QTest::mouseClick(h.find("Button_openclass"), Qt::LeftButton);
    // The cancelled dialog was still shown, and its filter is recorded in the |-separated form.
    QCOMPARE(h.port.openFilters,
             QStringList{QStringLiteral("class或jar格式文件(*.class *.jar)|*.class;*.jar")});
    QCOMPARE(h.classRows(), 0);
    QVERIFY(h.statusText().isEmpty());

    h.openByDialog(path);
    // The columns are: 0 the row number counted from 1, 1 the text, 2 the replacement (empty until
    // one is made), 3 the length and 4 the position.
    QCOMPARE(h.classColumn(0), (QStringList{u"1"_qs, u"2"_qs, u"3"_qs, u"4"_qs}));
    QCOMPARE(h.classColumn(1), texts(kStrings));
    QCOMPARE(h.classColumn(2), QStringList(4));
    // Hello is 5 bytes long.
    QCOMPARE(h.classCell(0, 3), QStringLiteral("5"));
    // Column 4 shows the entry's Position as written by QString::number.
    QCOMPARE(h.classCell(0, 4), QString::number(h.form.session().StringEntries[0].Position));
    QCOMPARE(h.statusText(), QStringLiteral("打开【Open.class】文件成功！"));
    QVERIFY(h.find<QLineEdit>("Edit_change")->text().isEmpty());
    // After an open, the commands that act on the strings are enabled, and those that need a
    // replacement first stay disabled.
    for (const char *name :
         {"Button_search", "CheckBox2", "Button1_fanyi", "Button_change", "Button_txt", "Button_getclass"})
        QVERIFY2(h.find(name)->isEnabled(), name);
    for (const char *name : {"Button_saveclass", "Button_saveini", "Button_savetxt", "CheckBox1"})
        QVERIFY2(!h.find(name)->isEnabled(), name);
}

void TestWindowClass::dropOnList_data()
{
    QTest::addColumn<QStringList>("names"); // files dropped, in order; *.class ones are classes
    QTest::addColumn<QString>("loaded");    // class name loaded afterwards, empty for none
    QTest::addColumn<QString>("status");

    QTest::newRow("one class") << QStringList{u"One.class"_qs} << u"One.class"_qs
                               << u"打开【One.class】文件成功！"_qs;
    QTest::newRow("three files load the first")
        << QStringList{u"First.class"_qs, u"Second.class"_qs, u"Third.class"_qs} << u"First.class"_qs
        << u"打开【First.class】文件成功！"_qs;
    // The extension match ignores letter case.
    QTest::newRow("upper-case extension")
        << QStringList{u"Upper.CLASS"_qs} << u"Upper.CLASS"_qs << u"打开【Upper.CLASS】文件成功！"_qs;
    // Only a name that ends in .class counts, so a .bak after it is refused.
    QTest::newRow("backup is refused")
        << QStringList{u"Old.class.bak"_qs} << QString() << u"您拖拽的文件不是class格式文件"_qs;
    // Only the first file decides: a non-class first file refuses the whole drop, even though a
    // class follows.
    QTest::newRow("first is not a class") << QStringList{u"notes.txt"_qs, u"Later.class"_qs} << QString()
                                          << u"您拖拽的文件不是class格式文件"_qs;
}

void TestWindowClass::dropOnList()
{
    QFETCH(QStringList, names);
    QFETCH(QString, loaded);
    QFETCH(QString, status);

    QTemporaryDir dir;
    QStringList paths;
    for (const QString &name : names)
        paths.append(writeClass(dir, name, {name.toUtf8(), "Shared text"}));

    FormHarness h;
    auto *view = h.find<ClassListView>("ListView_class");
    // The drop goes to the list's viewport, the widget that receives drag and drop events in an
    // item view.
    QVERIFY(h.dropFiles(view->viewport(), paths));
    QCOMPARE(h.statusText(), status);
    QCOMPARE(h.form.session().ClassName(), loaded);
    // Each class has two strings, so a loaded class gives two rows.
    QCOMPARE(h.classRows(), loaded.isEmpty() ? 0 : 2);
    if (!loaded.isEmpty())
        QCOMPARE(h.classCell(0, 1), loaded);
}

void TestWindowClass::dropWithUnsavedChanges_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("dropped");
    QTest::addColumn<QString>("loaded");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("status");

    QTest::newRow("yes, class") << Answer::Yes << u"Next.class"_qs << u"Next.class"_qs << true
                                << u"打开【Next.class】文件成功！"_qs;
    // After a Yes a refused name shows nothing but the save.
    QTest::newRow("yes, not a class")
        << Answer::Yes << u"notes.txt"_qs << u"Now.class"_qs << true << u"保存【Now.class】文件成功！"_qs;
    // No skips the save, and the refusal of the dropped name then shows in the status.
    QTest::newRow("no, not a class") << Answer::No << u"notes.txt"_qs << u"Now.class"_qs << false
                                     << u"您拖拽的文件不是class格式文件"_qs;
    // Cancel keeps everything as it was, and the status still shows the earlier replacement.
    QTest::newRow("cancel") << Answer::Cancel << u"Next.class"_qs << u"Now.class"_qs << false
                            << u"【Hello】 替换为 【你好】"_qs;
}

void TestWindowClass::dropWithUnsavedChanges()
{
    QFETCH(Answer, answer);
    QFETCH(QString, dropped);
    QFETCH(QString, loaded);
    QFETCH(bool, saved);
    QFETCH(QString, status);

    QTemporaryDir dir;
    const QString now = writeClass(dir, QStringLiteral("Now.class"), kStrings);
    // The dropped file is written under the row's name, so even notes.txt gets class contents, and
    // only its name can make it refused.
    const QString next = writeClass(dir, dropped, {"Next text"});
    const QByteArray original = readFile(now);
    FormHarness h;
    h.openByDialog(now);
    h.clickClassRow(0);
    h.find<QLineEdit>("Edit_change")->setText(QStringLiteral("你好"));
    QTest::mouseClick(h.find("Button_change"), Qt::LeftButton);

    h.port.answers = {answer};
    QVERIFY(h.dropFiles(h.find<ClassListView>("ListView_class")->viewport(), {next}));
    // The unsaved-changes question comes before the name is checked, so it is asked in every row,
    // even for a name that is then refused.
    QCOMPARE(h.port.questions, QStringList{QStringLiteral("数据已修改，是否保存？")});
    QCOMPARE(h.form.session().ClassName(), loaded);
    QCOMPARE(readFile(now) != original, saved);
    QCOMPARE(h.statusText(), status);
    // The session stays modified unless Yes saved it or another class was loaded in its place.
    QCOMPARE(h.form.session().DataModified, answer != Answer::Yes && loaded == u"Now.class"_qs);
}

void TestWindowClass::dropElsewhereDoesNothing_data()
{
    QTest::addColumn<QString>("target");
    // Every other control, buttons and the status panel included, must refuse the drop.
    for (const char *name : {"Edit_change", "Edit_search", "Memo1", "ListView_text", "GroupBox1",
                             "Button_openclass", "StatusMessagePanel"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestWindowClass::dropElsewhereDoesNothing()
{
    QFETCH(QString, target);
    const QString path = writeClass(dir_, QStringLiteral("Elsewhere.class"), kStrings);
    FormHarness h;
    QWidget *w = h.form.findChild<QWidget *>(target);
    QVERIFY(w);
    // A point of the control that no child covers.
    QVERIFY(!h.dropFiles(w, {path}, QPoint(3, w->height() - 3)));
    QCOMPARE(h.classRows(), 0);
    QVERIFY(h.form.session().ClassFileName.isEmpty());
    QVERIFY(h.statusText().isEmpty());
    // The drop must also not leave the path as text in the control; the open button is excluded
    // because it has a caption of its own.
    QVERIFY(w->property("text").toString().isEmpty() || target == u"Button_openclass"_qs);
}

void TestWindowClass::unsavedQuestion_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("dialogChoosesFile");
    QTest::addColumn<bool>("saved");     // the first class was written with its replacement
    QTest::addColumn<QString>("loaded"); // the class loaded at the end
    QTest::addColumn<bool>("stillModified");
    QTest::addColumn<QString>("status");

    QTest::newRow("yes saves, then opens")
        << Answer::Yes << true << true << u"Second.class"_qs << false << u"打开【Second.class】文件成功！"_qs;
    // Yes saves even when the dialog is cancelled afterwards, and the status then reports the
    // save.
    QTest::newRow("yes saves, dialog cancelled")
        << Answer::Yes << false << true << u"First.class"_qs << false << u"保存【First.class】文件成功！"_qs;
    QTest::newRow("no opens without saving")
        << Answer::No << true << false << u"Second.class"_qs << false << u"打开【Second.class】文件成功！"_qs;
    // After No, a cancelled dialog leaves the replacement unsaved and still pending.
    QTest::newRow("no, dialog cancelled keeps the replacement")
        << Answer::No << false << false << u"First.class"_qs << true << u"【Hello】 替换为 【你好】"_qs;
    // Cancel does not show the dialog at all.
    QTest::newRow("cancel changes nothing")
        << Answer::Cancel << true << false << u"First.class"_qs << true << u"【Hello】 替换为 【你好】"_qs;
}

void TestWindowClass::unsavedQuestion()
{
    QFETCH(Answer, answer);
    QFETCH(bool, dialogChoosesFile);
    QFETCH(bool, saved);
    QFETCH(QString, loaded);
    QFETCH(bool, stillModified);
    QFETCH(QString, status);

    QTemporaryDir dir;
    const QString first = writeClass(dir, QStringLiteral("First.class"), kStrings);
    const QString second = writeClass(dir, QStringLiteral("Second.class"), {"Other"});
    const QByteArray original = readFile(first);

    FormHarness h;
    h.openByDialog(first);
    h.clickClassRow(0);
    h.find<QLineEdit>("Edit_change")->setText(QStringLiteral("你好"));
    QTest::mouseClick(h.find("Button_change"), Qt::LeftButton);
    // The session must be modified here, so that the open below asks about saving first.
    QVERIFY(h.form.session().DataModified);

    h.port.answers = {answer};
    // With no choice queued, the dialog comes back cancelled, as in openThroughDialog.
    if (dialogChoosesFile)
        h.port.openChoices = {second};
    // The dialog count is taken before the click, so the check below sees whether this click
    // showed the dialog: one more unless the answer was Cancel.
    const int dialogsBefore = h.port.openFilters.size();
    QTest::mouseClick(h.find("Button_openclass"), Qt::LeftButton);

    QCOMPARE(h.port.questions.value(0), QStringLiteral("数据已修改，是否保存？"));
    QCOMPARE(h.port.openFilters.size(), dialogsBefore + (answer == Answer::Cancel ? 0 : 1));
    QCOMPARE(readFile(first) != original, saved);
    // A save leaves the earlier contents in a .bak file next to the class, as saveButton shows.
    QCOMPARE(QFileInfo::exists(first + u".bak"_qs), saved);
    QCOMPARE(h.form.session().ClassName(), loaded);
    QCOMPARE(h.form.session().DataModified, stillModified);
    QCOMPARE(h.statusText(), status);
    // Row 0 shows the replacement only when First.class is still the open class.
    if (loaded == u"First.class"_qs)
        QCOMPARE(h.classCell(0, 2), QStringLiteral("你好"));
    // A save for the question also turns off the pack and dictionary buttons; they stay on otherwise.
    QCOMPARE(h.find("Button_saveclass")->isEnabled(), stillModified);
    QCOMPARE(h.find("Button_saveini")->isEnabled(), stillModified);
    QCOMPARE(h.find("Button_savetxt")->isEnabled(), stillModified);
}

void TestWindowClass::saveButton()
{
    const QString path = writeClass(dir_, QStringLiteral("Saved.class"), kStrings);
    const QByteArray original = readFile(path);
    FormHarness h;
    h.openByDialog(path);
    h.clickClassRow(1);
    h.find<QLineEdit>("Edit_change")->setText(QStringLiteral("开门"));
    QTest::mouseClick(h.find("Button_change"), Qt::LeftButton);
    QVERIFY(h.find("Button_saveclass")->isEnabled());

    QTest::mouseClick(h.find("Button_saveclass"), Qt::LeftButton);
    QCOMPARE(h.statusText(), QStringLiteral("保存【Saved.class】文件成功！"));
    // The backup holds the bytes as they were when the class was opened.
    QCOMPARE(readFile(path + u".bak"_qs), original);
    // The replacement is stored in the class as UTF-8.
    QVERIFY(readFile(path).contains(QStringLiteral("开门").toUtf8()));
    // The save button turns off again until the next change.
    QVERIFY(!h.find("Button_saveclass")->isEnabled());
    // The save button leaves the pack and dictionary buttons as they are.
    QVERIFY(h.find("Button_saveini")->isEnabled());
    QVERIFY(h.find("Button_savetxt")->isEnabled());
    QVERIFY(!h.form.session().DataModified);
    QVERIFY(h.port.errors.isEmpty());
}

void TestWindowClass::saveOnEmptyListWritesNothing()
{
    // A class without any string that looks like text opens with an empty list.
    const QString path = writeClass(dir_, QStringLiteral("Empty.class"), {"java/lang/Object"});
    const QByteArray original = readFile(path);
    FormHarness h;
    h.openByDialog(path);
    QCOMPARE(h.classRows(), 0);
    QCOMPARE(h.statusText(), QStringLiteral("打开【Empty.class】文件成功！"));

    // The slot is called directly, because with no rows the save button stays disabled and a click
    // would not reach it.
    h.form.saveClass();
    QCOMPARE(h.port.informs, QStringList{QStringLiteral("没有内容，请不要点击保存噢！")});
    QCOMPARE(h.port.informTitles, QStringList{QStringLiteral("【Kelvary】提醒")});
    // Neither the class nor a backup is touched, and the status keeps the open message.
    QCOMPARE(readFile(path), original);
    QVERIFY(!QFileInfo::exists(path + u".bak"_qs));
    QCOMPARE(h.statusText(), QStringLiteral("打开【Empty.class】文件成功！"));
}

void TestWindowClass::saveThatDoesNotHappenKeepsTheWindow_data()
{
    QTest::addColumn<bool>("backupIsAFolder"); // otherwise another program grows the file
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("written");

    // A folder at the .bak path stops the backup: the result is an error box and no question.
    QTest::newRow("backup cannot be made") << true << Answer::No << false;
    // The file on disk has changed since it was opened, so the window asks before overwriting, and
    // No keeps the other program's bytes.
    QTest::newRow("changed file kept") << false << Answer::No << false;
    QTest::newRow("changed file overwritten") << false << Answer::Yes << true;
}

void TestWindowClass::saveThatDoesNotHappenKeepsTheWindow()
{
    QFETCH(bool, backupIsAFolder);
    QFETCH(Answer, answer);
    QFETCH(bool, written);

    QTemporaryDir dir;
    const QString path = writeClass(dir, QStringLiteral("Kept.class"), kStrings);
    FormHarness h;
    h.openByDialog(path);
    h.clickClassRow(1);
    h.find<QLineEdit>("Edit_change")->setText(QStringLiteral("开门"));
    QTest::mouseClick(h.find("Button_change"), Qt::LeftButton);
    // This is the status after the replacement, which a failed backup must leave unchanged.
    const QString replaced = h.statusText();
    // onDisk tracks the file's current contents, so the comparison below detects any write made by
    // the save.
    QByteArray onDisk = readFile(path);
    if (backupIsAFolder) {
        QVERIFY(QDir().mkdir(path + u".bak"_qs));
    } else {
        // Appending bytes makes the file differ from what was opened, and the save must notice
        // this and ask.
        onDisk += "another program's bytes";
        QVERIFY(writeFile(path, onDisk));
    }
    h.port.answers = {answer};

    QTest::mouseClick(h.find("Button_saveclass"), Qt::LeftButton);

    QCOMPARE(readFile(path) != onDisk, written);
    // A save that did not happen keeps the button on and the session modified, so the change can
    // still be saved later.
    QCOMPARE(h.find("Button_saveclass")->isEnabled(), !written);
    QCOMPARE(h.form.session().DataModified, !written);
    QCOMPARE(h.port.errors.size(), backupIsAFolder ? 1 : 0);
    QCOMPARE(h.port.questions.size(), backupIsAFolder ? 0 : 1);
    if (written)
        QCOMPARE(h.statusText(), QStringLiteral("保存【Kept.class】文件成功！"));
    else if (backupIsAFolder)
        QCOMPARE(h.statusText(), replaced);
    else
        QCOMPARE(h.statusText(), QStringLiteral("未保存【Kept.class】：文件已被其他程序修改"));
    // In every row the replacement stays in the list.
    QCOMPARE(h.classCell(1, 2), QStringLiteral("开门"));
}

void TestWindowClass::replaceAndSave()
{
    const QString path = writeClass(dir_, QStringLiteral("Replace.class"), kStrings);
    FormHarness h;
    h.openByDialog(path);
    // The positions before the replacement are kept to measure how far the later strings move.
    const QStringList positionsBefore = h.classColumn(4);

    // Selecting a row puts its text in Edit_change.
    h.clickClassRow(0);
    auto *edit = h.find<QLineEdit>("Edit_change");
    QCOMPARE(edit->text(), QStringLiteral("Hello"));
    // The edit is cleared so that the typed characters replace Hello instead of being added to it.
    edit->clear();
    // Typed as the keyboard gives it, one character per key.
    for (const QChar c : QStringLiteral("你好"))
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    QTest::mouseClick(h.find("Button_change"), Qt::LeftButton);

    QCOMPARE(h.statusText(), QStringLiteral("【Hello】 替换为 【你好】"));
    QCOMPARE(h.classCell(0, 2), QStringLiteral("你好"));
    // 你好 is two three-byte UTF-8 characters, so its length is 6 where Hello was 5.
    QCOMPARE(h.classCell(0, 3), QStringLiteral("6"));
    // Five bytes out, six in: every later string moved by one byte, three hex characters.
    for (int r = 1; r < h.classRows(); ++r)
        QCOMPARE(h.classCell(r, 4).toLongLong(), positionsBefore[r].toLongLong() + 3);
    // After a replacement, the save buttons and the replaced-only box turn on.
    for (const char *name : {"Button_saveclass", "Button_saveini", "Button_savetxt", "CheckBox1"})
        QVERIFY2(h.find(name)->isEnabled(), name);

    // Selecting a replaced row shows its replacement.
    h.clickClassRow(2);
    // Row 2 has no replacement, so its original text is shown.
    QCOMPARE(edit->text(), QStringLiteral("Diamond Sword"));
    h.clickClassRow(0);
    QCOMPARE(edit->text(), QStringLiteral("你好"));
}

void TestWindowClass::replaceRefusals_data()
{
    QTest::addColumn<QList<QByteArray>>("constants");
    QTest::addColumn<int>("row"); // -1: none selected
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("status");

    // A class with no strings gives no rows, and the replace is refused with the same message as
    // when no class is open.
    QTest::newRow("no strings in the class")
        << QList<QByteArray>{"java/lang/Object"} << -1 << u"x"_qs << u"请先打开Class文件"_qs;
    // The class has strings, but no row is selected.
    QTest::newRow("no row selected") << kStrings << -1 << u"x"_qs << u"还未选择需要替换的项目"_qs;
    // A row is selected, but the replacement text is empty.
    QTest::newRow("empty replacement") << kStrings << 1 << QString() << u"请输入替换内容"_qs;
}

void TestWindowClass::replaceRefusals()
{
    QFETCH(QList<QByteArray>, constants);
    QFETCH(int, row);
    QFETCH(QString, text);
    QFETCH(QString, status);

    QTemporaryDir dir;
    FormHarness h;
    h.openByDialog(writeClass(dir, QStringLiteral("Refuse.class"), constants));
    // These are the class bytes before the attempt, and a refused replace must leave them exactly
    // as they are.
    const QByteArray before = h.form.session().ClassHexText.bytes();
    if (row >= 0)
        h.clickClassRow(row);
    h.find<QLineEdit>("Edit_change")->setText(text);
    QTest::mouseClick(h.find("Button_change"), Qt::LeftButton);
    QCOMPARE(h.statusText(), status);
    QCOMPARE(h.form.session().ClassHexText.bytes(), before);
    QVERIFY(!h.form.session().DataModified);
    QVERIFY(!h.find("Button_saveclass")->isEnabled());
}

void TestWindowClass::replaceWarnings_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("warning"); // empty: the replacement keeps what it must

    // The replacement keeps %d, so there is no warning.
    QTest::newRow("specifier kept") << 0 << u"%d 个金币"_qs << QString();
    // Dropping %d gives a warning that names the specifier in the original and none in the
    // translation.
    QTest::newRow("specifier lost") << 0 << u"金币"_qs << u"格式符不一致：原文 %d，译文 无"_qs;
    // Row 1 is §aGreen§r; the replacement keeps §a but drops §r.
    QTest::newRow("code lost") << 1 << u"§a绿色"_qs << u"§颜色代码不一致：原文 §a…§r，译文 §a"_qs;
    // Row 2 starts with two spaces. The replacement loses them and adds {0}, and both problems are
    // reported in one warning.
    QTest::newRow("blanks lost and placeholder added")
        << 2 << u"返回{0}"_qs
        << u"占位符不一致：原文 无，译文 {0}；首尾空白不一致：原文开头有2个空格，译文没有"_qs;
}

// A typed replacement that differs from its string is made all the same: the status line warns, and
// the list marks the row until it is undone.
void TestWindowClass::replaceWarnings()
{
    QFETCH(int, row);
    QFETCH(QString, text);
    QFETCH(QString, warning);

    FormHarness h;
    h.openByDialog(
        writeClass(dir_, QStringLiteral("Warn.class"), {"%d coins", "§aGreen§r", "  Back to game"}));
    const QString original = h.form.session().StringEntries[row].Text;
    h.clickClassRow(row);
    h.find<QLineEdit>("Edit_change")->setText(text);
    QTest::mouseClick(h.find("Button_change"), Qt::LeftButton);

    // The status is the usual replacement message, and when there is a warning it is appended
    // after （警告：.
    const QString replaced = u"【"_qs + original + u"】 替换为 【"_qs + text + u"】"_qs;
    QCOMPARE(h.statusText(), warning.isEmpty() ? replaced : replaced + u"（警告："_qs + warning + u"）"_qs);
    QCOMPARE(h.form.session().StringEntries[row].Replacement, text);
    const QModelIndex cell = h.classModel()->index(row, ClassListModel::ReplacementColumn);
    // The replacement column shows the text with a ⚠ prefix when there is a warning, the warning
    // itself as the tooltip, and the bare text for editing.
    QCOMPARE(cell.data().toString(), warning.isEmpty() ? text : u"⚠ "_qs + text);
    QCOMPARE(cell.data(Qt::ToolTipRole).toString(), warning);
    QCOMPARE(cell.data(Qt::EditRole).toString(), text);
    // Only the replacement column carries a tooltip.
    for (const int c : {ClassListModel::NumberColumn, ClassListModel::TextColumn,
                        ClassListModel::LengthColumn, ClassListModel::PositionColumn})
        QVERIFY(!h.classModel()->index(row, c).data(Qt::ToolTipRole).isValid());
    QCOMPARE(h.find<QLineEdit>("Edit_change")->text(), text);

    h.find<QAction>("N4")->trigger();
    // After the undo, the mark and the tooltip are gone together with the replacement.
    QCOMPARE(cell.data().toString(), QString());
    QVERIFY(!cell.data(Qt::ToolTipRole).isValid());
}

void TestWindowClass::longReplacementSurvivesSelectAndReplace()
{
    // 40,000 bytes: more than a line edit holds by default, well within what a class string holds.
    QString text;
    // The letters a to z repeat, so the text starts with abc, as the status check below expects;
    // all of them are ASCII, so 40,000 characters are 40,000 bytes.
    for (int i = 0; i < 40000; ++i)
        text.append(QChar(u'a' + i % 26));
    const QString path = writeClass(dir_, QStringLiteral("Long.class"), kStrings);
    FormHarness h;
    h.openByDialog(path);
    // The text is set through the session rather than the edit, so it goes in whole before the
    // edit plays any part.
    QVERIFY(h.form.session().ReplaceEntry(1, text));

    // Selecting the row and pressing "替换" again must write the same text, not a cut one.
    h.clickClassRow(1);
    auto *edit = h.find<QLineEdit>("Edit_change");
    // The edit must hold all 40,000 characters; QLineEdit's default maxLength is 32767, so this
    // fails if the edit keeps that default.
    QCOMPARE(edit->text().size(), text.size());
    QTest::mouseClick(h.find("Button_change"), Qt::LeftButton);
    QCOMPARE(h.form.session().StringEntries[1].Replacement, text);
    // For ASCII text, the length in bytes equals the number of characters.
    QCOMPARE(h.form.session().StringEntries[1].Length, int(text.size()));
    QVERIFY(h.statusText().startsWith(QStringLiteral("【Open the door】 替换为 【abc")));
}

void TestWindowClass::enterPressesChange_data()
{
    QTest::addColumn<QString>("focus");
    QTest::newRow("in Edit_change") << u"Edit_change"_qs;
    QTest::newRow("in Edit_search") << u"Edit_search"_qs;
    QTest::newRow("in the list") << u"ListView_class"_qs;
}

void TestWindowClass::enterPressesChange()
{
    QFETCH(QString, focus);
    const QString path = writeClass(dir_, QStringLiteral("Enter.class"), kStrings);
    FormHarness h;
    auto *target = h.form.findChild<QWidget *>(focus);
    auto *edit = h.find<QLineEdit>("Edit_change");

    // While Button_change is disabled Enter presses nothing.
    edit->setText(QStringLiteral("早"));
    QTest::keyClick(target, Qt::Key_Return);
    QVERIFY(h.statusText().isEmpty());

    h.openByDialog(path);
    h.clickClassRow(3);
    edit->setText(QStringLiteral("返回游戏"));
    // Focus is set explicitly so that the key goes to the control under test.
    target->setFocus();
    QTest::keyClick(target, Qt::Key_Return);
    QCOMPARE(h.statusText(), QStringLiteral("【Back to game】 替换为 【返回游戏】"));
    QCOMPARE(h.classCell(3, 2), QStringLiteral("返回游戏"));

    // Keypad Enter also counts: the same replacement is made again, so its message has now been
    // reported twice.
    QTest::keyClick(target, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(h.port.statuses.count(QStringLiteral("【Back to game】 替换为 【返回游戏】")), 2);
}

void TestWindowClass::enterOnFocusedButton()
{
    const QString path = writeClass(dir_, QStringLiteral("Focus.class"), kStrings);
    FormHarness h;
    h.openByDialog(path);
    h.clickClassRow(0);
    h.find<QLineEdit>("Edit_change")->setText(QStringLiteral("你好"));
    // The keyword matches row 1, Open the door, so the effect of the button's own action can be
    // seen.
    h.find<QLineEdit>("Edit_search")->setText(QStringLiteral("door"));

    // A focused button takes Enter for itself; the replacement is not made.
    QWidget *search = h.find("Button_search");
    search->setFocus();
    QTest::keyClick(search, Qt::Key_Return);
    // The search moved the selection to row 1 instead of replacing row 0.
    QCOMPARE(h.selectedClassRow(), 1);
    QCOMPARE(h.classCell(0, 2), QString());
    QVERIFY(!h.form.session().DataModified);
}

void TestWindowClass::undoRow_data()
{
    QTest::addColumn<int>("selectRow"); // -1: none
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("editAfter");

    // Undo on the replaced row puts its original text back in Edit_change.
    QTest::newRow("restores the replaced row") << 0 << u"该行已还原为【Hello】"_qs << u"Hello"_qs;
    QTest::newRow("row not replaced") << 2 << u"本次打开，该行未汉化"_qs << u"Diamond Sword"_qs;
    // Without a selection the status is the message for an unopened class, even though a class is
    // open, and Edit_change keeps 你好.
    QTest::newRow("no row selected") << -1 << u"class文件未打开"_qs << u"你好"_qs;
}

void TestWindowClass::undoRow()
{
    QFETCH(int, selectRow);
    QFETCH(QString, status);
    QFETCH(QString, editAfter);

    const QString path = writeClass(dir_, QStringLiteral("UndoRow.class"), kStrings);
    const QByteArray original = readFile(path);
    FormHarness h;
    h.openByDialog(path);
    h.clickClassRow(0);
    h.find<QLineEdit>("Edit_change")->setText(QStringLiteral("你好"));
    QTest::mouseClick(h.find("Button_change"), Qt::LeftButton);
    // The replacement is saved, so the file on disk already holds 你好 and the session starts
    // unmodified.
    QTest::mouseClick(h.find("Button_saveclass"), Qt::LeftButton);
    QVERIFY(!h.find("Button_saveclass")->isEnabled());

    auto *view = h.find<ClassListView>("ListView_class");
    if (selectRow >= 0)
        h.clickClassRow(selectRow);
    else
        view->clearSelection();
    h.find<QAction>("N4")->trigger();

    QCOMPARE(h.statusText(), status);
    QCOMPARE(h.find<QLineEdit>("Edit_change")->text(), editAfter);
    const bool restored = selectRow == 0;
    QCOMPARE(h.classCell(0, 2), restored ? QString() : QStringLiteral("你好"));
    // A restored row brings the class bytes back to the ones first read from the file.
    QCOMPARE(h.form.session().ClassHexText.bytes() == original, restored);
    // The saved file holds the replacement, so an undo that restored the row is a change to save.
    QCOMPARE(h.find("Button_saveclass")->isEnabled(), restored);
    QCOMPARE(h.form.session().DataModified, restored);

    // Opening another class asks about it; Yes writes the restored class back.
    h.port.answers = {Answer::Yes};
    h.openByDialog(writeClass(dir_, QStringLiteral("Next.class"), {"Next"}));
    QCOMPARE(h.port.questions,
             restored ? QStringList{QStringLiteral("数据已修改，是否保存？")} : QStringList());
    QCOMPARE(h.form.session().ClassName(), QStringLiteral("Next.class"));
    // The file equals the original only when the restore was written by the Yes.
    QCOMPARE(readFile(path) == original, restored);
}

void TestWindowClass::undoAll_data()
{
    QTest::addColumn<QList<int>>("replacedRows");
    QTest::addColumn<bool>("selectSomething");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QString>("status");

    // Rows 1 and 2 are replaced, and Yes clears both.
    QTest::newRow("yes undoes every row")
        << QList<int>{1, 2} << true << Answer::Yes << true << u"撤销全部汉化完成"_qs;
    // No keeps them, and the status still shows the last replacement, the one for row 2.
    QTest::newRow("no keeps them") << QList<int>{1, 2} << true << Answer::No << true
                                   << u"【Diamond Sword】 替换为 【钻石剑】"_qs;
    // With nothing replaced the question is still asked, and Yes then reports that nothing has
    // been replaced.
    QTest::newRow("nothing replaced")
        << QList<int>{} << true << Answer::Yes << true << u"本次打开，还未进行过汉化操作"_qs;
    // Without a selection nothing is asked.
    QTest::newRow("no row selected") << QList<int>{1} << false << Answer::Yes << false
                                     << u"class文件未打开"_qs;
}

void TestWindowClass::undoAll()
{
    QFETCH(QList<int>, replacedRows);
    QFETCH(bool, selectSomething);
    QFETCH(Answer, answer);
    QFETCH(bool, asked);
    QFETCH(QString, status);

    const QString path = writeClass(dir_, QStringLiteral("UndoAll.class"), kStrings);
    const QByteArray original = readFile(path);
    // The replacements are indexed by row, so replacements[r] goes with row r.
    const QStringList replacements = {u"你好"_qs, u"开门"_qs, u"钻石剑"_qs, u"返回游戏"_qs};
    FormHarness h;
    h.openByDialog(path);
    // These are the positions before any replacement, and a full undo must give them back.
    const QStringList positions = h.classColumn(4);
    auto *edit = h.find<QLineEdit>("Edit_change");
    for (int r : replacedRows) {
        h.clickClassRow(r);
        edit->setText(replacements[r]);
        QTest::mouseClick(h.find("Button_change"), Qt::LeftButton);
    }
    if (selectSomething)
        h.clickClassRow(0);
    else
        h.find<ClassListView>("ListView_class")->clearSelection();

    h.port.answers = {answer};
    h.find<QAction>("c1")->trigger();

    QCOMPARE(h.port.questions,
             asked ? QStringList{QStringLiteral("确定撤销本class文件的全部汉化操作？")} : QStringList());
    QCOMPARE(h.statusText(), status);
    // The rows are undone only when the question was asked and answered Yes.
    const bool undone = asked && answer == Answer::Yes;
    for (int r = 0; r < h.classRows(); ++r) {
        const bool keeps = replacedRows.contains(r) && !undone;
        QCOMPARE(h.classCell(r, 2), keeps ? replacements[r] : QString());
    }
    if (undone) {
        QCOMPARE(h.form.session().ClassHexText.bytes(), original);
        QCOMPARE(h.classColumn(4), positions);
        if (!replacedRows.isEmpty()) {
            // The last restored row is left selected, and Edit_change holds its text.
            QCOMPARE(h.selectedClassRow(), replacedRows.last());
            QCOMPARE(edit->text(), h.classCell(replacedRows.last(), 1));
        }
    }
}

void TestWindowClass::replacedOnlyView()
{
    const QString path = writeClass(dir_, QStringLiteral("Filter.class"), kStrings);
    FormHarness h;
    h.openByDialog(path);
    auto *edit = h.find<QLineEdit>("Edit_change");
    for (int r : {1, 3}) {
        h.clickClassRow(r);
        edit->setText(QStringLiteral("译文%1").arg(r));
        QTest::mouseClick(h.find("Button_change"), Qt::LeftButton);
    }
    auto *box = h.find<QCheckBox>("CheckBox1");
    // The click lands 4 pixels in from the left and halfway down, on the box's indicator.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
    QVERIFY(box->isChecked());
    // Rows keep the numbers of their entries.
    QCOMPARE(h.classColumn(0), (QStringList{u"2"_qs, u"4"_qs}));

    // In this view a row stands for the entry it shows: undoing the first row undoes entry 2, and
    // the row stays on show until the view changes.
    const qint64 lastPosition = h.form.session().StringEntries[3].Position;
    h.clickClassRow(0);
    h.find<QAction>("N4")->trigger();
    QCOMPARE(h.statusText(), QStringLiteral("该行已还原为【Open the door】"));
    QCOMPARE(h.classColumn(0), (QStringList{u"2"_qs, u"4"_qs}));
    QCOMPARE(h.classCell(0, 2), QString());
    QVERIFY(h.form.session().StringEntries[3].Position != lastPosition);
    QCOMPARE(h.classCell(1, 4), QString::number(h.form.session().StringEntries[3].Position));

    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
    QVERIFY(!box->isChecked());
    QCOMPARE(h.classRows(), 4);
    // Back in the full view, only entry 4 keeps its replacement.
    QCOMPARE(h.classColumn(2), (QStringList{QString(), QString(), QString(), u"译文3"_qs}));
}

void TestWindowClass::replacedOnlyWithNothingReplaced()
{
    const QString path = writeClass(dir_, QStringLiteral("Nothing.class"), kStrings);
    FormHarness h;
    h.openByDialog(path);
    // A replacement that was undone leaves the box enabled with nothing to show.
    h.clickClassRow(0);
    h.find<QLineEdit>("Edit_change")->setText(QStringLiteral("你好"));
    QTest::mouseClick(h.find("Button_change"), Qt::LeftButton);
    h.find<QAction>("N4")->trigger();

    auto *box = h.find<QCheckBox>("CheckBox1");
    QVERIFY(box->isEnabled());
    // setChecked still emits the box's toggle signals, so the check runs. With nothing to show it
    // reports that and unticks the box again.
    box->setChecked(true);
    QCOMPARE(h.statusText(), QStringLiteral("没有替换过的项目"));
    QVERIFY(!box->isChecked());
    QCOMPARE(h.classRows(), 4);
}

void TestWindowClass::search_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<QStringList>("clicks"); // per click: the row found, or the status shown

    // Without case sensitivity, rows 0, 1 and 3 contain apple. After the last hit the message
    // appears, and the next click starts again from row 0.
    QTest::newRow("walks the hits, then starts over")
        << u"apple"_qs << false << QStringList{u"0"_qs, u"1"_qs, u"3"_qs, u"已经搜索到最后一行"_qs, u"0"_qs};
    // Only row 1 contains apple in lower case.
    QTest::newRow("case-sensitive") << u"apple"_qs << true
                                    << QStringList{u"1"_qs, u"已经搜索到最后一行"_qs, u"1"_qs};
    // The non-ASCII keyword finds nothing on any click.
    QTest::newRow("only A-Z fold") << u"É"_qs << false << QStringList{u"未找到关键词"_qs, u"未找到关键词"_qs};
    QTest::newRow("no hit") << u"cherry"_qs << false << QStringList{u"未找到关键词"_qs};
    QTest::newRow("empty keyword") << QString() << false << QStringList{u"请输入关键词"_qs};
}

void TestWindowClass::search()
{
    QFETCH(QString, keyword);
    QFETCH(bool, caseSensitive);
    QFETCH(QStringList, clicks);

    const QList<QByteArray> strings = {"Apple pie", "an apple tart", "Banana \xC3\xA9", "APPLE"};
    const QString path = writeClass(dir_, QStringLiteral("Search.class"), strings);
    FormHarness h;
    h.openByDialog(path);
    h.find<QLineEdit>("Edit_search")->setText(keyword);
    if (caseSensitive) {
        auto *box = h.find<QCheckBox>("CheckBox2");
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
        QVERIFY(box->isChecked());
    }
    for (const QString &expected : clicks) {
        // The status is cleared before each click, so an empty status shows that this click set
        // none.
        h.form.setStatus(QString());
        QTest::mouseClick(h.find("Button_search"), Qt::LeftButton);
        bool isRow = false;
        // An expected entry that reads as a number is a row, and any other entry is a status
        // message.
        const int row = expected.toInt(&isRow);
        if (isRow) {
            QCOMPARE(h.selectedClassRow(), row);
            QCOMPARE(h.find<QLineEdit>("Edit_change")->text(), QString::fromUtf8(strings[row]));
            // A found row also moves the focus to the list.
            QVERIFY(h.find("ListView_class")->hasFocus());
            QVERIFY(h.statusText().isEmpty());
        } else {
            QCOMPARE(h.statusText(), expected);
        }
    }
}

QTEST_MAIN(TestWindowClass)
#include "tst_window_class.moc"
