// What orvane-cli prints and how.

#include "Output.h"

#include <atomic>
#include <csignal>
#include <cstdio>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace orvane::cli
{

// Converts to UTF-8 and writes with an explicit length. Nothing is flushed here, so stdout stays
// buffered and callers flush it before writing to stderr.
void printOut(const QString &s)
{
    const QByteArray bytes = s.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

void printErr(const QString &s)
{
    const QByteArray bytes = s.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
}

// Backslash is doubled first, so every escape this produces reads back in only one way. For
// example, a TAB between "a" and "b" gives "a\tb", and 0x01 gives "\x01".
QString escapeText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'\\') {
            out += QStringLiteral("\\\\");
        } else if (c == u'\t') {
            out += QStringLiteral("\\t");
        } else if (c == u'\n') {
            out += QStringLiteral("\\n");
        } else if (c == u'\r') {
            out += QStringLiteral("\\r");
        } else if (c < 0x20 || c == 0x7F) {
            // For 0x1B: number gives "1b", padding keeps it "1b", and upper-casing gives "\x1B".
            out += QStringLiteral("\\x") + QString::number(int(c), 16).rightJustified(2, u'0').toUpper();
        } else if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += text[i];
            out += text[++i];
        } else if (QChar::isSurrogate(c)) {
            out += QStringLiteral("\\u") + QString::number(int(c), 16).rightJustified(4, u'0').toUpper();
        } else {
            out += QChar(c);
        }
    }
    return out;
}

void EscapedLogPort::appendLog(const QString &line)
{
    QuietPort::appendLog(line);
    printOut(escapeText(line) + u'\n');
}

namespace
{

// Only stderr is tested, as the progress line is written there.
bool stderrIsTerminal()
{
#ifdef Q_OS_WIN
    return _isatty(_fileno(stderr));
#else
    return ::isatty(STDERR_FILENO);
#endif
}

} // namespace

ProgressLine::ProgressLine() : shown_(false), onTerminal_(stderrIsTerminal())
{
}

ProgressLine::~ProgressLine()
{
    clear();
}

void ProgressLine::show(const QString &text)
{
    if (!onTerminal_)
        return;
    // Carriage return plus ESC[K goes back to the line start and erases to the end of the line.
    // The text is written with no newline, so the next call draws over it.
    std::fputs(QByteArray("\r\033[K").append(text.toUtf8()).constData(), stderr);
    std::fflush(stderr);
    shown_ = true;
}

void ProgressLine::clear()
{
    if (!shown_)
        return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    shown_ = false;
}

// The progress line is wiped first, so a log line never ends up mixed with it.
void RunPort::appendLog(const QString &line)
{
    progress_.clear();
    EscapedLogPort::appendLog(line);
}

void RunPort::showError(const QString &text)
{
    progress_.clear();
    EscapedLogPort::showError(text);
}

namespace
{

// The run that Ctrl-C stops.
std::atomic<CtrlCStopsRun::Stop *> interruptedRun{nullptr};

// Only the run's flag is set here. The default action is then restored, so a second Ctrl-C ends
// the program.
extern "C" void stopTheRun(int)
{
    if (CtrlCStopsRun::Stop *run = interruptedRun.load())
        run->stop();
    std::signal(SIGINT, SIG_DFL);
}

} // namespace

CtrlCStopsRun::CtrlCStopsRun(std::unique_ptr<Stop> stop) : stop_(std::move(stop)), held_(true)
{
    // The run is stored before the handler is installed, so a signal arriving just after
    // installation finds it.
    interruptedRun.store(stop_.get());
    previous_ = std::signal(SIGINT, stopTheRun);
}

CtrlCStopsRun::~CtrlCStopsRun()
{
    release();
}

// held_ makes a second call, including the one from the destructor, do nothing. The earlier
// handler is restored even if the first Ctrl-C had already set the default action.
void CtrlCStopsRun::release()
{
    if (!held_)
        return;
    held_ = false;
    std::signal(SIGINT, previous_);
    interruptedRun.store(nullptr);
}

} // namespace orvane::cli
