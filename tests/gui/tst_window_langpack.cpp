// The language-pack commands driven through the window's own controls: import by the dialog, choosing
// a section in the list, matching on class open, clearing, applying one row (menu and double click)
// and all rows, the apply preconditions, and saving a pack through a scripted and through the real
// save dialog.

#include "BadFiles.h"
#include "ClickLabel.h"
#include "FormHarness.h"
#include "langpack/IniFile.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>

using namespace orvane;
using namespace orvane::test;

namespace
{

// The status every refused language-text command must show. The preconditions test compares it
// exactly after triggering either menu action when its conditions are not met.
const QString kRefused =
    QStringLiteral("Class或语言包文件未打开 或 语言文本与Class文件未匹配 或 汉化文本内容为空");
// Label4's colour when the loaded class matches the shown section. compareLabel4 compares colours
// exactly, so any other shade fails.
const QColor kGreen(0x00, 0x80, 0x00);
// Label4's colour when the loaded class does not match the shown section.
const QColor kRed(0xFF, 0x00, 0x00);

// A pack with a section that is never listed, another class's section and the section of X.class.
const QByteArray kPack = "[General]\nVersion=1\n"
                         "[Other.class]\nHello=你好\n"
                         "[X.class]\nStart=开始\nQuit=退出\n";

// The window with the pack's lists at hand.
struct PackWindow : FormHarness {
    // Holds every class and pack a test writes through put. Its paths also feed the scripted open
    // and save choices. QTemporaryDir removes the folder and its files when the window object goes
    // away.
    QTemporaryDir dir;

    // Each accessor looks the widget up by object name on every call, so it never holds a pointer
    // of its own.
    QTableWidget *sectionList() { return find<QTableWidget>("ListView_inilist"); }
    QTableView *textList() { return find<QTableView>("ListView_text"); }
    QTableWidget *modList() { return find<QTableWidget>("ListView_mod"); }
    // Label4 is the label that reports whether the loaded class matches the shown section, in both
    // text and colour.
    QLabel *matchLabel() { return find<QLabel>("Label4"); }
    QLineEdit *editChange() { return find<QLineEdit>("Edit_change"); }
    QString logText() { return find<QPlainTextEdit>("Memo1")->toPlainText(); }

    // Returns the column-0 text of each row of ListView_inilist, in list order. It returns an
    // empty list when no section is listed, which the clear and failed-import checks compare
    // against.
    QStringList sections()
    {
        QStringList out;
        for (int r = 0; r < sectionList()->rowCount(); ++r)
            out.append(sectionList()->item(r, 0)->text());
        return out;
    }
    // Reads through the view's model, so it returns what the model holds, not what is painted. The
    // tests treat column 0 as the applied marker ("－", "√", "×" or a count), 1 as the original and
    // 2 as the translation.
    QStringList textColumn(int column)
    {
        QStringList out;
        const QAbstractItemModel *model = textList()->model();
        for (int r = 0; r < model->rowCount(); ++r)
            out.append(model->index(r, column).data().toString());
        return out;
    }
    // selectedRows() reports only rows whose every column is selected. A view with nothing, or
    // only part of a row, selected therefore gives -1.
    static int selectedRow(const QAbstractItemView *view)
    {
        const auto rows = view->selectionModel()->selectedRows();
        return rows.isEmpty() ? -1 : rows.first().row();
    }
    int selectedSection() { return selectedRow(sectionList()); }
    int selectedText() { return selectedRow(textList()); }

    // Writes the bytes under dir and returns the full path, so a test can write a file and open it
    // in one expression.
    QString put(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        writeFile(path, bytes);
        return path;
    }
    // Builds the class bytes from the texts and opens the file through the harness's scripted open
    // dialog, as the open button would.
    void openClass(const QString &name, const QStringList &texts)
    {
        openByDialog(put(name, makeClassBytes(utf8(texts))));
    }
    // Queues the path as the answer to the next open-file choice, then clicks the import button.
    // An empty path is how importKeepsWhatIsShown_data stands for a cancelled dialog.
    void importPack(const QString &path)
    {
        port.openChoices.append(path);
        QTest::mouseClick(find("Button_openini"), Qt::LeftButton);
    }

    // Uses the row's last-column cell and scrolls to it first, so the returned centre lies inside
    // the viewport even for rows that start out of view.
    static QPoint rowPoint(QAbstractItemView *view, int row)
    {
        const QModelIndex index = view->model()->index(row, view->model()->columnCount() - 1);
        view->scrollTo(index);
        return view->visualRect(index).center();
    }
    // Clicks the centre of the row's last cell on the viewport, where item views take their mouse
    // events.
    void clickRow(QAbstractItemView *view, int row)
    {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rowPoint(view, row));
    }
    // A plain click comes before the double click at the same point, so the row is selected first,
    // as by the first click of a real double click.
    void doubleClickRow(QAbstractItemView *view, int row)
    {
        const QPoint at = rowPoint(view, row);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    }
    // Selects a row of ListView_text with the right button and picks an item of its context menu.
    void chooseTextMenuItem(int row, const char *item)
    {
        QWidget *viewport = textList()->viewport();
        const QPoint at = rowPoint(textList(), row);
        // The right-button press and release select the row the menu will act on, before the menu
        // is raised.
        QTest::mousePress(viewport, Qt::RightButton, {}, at);
        QTest::mouseRelease(viewport, Qt::RightButton, {}, at);
        // The context menu event is sent directly at the same point, with its global position
        // mapped from the viewport.
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
        QCoreApplication::sendEvent(viewport, &menuEvent);
        auto *menu = find<QMenu>("PopupMenu1");
        // The check needs the menu still open after sendEvent returns, so the menu must be shown
        // without blocking the event.
        QVERIFY(menu->isVisible());
        QAction *action = find<QAction>(item);
        // Clicks the centre of the chosen action's rectangle inside PopupMenu1. The item is named
        // by its action's object name, such as "N1" or "N2".
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        QVERIFY(!menu->isVisible());
    }
    // Types a replacement for a row of ListView_class and presses "替换".
    void replaceByHand(int classRow, const QString &text)
    {
        // Selecting the class row first makes the replace button act on that row.
        clickClassRow(classRow);
        editChange()->setText(text);
        QTest::mouseClick(find("Button_change"), Qt::LeftButton);
    }
};

