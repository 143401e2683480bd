/*
 * Sets up the window's report-style tables. StyleReportList fixes their look, row height and
 * column widths, and GrowColumns attaches a filter that widens chosen columns as the list outgrows
 * its designed width. ClassListView accepts drags carrying URLs and emits the local paths of a
 * drop, and WatchDoubleClicks forwards viewport double clicks to a callback. Each filter object is
 * parented to the widget it watches, so it lives and dies with it.
 */
#include "ReportList.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QTableWidget>

namespace orvane
{

void StyleReportList(QTableView *view, const QList<int> &columnWidths)
{
    view->setShowGrid(true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setWordWrap(false);
    view->setTabKeyNavigation(false);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    // Rows of one fixed height let the view place 50,000 of them without measuring any.
    QHeaderView *rows = view->verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(1);
    // Each row is the font's line height plus 4 pixels; for example, a 16 px line gives 20 px
    // rows.
    rows->setDefaultSectionSize(view->fontMetrics().height() + 4);

    QHeaderView *columns = view->horizontalHeader();
    columns->setSectionResizeMode(QHeaderView::Fixed);
    columns->setMinimumSectionSize(0);
    columns->setStretchLastSection(false);
    columns->setHighlightSections(false);
    columns->setSectionsClickable(false);
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Only the first columnWidths.size() columns are touched. A 0 hides a column instead of sizing
    // it, so {120, 0, 80} shows column 0 at 120 px, hides column 1 and sizes column 2 to 80.
    for (int c = 0; c < columnWidths.size(); ++c) {
        if (columnWidths[c] == 0)
            view->setColumnHidden(c, true);
        else
            columns->resizeSection(c, columnWidths[c]);
    }

    // The selected row stays marked when another control has the focus.
    QPalette palette = view->palette();
    for (const auto role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    view->setPalette(palette);
}

namespace
{

class ColumnGrowth : public QObject
{
  public:
    // The view's width and the first shares.size() column widths are recorded here as the designed
    // layout. Every later gain is measured from them, so they must already be final.
    ColumnGrowth(QTableView *view, const QList<double> &shares)
        : QObject(view), view_(view), designedWidth_(view->width()), shares_(shares)
    {
        for (int c = 0; c < shares_.size(); ++c)
            designedWidths_.append(view->columnWidth(c));
        // The header's own area is resized last, once the list has its new width: the widths follow it.
        // Set before, while the header still measured the old width, a stretched last column would take
        // what the others gave up and keep it in a smaller list.
        view->horizontalHeader()->viewport()->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == view_->horizontalHeader()->viewport() && event->type() == QEvent::Resize) {
            // The gain never goes negative, so a list narrower than designed keeps its designed
            // widths. For example, designed 600, now 700 and share 0.25 gives int(100×0.25) = 25
            // extra pixels. Columns with a share of 0 or less are left alone.
            const int gain = std::max(0, view_->width() - designedWidth_);
            for (int c = 0; c < shares_.size(); ++c) {
                if (shares_[c] > 0)
                    view_->setColumnWidth(c, designedWidths_[c] + int(gain * shares_[c]));
            }
        }
        // The base filter does not stop the event, so the resize still reaches the header as
        // usual.
        return QObject::eventFilter(watched, event);
    }

  private:
    QTableView *view_;
    int designedWidth_;
    QList<double> shares_;
    QList<int> designedWidths_;
};

} // namespace

void GrowColumns(QTableView *view, const QList<double> &shares)
{
    new ColumnGrowth(view, shares);
}

QTableWidget *MakeReportList(const QStringList &captions, const QList<int> &widths, QWidget *parent)
{
    auto *list = new QTableWidget(0, int(captions.size()), parent);
    list->setHorizontalHeaderLabels(captions);
    StyleReportList(list, widths);
    return list;
}

int SelectedRow(const QAbstractItemView *view)
{
    const QModelIndexList rows = view->selectionModel()->selectedRows();
    // selectedRows() lists the rows whose every column is selected, which whole-row selection
    // gives; under single selection the first is the only one.
    return rows.isEmpty() ? -1 : rows.first().row();
}

bool SelectAndShowRow(QAbstractItemView *view, int row, int column, RowFocus focus)
{
    // A view without a model, or a row or column outside the model, yields an invalid index and
    // the early return.
    const QModelIndex index = view->model() ? view->model()->index(row, column) : QModelIndex();
    if (!index.isValid())
        return false;
    view->selectionModel()->setCurrentIndex(index,
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (focus == RowFocus::Take)
        view->setFocus();
    view->scrollTo(index);
    return true;
}

ClassListView::ClassListView(QWidget *parent) : QTableView(parent)
{
    // DropOnly with the indicator off lets the view take drops without marking where an item would
    // land.
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    setDropIndicatorShown(false);
}

namespace
{

bool carriesFiles(const QMimeData *mime)
{
    return mime && mime->hasUrls();
}

} // namespace

void ClassListView::dragEnterEvent(QDragEnterEvent *event)
{
    if (carriesFiles(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ClassListView::dragMoveEvent(QDragMoveEvent *event)
{
    if (carriesFiles(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ClassListView::dragLeaveEvent(QDragLeaveEvent *event)
{
    event->accept();
}

void ClassListView::dropEvent(QDropEvent *event)
{
    if (!carriesFiles(event->mimeData())) {
        event->ignore();
        return;
    }
    QStringList paths;
    for (const QUrl &url : event->mimeData()->urls()) {
        // Only local files are kept. A drop of non-local URLs alone is still accepted but emits
        // nothing.
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    // The drop is finished whatever the files turn out to be.
    event->acceptProposedAction();
    if (!paths.isEmpty())
        Q_EMIT filesDropped(paths);
}

namespace
{

class DoubleClickWatcher : public QObject
{
  public:
    DoubleClickWatcher(QWidget *viewport, std::function<void()> onDoubleClick)
        : QObject(viewport), onDoubleClick_(std::move(onDoubleClick))
    {
        viewport->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The event is not consumed, so the view still handles the double click itself.
        if (event->type() == QEvent::MouseButtonDblClick)
            onDoubleClick_();
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void()> onDoubleClick_;
};

} // namespace

void WatchDoubleClicks(QWidget *viewport, std::function<void()> onDoubleClick)
{
    new DoubleClickWatcher(viewport, std::move(onDoubleClick));
}

} // namespace orvane
