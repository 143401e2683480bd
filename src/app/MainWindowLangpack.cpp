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
    textModel_ = new LanguageTextModel(*langpack_, langpack_.get());
    textModel_->setObjectName(QStringLiteral("LanguageTextModel1"));
    textList_->setModel(textModel_);
    StyleReportList(textList_, {29, 100, 105});

    connect(importPackButton_, &QPushButton::clicked, this, &MainWindow::importLanguagePack);
    connect(clearPackButton_, &QPushButton::clicked, this, &MainWindow::clearLanguagePack);
    connect(savePackButton_, &QPushButton::clicked, this, &MainWindow::saveLanguagePack);
    connect(sectionList_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MainWindow::chooseSelectedSection);
    // A double click on a row applies it, as "汉化该行" does.
    WatchDoubleClicks(textList_->viewport(), [this] {
        if (selectedTextRow() >= 0)
            applyLanguageTextRow();
    });
    connect(applyTextRowAction_, &QAction::triggered, this, &MainWindow::applyLanguageTextRow);
    connect(applyAllTextAction_, &QAction::triggered, this, &MainWindow::applyAllLanguageText);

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
    // A pack read empties the mod list, and with it the work on a mod opened without a pack: its
    // classes not yet saved are asked about first.
    if (askModWorkChanges() == Answer::Cancel)
        return;
    langpack_->ImportLanguagePack();
}

void MainWindow::clearLanguagePack()
{
    if (askModWorkChanges() == Answer::Cancel)
        return;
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
    return SelectedRow(sectionList_);
}

int MainWindow::selectedTextRow() const
{
    return SelectedRow(textList_);
}

void MainWindow::selectSectionRow(int row)
{
    const QScopedValueRollback<bool> fromCode(selectingSectionFromCode_, true);
    SelectAndShowRow(sectionList_, row, 0, RowFocus::Leave);
}

void MainWindow::selectTextRow(int row)
{
    SelectAndShowRow(textList_, row, LanguageTextModel::MarkerColumn, RowFocus::Take);
}

void MainWindow::showLanguageSections()
{
    // Emptying the list removes its selection, which chooses no section.
    const QScopedValueRollback<bool> fromCode(selectingSectionFromCode_, true);
    const QStringList &sections = langpack_->LanguageSections;
    sectionList_->clearContents();
    sectionList_->setRowCount(int(sections.size()));
    for (int row = 0; row < sections.size(); ++row)
        sectionList_->setItem(row, 0, new QTableWidgetItem(sections[row]));
}

void MainWindow::showMatched(bool matched)
{
    matchLabel_->setText(matched ? QStringLiteral("已匹配") : QStringLiteral("未匹配"));
    SetLabelColor(matchLabel_, matched ? kMatchedColor : kUnmatchedColor);
    matchLabel_->adjustSize();
}

void MainWindow::enablePackCommands(bool enabled)
{
    // The mod commands stay: without a pack they list the classes that hold display texts.
    clearPackButton_->setEnabled(enabled);
}

} // namespace orvane