// Checks text and colour together, so a label with the right word but the wrong colour still
// fails.
void compareLabel4(QLabel *label, bool matched)
{
    QCOMPARE(label->text(), matched ? QStringLiteral("已匹配") : QStringLiteral("未匹配"));
    QCOMPARE(LabelColor(label), matched ? kGreen : kRed);
}

} // namespace

// Each slot with a _data twin runs once per row of it. Every slot builds its own window, so no
// state carries from one row to the next.
class TestWindowLangpack : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void import_data();
    void import();
    void importKeepsWhatIsShown_data();
    void importKeepsWhatIsShown();
    void importOfAPackThatCannotBeRead_data();
    void importOfAPackThatCannotBeRead();
    void selectSection_data();
    void selectSection();
    void openClassAfterImport_data();
    void openClassAfterImport();
    void clear_data();
    void clear();
    void applyRow_data();
    void applyRow();
    void doubleClickOutsideRows();
    void applyAll_data();
    void applyAll();
    void preconditions_data();
    void preconditions();
    void savePack_data();
    void savePack();
    void saveDialog_data();
    void saveDialog();
};

// Imports a pack with or without a class open and checks every list, label, status and button the
// import touches.
void TestWindowLangpack::import_data()
{
    QTest::addColumn<QByteArray>("pack");
    // An empty name skips the open, which tests the import with no class loaded.
    QTest::addColumn<QString>("loaded"); // class open before the import; empty for none
    QTest::addColumn<QStringList>("sections");
    QTest::addColumn<int>("shown"); // row of ListView_inilist on show
    QTest::addColumn<QStringList>("originals");
    QTest::addColumn<QStringList>("translations");
    QTest::addColumn<bool>("matched");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("log");

    QTest::newRow("the class's section after another")
        << kPack << u"X.class"_qs << QStringList{u"Other.class"_qs, u"X.class"_qs} << 1
        << QStringList{u"Start"_qs, u"Quit"_qs} << QStringList{u"开始"_qs, u"退出"_qs} << true
        << u"打开【pack.ini】语言包成功，自动选择【X.class】语言文本"_qs << QString();
    QTest::newRow("no class loaded shows the first")
        << kPack << QString() << QStringList{u"Other.class"_qs, u"X.class"_qs} << 0
        << QStringList{u"Hello"_qs} << QStringList{u"你好"_qs} << false << u"打开【pack.ini】语言包成功"_qs
        << QString();
    // Section names are compared with their letter case: X.CLASS does not match X.class. The first
    // section is shown and Label4 stays unmatched, and an empty value gives an empty translation.
    QTest::newRow("letter case differs")
        << QByteArray("[X.CLASS]\nStart=开始\nEmpty=\n[Y.class]\nHello=你好\n") << u"X.class"_qs
        << QStringList{u"X.CLASS"_qs, u"Y.class"_qs} << 0 << QStringList{u"Start"_qs, u"Empty"_qs}
        << QStringList{u"开始"_qs, QString()} << false << u"打开【pack.ini】语言包成功"_qs << QString();
    // One line saved as GBK makes the whole pack read as GB18030: its other texts come out garbled.
    const auto garbled = [](const QString &text) {
        QStringDecoder decoder("GB18030");
        return QString(decoder.decode(text.toUtf8()));
    };
    // kPack has seven newline-ended lines, so the appended GBK line is the pack's eighth, the
    // number the expected log names. That line itself reads correctly under GB18030, unlike the
    // UTF-8 lines before it.
    QTest::newRow("a UTF-8 pack with one GBK line")
        << kPack + gb18030(QStringLiteral("Load=载入\n")) << u"X.class"_qs
        << QStringList{u"Other.class"_qs, u"X.class"_qs} << 1
        << QStringList{u"Start"_qs, u"Quit"_qs, u"Load"_qs}
        << QStringList{garbled(u"开始"_qs), garbled(u"退出"_qs), u"载入"_qs} << true
        << u"语言包【pack.ini】已按GB18030编码读取"_qs
        << u"语言包【pack.ini】不是有效的UTF-8：第8行不是UTF-8编码，整个文件已按GB18030读取，请检查该文件的编码"_qs;
}

void TestWindowLangpack::import()
{
    QFETCH(QByteArray, pack);
    QFETCH(QString, loaded);
    QFETCH(QStringList, sections);
    QFETCH(int, shown);
    QFETCH(QStringList, originals);
    QFETCH(QStringList, translations);
    QFETCH(bool, matched);
    QFETCH(QString, status);
    QFETCH(QString, log);

    PackWindow w;
    if (!loaded.isEmpty())
        w.openClass(loaded, {u"Start"_qs, u"Hello"_qs});
    // A mod row and a log line are placed before the import. Afterwards the mod list is empty and
    // the log holds only what the import wrote, which is nothing for every row but the GBK one.
    w.modList()->setRowCount(1);
    w.modList()->setItem(0, 0, new QTableWidgetItem(u"Left.class"_qs));
    w.form.appendLog(u"an earlier line"_qs);

    // Everything the import posts comes after this count, so the slice below holds the import's
    // statuses alone.
    const qsizetype statusesBefore = w.port.statuses.size();
    w.importPack(w.put(u"pack.ini"_qs, pack));

    // The open filter is passed as description and pattern joined by "|", not in QFileDialog's own
    // format.
    QCOMPARE(w.port.openFilters.last(), QStringLiteral("语言包文件(*.ini *.json)|*.ini;*.json"));
    QCOMPARE(w.sections(), sections);
    QCOMPARE(w.selectedSection(), shown);
    // Right after an import no row has been applied, so every marker is "－", one per original.
    QCOMPARE(w.textColumn(0), QStringList(originals.size(), u"－"_qs));
    QCOMPARE(w.textColumn(1), originals);
    QCOMPARE(w.textColumn(2), translations);
    compareLabel4(w.matchLabel(), matched);
    // The section is chosen once: the selection the pack makes in the list does not choose it again.
    QCOMPARE(w.port.statuses.mid(statusesBefore),
             (QStringList{u"【"_qs + sections[shown] + u"】语言文本已选择"_qs, status}));
    QCOMPARE(w.statusText(), status);
    // Both buttons are enabled by the import even though the window may have had them off before.
    QVERIFY(w.find("Button_clearini")->isEnabled());
    QVERIFY(w.find("Button_openmod")->isEnabled());
    QCOMPARE(w.modList()->rowCount(), 0);
    QCOMPARE(w.logText(), log);
    // The section is selected, but no language-text row is, so the row commands refuse until one
    // is chosen.
    QCOMPARE(w.selectedText(), -1);
}

