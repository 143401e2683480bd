#pragma once
// Web servers for tests on 127.0.0.1. LoopbackServer keeps the target of every request and answers each
// with a scripted status and body, or never answers at all; EndlessHeaderServer answers with a header
// that never ends, as fast as the client takes it.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <atomic>

namespace orvane::test
{

class LoopbackServer : public QObject
{
  public:
    int status = 200;
    QByteArray body;
    QByteArray contentType = "text/plain";
    bool silent = false;         // takes the request and never answers
    qint64 announcedLength = -1; // the Content-Length sent, when not the body's: more cuts the answer short
    QList<QByteArray> targets;

    LoopbackServer()
    {
        // Nothing the tests send may leave the machine through a proxy.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = server_.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { take(socket); });
        });
    }

    bool listening() const { return server_.isListening(); }
    QString root() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }

  private:
    void take(QTcpSocket *socket)
    {
        QByteArray &seen = pending_[socket];
        seen += socket->readAll();
        if (!seen.contains("\r\n\r\n"))
            return;
        const QList<QByteArray> requestLine = seen.left(seen.indexOf("\r\n")).split(' ');
        targets.append(requestLine.value(1));
        pending_.remove(socket);
        if (silent)
            return;
        socket->write(
            "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: " + contentType + "\r\n" +
            "Content-Length: " + QByteArray::number(announcedLength < 0 ? body.size() : announcedLength) +
            "\r\nConnection: close\r\n\r\n");
        socket->write(body);
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    QHash<QTcpSocket *, QByteArray> pending_;
};

// Runs on a thread of its own with blocking writes, so the header keeps coming while the test's thread
// waits for the request to end.
class EndlessHeaderServer : public QThread
{
  public:
    EndlessHeaderServer()
    {
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        // Listening before the thread starts, so root() is known at once; the thread takes the server.
        server_.listen(QHostAddress::LocalHost, 0);
        server_.moveToThread(this);
        start();
    }
    ~EndlessHeaderServer() override
    {
        stop_ = true;
        wait();
    }

    QString root() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }

  protected:
    void run() override
    {
        while (!stop_) {
            if (!server_.waitForNewConnection(50))
                continue;
            QTcpSocket *socket = server_.nextPendingConnection();
            socket->write("HTTP/1.1 200 OK\r\n");
            const QByteArray field = "X-Endless: " + QByteArray(1000, 'a') + "\r\n";
            while (!stop_ && socket->state() == QAbstractSocket::ConnectedState) {
                socket->write(field);
                socket->waitForBytesWritten(50);
            }
            delete socket;
        }
        server_.close();
    }

  private:
    QTcpServer server_;
    std::atomic_bool stop_ = false;
};

} // namespace orvane::test
