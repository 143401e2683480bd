// The class string editing commands of the window: each calls the session and draws what it changed.

#include "MainWindow.h"

#include "ClassListModel.h"
#include "ReportList.h"
#include "classfile/ClassLocation.h"
#include "common/Settings.h"
#include "text/VisibleText.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace orvane
{

void MainWindow::connectClassCommands()
{
    connect(openClassButton_, &QPushButton::clicked, this, &MainWindow::openClass);
    // A jar chosen in "打开Class" is a mod: its classes fill the mod list.
    session_.setJarOpener([this](const QString &jar) { openModJarFile(jar); });
    connect(saveClassButton_, &QPushButton::clicked, this, &MainWindow::saveClass);
    // The drop is finished first and the files are opened afterwards, so that a question box never
    // holds the file manager's drag open.
    connect(classList_, &ClassListView::filesDropped, this, &MainWindow::openDroppedClassFiles,
            Qt::QueuedConnection);
    connect(replaceButton_, &QPushButton::clicked, this, &MainWindow::replaceSelectedRow);
    connect(undoRowAction_, &QAction::triggered, this, &MainWindow::undoSelectedRow);
    connect(undoAllAction_, &QAction::triggered, this, &MainWindow::undoAllRows);
    // Ticking the box from code runs the command as a click does.
    connect(replacedOnlyBox_, &QCheckBox::toggled, this, &MainWindow::applyReplacedOnlyFilter);
    // The remembered state is taken before the box is connected, so starting writes no setting.
    textsOnlyBox_->setChecked(settings::showTextsOnly().value());
    session_.ShowTextsOnly = textsOnlyBox_->isChecked();
    connect(textsOnlyBox_, &QCheckBox::toggled, this, &MainWindow::applyTextsOnlyFilter);
    displayOnlyBox_->setChecked(settings::showDisplayOnly().value());
    session_.ShowDisplayOnly = displayOnlyBox_->isChecked();
    connect(displayOnlyBox_, &QCheckBox::toggled, this, &MainWindow::applyDisplayOnlyFilter);
    connect(searchButton_, &QPushButton::clicked, this, &MainWindow::searchNext);
    connect(classList_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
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
    // A jar is a mod, opened as one dropped on the mod list; the class on show stays.
    if (!paths.isEmpty()) {
        const QFileInfo first(paths.first());
        if (first.isFile() && HasJarSuffix(first.fileName())) {
            openModJarFile(paths.first());
            return;
        }
    }
    session_.OpenDroppedFiles(paths);
}

void MainWindow::replaceSelectedRow()
{
    // What is typed is what is written: the marks in the box stand for the characters they show.
    session_.ReplaceCommand(selectedClassRow(), fromVisible(replacementEdit_->text(), replacementEditMode()));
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
    const bool ticked = replacedOnlyBox_->isChecked();
    const bool keep = session_.ReplacedOnlyCommand(ticked);
    if (keep != ticked)
        replacedOnlyBox_->setChecked(keep);
}

void MainWindow::applyTextsOnlyFilter()
{
    const bool ticked = textsOnlyBox_->isChecked();
    // A setting that cannot be written is named on the error output; the box still works this run.
    settings::showTextsOnly().setValue(ticked);
    const bool replacedOnly = session_.TextsOnlyCommand(ticked);
    if (replacedOnly != replacedOnlyBox_->isChecked())
        replacedOnlyBox_->setChecked(replacedOnly);
}

void MainWindow::applyDisplayOnlyFilter()
{
    const bool ticked = displayOnlyBox_->isChecked();
    settings::showDisplayOnly().setValue(ticked);
    const bool replacedOnly = session_.DisplayOnlyCommand(ticked);
    if (replacedOnly != replacedOnlyBox_->isChecked())
        replacedOnlyBox_->setChecked(replacedOnly);
}

void MainWindow::searchNext()
{
    session_.SearchCommand(searchEdit_->text(), matchCaseBox_->isChecked());
}

void MainWindow::showSelectedRowText()
{
    const int entry = session_.EntryOfRow(selectedClassRow());
    if (entry < 0)
        return;
    const StringEntry &e = session_.StringEntries[entry];
    replacementEdit_->setText(toVisible(e.Replaced ? e.Replacement : e.Text, ClassSession::VisibleModeOf(e)));
}

int MainWindow::selectedClassRow() const
{
    return SelectedRow(classList_);
}

void MainWindow::selectClassRow(int row)
{
    const bool alreadySelected = row >= 0 && selectedClassRow() == row;
    if (!SelectAndShowRow(classList_, row, ClassListModel::NumberColumn, RowFocus::Take))
        return;
    // Selecting the row that is already selected changes nothing the list reports, yet the caller
    // counts on replacementEdit_ showing the row.
    if (alreadySelected)
        showSelectedRowText();
}

void MainWindow::enableClassCommands()
{
    for (QWidget *w : {saveClassButton_, savePackButton_, addToDictionaryButton_})
        w->setEnabled(false);
    for (QWidget *w : std::initializer_list<QWidget *>{searchButton_, matchCaseBox_, translateButton_,
                                                       replaceButton_, lookUpButton_, revealClassButton_})
        w->setEnabled(true);
    replacementEdit_->clear();
}

void MainWindow::enableSaveCommands()
{
    for (QWidget *w : std::initializer_list<QWidget *>{saveClassButton_, savePackButton_,
                                                       addToDictionaryButton_, replacedOnlyBox_})
        w->setEnabled(true);
}

void MainWindow::showRestoredEntry(int index)
{
    // The button follows DataModified: an undo that left the class as last saved has nothing to save.
    if (session_.DataModified)
        saveClassButton_->setEnabled(true);
    const StringEntry &e = session_.StringEntries[index];
    replacementEdit_->setText(toVisible(e.Text, ClassSession::VisibleModeOf(e)));
}

void MainWindow::disableSaveCommands(SaveCaller caller)
{
    saveClassButton_->setEnabled(false);
    if (caller == SaveCaller::UnsavedQuestion) {
        savePackButton_->setEnabled(false);
        addToDictionaryButton_->setEnabled(false);
    }
}

} // namespace orvane
