/*
 * Paints a list cell's text in runs, so that the ranges the marks role names stand out from the
 * rest. A cell with no marks is painted by the base delegate. Otherwise the style first draws the
 * background, selection and focus with the text taken out. The text is then laid left to right in
 * the style's own text rectangle: each range in the marks role gets a colour half-way between text
 * and background, and the rest gets the normal text colour. Text too wide for the cell is cut and
 * ended with "…", as the style would.
 */
#include "VisibleTextDelegate.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>

namespace orvane
{

namespace
{

// Half-way between the text and its background: grey on white, lighter still in a grey row, and
// readable on the selection's colour.
QColor markColor(const QColor &text, const QColor &background)
{
    // Each channel is averaged with integer division: black (0,0,0) on white (255,255,255) gives
    // (127,127,127).
    return QColor((text.red() + background.red()) / 2, (text.green() + background.green()) / 2,
                  (text.blue() + background.blue()) / 2);
}

} // namespace

VisibleTextDelegate::VisibleTextDelegate(int marksRole, QObject *parent)
    : QStyledItemDelegate(parent), marksRole_(marksRole)
{
}

void VisibleTextDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const
{
    // The role holds (start, length) pairs flattened into one list; a missing or empty value
    // leaves the cell to the base delegate.
    const QList<int> pairs = index.data(marksRole_).value<QList<int>>();
    if (pairs.isEmpty()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }

    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString text = opt.text;
    // Cleared so CE_ItemViewItem paints no text of its own; otherwise the text would show twice,
    // once under the coloured runs.
    opt.text.clear();
    const QWidget *widget = opt.widget;
    const QStyle *style = widget ? widget->style() : QApplication::style();
    // Background, selection and focus as any cell; the text is drawn below, piece by piece.
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    // The same text rectangle as the style's own item text.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect =
        style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget).adjusted(margin, 0, -margin, 0);
    // The same group the style picks: a disabled item first, then an active window (Normal), else
    // Inactive.
    const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (opt.state & QStyle::State_Active) ? QPalette::Normal
                                                                            : QPalette::Inactive;
    const bool selected = opt.state & QStyle::State_Selected;
    const QColor textColor = opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    const QColor background =
        selected ? opt.palette.color(group, QPalette::Highlight) : opt.palette.color(group, QPalette::Base);
    const QColor marks = markColor(textColor, background);

    // Too long for the cell: cut as the style would, with "…" after the last character that fits.
    const QFontMetrics metrics(opt.font);
    qsizetype shown = text.size();
    bool elided = false;
    if (metrics.horizontalAdvance(text) > textRect.width()) {
        const QString cut = metrics.elidedText(text, Qt::ElideRight, textRect.width());
        elided = true;
        // shown counts the characters kept before the ellipsis: "abcdef" cut to "abc…" gives 3. A
        // cut without "…" keeps all of it.
        shown = cut.endsWith(QChar(0x2026)) ? cut.size() - 1 : cut.size();
    }

    painter->save();
    painter->setClipRect(textRect);
    painter->setFont(opt.font);
    int x = textRect.left();
    // Each run is clamped to shown, so characters past the cut are never drawn, and x moves by the
    // run's width so the next run starts where this one ended.
    const auto draw = [&](qsizetype from, qsizetype to, const QColor &color) {
        from = std::min(from, shown);
        to = std::min(to, shown);
        if (from >= to)
            return;
        const QString piece = text.mid(from, to - from);
        painter->setPen(color);
        painter->drawText(QRect(x, textRect.top(), textRect.right() - x + 1, textRect.height()),
                          int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine), piece);
        x += metrics.horizontalAdvance(piece);
    };
    qsizetype at = 0;
    // A trailing odd value with no length is ignored. For "  hi" with pairs {0,2}, the run before
    // the mark is empty, "  " is drawn in the mark colour and "hi" is drawn after the loop.
    for (qsizetype k = 0; k + 1 < pairs.size(); k += 2) {
        draw(at, pairs[k], textColor);
        draw(pairs[k], pairs[k] + pairs[k + 1], marks);
        at = pairs[k] + pairs[k + 1];
    }
    draw(at, text.size(), textColor);
    // The ellipsis goes right after the last run drawn, in the text colour, not the mark colour.
    if (elided) {
        painter->setPen(textColor);
        painter->drawText(QRect(x, textRect.top(), textRect.right() - x + 1, textRect.height()),
                          int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine), QString(QChar(0x2026)));
    }
    painter->restore();
}

} // namespace orvane
