// How the window's controls follow it when it is enlarged or maximised: the lists and the log take
// the room, the class list most, and the buttons keep their places in their groups.

#include "MainWindow.h"

#include "ClickLabel.h"
#include "GrowthLayout.h"
#include "ReportList.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>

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

} // namespace

void MainWindow::letLayoutGrow()
{
    auto *client = new GrowthLayout(centralWidget());
    client->follow(GroupBox2, {0, 0, kLeftRight, kLeftSplit});
    client->follow(GroupBox4, {0, kLeftSplit, kLeftRight, 1});
    client->follow(GroupBox3, {kLeftRight, 0, kMiddleRight, kMiddleSplit});
    client->follow(GroupBox5, {kLeftRight, kMiddleSplit, kMiddleRight, 1});
    client->follow(RzURLLabel1, {kLeftRight, 1, kMiddleRight, 1});
    client->follow(GroupBox1, {kMiddleRight, 0, 1, 1});

    // The groups' buttons and labels not named here keep their places by the groups' top left corners.
    (new GrowthLayout(GroupBox2))->follow(ListView_inilist, kFill);
    (new GrowthLayout(GroupBox4))->follow(ListView_mod, kFill);
    (new GrowthLayout(GroupBox3))->follow(ListView_text, kFill);

    auto *log = new GrowthLayout(GroupBox5);
    log->follow(Memo1, kFill);
    for (QWidget *w : {static_cast<QWidget *>(Label7), static_cast<QWidget *>(Label6)})
        log->follow(w, {1, 0, 1, 0});

    auto *tool = new GrowthLayout(GroupBox1);
    tool->follow(ListView_class, kFill);
    // The edit row and the row below it stay under the list; the replacement box takes the width.
    tool->follow(Edit_change, kBottomWide);
    for (QWidget *w : {static_cast<QWidget *>(Label1), static_cast<QWidget *>(Button1_fanyi),
                       static_cast<QWidget *>(Button_txt)})
        tool->follow(w, kBottomLeft);
    for (QWidget *w : {static_cast<QWidget *>(Button_change), static_cast<QWidget *>(Label2),
                       static_cast<QWidget *>(Edit_search), static_cast<QWidget *>(CheckBox2),
                       static_cast<QWidget *>(Button_search)})
        tool->follow(w, kBottomRight);

    // The texts' columns take the lists' new width.
    GrowColumns(ListView_inilist, {1});
    GrowColumns(ListView_mod, {1, 0});
    GrowColumns(ListView_text, {0, 0.5, 0.5});
    GrowColumns(ListView_class, {0, 0.5, 0.5, 0, 0, 0});
}

} // namespace orvane
