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

void MainWindow::ConnectClassHandlers()
{
    connect(Button_openclass, &QPushButton::clicked, this, &MainWindow::Button_openclassClick);
    connect(Button_saveclass, &QPushButton::clicked, this, &MainWindow::Button_saveclassClick);
    // The drop is finished first and the files are opened afterwards, so that a question box never
    // holds the file manager's drag open.
    connect(ListView_class, &ClassListView::filesDropped, this, &MainWindow::ListView_classDropFiles,
            Qt::QueuedConnection);
    connect(Button_change, &QPushButton::clicked, this, &MainWindow::Button_changeClick);
    connect(N4, &QAction::triggered, this, &MainWindow::N4Click);
    connect(c1, &QAction::triggered, this, &MainWindow::c1Click);
    // Ticking the box from code runs the command as a click does.
    connect(CheckBox1, &QCheckBox::toggled, this, &MainWindow::CheckBox1Click);
    // The remembered state is taken before the box is connected, so starting writes no setting.
    CheckBox_textsOnly->setChecked(settings::showTextsOnly().value());
    session_.ShowTextsOnly = CheckBox_textsOnly->isChecked();
    connect(CheckBox_textsOnly, &QCheckBox::toggled, this, &MainWindow::CheckBox_textsOnlyClick);
    connect(Button_search, &QPushButton::clicked, this, &MainWindow::Button_searchClick);
    connect(ListView_class->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MainWindow::ListView_classSelectItem);

    connect(&session_, &ClassSession::classOpened, this, &MainWindow::ClassOpened);
    connect(&session_, &ClassSession::entryReplaced, this, &MainWindow::ClassEntryReplaced);
    connect(&session_, &ClassSession::entryRestored, this, &MainWindow::ClassEntryRestored);
    connect(&session_, &ClassSession::classSaved, this, &MainWindow::ClassSaved);
    connect(&session_, &ClassSession::rowSelectionRequested, this, &MainWindow::SelectClassRow);
}

void MainWindow::Button_openclassClick()
{
    session_.OpenClassByDialog();
}

void MainWindow::Button_saveclassClick()
{
    session_.SaveByButton();
}

void MainWindow::ListView_classDropFiles(const QStringList &paths)
{
    session_.OpenDroppedFiles(paths);
}

void MainWindow::Button_changeClick()
{
    // What is typed is what is written: the marks in the box stand for the characters they show.
    session_.ReplaceCommand(SelectedClassRow(), fromVisible(Edit_change->text(), EditChangeMode()));
}

VisibleTextMode MainWindow::EditChangeMode() const
{
    const int entry = session_.EntryOfRow(SelectedClassRow());
    return entry >= 0 ? ClassSession::VisibleModeOf(session_.StringEntries[entry]) : VisibleTextMode::Plain;
}

void MainWindow::N4Click()
{
    session_.UndoRowCommand(SelectedClassRow());
}

void MainWindow::c1Click()
{
    session_.UndoAllCommand(SelectedClassRow());
}

void MainWindow::CheckBox1Click()
{
    const bool ticked = CheckBox1->isChecked();
    const bool keep = session_.ReplacedOnlyCommand(ticked);
    if (keep != ticked)
        CheckBox1->setChecked(keep);
}

void MainWindow::CheckBox_textsOnlyClick()
{
    const bool ticked = CheckBox_textsOnly->isChecked();
    // A setting that cannot be written is named on the error output; the box still works this run.
    settings::showTextsOnly().setValue(ticked);
    const bool replacedOnly = session_.TextsOnlyCommand(ticked);
    if (replacedOnly != CheckBox1->isChecked())
        CheckBox1->setChecked(replacedOnly);
}

void MainWindow::Button_searchClick()
{
    session_.SearchCommand(Edit_search->text(), CheckBox2->isChecked());
}

void MainWindow::ListView_classSelectItem()
{
    const int entry = session_.EntryOfRow(SelectedClassRow());
    if (entry < 0)
        return;
    const StringEntry &e = session_.StringEntries[entry];
    Edit_change->setText(toVisible(e.Replaced ? e.Replacement : e.Text, ClassSession::VisibleModeOf(e)));
}

int MainWindow::SelectedClassRow() const
{
    return SelectedRow(ListView_class);
}

void MainWindow::SelectClassRow(int row)
{
    const bool alreadySelected = row >= 0 && SelectedClassRow() == row;
    if (!SelectAndShowRow(ListView_class, row, ClassListModel::NumberColumn, RowFocus::Take))
        return;
    // Selecting the row that is already selected changes nothing the list reports, yet the caller
    // counts on Edit_change showing the row.
    if (alreadySelected)
        ListView_classSelectItem();
}

void MainWindow::ClassOpened()
{
    for (QWidget *w : {Button_saveclass, Button_saveini, Button_savetxt})
        w->setEnabled(false);
    for (QWidget *w : std::initializer_list<QWidget *>{Button_search, CheckBox2, Button1_fanyi, Button_change,
                                                       Button_txt, Button_getclass})
        w->setEnabled(true);
    Edit_change->clear();
}

void MainWindow::ClassEntryReplaced()
{
    for (QWidget *w :
         std::initializer_list<QWidget *>{Button_saveclass, Button_saveini, Button_savetxt, CheckBox1})
        w->setEnabled(true);
}

void MainWindow::ClassEntryRestored(int index)
{
    // The button follows DataModified: an undo that left the class as last saved has nothing to save.
    if (session_.DataModified)
        Button_saveclass->setEnabled(true);
    const StringEntry &e = session_.StringEntries[index];
    Edit_change->setText(toVisible(e.Text, ClassSession::VisibleModeOf(e)));
}

void MainWindow::ClassSaved(SaveCaller caller)
{
    Button_saveclass->setEnabled(false);
    if (caller == SaveCaller::UnsavedQuestion) {
        Button_saveini->setEnabled(false);
        Button_savetxt->setEnabled(false);
    }
}

} // namespace orvane
