/*
 * Runs a job on a private QThread while the calling thread spins a local event loop until that
 * thread finishes, so the window keeps repainting. Until a single-shot timer shows the
 * window-modal progress dialog after kMoment milliseconds, an application-wide event filter drops
 * input aimed at the window. The job reports through step(), which runs takeStep on the LongRun's
 * own thread, either queued or blocking, to update the dialog and call onStep. Cancel only
 * relabels the dialog and calls onCancel; the job has to notice it and end by itself.
 */
#include "LongRun.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <limits>

namespace orvane
{

class LongRun::Worker : public QThread
{
  public:
    std::function<void()> work;

  protected:
    // Runs whatever exec stored in work, so exec must set it before the thread starts.
    void run() override { work(); }
};

LongRun::LongRun(QWidget *window, const QString &title) : window_(window), worker_(std::make_unique<Worker>())
{
    dialog_ = new QProgressDialog(window);
    dialog_->setObjectName(QStringLiteral("LongRunProgress"));
    // The steps name classes and jar entries: plain text, never markup.
    auto *label = new QLabel(dialog_);
    label->setTextFormat(Qt::PlainText);
    dialog_->setLabel(label);
    dialog_->setWindowTitle(title);
    dialog_->setWindowModality(Qt::WindowModal);
    dialog_->setCancelButtonText(QStringLiteral("取消"));
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    // Shown by exec()'s own timer: the dialog's timer would show it after the work, and its setValue
    // lets events run once it has shown itself.
    dialog_->setMinimumDuration(std::numeric_limits<int>::max());
    // An equal minimum and maximum give an endless busy bar until a step names a total.
    dialog_->setRange(0, 0);
    dialog_->setMinimumWidth(360);
    connect(dialog_, &QProgressDialog::canceled, this, [this] {
        dialog_->setLabelText(QStringLiteral("正在停止……"));
        if (onCancel_)
            onCancel_();
    });
}

LongRun::~LongRun()
{
    delete dialog_;
}

QThread *LongRun::thread() const
{
    return worker_.get();
}

void LongRun::step(int done, int total, const QString &text, bool wait)
{
    // On its own thread takeStep runs directly, since a blocking queued call to the same thread
    // would deadlock.
    if (QThread::currentThread() == QObject::thread()) {
        takeStep(done, total, text);
        return;
    }
    QMetaObject::invokeMethod(
        this, [this, done, total, text] { takeStep(done, total, text); },
        wait ? Qt::BlockingQueuedConnection : Qt::QueuedConnection);
}

void LongRun::takeStep(int done, int total, const QString &text)
{
    // After Cancel the dialog keeps its stopping label, but onStep still gets every step.
    if (!dialog_->wasCanceled()) {
        dialog_->setLabelText(text);
        if (dialog_->maximum() != total)
            dialog_->setRange(0, total);
        // A done past total is clamped: step(12, 10, ...) sets range 0 to 10 and value 10.
        if (total > 0)
            dialog_->setValue(std::min(done, total));
    }
    if (onStep_)
        onStep_(done, total, text);
}

void LongRun::exec(std::function<void()> work)
{
    worker_->work = std::move(work);
    QEventLoop loop;
    // Connected before the thread starts, so a job that ends at once still quits the loop.
    connect(worker_.get(), &QThread::finished, &loop, &QEventLoop::quit);
    // Until the dialog shows and blocks the window itself, input to the window is dropped here.
    qApp->installEventFilter(this);
    QTimer moment;
    moment.setSingleShot(true);
    connect(&moment, &QTimer::timeout, dialog_, [this] {
        if (!dialog_->wasCanceled())
            dialog_->show();
    });
    moment.start(kMoment);
    worker_->start();
    loop.exec();
    // finished is emitted from the thread before run has fully returned, so this join comes before
    // the cleanup below.
    worker_->wait();
    // Stopping the timer keeps a job shorter than kMoment from ever showing the dialog.
    moment.stop();
    qApp->removeEventFilter(this);
    dialog_->hide();
}

bool LongRun::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease: {
        auto *widget = qobject_cast<QWidget *>(watched);
        // Only widgets whose top-level window is window_ lose input, so the progress dialog, a
        // window of its own, still takes Cancel.
        if (widget && window_ && widget->window() == window_)
            return true;
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace orvane
