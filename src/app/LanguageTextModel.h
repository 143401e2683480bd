#pragma once
// ListView_text's rows: the language-text rows of the section on show, three columns each.

#include <QAbstractTableModel>

namespace orvane
{

class LanguagePack;

class LanguageTextModel : public QAbstractTableModel
{
    Q_OBJECT
  public:
    enum Column { MarkerColumn, OriginalColumn, TranslationColumn, ColumnCount };

    explicit LanguageTextModel(LanguagePack &pack, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  private:
    void markersChanged();

    LanguagePack &pack_;
};

} // namespace orvane
