#pragma once
// A user port for tests: records what the user would have seen and gives scripted answers.

#include "common/UserPort.h"

#include <QList>
#include <QStringList>

namespace orvane::test
{

class RecordingPort : public UserPort
{
  public:
    // What the user was shown.
    QStringList statuses;  // every status line, in order
    QStringList log;       // the log (记录)
    QStringList questions; // texts of ask()
    QList<QuestionKind> questionKinds;
    QStringList informs; // texts of OK boxes
    QStringList errors;  // texts of error boxes
    QStringList openFilters, saveFilters, folderPrompts;
    QStringList textPrompts, textOffers; // of askText(), with the text each offered
    QStringList openStarts, saveStarts;  // where each open and save dialog was asked to start

    // Scripted answers, taken from the front; when empty: No, and cancelled file choices.
    QList<Answer> answers;
    QStringList openChoices, saveChoices, folderChoices;
    // Taken by askText() from the front; when empty the offered text, as a user who only presses Enter.
    QList<std::optional<QString>> textAnswers;

    void setStatus(const QString &text) override { statuses.append(text); }
    QString status() const override { return statuses.isEmpty() ? QString() : statuses.last(); }
    void appendLog(const QString &line) override { log.append(line); }
    void clearLog() override { log.clear(); }
    Answer ask(const QString &text, QuestionKind kind) override
    {
        questions.append(text);
        questionKinds.append(kind);
        return answers.isEmpty() ? Answer::No : answers.takeFirst();
    }
    void inform(const QString &text, const QString &) override { informs.append(text); }
    void showError(const QString &text) override { errors.append(text); }
    QString chooseOpenFile(const QString &filter, const QString &start) override
    {
        openFilters.append(filter);
        openStarts.append(start);
        return openChoices.isEmpty() ? QString() : openChoices.takeFirst();
    }
    QString chooseSaveFile(const QString &filter, const QString &, const QString &start) override
    {
        saveFilters.append(filter);
        saveStarts.append(start);
        return saveChoices.isEmpty() ? QString() : saveChoices.takeFirst();
    }
    QString chooseFolder(const QString &prompt) override
    {
        folderPrompts.append(prompt);
        return folderChoices.isEmpty() ? QString() : folderChoices.takeFirst();
    }
    std::optional<QString> askText(const QString &prompt, const QString &initial) override
    {
        textPrompts.append(prompt);
        textOffers.append(initial);
        return textAnswers.isEmpty() ? std::optional<QString>(initial) : textAnswers.takeFirst();
    }
};

} // namespace orvane::test
