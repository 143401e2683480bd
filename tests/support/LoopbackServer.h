#pragma once
// A web server for tests on 127.0.0.1: it keeps the target of every request and answers each with a
// scripted status and body, or never answers at all.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>

namespace orvane::test
{

class LoopbackServer : public QObject
{
  public:
    int status = 200;
    QByteArray body;
    QByteArray contentType = "text/plain";
    bool silent = false; // takes the request and never answers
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
        socket->write("HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: " + contentType +
                      "\r\n" + "Content-Length: " + QByteArray::number(body.size()) +
                      "\r\nConnection: close\r\n\r\n");
        socket->write(body);
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    QHash<QTcpSocket *, QByteArray> pending_;
};

} // namespace orvane::test
