#pragma once
// ListView_class's rows: the entries of the loaded class that the session shows, seven columns each.

#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>

namespace orvane
{

class ClassSession;
struct StringEntry;

class ClassListModel : public QAbstractTableModel
{
    Q_OBJECT
  public:
    enum Column {
        NumberColumn,
        TextColumn,
        ReplacementColumn,
        LengthColumn,
        PositionColumn,
        KindColumn,
        UsesColumn,
        ColumnCount
    };
    enum Role {
        // Of the 字符串 and 替换文本 cells: the marks in their DisplayRole text, as a QList<int> of
        // (start, length) pairs, for the list to draw them in grey.
        MarksRole = Qt::UserRole + 1,
    };

    explicit ClassListModel(ClassSession &session, QObject *parent = nullptr);

    // The background of a replaced row: light enough that the grey of names and emptied texts stays
    // readable on it.
    static QColor ReplacedBackground() { return QColor(0xE3, 0xF4, 0xE1); }

    // What the 替换文本 cell shows for a string replaced by the empty text.
    static QString EmptiedMark() { return QStringLiteral("（空）"); }
    // What the 替换文本 cell shows before a replacement that differs from its string in what a
    // translation must keep; the cell's tooltip says how.
    static QString WarningMark() { return QStringLiteral("⚠"); }
    // The most places the 用途 cell's tooltip names; the rest are counted in one line.
    static constexpr int MostUseSitesShown = 10;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  private:
    // The rows on show that have a replacement; counted again when the header asks after a change.
    int replacedShownRows() const;
    void countChanged();
    void entryChanged(int index);
    void entriesChanged();
    void positionsShifted(int afterIndex);
    // Each place that takes the entry's string: its uses, the consumer and the method with the offset.
    QString usesToolTip(const StringEntry &e) const;
    // The method of a place, read from the class as it was opened: a replaced name does not rename it.
    QString methodLabel(int method) const;

    ClassSession &session_;
    bool sessionGone_ = false;
    mutable int replacedShown_ = -1; // -1: to be counted
    // The methods of the open class as the tooltips name them, read when the first tooltip asks.
    mutable QStringList methodLabels_;
    mutable bool methodLabelsRead_ = false;
};

} // namespace orvane
