#pragma once
// ListView_class's rows: the entries of the loaded class that the session shows, six columns each.

#include <QAbstractTableModel>
#include <QColor>

namespace orvane
{

class ClassSession;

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

    ClassSession &session_;
    bool sessionGone_ = false;
    mutable int replacedShown_ = -1; // -1: to be counted
};

} // namespace orvane
