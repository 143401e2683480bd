#pragma once
// A panel of the status bar: one line of plain text, drawn with its controls marked and, when it is
// wider than the panel, cut in the middle; its tooltip holds the whole text.

#include <QLabel>

namespace orvane
{

class StatusLabel : public QLabel
{
  public:
    explicit StatusLabel(const QString &text, QWidget *parent = nullptr);

    // What the panel draws of its text at its present width.
    QString shownText() const;

  protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};

} // namespace orvane