void TestWindowLangpack::importKeepsWhatIsShown_data()
{
    // An empty choice stands for a cancelled dialog. A non-empty choice with null content names a
    // file that is never written.
    QTest::addColumn<QString>("choice");     // file chosen for the second import; empty: cancelled
    QTest::addColumn<QByteArray>("content"); // null: the chosen file does not exist
    QTest::addColumn<QStringList>("sections");
    QTest::addColumn<bool>("buttonsEnabled");

    QTest::newRow("dialog cancelled")
        << QString() << QByteArray() << QStringList{u"Other.class"_qs, u"X.class"_qs} << false;
    QTest::newRow("no class section")
        << u"general.ini"_qs << QByteArray("[General]\nStart=开始\n") << QStringList() << true;
    QTest::newRow("missing file") << u"gone.ini"_qs << QByteArray() << QStringList() << true;
    QTest::newRow("binary file") << u"binary.ini"_qs << QByteArray("\x00\xFF\xFE\x01[X.class\x00]", 13)
                                 << QStringList() << true;
}

// After a good import, a second import that yields nothing leaves the text rows, Label4, the
// status and the log as they were.
void TestWindowLangpack::importKeepsWhatIsShown()
{
    QFETCH(QString, choice);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, sections);
    QFETCH(bool, buttonsEnabled);

    PackWindow w;
    w.openClass(u"X.class"_qs, {u"Start"_qs});
    w.importPack(w.put(u"pack.ini"_qs, kPack));
    w.form.appendLog(u"kept line"_qs);
    const QString status = w.statusText();

    QString path;
    // For a missing file the path is set but nothing is written, so the import is pointed at a
    // path that does not exist.
    if (!choice.isEmpty()) {
        path = w.dir.filePath(choice);
        if (!content.isNull())
            writeFile(path, content);
    }
    // Turned off here, so that an import that finds nothing shows it turns it on.
    w.find<QPushButton>("Button_clearini")->setEnabled(false);
    w.importPack(path);

    // Only a cancelled dialog keeps the listed sections. A pick that yields no class section
    // empties the section list while the text rows stay.
    QCOMPARE(w.sections(), sections);
    QCOMPARE(w.textColumn(1), (QStringList{u"Start"_qs, u"Quit"_qs}));
    compareLabel4(w.matchLabel(), true);
    QCOMPARE(w.statusText(), status);
    QCOMPARE(w.logText(), u"kept line"_qs);
    QCOMPARE(w.find("Button_clearini")->isEnabled(), buttonsEnabled);
    // The mod commands work with a pack and without one.
    QVERIFY(w.find("Button_openmod")->isEnabled());
    QVERIFY(w.find("Button_openjar")->isEnabled());
    // None of these cases shows an error box, unlike a pack that cannot be read at all.
    QVERIFY(w.port.errors.isEmpty());
}

void TestWindowLangpack::importOfAPackThatCannotBeRead_data()
{
    QTest::addColumn<BadFile>("kind");
    QTest::newRow("a folder") << BadFile::Folder;
    QTest::newRow("bigger than a pack can be") << BadFile::TooBig;
    QTest::newRow("unreadable") << BadFile::Unreadable;
}

// The error box names the pack and the reason; the lists, the label and the buttons stay as they were.
void TestWindowLangpack::importOfAPackThatCannotBeRead()
{
    QFETCH(BadFile, kind);

    PackWindow w;
    w.openClass(u"X.class"_qs, {u"Start"_qs});
    w.importPack(w.put(u"pack.ini"_qs, kPack));
    w.form.appendLog(u"kept line"_qs);
    const QString status = w.statusText();
    const QString bad = w.dir.filePath(u"bad.ini"_qs);
    // The size passed is one byte over MaxIniFileSize. A non-empty return means the case cannot be
    // built here, such as an unreadable file on a system that ignores permissions, and the row is
    // skipped.
    const QString cannot = makeBadFile(kind, bad, kPack, MaxIniFileSize + 1);
    if (!cannot.isEmpty())
        QSKIP(qPrintable(cannot));
    // Both buttons are turned off first, so the checks below show that a failed read does not turn
    // them back on.
    w.find<QPushButton>("Button_clearini")->setEnabled(false);
    w.find<QPushButton>("Button_openmod")->setEnabled(false);

    w.importPack(bad);

    QCOMPARE(w.port.errors.size(), 1);
    // Only the start of the message is fixed: the path in native separators inside the brackets,
    // then the reason, which varies with the kind of failure.
    QVERIFY2(
        w.port.errors.first().startsWith(u"无法读取语言包【"_qs + QDir::toNativeSeparators(bad) + u"】："_qs),
        qPrintable(w.port.errors.first()));
    QCOMPARE(w.sections(), (QStringList{u"Other.class"_qs, u"X.class"_qs}));
    QCOMPARE(w.selectedSection(), 1);
    QCOMPARE(w.textColumn(1), (QStringList{u"Start"_qs, u"Quit"_qs}));
    compareLabel4(w.matchLabel(), true);
    QCOMPARE(w.statusText(), status);
    QCOMPARE(w.logText(), u"kept line"_qs);
    QVERIFY(!w.find("Button_clearini")->isEnabled());
    QVERIFY(!w.find("Button_openmod")->isEnabled());
}

