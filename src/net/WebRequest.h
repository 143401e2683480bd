#pragma once
// One web GET with a time limit and a cap on what is kept of the answer; every request of the product
// goes through it.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <chrono>

class QNetworkAccessManager;
class QNetworkReply;

namespace orvane
{

struct WebOptions {
    std::chrono::milliseconds timeout{15000}; // for the whole request, answer included
    qint64 maxBytes = 4 * 1024 * 1024;        // what is kept of the answer; the rest is not read
};

struct WebResult {
    enum class Status {
        Answered, // the server answered, whatever its HTTP status
        TimedOut,
        Failed,   // no answer: the host, the connection or the protocol failed
        CutShort, // the answer began but broke off: fewer bytes than announced, or a reset
        Cancelled,
    };
    Status status = Status::Failed;
    QByteArray body;
    bool truncated = false; // the answer was longer than maxBytes and was cut there
    int httpStatus = 0;
    QByteArray contentType; // the answer's Content-Type header, as sent
    QString error;          // the network's reason when Failed or CutShort

    bool answered() const { return status == Status::Answered; }
};

class WebRequest : public QObject
{
    Q_OBJECT
  public:
    // Starts the request at once; finished() follows exactly once, also after abort().
    WebRequest(const QUrl &url, const WebOptions &options, QObject *parent = nullptr);
    ~WebRequest() override;

    void abort();

  Q_SIGNALS:
    void finished(const orvane::WebResult &result);

  private:
    void readSome();
    void finish();
    void end(WebResult::Status status, const QString &error = {});

    QNetworkAccessManager *manager_ = nullptr;
    QPointer<QNetworkReply> reply_;
    QTimer deadline_;
    WebOptions options_;
    WebResult result_;
    bool done_ = false;
};

// The request run to its end in the calling thread's own event loop. `cancel`, when given, is looked at
// while it waits, so another thread can stop it.
WebResult FetchUrl(const QUrl &url, const WebOptions &options, const std::atomic_bool *cancel = nullptr);

} // namespace orvane
