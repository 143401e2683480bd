// The language-pack commands of the window: import, choosing a section, clearing, applying language
// text to the class and saving a pack. Each calls the pack and draws what it changed.

#include "MainWindow.h"

#include "ClickLabel.h"
#include "LanguageTextModel.h"
#include "ReportList.h"

#include <QAction>
#include <QEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTableView>
#include <QTableWidget>

namespace orvane
{

namespace
{

const QColor kMatchedColor(0x00, 0x80, 0x00);
const QColor kUnmatchedColor(0xFF, 0x00, 0x00);

} // namespace

void MainWindow::connectLanguagePackCommands()
{
    // The model goes with the pack it shows; the list is left with no rows rather than a model over
    // a pack that is gone.
    LanguageTextModel1 = new LanguageTextModel(*langpack_, langpack_.get());
    LanguageTextModel1->setObjectName(QStringLiteral("LanguageTextModel1"));
    ListView_text->setModel(LanguageTextModel1);
    StyleReportList(ListView_text, {29, 100, 105});

    connect(Button_openini, &QPushButton::clicked, this, &MainWindow::importLanguagePack);
    connect(Button_clearini, &QPushButton::clicked, this, &MainWindow::clearLanguagePack);
    connect(Button_saveini, &QPushButton::clicked, this, &MainWindow::saveLanguagePack);
    connect(ListView_inilist->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MainWindow::chooseSelectedSection);
    WatchDoubleClicks(ListView_text->viewport(), [this] { applyTextRowOnDoubleClick(); });
    connect(N1, &QAction::triggered, this, &MainWindow::applyLanguageTextRow);
    connect(N2, &QAction::triggered, this, &MainWindow::applyAllLanguageText);

    LanguagePack *pack = langpack_.get();
    connect(pack, &LanguagePack::sectionsChanged, this, &MainWindow::showLanguageSections);
    connect(pack, &LanguagePack::matchedChanged, this, &MainWindow::showMatched);
    connect(pack, &LanguagePack::sectionRowSelectionRequested, this, &MainWindow::selectSectionRow);
    connect(pack, &LanguagePack::textRowSelectionRequested, this, &MainWindow::selectTextRow);
    connect(pack, &LanguagePack::packImported, this, [this] { enablePackCommands(true); });
    connect(pack, &LanguagePack::packCleared, this, [this] { enablePackCommands(false); });
    connect(pack, &LanguagePack::modListCleared, this, [this] { showModClassList({}); });
}

void MainWindow::importLanguagePack()
{
    langpack_->ImportLanguagePack();
}

void MainWindow::clearLanguagePack()
{
    langpack_->ClearLanguagePack();
}

void MainWindow::chooseSelectedSection()
{
    // A selection made by the pack itself has already loaded its section; a removed selection
    // chooses nothing.
    if (selectingSectionFromCode_)
        return;
    const int row = selectedSectionRow();
    if (row >= 0)
        langpack_->SelectLanguageSection(row);
}

void MainWindow::applyTextRowOnDoubleClick()
{
    if (selectedTextRow() >= 0)
        applyLanguageTextRow();
}

void MainWindow::applyLanguageTextRow()
{
    langpack_->ApplyRowCommand(selectedTextRow());
}

void MainWindow::applyAllLanguageText()
{
    langpack_->ApplyAllCommand(selectedTextRow());
}

void MainWindow::saveLanguagePack()
{
    langpack_->SaveLanguagePack();
}

int MainWindow::selectedSectionRow() const
{
    return SelectedRow(ListView_inilist);
}

int MainWindow::selectedTextRow() const
{
    return SelectedRow(ListView_text);
}

void MainWindow::selectSectionRow(int row)
{
    const QScopedValueRollback<bool> fromCode(selectingSectionFromCode_, true);
    SelectAndShowRow(ListView_inilist, row, 0, RowFocus::Leave);
}

void MainWindow::selectTextRow(int row)
{
    SelectAndShowRow(ListView_text, row, LanguageTextModel::MarkerColumn, RowFocus::Take);
}

void MainWindow::showLanguageSections()
{
    // Emptying the list removes its selection, which chooses no section.
    const QScopedValueRollback<bool> fromCode(selectingSectionFromCode_, true);
    const QStringList &sections = langpack_->LanguageSections;
    ListView_inilist->clearContents();
    ListView_inilist->setRowCount(int(sections.size()));
    for (int row = 0; row < sections.size(); ++row)
        ListView_inilist->setItem(row, 0, new QTableWidgetItem(sections[row]));
}

void MainWindow::showMatched(bool matched)
{
    Label4->setText(matched ? QStringLiteral("已匹配") : QStringLiteral("未匹配"));
    SetLabelColor(Label4, matched ? kMatchedColor : kUnmatchedColor);
    Label4->adjustSize();
}

void MainWindow::enablePackCommands(bool enabled)
{
    Button_clearini->setEnabled(enabled);
    Button_openmod->setEnabled(enabled);
    Button_openjar->setEnabled(enabled);
}

} // namespace orvane
