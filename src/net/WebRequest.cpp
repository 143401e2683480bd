#include "net/WebRequest.h"

#include "common/WebAddresses.h"

#include <QEventLoop>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace orvane
{

namespace
{

// A reply that never finished may leave the manager's connection thread reading a peer that does not
// stop (a header without end is read byte by byte for as long as bytes come), and destroying the
// manager waits up to five seconds for that thread. Such a manager is set aside, alive, for the rest of
// the program, so that ending a request never waits for the peer.
void setAside(QNetworkAccessManager *manager)
{
    static QMutex mutex;
    // Never destroyed, so the managers stay reachable to the end (a leak checker sees them kept).
    static auto *setAsideManagers = new QList<QNetworkAccessManager *>;
    manager->setParent(nullptr);
    const QMutexLocker lock(&mutex);
    setAsideManagers->append(manager);
}

// Errors Qt gives for an HTTP status (404, 500, 400...): the server answered, and its status says how.
// Every other error means the exchange itself broke (a reset, an answer shorter than it announced).
bool isStatusError(QNetworkReply::NetworkError error)
{
    const int code = int(error);
    return (code >= 201 && code <= 299) || (code >= 401 && code <= 499) ||
           error == QNetworkReply::ProtocolInvalidOperationError;
}

} // namespace

WebRequest::WebRequest(const QUrl &url, const WebOptions &options, QObject *parent)
    : QObject(parent), manager_(new QNetworkAccessManager(this)), options_(options)
{
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, [this] { end(WebResult::Status::TimedOut); });
    // Only web addresses are read: a file or another scheme is never opened, wherever the address
    // came from. The refusal comes through finished() like every other end.
    if (!IsWebUrl(url)) {
        QMetaObject::invokeMethod(
            this, [this] { end(WebResult::Status::Failed, QStringLiteral("不是http或https网址")); },
            Qt::QueuedConnection);
        return;
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    reply_ = manager_->get(request);
    connect(reply_, &QNetworkReply::readyRead, this, &WebRequest::readSome);
    connect(reply_, &QNetworkReply::finished, this, &WebRequest::finish);
    deadline_.start(options_.timeout);
}

WebRequest::~WebRequest()
{
    if (reply_) {
        reply_->disconnect(this);
        const bool unfinished = !reply_->isFinished();
        reply_->abort();
        if (unfinished && manager_)
            setAside(manager_);
    }
}

void WebRequest::abort()
{
    end(WebResult::Status::Cancelled);
}

void WebRequest::readSome()
{
    if (done_ || !reply_)
        return;
    const qint64 room = options_.maxBytes - result_.body.size();
    result_.body += reply_->read(std::max<qint64>(room, 0));
    if (reply_->bytesAvailable() > 0 || (result_.body.size() >= options_.maxBytes && !reply_->isFinished())) {
        // More than is kept: the answer so far is the answer, and the rest is not fetched.
        result_.truncated = true;
        result_.httpStatus = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result_.contentType = reply_->rawHeader("Content-Type");
        end(WebResult::Status::Answered);
    }
}

void WebRequest::finish()
{
    if (done_ || !reply_)
        return;
    readSome();
    if (done_)
        return;
    const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply_->error();
    // A server that answered with an error status still answered: its page is the caller's to judge.
    // An answer cut short (fewer bytes than announced, a reset) is no answer, whatever its status.
    if (error == QNetworkReply::NoError || (status.isValid() && isStatusError(error))) {
        result_.httpStatus = status.toInt();
        result_.contentType = reply_->rawHeader("Content-Type");
        end(WebResult::Status::Answered);
        return;
    }
    end(status.isValid() ? WebResult::Status::CutShort : WebResult::Status::Failed, reply_->errorString());
}

void WebRequest::end(WebResult::Status status, const QString &error)
{
    if (done_)
        return;
    done_ = true;
    deadline_.stop();
    if (reply_) {
        reply_->disconnect(this);
        const bool unfinished = !reply_->isFinished();
        reply_->abort();
        reply_->deleteLater();
        if (unfinished) {
            setAside(manager_);
            manager_ = nullptr;
        }
    }
    result_.status = status;
    result_.error = error;
    if (status != WebResult::Status::Answered)
        result_.body.clear();
    Q_EMIT finished(result_);
}

WebResult FetchUrl(const QUrl &url, const WebOptions &options, const std::atomic_bool *cancel)
{
    WebResult result;
    bool done = false;
    QEventLoop loop;
    WebRequest request(url, options);
    QObject::connect(&request, &WebRequest::finished, &loop, [&](const WebResult &r) {
        result = r;
        done = true;
        loop.quit();
    });
    QTimer watch;
    if (cancel) {
        QObject::connect(&watch, &QTimer::timeout, &request, [&] {
            if (cancel->load())
                request.abort();
        });
        watch.start(50);
    }
    if (!done)
        loop.exec();
    return result;
}

} // namespace orvane