void TestWindowLangpack::selectSection_data()
{
    QTest::addColumn<int>("row");
    // With two sections listed, Up from row 1 reaches row 0 and Down from row 0 reaches row 1, so
    // one key press selects the target.
    QTest::addColumn<bool>("byKey"); // the arrow key instead of a click
    QTest::addColumn<QStringList>("originals");
    QTest::addColumn<bool>("matched");

    QTest::newRow("another class's section, clicked") << 0 << false << QStringList{u"Hello"_qs} << false;
    QTest::newRow("another class's section, arrow key") << 0 << true << QStringList{u"Hello"_qs} << false;
    QTest::newRow("the class's own section, clicked")
        << 1 << false << QStringList{u"Start"_qs, u"Quit"_qs} << true;
    QTest::newRow("the class's own section, arrow key")
        << 1 << true << QStringList{u"Start"_qs, u"Quit"_qs} << true;
}

void TestWindowLangpack::selectSection()
{
    QFETCH(int, row);
    QFETCH(bool, byKey);
    QFETCH(QStringList, originals);
    QFETCH(bool, matched);

    PackWindow w;
    w.openClass(u"X.class"_qs, {u"Start"_qs});
    w.importPack(w.put(u"pack.ini"_qs, kPack));
    // Start from the other row than the one to select.
    w.clickRow(w.sectionList(), 1 - row);
    QCOMPARE(w.selectedSection(), 1 - row);

    // Statuses are counted from here, so only the selection under test is seen.
    const qsizetype statusesBefore = w.port.statuses.size();
    if (byKey) {
        w.sectionList()->setFocus();
        QTest::keyClick(w.sectionList(), row == 0 ? Qt::Key_Up : Qt::Key_Down);
    } else {
        w.clickRow(w.sectionList(), row);
    }
    QCOMPARE(w.selectedSection(), row);
    QCOMPARE(w.textColumn(1), originals);
    compareLabel4(w.matchLabel(), matched);
    const QString status = u"【"_qs + w.sections()[row] + u"】语言文本已选择"_qs;
    QCOMPARE(w.port.statuses.mid(statusesBefore), QStringList{status});

    // Clicking the selected row again chooses nothing anew.
    w.clickRow(w.sectionList(), row);
    QCOMPARE(w.port.statuses.mid(statusesBefore), QStringList{status});
}

// Opens a second class after an import and checks which section the open picks and what it resets.
void TestWindowLangpack::openClassAfterImport_data()
{
    QTest::addColumn<QString>("opened");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QStringList>("originals");
    QTest::addColumn<bool>("matched");
    // When the pack covers the class, the open posts its own status and then one that adds the
    // section choice; otherwise only the first.
    QTest::addColumn<QStringList>("statuses"); // from the open on

    QTest::newRow("the pack covers the class")
        << u"Other.class"_qs << 0 << QStringList{u"Hello"_qs} << true
        << QStringList{u"打开【Other.class】文件成功！"_qs,
                       u"打开【Other.class】文件成功！【Other.class】语言文本已选择"_qs};
    // The rows of X.class stay on show, but they no longer belong to the loaded class.
    QTest::newRow("the pack does not cover it") << u"Z.class"_qs << 1 << QStringList{u"Start"_qs, u"Quit"_qs}
                                                << false << QStringList{u"打开【Z.class】文件成功！"_qs};
}

void TestWindowLangpack::openClassAfterImport()
{
    QFETCH(QString, opened);
    QFETCH(int, shown);
    QFETCH(QStringList, originals);
    QFETCH(bool, matched);
    QFETCH(QStringList, statuses);

    PackWindow w;
    w.openClass(u"X.class"_qs, {u"Start"_qs, u"Quit"_qs});
    w.importPack(w.put(u"pack.ini"_qs, kPack));
    compareLabel4(w.matchLabel(), true);
    // A hand replacement enables Button_saveini and fills Edit_change. The checks after the second
    // open show the open undoing both.
    w.replaceByHand(0, u"开始"_qs);

    const qsizetype statusesBefore = w.port.statuses.size();
    w.openClass(opened, {u"Hello"_qs, u"Start"_qs});
    QCOMPARE(w.port.statuses.mid(statusesBefore), statuses);
    QCOMPARE(w.selectedSection(), shown);
    QCOMPARE(w.textColumn(1), originals);
    compareLabel4(w.matchLabel(), matched);
    // The open's own steps are done as well.
    QVERIFY(w.editChange()->text().isEmpty());
    QVERIFY(!w.find("Button_saveini")->isEnabled());
    QVERIFY(w.find("Button_change")->isEnabled());
}

void TestWindowLangpack::clear_data()
{
    QTest::addColumn<QByteArray>("pack");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("emptied");

    // A pack with only [General] lists no section, so clearing asks nothing and removes nothing.
    QTest::newRow("no sections listed") << QByteArray("[General]\nA=B\n") << Answer::Yes << false << false;
    QTest::newRow("no keeps everything") << kPack << Answer::No << true << false;
    QTest::newRow("yes empties the lists") << kPack << Answer::Yes << true << true;
}

void TestWindowLangpack::clear()
{
    QFETCH(QByteArray, pack);
    QFETCH(Answer, answer);
    QFETCH(bool, asked);
    QFETCH(bool, emptied);

    PackWindow w;
    w.openClass(u"X.class"_qs, {u"Start"_qs});
    w.importPack(w.put(u"pack.ini"_qs, pack));
    const QStringList sections = w.sections();
    const QStringList originals = w.textColumn(1);
    // The matched state is read from the pack object before clearing, because clearing must leave
    // Label4 as it was.
    const bool matched = w.form.languagePack().LanguageTextMatched;
    w.modList()->setRowCount(1);
    w.form.appendLog(u"kept line"_qs);
    const QString status = w.statusText();

    // The scripted answer is used only if the clear asks. The questions list shows whether it did.
    w.port.answers = {answer};
    QTest::mouseClick(w.find("Button_clearini"), Qt::LeftButton);

    QCOMPARE(w.port.questions, asked ? QStringList{u"列表里有内容，是否清空？"_qs} : QStringList());
    QCOMPARE(w.sections(), emptied ? QStringList() : sections);
    QCOMPARE(w.textColumn(1), emptied ? QStringList() : originals);
    QCOMPARE(w.modList()->rowCount(), emptied ? 0 : 1);
    // The clear button turns off only when the lists were emptied.
    QCOMPARE(w.find("Button_clearini")->isEnabled(), !emptied);
    // The mod commands work with a pack and without one.
    QVERIFY(w.find("Button_openmod")->isEnabled());
    QVERIFY(w.find("Button_openjar")->isEnabled());
    QCOMPARE(w.statusText(), emptied ? u"语言包及语言文本列表已清空！"_qs : status);
    // The matched state and the log stay.
    compareLabel4(w.matchLabel(), matched);
    QVERIFY(w.logText().endsWith(u"kept line"_qs));
}

