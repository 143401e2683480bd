#pragma once
// A label that acts like a link: it reports clicks and shows another colour while the pointer is on it.

#include <QColor>
#include <QLabel>

namespace orvane
{

class ClickLabel : public QLabel
{
    Q_OBJECT
  public:
    ClickLabel(const QString &text, const QColor &normal, const QColor &hover, QWidget *parent = nullptr);

    // The colour the text is drawn in now.
    QColor TextColor() const;

  Q_SIGNALS:
    void clicked();

  protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

  private:
    void setTextColor(const QColor &color);

    QColor normal_;
    QColor hover_;
    bool pressed_ = false;
};

// Sets the colour a label's text is drawn in.
void SetLabelColor(QLabel *label, const QColor &color);
QColor LabelColor(const QLabel *label);

} // namespace orvane
