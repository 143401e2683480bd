#include "GrowthLayout.h"

#include <QEvent>
#include <QWidget>

#include <cmath>

namespace orvane
{

namespace
{

// Edges that follow the same share move by the same whole number of pixels, so controls that share a
// border, or keep a gap between them, keep it however the growth is rounded.
int shareOf(int growth, double share)
{
    return int(std::floor(growth * share));
}

} // namespace

GrowthLayout::GrowthLayout(QWidget *container)
    : QObject(container), container_(container), designedSize_(container->size())
{
    container->installEventFilter(this);
}

void GrowthLayout::follow(QWidget *child, EdgeShares shares)
{
    rules_.append({child, child->geometry(), shares});
    place();
}

bool GrowthLayout::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == container_ && event->type() == QEvent::Resize)
        place();
    return QObject::eventFilter(watched, event);
}

void GrowthLayout::place()
{
    // Below the designed size (the window does not get there) everything stays as designed.
    const int dx = std::max(0, container_->width() - designedSize_.width());
    const int dy = std::max(0, container_->height() - designedSize_.height());
    for (const Rule &r : std::as_const(rules_)) {
        if (!r.child)
            continue;
        const QRect &d = r.designed;
        const int left = d.left() + shareOf(dx, r.shares.left);
        const int top = d.top() + shareOf(dy, r.shares.top);
        const int right = d.left() + d.width() + shareOf(dx, r.shares.right);
        const int bottom = d.top() + d.height() + shareOf(dy, r.shares.bottom);
        r.child->setGeometry(left, top, right - left, bottom - top);
    }
}

} // namespace orvane
