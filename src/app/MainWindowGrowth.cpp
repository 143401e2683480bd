// How the window's controls follow it when it is enlarged or maximised: the lists and the log take
// the room, the class list most, and the buttons keep their places in their groups.

#include "MainWindow.h"

#include "ClickLabel.h"
#include "GrowthLayout.h"
#include "ReportList.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>

#include <algorithm>

namespace orvane
{

namespace
{

// Of the width the window gains, the left column (pack and mod lists) takes a tenth, the middle one
// (language texts and the log) up to 45 %, the class list the rest; of the height, the left column
// shares it between its two lists and the middle one gives the language texts 60 %.
constexpr double kLeftRight = 0.10;
constexpr double kMiddleRight = 0.45;
constexpr double kLeftSplit = 0.5;
constexpr double kMiddleSplit = 0.6;

constexpr EdgeShares kFill{0, 0, 1, 1};
constexpr EdgeShares kBottomLeft{0, 1, 0, 1};
constexpr EdgeShares kBottomWide{0, 1, 1, 1};
constexpr EdgeShares kBottomRight{1, 1, 1, 1};

// The narrowest the mod list's name column gets while the counts are on show.
constexpr int kModNameLeast = 80;

// The mod list's name column takes the width the list gains. While the counts column is on show it
// gives that column the room it needs, as far as it can while a name still shows, so in a bigger
// window the counts are seen without scrolling sideways.
class ModColumnsFit : public QObject
{
  public:
    ModColumnsFit(QTableWidget *list, int countsColumn)
        : QObject(list), list_(list), countsColumn_(countsColumn), designedWidth_(list->width()),
          designedName_(list->columnWidth(0))
    {
        // As for the other lists, the widths follow the header's own area, resized once the list has
        // its new width.
        list->horizontalHeader()->viewport()->installEventFilter(this);
        // Showing or hiding the counts resizes their column.
        connect(list->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column) {
            if (column == countsColumn_)
                fit();
        });
    }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == list_->horizontalHeader()->viewport() && event->type() == QEvent::Resize)
            fit();
        return QObject::eventFilter(watched, event);
    }

  private:
    void fit()
    {
        int name = designedName_ + std::max(0, list_->width() - designedWidth_);
        // A column being hidden is first resized to nothing, while it still counts as shown.
        if (!list_->isColumnHidden(countsColumn_) && list_->columnWidth(countsColumn_) > 0) {
            int others = 0;
            for (int c = 1; c < list_->columnCount(); ++c)
                others += list_->isColumnHidden(c) ? 0 : list_->columnWidth(c);
            name = std::max(kModNameLeast, list_->viewport()->width() - others);
        }
        list_->setColumnWidth(0, name);
    }

    QTableWidget *list_;
    int countsColumn_;
    int designedWidth_;
    int designedName_;
};

} // namespace

void MainWindow::letLayoutGrow()
{
    auto *client = new GrowthLayout(centralWidget());
    client->follow(packBox_, {0, 0, kLeftRight, kLeftSplit});
    client->follow(modBox_, {0, kLeftSplit, kLeftRight, 1});
    client->follow(textBox_, {kLeftRight, 0, kMiddleRight, kMiddleSplit});
    client->follow(logBox_, {kLeftRight, kMiddleSplit, kMiddleRight, 1});
    client->follow(noticeLink_, {kLeftRight, 1, kMiddleRight, 1});
    client->follow(toolBox_, {kMiddleRight, 0, 1, 1});

    // The groups' buttons and labels not named here keep their places by the groups' top left corners.
    (new GrowthLayout(packBox_))->follow(sectionList_, kFill);
    (new GrowthLayout(modBox_))->follow(modList_, kFill);
    (new GrowthLayout(textBox_))->follow(textList_, kFill);

    auto *log = new GrowthLayout(logBox_);
    log->follow(logView_, kFill);
    for (QWidget *w : {static_cast<QWidget *>(copyLogLink_), static_cast<QWidget *>(clearLogLink_)})
        log->follow(w, {1, 0, 1, 0});

    auto *tool = new GrowthLayout(toolBox_);
    tool->follow(classList_, kFill);
    // The edit row and the row below it stay under the list; the replacement box takes the width.
    tool->follow(replacementEdit_, kBottomWide);
    for (QWidget *w : {static_cast<QWidget *>(replacementCaption_), static_cast<QWidget *>(translateButton_),
                       static_cast<QWidget *>(lookUpButton_)})
        tool->follow(w, kBottomLeft);
    for (QWidget *w : {static_cast<QWidget *>(replaceButton_), static_cast<QWidget *>(searchCaption_),
                       static_cast<QWidget *>(searchEdit_), static_cast<QWidget *>(matchCaseBox_),
                       static_cast<QWidget *>(searchButton_)})
        tool->follow(w, kBottomRight);

    // The texts' columns take the lists' new width.
    GrowColumns(sectionList_, {1});
    new ModColumnsFit(modList_, kModCountsColumn);
    GrowColumns(textList_, {0, 0.5, 0.5});
    // The texts take most of it; 用途 takes a fifth, and fills what rounding leaves.
    GrowColumns(classList_, {0, 0.4, 0.4, 0, 0, 0, 0.2});
}

} // namespace orvane
