// The class string editing commands of the window: each calls the session and draws what it changed.

#include "MainWindow.h"

#include "ClassListModel.h"
#include "ReportList.h"
#include "common/Settings.h"
#include "text/VisibleText.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace orvane
{

void MainWindow::connectClassCommands()
{
    connect(Button_openclass, &QPushButton::clicked, this, &MainWindow::openClass);
    connect(Button_saveclass, &QPushButton::clicked, this, &MainWindow::saveClass);
    // The drop is finished first and the files are opened afterwards, so that a question box never
    // holds the file manager's drag open.
    connect(ListView_class, &ClassListView::filesDropped, this, &MainWindow::openDroppedClassFiles,
            Qt::QueuedConnection);
    connect(Button_change, &QPushButton::clicked, this, &MainWindow::replaceSelectedRow);
    connect(N4, &QAction::triggered, this, &MainWindow::undoSelectedRow);
    connect(c1, &QAction::triggered, this, &MainWindow::undoAllRows);
    // Ticking the box from code runs the command as a click does.
    connect(CheckBox1, &QCheckBox::toggled, this, &MainWindow::applyReplacedOnlyFilter);
    // The remembered state is taken before the box is connected, so starting writes no setting.
    CheckBox_textsOnly->setChecked(settings::showTextsOnly().value());
    session_.ShowTextsOnly = CheckBox_textsOnly->isChecked();
    connect(CheckBox_textsOnly, &QCheckBox::toggled, this, &MainWindow::applyTextsOnlyFilter);
    connect(Button_search, &QPushButton::clicked, this, &MainWindow::searchNext);
    connect(ListView_class->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MainWindow::showSelectedRowText);

    connect(&session_, &ClassSession::classOpened, this, &MainWindow::enableClassCommands);
    connect(&session_, &ClassSession::entryReplaced, this, &MainWindow::enableSaveCommands);
    connect(&session_, &ClassSession::entryRestored, this, &MainWindow::showRestoredEntry);
    connect(&session_, &ClassSession::classSaved, this, &MainWindow::disableSaveCommands);
    connect(&session_, &ClassSession::rowSelectionRequested, this, &MainWindow::selectClassRow);
}

void MainWindow::openClass()
{
    session_.OpenClassByDialog();
}

void MainWindow::saveClass()
{
    session_.SaveByButton();
}

void MainWindow::openDroppedClassFiles(const QStringList &paths)
{
    session_.OpenDroppedFiles(paths);
}

void MainWindow::replaceSelectedRow()
{
    // What is typed is what is written: the marks in the box stand for the characters they show.
    session_.ReplaceCommand(selectedClassRow(), fromVisible(Edit_change->text(), replacementEditMode()));
}

VisibleTextMode MainWindow::replacementEditMode() const
{
    const int entry = session_.EntryOfRow(selectedClassRow());
    return entry >= 0 ? ClassSession::VisibleModeOf(session_.StringEntries[entry]) : VisibleTextMode::Plain;
}

void MainWindow::undoSelectedRow()
{
    session_.UndoRowCommand(selectedClassRow());
}

void MainWindow::undoAllRows()
{
    session_.UndoAllCommand(selectedClassRow());
}

void MainWindow::applyReplacedOnlyFilter()
{
    const bool ticked = CheckBox1->isChecked();
    const bool keep = session_.ReplacedOnlyCommand(ticked);
    if (keep != ticked)
        CheckBox1->setChecked(keep);
}

void MainWindow::applyTextsOnlyFilter()
{
    const bool ticked = CheckBox_textsOnly->isChecked();
    // A setting that cannot be written is named on the error output; the box still works this run.
    settings::showTextsOnly().setValue(ticked);
    const bool replacedOnly = session_.TextsOnlyCommand(ticked);
    if (replacedOnly != CheckBox1->isChecked())
        CheckBox1->setChecked(replacedOnly);
}

void MainWindow::searchNext()
{
    session_.SearchCommand(Edit_search->text(), CheckBox2->isChecked());
}

void MainWindow::showSelectedRowText()
{
    const int entry = session_.EntryOfRow(selectedClassRow());
    if (entry < 0)
        return;
    const StringEntry &e = session_.StringEntries[entry];
    Edit_change->setText(toVisible(e.Replaced ? e.Replacement : e.Text, ClassSession::VisibleModeOf(e)));
}

int MainWindow::selectedClassRow() const
{
    return SelectedRow(ListView_class);
}

void MainWindow::selectClassRow(int row)
{
    const bool alreadySelected = row >= 0 && selectedClassRow() == row;
    if (!SelectAndShowRow(ListView_class, row, ClassListModel::NumberColumn, RowFocus::Take))
        return;
    // Selecting the row that is already selected changes nothing the list reports, yet the caller
    // counts on Edit_change showing the row.
    if (alreadySelected)
        showSelectedRowText();
}

void MainWindow::enableClassCommands()
{
    for (QWidget *w : {Button_saveclass, Button_saveini, Button_savetxt})
        w->setEnabled(false);
    for (QWidget *w : std::initializer_list<QWidget *>{Button_search, CheckBox2, Button1_fanyi, Button_change,
                                                       Button_txt, Button_getclass})
        w->setEnabled(true);
    Edit_change->clear();
}

void MainWindow::enableSaveCommands()
{
    for (QWidget *w :
         std::initializer_list<QWidget *>{Button_saveclass, Button_saveini, Button_savetxt, CheckBox1})
        w->setEnabled(true);
}

void MainWindow::showRestoredEntry(int index)
{
    // The button follows DataModified: an undo that left the class as last saved has nothing to save.
    if (session_.DataModified)
        Button_saveclass->setEnabled(true);
    const StringEntry &e = session_.StringEntries[index];
    Edit_change->setText(toVisible(e.Text, ClassSession::VisibleModeOf(e)));
}

void MainWindow::disableSaveCommands(SaveCaller caller)
{
    Button_saveclass->setEnabled(false);
    if (caller == SaveCaller::UnsavedQuestion) {
        Button_saveini->setEnabled(false);
        Button_savetxt->setEnabled(false);
    }
}

} // namespace orvane
