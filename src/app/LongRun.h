#pragma once
// Long work of the window (indexing a mod folder, the one-click run) on a worker thread: a
// window-modal progress dialog with a Cancel button once the work takes longer than a moment, the
// window repainting meanwhile but taking no input, so no command can start inside the run.

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QProgressDialog;
class QThread;
class QWidget;

namespace orvane
{

class LongRun : public QObject
{
    Q_OBJECT
  public:
    // How long the work runs before the dialog shows.
    static constexpr int kMoment = 400;

    LongRun(QWidget *window, const QString &title);
    ~LongRun() override;

    // The thread exec() runs the work on; objects the work uses can be moved to it before.
    QThread *thread() const;

    // Reports a step from the worker: the dialog shows `text`, with a bar of `done` out of `total`
    // (an endless bar when `total` is 0), and onStep runs on the window's thread. With `wait`, the
    // call returns once the window has taken the step, so a Cancel pressed meanwhile is seen before
    // the work goes on.
    void step(int done, int total, const QString &text, bool wait);
    void setOnStep(std::function<void(int done, int total, const QString &text)> onStep)
    {
        onStep_ = std::move(onStep);
    }
    // Runs on the window's thread when the user presses Cancel (or Escape, or closes the dialog).
    void setOnCancel(std::function<void()> onCancel) { onCancel_ = std::move(onCancel); }

    // Runs `work` on the worker thread and returns when it has ended.
    void exec(std::function<void()> work);

    QProgressDialog *dialog() const { return dialog_; }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void takeStep(int done, int total, const QString &text);

    QPointer<QWidget> window_;
    QProgressDialog *dialog_ = nullptr;
    class Worker;
    std::unique_ptr<Worker> worker_;
    std::function<void(int, int, const QString &)> onStep_;
    std::function<void()> onCancel_;
};

} // namespace orvane
