/*
 * Draws its text itself as a single line cut in the middle to fit the contents width. The tooltip
 * carries the whole one-line text, escaped so it never renders as markup.
 */
#include "StatusLabel.h"

#include "PlainToolTip.h"
#include "text/VisibleText.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QTextDocument>
#include <QToolTip>

namespace orvane
{

StatusLabel::StatusLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    // Messages carry names from classes, packs, jars and web pages: never markup.
    setTextFormat(Qt::PlainText);
}

QString StatusLabel::shownText() const
{
    return fontMetrics().elidedText(toOneLine(text()), Qt::ElideMiddle, contentsRect().width());
}

bool StatusLabel::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        if (text().isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), plainToolTip(toOneLine(text())), this);
        // Returning true here keeps QLabel's own tooltip handling from also running. An empty
        // label hides any tooltip still showing.
        return true;
    }
    return QLabel::event(event);
}

void StatusLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect area = contentsRect();
    style()->drawItemText(&painter, area, int(alignment()), palette(), isEnabled(), shownText(),
                          foregroundRole());
}

} // namespace orvane
