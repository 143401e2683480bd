// The class string editing commands of the window: each calls the session and draws what it changed.

#include "TForm1.h"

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

void TForm1::ConnectClassHandlers()
{
    connect(Button_openclass, &QPushButton::clicked, this, &TForm1::Button_openclassClick);
    connect(Button_saveclass, &QPushButton::clicked, this, &TForm1::Button_saveclassClick);
    // The drop is finished first and the files are opened afterwards, so that a question box never
    // holds the file manager's drag open.
    connect(ListView_class, &ClassListView::filesDropped, this, &TForm1::ListView_classDropFiles,
            Qt::QueuedConnection);
    connect(Button_change, &QPushButton::clicked, this, &TForm1::Button_changeClick);
    connect(N4, &QAction::triggered, this, &TForm1::N4Click);
    connect(c1, &QAction::triggered, this, &TForm1::c1Click);
    // Ticking the box from code runs the command as a click does.
    connect(CheckBox1, &QCheckBox::toggled, this, &TForm1::CheckBox1Click);
    // The remembered state is taken before the box is connected, so starting writes no setting.
    CheckBox_textsOnly->setChecked(settings::showTextsOnly().value());
    session_.ShowTextsOnly = CheckBox_textsOnly->isChecked();
    connect(CheckBox_textsOnly, &QCheckBox::toggled, this, &TForm1::CheckBox_textsOnlyClick);
    connect(Button_search, &QPushButton::clicked, this, &TForm1::Button_searchClick);
    connect(ListView_class->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TForm1::ListView_classSelectItem);

    connect(&session_, &ClassSession::classOpened, this, &TForm1::ClassOpened);
    connect(&session_, &ClassSession::entryReplaced, this, &TForm1::ClassEntryReplaced);
    connect(&session_, &ClassSession::entryRestored, this, &TForm1::ClassEntryRestored);
    connect(&session_, &ClassSession::classSaved, this, &TForm1::ClassSaved);
    connect(&session_, &ClassSession::rowSelectionRequested, this, &TForm1::SelectClassRow);
}

void TForm1::Button_openclassClick()
{
    session_.OpenClassByDialog();
}

void TForm1::Button_saveclassClick()
{
    session_.SaveByButton();
}

void TForm1::ListView_classDropFiles(const QStringList &paths)
{
    session_.OpenDroppedFiles(paths);
}

void TForm1::Button_changeClick()
{
    // What is typed is what is written: the marks in the box stand for the characters they show.
    session_.ReplaceCommand(SelectedClassRow(), fromVisible(Edit_change->text(), EditChangeMode()));
}

VisibleTextMode TForm1::EditChangeMode() const
{
    const int entry = session_.EntryOfRow(SelectedClassRow());
    return entry >= 0 ? ClassSession::VisibleModeOf(session_.StringEntries[entry]) : VisibleTextMode::Plain;
}

void TForm1::N4Click()
{
    session_.UndoRowCommand(SelectedClassRow());
}

void TForm1::c1Click()
{
    session_.UndoAllCommand(SelectedClassRow());
}

void TForm1::CheckBox1Click()
{
    const bool ticked = CheckBox1->isChecked();
    const bool keep = session_.ReplacedOnlyCommand(ticked);
    if (keep != ticked)
        CheckBox1->setChecked(keep);
}

void TForm1::CheckBox_textsOnlyClick()
{
    const bool ticked = CheckBox_textsOnly->isChecked();
    // A setting that cannot be written is named on the error output; the box still works this run.
    settings::showTextsOnly().setValue(ticked);
    const bool replacedOnly = session_.TextsOnlyCommand(ticked);
    if (replacedOnly != CheckBox1->isChecked())
        CheckBox1->setChecked(replacedOnly);
}

void TForm1::Button_searchClick()
{
    session_.SearchCommand(Edit_search->text(), CheckBox2->isChecked());
}

void TForm1::ListView_classSelectItem()
{
    const int entry = session_.EntryOfRow(SelectedClassRow());
    if (entry < 0)
        return;
    const StringEntry &e = session_.StringEntries[entry];
    Edit_change->setText(toVisible(e.Replaced ? e.Replacement : e.Text, ClassSession::VisibleModeOf(e)));
}

int TForm1::SelectedClassRow() const
{
    return SelectedRow(ListView_class);
}

void TForm1::SelectClassRow(int row)
{
    const bool alreadySelected = row >= 0 && SelectedClassRow() == row;
    if (!SelectAndShowRow(ListView_class, row, ClassListModel::NumberColumn, RowFocus::Take))
        return;
    // Selecting the row that is already selected changes nothing the list reports, yet the caller
    // counts on Edit_change showing the row.
    if (alreadySelected)
        ListView_classSelectItem();
}

void TForm1::ClassOpened()
{
    for (QWidget *w : {Button_saveclass, Button_saveini, Button_savetxt})
        w->setEnabled(false);
    for (QWidget *w : std::initializer_list<QWidget *>{Button_search, CheckBox2, Button1_fanyi, Button_change,
                                                       Button_txt, Button_getclass})
        w->setEnabled(true);
    Edit_change->clear();
}

void TForm1::ClassEntryReplaced()
{
    for (QWidget *w :
         std::initializer_list<QWidget *>{Button_saveclass, Button_saveini, Button_savetxt, CheckBox1})
        w->setEnabled(true);
}

void TForm1::ClassEntryRestored(int index)
{
    // The button follows DataModified: an undo that left the class as last saved has nothing to save.
    if (session_.DataModified)
        Button_saveclass->setEnabled(true);
    const StringEntry &e = session_.StringEntries[index];
    Edit_change->setText(toVisible(e.Text, ClassSession::VisibleModeOf(e)));
}

void TForm1::ClassSaved(SaveCaller caller)
{
    Button_saveclass->setEnabled(false);
    if (caller == SaveCaller::UnsavedQuestion) {
        Button_saveini->setEnabled(false);
        Button_savetxt->setEnabled(false);
    }
}

} // namespace orvane
