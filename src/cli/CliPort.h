#pragma once
// The user port of orvane-cli: status lines and log lines go to stdout, errors to stderr,
// questions are answered No and file choices are cancelled (the command line names every file).

#include "common/UserPort.h"

#include <cstdio>

namespace orvane
{

class CliPort : public QuietPort
{
  public:
    void setStatus(const QString &text) override
    {
        QuietPort::setStatus(text);
        std::fputs(text.toUtf8().append('\n').constData(), stdout);
    }
    void appendLog(const QString &line) override
    {
        QuietPort::appendLog(line);
        std::fputs(line.toUtf8().append('\n').constData(), stdout);
    }
    void showError(const QString &text) override
    {
        QuietPort::showError(text);
        std::fputs(QByteArray("orvane-cli: ").append(text.toUtf8()).append('\n').constData(), stderr);
    }
};

} // namespace orvane
