#pragma once
// The look every list of the window shares (a report: grid lines, whole-row single selection,
// read-only, selection visible without focus), and ListView_class, the list that takes dropped files.

#include <QList>
#include <QStringList>
#include <QTableView>

class QTableWidget;

namespace orvane
{

// Gives a list the report look and fixes its column widths; a width of 0 hides the column.
void StyleReportList(QTableView *view, const QList<int> &columnWidths);

// A report list with the given column captions and widths.
QTableWidget *MakeReportList(const QStringList &captions, const QList<int> &widths, QWidget *parent);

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
