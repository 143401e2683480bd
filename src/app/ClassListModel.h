#pragma once
// ListView_class's rows: the entries of the loaded class that the session shows, six columns each.

#include <QAbstractTableModel>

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
    void entryChanged(int index);
    void entriesChanged();
    void positionsShifted(int afterIndex);

    ClassSession &session_;
};

} // namespace orvane
