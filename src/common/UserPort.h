#pragma once
// How a core operation reaches the user: the status line, the log, questions, boxes and file choices.

#include <QString>
#include <QStringList>

#include <optional>

namespace orvane
{

enum class Answer { Yes, No, Cancel };
enum class QuestionKind {
    YesNo,
    YesNoCancel,
    YesNoDefaultNo, // Yes/No where Enter means No: the question warns of a change that may do harm
};

// Title of every question box of the product.
inline QString ReminderTitle()
{
    return QStringLiteral("【Kelvary】提醒");
}

class UserPort
{
  public:
    virtual ~UserPort() = default;

    // The status line: one line, replacing the previous one.
    virtual void setStatus(const QString &text) = 0;
    virtual QString status() const = 0;

    // The log: lines that language texts could not be applied, and the like.
    virtual void appendLog(const QString &line) = 0;
    virtual void clearLog() = 0;

    // A question titled ReminderTitle(): Yes/No without icon (Yes the default button, or No for
    // YesNoDefaultNo), Yes/No/Cancel with the question icon.
    virtual Answer ask(const QString &text, QuestionKind kind) = 0;
    // A box with an OK button only.
    virtual void inform(const QString &text, const QString &title) = 0;
    // The error box that ends a command on a file or system error; the text names the file.
    virtual void showError(const QString &text) = 0;

    // File choices; an empty answer means the user cancelled. `start` is where the dialog opens: empty
    // for the folder the dialog of that kind of file used last, a folder, or a file the dialog offers as
    // the choice (a bare name offers it in that last folder).
    virtual QString chooseOpenFile(const QString &filter, const QString &start) = 0;
    virtual QString chooseSaveFile(const QString &filter, const QString &defaultSuffix,
                                   const QString &start) = 0;
    // A folder, asked for with `prompt`.
    virtual QString chooseFolder(const QString &prompt) = 0;
    // A line of text asked for with `prompt`, `initial` offered in the box; nothing when the user
    // cancelled. A port without a user takes the offered text.
    virtual std::optional<QString> askText(const QString &prompt, const QString &initial)
    {
        Q_UNUSED(prompt);
        return initial;
    }
};

// A port for runs without a user: it keeps the status line and log, answers No, chooses nothing.
class QuietPort : public UserPort
{
  public:
    void setStatus(const QString &text) override { status_ = text; }
    QString status() const override { return status_; }
    void appendLog(const QString &line) override { log_.append(line); }
    void clearLog() override { log_.clear(); }
    Answer ask(const QString &, QuestionKind) override { return Answer::No; }
    void inform(const QString &, const QString &) override {}
    void showError(const QString &text) override { lastError_ = text; }
    QString chooseOpenFile(const QString &, const QString &) override { return {}; }
    QString chooseSaveFile(const QString &, const QString &, const QString &) override { return {}; }
    QString chooseFolder(const QString &) override { return {}; }

    const QStringList &log() const { return log_; }
    const QString &lastError() const { return lastError_; }

  private:
    QString status_;
    QStringList log_;
    QString lastError_;
};

} // namespace orvane