void TestWindowLangpack::applyRow_data()
{
    QTest::addColumn<bool>("doubleClick"); // else the menu item "汉化该行"
    QTest::addColumn<QStringList>("classTexts");
    QTest::addColumn<int>("textRow");
    QTest::addColumn<int>("classRow");
    QTest::addColumn<QString>("replacement");
    // Each leading or trailing space shows as "·", so a blank can be seen in the list and in
    // Edit_change.
    QTest::addColumn<QString>("shown");   // the replacement as the list and Edit_change show it
    QTest::addColumn<QString>("warning"); // how the replacement differs from the string; empty: it does not

    // In the plain rows the text rows of [X.class] are Start (0) and Quit (1), and they land on
    // class rows 1 and 2.
    const QStringList plain{u"Hello"_qs, u"Start"_qs, u"Quit"_qs};
    QTest::newRow("menu, same text") << false << plain << 0 << 1 << u"开始"_qs << u"开始"_qs << QString();
    QTest::newRow("double click, same text")
        << true << plain << 1 << 2 << u"退出"_qs << u"退出"_qs << QString();
    // The key Start matches the class string "  Start": the blanks around the string are not part
    // of the match, and they are put back around the translation.
    QTest::newRow("menu, leading blanks") << false << QStringList{u"Hello"_qs, u"  Start"_qs} << 0 << 1
                                          << u"  开始"_qs << u"··开始"_qs << QString();
    // The tabs the string ended with come back as one space.
    QTest::newRow("double click, blanks at both ends")
        << true << QStringList{u" Start\t\t"_qs, u"Quit"_qs} << 0 << 0 << u" 开始 "_qs << u"·开始·"_qs
        << u"首尾空白不一致：原文结尾有2个制表符，译文有1个空格"_qs;
}

// Applies one language-text row, by double click or by menu item N1, and checks the class entry,
// the list cell, Edit_change, the status, the buttons and the log.
void TestWindowLangpack::applyRow()
{
    QFETCH(bool, doubleClick);
    QFETCH(QStringList, classTexts);
    QFETCH(int, textRow);
    QFETCH(int, classRow);
    QFETCH(QString, replacement);
    QFETCH(QString, shown);
    QFETCH(QString, warning);

    PackWindow w;
    w.openClass(u"X.class"_qs, classTexts);
    w.importPack(w.put(u"pack.ini"_qs, kPack));
    if (doubleClick)
        w.doubleClickRow(w.textList(), textRow);
    else
        w.chooseTextMenuItem(textRow, "N1");

    // [X.class] has two rows; only the applied one is marked "√".
    QStringList markers(2, u"－"_qs);
    markers[textRow] = u"√"_qs;
    QCOMPARE(w.textColumn(0), markers);
    // The blanks reach the class; the list and Edit_change show them as marks.
    QCOMPARE(w.form.session().StringEntries[classRow].Replacement, replacement);
    const QModelIndex cell = w.classModel()->index(classRow, ClassListModel::ReplacementColumn);
    // A replacement whose blanks differ from its string is shown with a "⚠ " prefix, and the
    // difference goes in the tooltip. Otherwise the tooltip is empty.
    QCOMPARE(cell.data().toString(), (warning.isEmpty() ? QString() : u"⚠ "_qs) + shown);
    QCOMPARE(cell.data(Qt::ToolTipRole).toString(), warning);
    QCOMPARE(w.selectedClassRow(), classRow);
    QCOMPARE(w.editChange()->text(), shown);
    // The status quotes the class string and the replacement with their real blanks, not the
    // marks.
    QCOMPARE(w.statusText(), u"【"_qs + classTexts[classRow] + u"】 替换为 【"_qs + replacement + u"】"_qs);
    QVERIFY(w.form.session().DataModified);
    for (const char *name : {"Button_saveclass", "Button_saveini", "Button_savetxt", "CheckBox1"})
        QVERIFY2(w.find(name)->isEnabled(), name);
    // The log names the trimmed key, Start, not the string with its blanks.
    QCOMPARE(w.logText(),
             warning.isEmpty() ? QString() : u"【X.class】译文与原文不一致 Start："_qs + warning);
}

void TestWindowLangpack::doubleClickOutsideRows()
{
    PackWindow w;
    w.openClass(u"X.class"_qs, {u"Start"_qs});
    w.importPack(w.put(u"pack.ini"_qs, kPack));
    const QString status = w.statusText();
    auto *viewport = w.textList()->viewport();
    // A point 5 pixels above the viewport's bottom edge, below the rows of the text list.
    const QPoint below(viewport->width() / 2, viewport->height() - 5);

    // A row selected before: the first click of the double click, below the rows, takes it away.
    w.clickRow(w.textList(), 0);
    QCOMPARE(w.selectedText(), 0);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, below);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, below);
    QCOMPARE(w.selectedText(), -1);
    QCOMPARE(w.statusText(), status);
    QCOMPARE(w.textColumn(0), QStringList(2, u"－"_qs));
    // Nothing was applied, so the class stays unmodified and every marker stays "－".
    QVERIFY(!w.form.session().DataModified);
}

