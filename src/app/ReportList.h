#pragma once
// The look every list of the window shares (a report: grid lines, whole-row single selection,
// read-only, selection visible without focus), and ListView_class, the list that takes dropped files.

#include <QList>
#include <QStringList>
#include <QTableView>

#include <functional>

class QTableWidget;

namespace orvane
{

// Gives a list the report look and fixes its column widths; a width of 0 hides the column.
void StyleReportList(QTableView *view, const QList<int> &columnWidths);

// Lets a list's columns share the width the list gains over its present, designed width: column c
// widens by the gain times shares[c]. Call it once the list has its designed size and column widths.
void GrowColumns(QTableView *view, const QList<double> &shares);

// A report list with the given column captions and widths.
QTableWidget *MakeReportList(const QStringList &captions, const QList<int> &widths, QWidget *parent);

// The row selected in a report list, or -1.
int SelectedRow(const QAbstractItemView *view);

enum class RowFocus { Take, Leave };
// Selects a row of a report list (its current cell in `column`) and scrolls it into view; with
// RowFocus::Take the list gets the focus too. Returns false, changing nothing, when there is no such row.
bool SelectAndShowRow(QAbstractItemView *view, int row, int column, RowFocus focus);

// Calls `onDoubleClick` on every double click in a list's viewport, on a row or not: the command then
// decides by the selection. The watcher lives as long as the viewport.
void WatchDoubleClicks(QWidget *viewport, std::function<void()> onDoubleClick);

class ClassListView : public QTableView
{
    Q_OBJECT
  public:
    explicit ClassListView(QWidget *parent = nullptr);

  Q_SIGNALS:
    // Local paths of the files dropped on the list, in the order the file manager gave them.
    void filesDropped(const QStringList &paths);

  protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};

} // namespace orvane
