#include "ClassListModel.h"

#include "classfile/StringKind.h"
#include "session/ClassSession.h"
#include "text/TranslationCheck.h"
#include "text/VisibleText.h"

#include <QBrush>
#include <QTextDocument>

namespace orvane
{

ClassListModel::ClassListModel(ClassSession &session, QObject *parent)
    : QAbstractTableModel(parent), session_(session)
{
    // The session has already rebuilt ShownRows when it says so; a reset is all the view needs, and it
    // costs the same for 50,000 rows as for five.
    connect(&session_, &ClassSession::listFilled, this, [this] {
        beginResetModel();
        endResetModel();
        countChanged();
    });
    connect(&session_, &ClassSession::entryChanged, this, &ClassListModel::entryChanged);
    connect(&session_, &ClassSession::positionsShifted, this, &ClassListModel::positionsShifted);
    connect(&session_, &ClassSession::entriesChanged, this, &ClassListModel::entriesChanged);
    // The window's session goes before the list does, and the list's header still asks for its caption
    // while it closes.
    connect(&session_, &QObject::destroyed, this, [this] { sessionGone_ = true; });
}

int ClassListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || sessionGone_ ? 0 : int(session_.ShownRows.size());
}

int ClassListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

namespace
{

// Names and stray bytes are not for translating: their whole row is drawn in grey.
bool greyedKind(StringKind kind)
{
    return kind == StringKind::Name || kind == StringKind::Stray;
}

QList<int> markPairs(const QList<VisibleMark> &marks)
{
    QList<int> pairs;
    pairs.reserve(marks.size() * 2);
    for (const VisibleMark &m : marks)
        pairs << int(m.start) << int(m.length);
    return pairs;
}

} // namespace

QVariant ClassListModel::data(const QModelIndex &index, int role) const
{
    if ((role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::ForegroundRole &&
         role != Qt::BackgroundRole && role != Qt::ToolTipRole && role != MarksRole) ||
        sessionGone_)
        return {};
    const int entry = session_.EntryOfRow(index.row());
    if (entry < 0 || entry >= session_.StringEntries.size())
        return {};
    const StringEntry &e = session_.StringEntries[entry];
    // Replaced rows are tinted, so what is left to translate stands out.
    if (role == Qt::BackgroundRole)
        return e.Replaced ? QVariant(QBrush(ReplacedBackground())) : QVariant();
    const int column = index.column();
    // A string replaced by the empty text would look untouched; the cell says it was emptied. The
    // mark is only shown: the cell's edit value, like the entry, stays empty.
    const bool emptied = column == ReplacementColumn && e.Replaced && e.Replacement.isEmpty();
    if (role == Qt::ForegroundRole)
        return emptied || greyedKind(e.Kind) ? QVariant(QBrush(Qt::gray)) : QVariant();
    // A replacement that lost what the game needs of its string (a %s, a § code, its blanks) is marked
    // before its text, and its tooltip says how; the cell's edit value stays the replacement.
    const bool warned = column == ReplacementColumn && e.Replaced && role != Qt::EditRole;
    const QString findings = warned ? FindingsText(CheckTranslation(e.Text, e.Replacement)) : QString();
    if (role == Qt::ToolTipRole) {
        if (column == KindColumn)
            return StringKindToolTip(e.Kind);
        // The findings quote the texts, and a tooltip that looks like markup is rendered as markup: such a
        // one is escaped, so it shows as written.
        if (findings.isEmpty())
            return {};
        return Qt::mightBeRichText(findings) ? Qt::convertFromPlainText(findings) : findings;
    }
    if (emptied && role == Qt::DisplayRole)
        return EmptiedMark();
    // The texts are shown with their invisible characters marked, as Edit_change shows them; the edit
    // value is the text itself.
    if ((column == TextColumn || column == ReplacementColumn) && role != Qt::EditRole) {
        const QString &text = column == TextColumn ? e.Text : e.Replacement;
        QList<VisibleMark> marks;
        const QString visible = toVisible(text, ClassSession::VisibleModeOf(e), &marks);
        const QString warning = findings.isEmpty() ? QString() : WarningMark() + u' ';
        if (role == MarksRole) {
            if (emptied)
                return {};
            for (VisibleMark &m : marks)
                m.start += warning.size();
            return QVariant::fromValue(markPairs(marks));
        }
        return QString(warning + visible);
    }
    if (role == MarksRole)
        return {};
    switch (column) {
    case NumberColumn:
        return QString::number(entry + 1);
    case TextColumn:
        return e.Text;
    case ReplacementColumn:
        return e.Replacement;
    case LengthColumn:
        return QString::number(e.Length);
    case PositionColumn:
        return QString::number(e.Position);
    case KindColumn:
        return StringKindLabel(e.Kind);
    default:
        return {};
    }
}

QVariant ClassListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::ToolTipRole && section == KindColumn)
        return QStringLiteral("字符串在class中的用途：文本、共用、未用和拼接可以翻译；"
                              "灰色的名称和字节不是显示文本，翻译会损坏class");
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case NumberColumn:
        return QStringLiteral(" 序号");
    case TextColumn:
        return QStringLiteral("字符串");
    case ReplacementColumn:
        // How far the translation is: the rows on show with a replacement, of all rows on show.
        if (sessionGone_ || session_.ClassFileName.isEmpty())
            return QStringLiteral("替换文本");
        return QStringLiteral("替换文本 (%1/%2)").arg(replacedShownRows()).arg(rowCount());
    case LengthColumn:
        return QStringLiteral("长度");
    case PositionColumn:
        return QStringLiteral("位置");
    case KindColumn:
        return QStringLiteral("类型");
    default:
        return {};
    }
}

int ClassListModel::replacedShownRows() const
{
    if (replacedShown_ < 0) {
        replacedShown_ = 0;
        const QList<StringEntry> &entries = session_.StringEntries;
        for (const int entry : std::as_const(session_.ShownRows))
            replacedShown_ += entries[entry].Replaced ? 1 : 0;
    }
    return replacedShown_;
}

void ClassListModel::countChanged()
{
    // A batch of thousands of changes counts once, when the header is next drawn.
    replacedShown_ = -1;
    Q_EMIT headerDataChanged(Qt::Horizontal, ReplacementColumn, ReplacementColumn);
}

void ClassListModel::entryChanged(int index)
{
    countChanged();
    const int row = session_.RowOfEntry(index);
    // The whole row: its tint follows the replacement.
    if (row >= 0)
        Q_EMIT dataChanged(this->index(row, NumberColumn), this->index(row, KindColumn));
}

void ClassListModel::entriesChanged()
{
    // A batch may have replaced any entry and moved every later one.
    countChanged();
    const int rows = rowCount();
    if (rows > 0)
        Q_EMIT dataChanged(index(0, NumberColumn), index(rows - 1, KindColumn));
}

void ClassListModel::positionsShifted(int afterIndex)
{
    // Rows show entries in ascending order, so the shifted ones are one block at the end.
    const QList<int> &shown = session_.ShownRows;
    const auto first = std::upper_bound(shown.begin(), shown.end(), afterIndex);
    if (first == shown.end())
        return;
    const int firstRow = int(first - shown.begin());
    Q_EMIT dataChanged(index(firstRow, PositionColumn), index(int(shown.size()) - 1, PositionColumn));
}

} // namespace orvane