void TestWindowLangpack::applyAll_data()
{
    QTest::addColumn<QStringList>("classTexts");
    QTest::addColumn<QByteArray>("section"); // key lines of [X.class]
    // With a row replaced by hand and CheckBox1 ticked, the class list shows only replaced rows,
    // so shown row numbers no longer equal string numbers.
    QTest::addColumn<int>("handReplaced");   // class row replaced by hand and CheckBox1 ticked; -1: none
    QTest::addColumn<QStringList>("markers");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QStringList>("replacements"); // column "替换文本" of the rows shown
    QTest::addColumn<int>("classRow");             // selected shown row of ListView_class
    QTest::addColumn<QString>("edit");
    QTest::addColumn<int>("textRow"); // selected row of ListView_text
    QTest::addColumn<QString>("status");

    // The last replacement (row 2, leading blanks) comes after the last exact one (row 1). Its blanks
    // show as marks in the list and in Edit_change.
    QTest::newRow("every outcome") << QStringList{u"Start"_qs, u"Dup"_qs, u"  Options"_qs, u"Quit"_qs,
                                                  u"Dup"_qs}
                                   << QByteArray(
                                          "Start=开始\nQuit=退出\nOptions=选项\nDup=重复\nMissing=缺失\n")
                                   << -1 << QStringList{u"√"_qs, u"√"_qs, u"√"_qs, u"2"_qs, u"×"_qs}
                                   << QStringList{u"【X.class】有2处 Dup"_qs, u"【X.class】未找到 Missing"_qs}
                                   << QStringList{u"开始"_qs, QString(), u"··选项"_qs, u"退出"_qs, QString()}
                                   << 2 << u"··选项"_qs << 1 << u"【  Options】 替换为 【  选项】"_qs;
    // A row without a translation empties its string; the list marks the emptied string, and
    // Edit_change holds its replacement, the empty text.
    QTest::newRow("last translation empty")
        << QStringList{u"Start"_qs, u"Quit"_qs} << QByteArray("Start=开始\nQuit=\n") << -1
        << QStringList{u"√"_qs, u"√"_qs} << QStringList() << QStringList{u"开始"_qs, u"（空）"_qs} << 1
        << QString() << 1 << u"【Quit】 替换为 【】"_qs;
    // Quit, replaced by hand, is the only shown row, so applying all cannot find Start: it gets
    // "×" and a log line. Quit's 离开 is overwritten by 退出 in shown row 0.
    QTest::newRow("replaced-only view")
        << QStringList{u"Start"_qs, u"Menu"_qs, u"Quit"_qs} << QByteArray("Start=开始\nQuit=退出\n") << 2
        << QStringList{u"×"_qs, u"√"_qs} << QStringList{u"【X.class】未找到 Start"_qs}
        << QStringList{u"退出"_qs} << 0 << u"退出"_qs << 1 << u"【Quit】 替换为 【退出】"_qs;
}

// Applies every language-text row by menu item N2 and checks that each changed cell was announced
// and that emptied strings are marked.
void TestWindowLangpack::applyAll()
{
    QFETCH(QStringList, classTexts);
    QFETCH(QByteArray, section);
    QFETCH(int, handReplaced);
    QFETCH(QStringList, markers);
    QFETCH(QStringList, log);
    QFETCH(QStringList, replacements);
    QFETCH(int, classRow);
    QFETCH(QString, edit);
    QFETCH(int, textRow);
    QFETCH(QString, status);

    PackWindow w;
    w.openClass(u"X.class"_qs, classTexts);
    w.importPack(w.put(u"pack.ini"_qs, "[Other.class]\nHello=你好\n[X.class]\n" + section));
    if (handReplaced >= 0) {
        w.replaceByHand(handReplaced, u"离开"_qs);
        QTest::mouseClick(w.find("CheckBox1"), Qt::LeftButton);
        // Only the hand-replaced row is left on show once the box is ticked.
        QCOMPARE(w.classRows(), 1);
    }
    QAbstractItemModel *model = w.classModel();
    // Flattens the cells from ReplacementColumn to PositionColumn row by row, so with c columns
    // per row, entry k is row k / c. Were there three columns, k = 7 would be row 2, one column
    // after ReplacementColumn.
    const auto changingCells = [&] {
        QStringList cells;
        for (int r = 0; r < model->rowCount(); ++r) {
            for (int c = ClassListModel::ReplacementColumn; c <= ClassListModel::PositionColumn; ++c)
                cells.append(model->index(r, c).data().toString());
        }
        return cells;
    };
    const QStringList cellsBefore = changingCells();
    // The spy starts after the first snapshot and before the action, so it records only the
    // batch's signals.
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    w.chooseTextMenuItem(0, "N2");

    // Every cell the batch changed was announced to the list, so that no view shows a stale one.
    const QStringList cellsAfter = changingCells();
    const int columns = ClassListModel::PositionColumn - ClassListModel::ReplacementColumn + 1;
    for (int k = 0; k < cellsAfter.size(); ++k) {
        if (cellsAfter[k] == cellsBefore[k])
            continue;
        const int r = k / columns;
        const int c = ClassListModel::ReplacementColumn + k % columns;
        // A cell counts as announced if any dataChanged range holds it, top-left to bottom-right,
        // inclusive at both ends.
        const bool announced = std::any_of(changed.begin(), changed.end(), [&](const QList<QVariant> &args) {
            const auto from = args[0].value<QModelIndex>();
            const auto to = args[1].value<QModelIndex>();
            return from.row() <= r && r <= to.row() && from.column() <= c && c <= to.column();
        });
        QVERIFY2(announced, qPrintable(u"row %1, column %2"_qs.arg(r).arg(c)));
    }
    // An emptied string's cell is grey; only the display says （空）, the cell's value stays empty.
    for (int r = 0; r < model->rowCount(); ++r) {
        // EntryOfRow maps a shown row to its string entry. This matters in the replaced-only view,
        // where shown row 0 is not entry 0.
        const StringEntry &e = w.form.session().StringEntries[w.form.session().EntryOfRow(r)];
        const QModelIndex cell = model->index(r, ClassListModel::ReplacementColumn);
        const bool emptied = e.Replaced && e.Replacement.isEmpty();
        const QVariant foreground = cell.data(Qt::ForegroundRole);
        // Only an emptied string gets a foreground. Every other cell returns an invalid variant,
        // not a default colour.
        QCOMPARE(foreground.isValid(), emptied);
        if (emptied) {
            QCOMPARE(foreground.value<QBrush>().color(), QColor(Qt::gray));
            QCOMPARE(cell.data(Qt::EditRole).toString(), QString());
        }
    }

    QCOMPARE(w.textColumn(0), markers);
    QCOMPARE(w.logText(), log.join(u'\n'));
    QCOMPARE(w.classColumn(ClassListModel::ReplacementColumn), replacements);
    QCOMPARE(w.selectedClassRow(), classRow);
    QCOMPARE(w.editChange()->text(), edit);
    QCOMPARE(w.selectedText(), textRow);
    // Focus ends on the text list, the view the command was chosen from.
    QCOMPARE(w.form.focusWidget(), w.textList());
    QCOMPARE(w.statusText(), status);
    QVERIFY(w.form.session().DataModified);
}

