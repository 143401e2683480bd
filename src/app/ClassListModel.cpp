#include "ClassListModel.h"

#include "PlainToolTip.h"
#include "classfile/ClassReader.h"
#include "classfile/StringKind.h"
#include "classfile/StringUses.h"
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
    connect(&session_, &ClassSession::classOpened, this, [this] {
        methodLabels_.clear();
        methodLabelsRead_ = false;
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
            return plainToolTip(StringKindToolTip(e.Kind));
        if (column == UsesColumn) {
            const QString tip = usesToolTip(e);
            return tip.isEmpty() ? QVariant() : plainToolTip(tip);
        }
        // The findings quote the texts.
        if (findings.isEmpty())
            return {};
        return plainToolTip(findings);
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
    case UsesColumn:
        return StringUsesLabel(e.Uses);
    default:
        return {};
    }
}

QString ClassListModel::usesToolTip(const StringEntry &e) const
{
    // Consumers and methods are names from the class: each stays on its line, whatever it holds.
    QStringList lines;
    const qsizetype shown = std::min<qsizetype>(e.UseSites.size(), MostUseSitesShown);
    for (qsizetype i = 0; i < shown; ++i) {
        const UseSite &site = e.UseSites[i];
        const QString uses = StringUsesLabel(site.uses);
        const QString consumer =
            site.consumer.isEmpty() ? QStringLiteral("（看不出取用它的地方）") : toOneLine(site.consumer);
        lines.append(uses.isEmpty() ? consumer : uses + u'：' + consumer);
        if (site.method >= 0)
            lines.append(QStringLiteral("  在 ") + toOneLine(methodLabel(site.method)) +
                         QStringLiteral(" 偏移") + QString::number(site.offset));
    }
    if (e.UseSites.size() > shown)
        lines.append(QStringLiteral("…另有%1处").arg(e.UseSites.size() - shown));
    return lines.join(u'\n');
}

QString ClassListModel::methodLabel(int method) const
{
    if (!methodLabelsRead_) {
        methodLabelsRead_ = true;
        const QByteArray &bytes = session_.loaded().openedBytes;
        const ClassStructure structure = ReadClassStructure(bytes);
        if (structure.wellFormed) {
            for (int m = 0; m < structure.methods.size(); ++m)
                methodLabels_.append(MethodLabel(bytes, structure, m));
        }
    }
    return method >= 0 && method < methodLabels_.size() ? methodLabels_[method] : QString();
}

QVariant ClassListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::ToolTipRole && section == KindColumn)
        return QStringLiteral("字符串在class中的用途：文本、共用、未用和拼接可以翻译；"
                              "灰色的名称和字节不是显示文本，翻译会损坏class");
    if (orientation == Qt::Horizontal && role == Qt::ToolTipRole && section == UsesColumn)
        return QStringLiteral("代码拿字符串做什么：界面和配置是玩家看到的文本；日志和异常是记录和报错；"
                              "键名、资源、反射、注解和代码翻译后程序会出错；未知是看不出来。"
                              "把鼠标停在单元格上，可以看到使用它的调用和方法");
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
    case UsesColumn:
        return QStringLiteral("用途");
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
        Q_EMIT dataChanged(this->index(row, NumberColumn), this->index(row, ColumnCount - 1));
}

void ClassListModel::entriesChanged()
{
    // A batch may have replaced any entry and moved every later one.
    countChanged();
    const int rows = rowCount();
    if (rows > 0)
        Q_EMIT dataChanged(index(0, NumberColumn), index(rows - 1, ColumnCount - 1));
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
