#pragma once
// A user port for work on a worker thread: every call is carried out by the window's own port on the
// window's thread. Status and log lines are posted in order; questions and boxes wait for the answer.

#include "common/UserPort.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>

namespace orvane
{

class ThreadRelayPort : public UserPort
{
  public:
    // `context` lives on the window's thread, as long as the relay is used.
    ThreadRelayPort(UserPort &window, QObject *context) : window_(window), context_(context) {}

    void setStatus(const QString &text) override
    {
        status_ = text;
        post([&window = window_, text] { window.setStatus(text); });
    }
    QString status() const override { return status_; }
    void appendLog(const QString &line) override
    {
        post([&window = window_, line] { window.appendLog(line); });
    }
    void clearLog() override
    {
        post([&window = window_] { window.clearLog(); });
    }
    Answer ask(const QString &text, QuestionKind kind) override
    {
        Answer answer = Answer::No;
        wait([&] { answer = window_.ask(text, kind); });
        return answer;
    }
    void inform(const QString &text, const QString &title) override
    {
        wait([&] { window_.inform(text, title); });
    }
    void showError(const QString &text) override
    {
        wait([&] { window_.showError(text); });
    }
    // Work on a worker thread names its files itself.
    QString chooseOpenFile(const QString &, const QString &) override { return {}; }
    QString chooseSaveFile(const QString &, const QString &, const QString &) override { return {}; }
    QString chooseFolder(const QString &) override { return {}; }

  private:
    template <typename F> void post(F &&f)
    {
        if (QThread::currentThread() == context_->thread())
            f();
        else
            QMetaObject::invokeMethod(context_, std::forward<F>(f), Qt::QueuedConnection);
    }
    template <typename F> void wait(F &&f)
    {
        if (QThread::currentThread() == context_->thread())
            f();
        else
            QMetaObject::invokeMethod(context_, std::forward<F>(f), Qt::BlockingQueuedConnection);
    }

    UserPort &window_;
    QObject *context_;
    QString status_;
};

} // namespace orvane