void TestWindowLangpack::preconditions_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QStringList>("classTexts"); // of X.class
    QTest::addColumn<int>("sectionRow");         // row of ListView_inilist to click; -1: as imported
    QTest::addColumn<int>("textRow");            // row of ListView_text to select; -1: none

    const QStringList texts{u"Start"_qs, u"Quit"_qs};
    // Each refusal case runs for both actions, N1 for one row and N2 for all rows.
    for (const char *item : {"N1", "N2"}) {
        const QString name = QString::fromLatin1(item);
        QTest::addRow("%s, no row selected", item) << name << texts << -1 << -1;
        // A class without any listed string.
        QTest::addRow("%s, no string rows", item) << name << QStringList{u"java/lang/Object"_qs} << -1 << 0;
        // Every other row has a translation.
        QTest::addRow("%s, empty translation", item) << name << texts << -1 << 1;
        // Selecting Other.class makes the shown section differ from the loaded class.
        QTest::addRow("%s, another class's section", item) << name << texts << 0 << 0;
    }
}

void TestWindowLangpack::preconditions()
{
    QFETCH(QString, item);
    QFETCH(QStringList, classTexts);
    QFETCH(int, sectionRow);
    QFETCH(int, textRow);

    PackWindow w;
    w.openClass(u"X.class"_qs, classTexts);
    // Both sections list Start and Quit, so whichever section is shown the text list has two rows.
    // In [X.class], Quit has an empty translation.
    w.importPack(w.put(u"pack.ini"_qs, "[Other.class]\nStart=开始\nQuit=退出\n"
                                       "[X.class]\nStart=开始\nQuit=\n"));
    if (sectionRow >= 0)
        w.clickRow(w.sectionList(), sectionRow);
    if (textRow >= 0)
        w.clickRow(w.textList(), textRow);
    // The class bytes are captured so the check can prove that a refused command writes nothing
    // into the class.
    const QByteArray before = w.form.session().ClassHexText.bytes();

    // Triggering the action directly, without the menu, tests the refusal inside the command
    // itself.
    w.find<QAction>(item.toLatin1().constData())->trigger();
    QCOMPARE(w.statusText(), kRefused);
    QCOMPARE(w.form.session().ClassHexText.bytes(), before);
    QVERIFY(!w.form.session().DataModified);
    // Two markers, one for each of the two rows every section has, and none applied.
    QCOMPARE(w.textColumn(0), QStringList(2, u"－"_qs));
    QVERIFY(w.logText().isEmpty());
}

// Saves a pack after one language-text and one hand replacement, through the scripted save choice.
void TestWindowLangpack::savePack_data()
{
    QTest::addColumn<QByteArray>("existing"); // null: no file yet
    QTest::addColumn<QString>("choice");      // as the dialog gives it
    QTest::addColumn<QString>("written");     // the file that holds the pack afterwards
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("pairs"); // key=value of [X.class] afterwards

    const QStringList fresh{u"Start=开始"_qs, u"Quit=退出"_qs};
    QTest::newRow("new pack") << QByteArray() << u"new.ini"_qs << u"new.ini"_qs << Answer::No << false
                              << u"语言包保存成功"_qs << fresh;
    // A name given without an extension is saved with ".ini" added.
    QTest::newRow("name without extension") << QByteArray() << u"named"_qs << u"named.ini"_qs << Answer::No
                                            << false << u"语言包保存成功"_qs << fresh;
    const QByteArray old("[Other.class]\nHello=你好\n[X.class]\nStart=旧\nKeep=留\n");
    // Saving into an existing pack updates Start, keeps Keep, appends Quit after the existing
    // keys, and leaves [Other.class] untouched.
    QTest::newRow("existing pack, yes")
        << old << u"old.ini"_qs << u"old.ini"_qs << Answer::Yes << true << u"语言包保存成功"_qs
        << QStringList{u"Start=开始"_qs, u"Keep=留"_qs, u"Quit=退出"_qs};
    // Declining the overwrite leaves the file as it was and reports the save as failed.
    QTest::newRow("existing pack, no") << old << u"old.ini"_qs << u"old.ini"_qs << Answer::No << true
                                       << u"保存语言包失败"_qs << QStringList{u"Start=旧"_qs, u"Keep=留"_qs};
}

