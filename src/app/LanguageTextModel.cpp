/*
 * Shows the pack's LanguageTextRows as a three-column table and colours each whole row by its
 * marker. A rowsChanged signal resets the model at once. markersChanged and matchedChanged both
 * repaint every cell, since a row's colour depends on its own marker and on the pack-wide
 * LanguageTextMatched. Only the display and foreground roles are answered.
 */
#include "LanguageTextModel.h"

#include "langpack/LanguagePack.h"

#include <QBrush>

namespace orvane
{

LanguageTextModel::LanguageTextModel(LanguagePack &pack, QObject *parent)
    : QAbstractTableModel(parent), pack_(pack)
{
    // A section of thousands of rows is shown by one reset, never row by row.
    connect(&pack_, &LanguagePack::rowsChanged, this, [this] {
        beginResetModel();
        endResetModel();
    });
    connect(&pack_, &LanguagePack::markersChanged, this, &LanguageTextModel::markersChanged);
    // LanguageTextMatched decides whether every row is grey whatever its marker, so a change of it
    // needs the same full repaint.
    connect(&pack_, &LanguagePack::matchedChanged, this, &LanguageTextModel::markersChanged);
}

int LanguageTextModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(pack_.LanguageTextRows.size());
}

int LanguageTextModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant LanguageTextModel::data(const QModelIndex &index, int role) const
{
    // An index outside LanguageTextRows gets no value rather than reading past the list.
    if ((role != Qt::DisplayRole && role != Qt::ForegroundRole) || index.row() < 0 ||
        index.row() >= pack_.LanguageTextRows.size())
        return {};
    const LanguageTextRow &r = pack_.LanguageTextRows[index.row()];
    // All three cells of a row share one foreground, taken from the row's marker.
    if (role == Qt::ForegroundRole)
        return rowColor(r.Marker);
    switch (index.column()) {
    case MarkerColumn:
        return r.Marker;
    case OriginalColumn:
        return r.Original;
    case TranslationColumn:
        return r.Translation;
    default:
        return {};
    }
}

QVariant LanguageTextModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case MarkerColumn:
        return QStringLiteral("替");
    case OriginalColumn:
        return QStringLiteral("原文本");
    case TranslationColumn:
        return QStringLiteral("汉化文本");
    default:
        return {};
    }
}

QVariant LanguageTextModel::rowColor(const QString &marker) const
{
    // Checked before any marker, so grey wins while the section on show is not the open class's.
    if (!pack_.LanguageTextMatched)
        return QBrush(UnmatchedColor());
    if (marker == LanguagePack::AppliedMarker())
        return QBrush(AppliedColor());
    if (marker == LanguagePack::NotFoundMarker())
        return QBrush(NotFoundColor());
    // A marker that reads as a whole number, such as "3", counts the places found and gets orange;
    // any other marker gets no brush, and the view keeps its own colour.
    bool count = false;
    marker.toInt(&count);
    return count ? QVariant(QBrush(SeveralColor())) : QVariant();
}

void LanguageTextModel::markersChanged()
{
    // A marker colours its whole row.
    const int rows = rowCount();
    // With no rows there is no cell range to name, so nothing is emitted.
    if (rows > 0)
        Q_EMIT dataChanged(index(0, MarkerColumn), index(rows - 1, ColumnCount - 1));
}

} // namespace orvane
