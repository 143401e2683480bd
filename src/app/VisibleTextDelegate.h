#pragma once
// Draws ListView_class's text cells with their marks (blanks at the ends, tabs, controls, recipe tokens,
// escapes) in grey, so a translator tells the marks from the text's own characters.

#include <QStyledItemDelegate>

namespace orvane
{

class VisibleTextDelegate : public QStyledItemDelegate
{
    Q_OBJECT
  public:
    // `marksRole` gives a cell's marks as (start, length) pairs into its DisplayRole text.
    explicit VisibleTextDelegate(int marksRole, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

  private:
    int marksRole_;
};

} // namespace orvane