void TestWindowLangpack::savePack()
{
    QFETCH(QByteArray, existing);
    QFETCH(QString, choice);
    QFETCH(QString, written);
    QFETCH(Answer, answer);
    QFETCH(bool, asked);
    QFETCH(QString, status);
    QFETCH(QStringList, pairs);

    PackWindow w;
    // The file is written before the class is opened, so the save dialog's choice already exists.
    if (!existing.isNull())
        w.put(choice, existing);
    w.openClass(u"X.class"_qs, {u"Start"_qs, u"Menu"_qs, u"Quit"_qs});
    // One string replaced by a language text, one by hand.
    w.importPack(w.put(u"pack.ini"_qs, kPack));
    // Text row 0 is Start, applied from the pack. Class row 2, Quit, is replaced by hand, and Menu
    // stays unreplaced, so only Start and Quit are saved.
    w.chooseTextMenuItem(0, "N1");
    w.replaceByHand(2, u"退出"_qs);

    w.port.answers = {answer};
    // The choice is given as the dialog would return it, before any extension is added.
    w.port.saveChoices = {w.dir.filePath(choice)};
    QTest::mouseClick(w.find("Button_saveini"), Qt::LeftButton);

    // Two filters, ini first, joined by "|" in description-and-pattern pairs.
    QCOMPARE(w.port.saveFilters, QStringList{u"语言包文件(*.ini)|*.ini|模块文件(*.json)|*.json"_qs});
    QCOMPARE(w.port.questions, asked ? QStringList{u"该文件已存在，是否覆盖？"_qs} : QStringList());
    QCOMPARE(w.statusText(), status);
    const IniFile pack = IniFile::read(w.dir.filePath(written)).value();
    QStringList found;
    // Keys are read in file order, so the expected pairs also check where a new key goes.
    for (const QString &key : pack.keys(u"X.class"_qs))
        found.append(key + u'=' + pack.value(u"X.class"_qs, key));
    QCOMPARE(found, pairs);
    if (!existing.isNull())
        QCOMPARE(pack.value(u"Other.class"_qs, u"Hello"_qs), u"你好"_qs);
    // Saving a pack changes nothing of the class or the buttons.
    QVERIFY(w.form.session().DataModified);
    QVERIFY(w.find("Button_saveini")->isEnabled());
    QVERIFY(w.port.errors.isEmpty());
}

// Saves through the window's real QFileDialog and message boxes instead of scripted answers.
void TestWindowLangpack::saveDialog_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("yes");
    // Compared exactly, so a box shown that was not expected fails the row.
    QTest::addColumn<QStringList>("questions"); // every box shown between the dialog and the end
    QTest::addColumn<QString>("status");

    QTest::newRow("new file") << false << true << QStringList() << u"语言包保存成功"_qs;
    QTest::newRow("existing file, yes")
        << true << true << QStringList{u"该文件已存在，是否覆盖？"_qs} << u"语言包保存成功"_qs;
    QTest::newRow("existing file, no")
        << true << false << QStringList{u"该文件已存在，是否覆盖？"_qs} << u"保存语言包失败"_qs;
}

void TestWindowLangpack::saveDialog()
{
    QFETCH(bool, exists);
    QFETCH(bool, yes);
    QFETCH(QStringList, questions);
    QFETCH(QString, status);

    // The window's own dialogs and boxes, answered as a user would.
    QTemporaryDir dir;
    const QString target = dir.filePath(u"chosen.ini"_qs);
    const QByteArray old("[X.class]\nStart=旧\n");
    if (exists)
        writeFile(target, old);
    writeFile(dir.filePath(u"X.class"_qs), makeClassBytes({"Start", "Quit"}));

    MainWindow form;
    form.setPartingBoxShown(false);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The class is opened through the session directly, which leaves only the save's dialogs to
    // answer.
    QCOMPARE(form.session().OpenClassFile(dir.filePath(u"X.class"_qs)), OpenOutcome::Loaded);
    form.selectClassRow(0);
    form.findChild<QLineEdit *>(QStringLiteral("Edit_change"))->setText(u"开始"_qs);
    QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("Button_change")), Qt::LeftButton);

    QStringList shown;
    QStringList nameFilters;
    QString defaultSuffix;
    // Each answer is given from the event loop of the box or dialog it answers, never from inside
    // the timer, so that a box the answer opens in turn is answered too.
    QPointer<QWidget> answering;
    QTimer answerer;
    answerer.setInterval(10);
    // Every 10 ms the timer looks at the active modal widget; the file dialog and the message
    // boxes both appear in nested loops while the save click is still running.
    QObject::connect(&answerer, &QTimer::timeout, &form, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == answering)
            return;
        answering = modal;
        if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
            // A dialog still open after its answer asked something of its own; it is closed, not
            // answered twice.
            const bool again = !nameFilters.isEmpty();
            nameFilters = dialog->nameFilters();
            defaultSuffix = dialog->defaultSuffix();
            // Queued on the dialog as context, so the answer runs from the dialog's own loop, and
            // it is dropped if the dialog is deleted first.
            QTimer::singleShot(0, dialog, [&, dialog, again] {
                answering = nullptr;
                if (again) {
                    dialog->reject();
                    return;
                }
                // Typed without its extension.
                dialog->setDirectory(dir.path());
                // If the dialog has no line edit of that name, it is rejected, so the modal loop
                // still ends.
                auto *name = dialog->findChild<QLineEdit *>(u"fileNameEdit"_qs);
                if (!name) {
                    dialog->reject();
                    return;
                }
                name->setText(u"chosen"_qs);
                static_cast<QDialog *>(dialog)->accept();
            });
        } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            shown.append(box->text());
            // A box without the wanted button is answered with its first button, so no box stays
            // open.
            QAbstractButton *button = box->button(yes ? QMessageBox::Yes : QMessageBox::No);
            if (!button)
                button = box->buttons().constFirst();
            // Clearing answering before the click lets a box that the click opens in turn be seen
            // as new and answered.
            QTimer::singleShot(0, button, [&, button] {
                answering = nullptr;
                button->click();
            });
        }
    });
    answerer.start();
    // The click returns only after every dialog and box the save opens has been answered.
    QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("Button_saveini")), Qt::LeftButton);
    answerer.stop();

    // The dialog shows the two filters split from the "|" form. Its default suffix, ini, is what
    // turns the typed "chosen" into chosen.ini.
    QCOMPARE(nameFilters, (QStringList{u"语言包文件(*.ini)"_qs, u"模块文件(*.json)"_qs}));
    QCOMPARE(defaultSuffix, u"ini"_qs);
    QCOMPARE(shown, questions);
    QCOMPARE(form.status(), status);
    const IniFile pack = IniFile::read(target).value();
    // A declined overwrite leaves the old Start value in the file.
    QCOMPARE(pack.value(u"X.class"_qs, u"Start"_qs), yes ? u"开始"_qs : u"旧"_qs);
    // No file named without the extension is written, which shows the default suffix was applied.
    QVERIFY(!QFileInfo::exists(dir.filePath(u"chosen"_qs)));
}

// QTEST_MAIN creates the QApplication the widgets need and runs every private slot in turn.
QTEST_MAIN(TestWindowLangpack)
#include "tst_window_langpack.moc"
