/*
 * Draws a QLabel's text in a chosen colour through its palette's WindowText role. ClickLabel uses
 * that colour to switch between its normal and hover colours as the pointer enters and leaves. A
 * left press followed by a left release inside the label becomes one clicked signal.
 */
#include "ClickLabel.h"

#include <QMouseEvent>

namespace orvane
{

void SetLabelColor(QLabel *label, const QColor &color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

QColor LabelColor(const QLabel *label)
{
    return label->palette().color(QPalette::WindowText);
}

ClickLabel::ClickLabel(const QString &text, const QColor &normal, const QColor &hover, QWidget *parent)
    : QLabel(text, parent), normal_(normal), hover_(hover)
{
    setCursor(Qt::PointingHandCursor);
    setTextColor(normal_);
}

QColor ClickLabel::TextColor() const
{
    return LabelColor(this);
}

void ClickLabel::setTextColor(const QColor &color)
{
    SetLabelColor(this, color);
}

void ClickLabel::mousePressEvent(QMouseEvent *event)
{
    // Only a left press arms the click; any other button disarms it, so a later left release alone
    // does not count.
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void ClickLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // A click counts only when the button goes up over the label it went down on.
    const bool click =
        pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    // Emitted last, after pressed_ is cleared, so a slot reacting to the click finds the label
    // ready for the next press.
    if (click)
        Q_EMIT clicked();
}

void ClickLabel::enterEvent(QEnterEvent *event)
{
    setTextColor(hover_);
    QLabel::enterEvent(event);
}

void ClickLabel::leaveEvent(QEvent *event)
{
    setTextColor(normal_);
    QLabel::leaveEvent(event);
}

} // namespace orvane
