#pragma once
// What orvane-cli prints and how: stdout and stderr written whole, texts escaped to one line, the
// user ports of the commands, the progress line and Ctrl-C during a run.

#include "CliPort.h"

#include <QString>

#include <memory>

namespace orvane::cli
{

// Written whole: a NUL in a text does not end what is printed.
void printOut(const QString &s);
void printErr(const QString &s);

// Makes a string's text one printable line.
QString escapeText(const QString &text);

// Keeps the status line for the command to print where it belongs: a refusal goes to stderr.
class HeldStatusPort : public CliPort
{
  public:
    void setStatus(const QString &text) override { QuietPort::setStatus(text); }
};

// The log of a run over many classes, one line per finding: a language text may hold line breaks and
// other control characters, which are written as 'strings' writes them.
class EscapedLogPort : public HeldStatusPort
{
  public:
    void appendLog(const QString &line) override;
};

// Progress lines on stderr while the command runs on a terminal; each is drawn over the one before
// and wiped before anything else is printed, so the output holds only what the command reports.
class ProgressLine
{
  public:
    ProgressLine();
    ~ProgressLine();
    ProgressLine(const ProgressLine &) = delete;
    ProgressLine &operator=(const ProgressLine &) = delete;
    void show(const QString &text);
    void clear();

  private:
    bool shown_;
    bool onTerminal_;
};

// Log lines on stdout and errors on stderr, after the progress line is wiped.
class RunPort : public EscapedLogPort
{
  public:
    explicit RunPort(ProgressLine &progress) : progress_(progress) {}
    void appendLog(const QString &line) override;
    void showError(const QString &text) override;

  private:
    ProgressLine &progress_;
};

// While it is held, Ctrl-C stops the run (a localiser before its next class, a survey soon) through
// its cancel(); a second Ctrl-C ends the program at once. Released, the handler that was there before
// is back.
class CtrlCStopsRun
{
  public:
    template <typename Run>
    explicit CtrlCStopsRun(Run &run) : CtrlCStopsRun(std::make_unique<Cancel<Run>>(run))
    {
    }
    ~CtrlCStopsRun();
    CtrlCStopsRun(const CtrlCStopsRun &) = delete;
    CtrlCStopsRun &operator=(const CtrlCStopsRun &) = delete;
    void release();

    // What the handler calls: the run's cancel(), which only sets a flag.
    struct Stop {
        virtual ~Stop() = default;
        virtual void stop() = 0;
    };

  private:
    template <typename Run> struct Cancel : Stop {
        explicit Cancel(Run &run) : run_(run) {}
        void stop() override { run_.cancel(); }
        Run &run_;
    };
    explicit CtrlCStopsRun(std::unique_ptr<Stop> stop);

    std::unique_ptr<Stop> stop_;
    void (*previous_)(int);
    bool held_;
};

} // namespace orvane::cli
