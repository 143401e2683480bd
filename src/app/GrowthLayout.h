#pragma once
// Keeps a container's controls in their designed places while the container grows past its designed
// size: each edge of a control follows a share of the growth.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>

class QWidget;

namespace orvane
{

// How far each edge of a control moves, as a share of the container's growth: 0 keeps it where it was
// designed (by the left or top side), 1 moves it with the right or bottom side.
struct EdgeShares {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

class GrowthLayout : public QObject
{
    Q_OBJECT
  public:
    // `container` is at its designed size now, and so are its children. A child that follows no
    // shares keeps its designed place.
    explicit GrowthLayout(QWidget *container);

    // `child`'s present geometry is its designed one.
    void follow(QWidget *child, EdgeShares shares);

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void place();

    struct Rule {
        QPointer<QWidget> child;
        QRect designed;
        EdgeShares shares;
    };
    QWidget *container_;
    QSize designedSize_;
    QList<Rule> rules_;
};

} // namespace orvane
