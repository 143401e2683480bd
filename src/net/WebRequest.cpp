#include "net/WebRequest.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace orvane
{

WebRequest::WebRequest(const QUrl &url, const WebOptions &options, QObject *parent)
    : QObject(parent), manager_(new QNetworkAccessManager(this)), options_(options)
{
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, [this] { end(WebResult::Status::TimedOut); });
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
        reply_->abort();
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
    // A server that answered with an error status still answered: its page is the caller's to judge.
    if (reply_->error() == QNetworkReply::NoError || status.isValid()) {
        result_.httpStatus = status.toInt();
        result_.contentType = reply_->rawHeader("Content-Type");
        end(WebResult::Status::Answered);
        return;
    }
    end(WebResult::Status::Failed, reply_->errorString());
}

void WebRequest::end(WebResult::Status status, const QString &error)
{
    if (done_)
        return;
    done_ = true;
    deadline_.stop();
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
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
