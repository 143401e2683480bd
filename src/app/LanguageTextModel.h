#pragma once
// ListView_text's rows: the language-text rows of the section on show, three columns each.

#include <QAbstractTableModel>
#include <QColor>

namespace orvane
{

class LanguagePack;

class LanguageTextModel : public QAbstractTableModel
{
    Q_OBJECT
  public:
    enum Column { MarkerColumn, OriginalColumn, TranslationColumn, ColumnCount };

    explicit LanguageTextModel(LanguagePack &pack, QObject *parent = nullptr);

    // The colour of a row's texts by its marker: applied green, not found red, found several times
    // orange; a row still to be applied keeps the list's colour. While the section on show is not the
    // open class's, every row is grey.
    static QColor AppliedColor() { return QColor(0x00, 0x80, 0x00); }
    static QColor NotFoundColor() { return QColor(0xFF, 0x00, 0x00); }
    static QColor SeveralColor() { return QColor(0xD2, 0x69, 0x00); }
    static QColor UnmatchedColor() { return QColor(Qt::gray); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  private:
    void markersChanged();
    QVariant rowColor(const QString &marker) const;

    LanguagePack &pack_;
};

} // namespace orvane
