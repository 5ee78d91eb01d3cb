#pragma once
// Test helper: a small HTTP/1.1 server on 127.0.0.1 in the test's own event loop. Each path
// has a handler that answers a request (by its number for that path, from 0) with a status
// and a body, or leaves it unanswered; a target with a query falls back to its path's.
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <functional>
#include <optional>

namespace tessarine::test {

class HttpTestServer : public QObject {
public:
    struct Request {
        QByteArray method;
        QByteArray path;
        QByteArray body;
    };
    struct Response {
        int status = 200;
        QByteArray body;
    };
    using Handler = std::function<std::optional<Response>(int number)>;

    HttpTestServer() {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onData(socket); });
            }
        });
        m_server.listen(QHostAddress::LocalHost);
    }

    void on(const QByteArray& path, Handler handler) { m_handlers[path] = std::move(handler); }
    QUrl url(const QByteArray& path) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(QString::fromLatin1(path)));
    }
    QList<Request> requests() const { return m_requests; }
    int count(const QByteArray& path) const { return m_counts.value(path); }

private:
    void onData(QTcpSocket* socket) {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        qsizetype length = 0;
        for (const QByteArray& line : lines)
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        if (buffer.size() < headerEnd + 4 + length)
            return;
        Request request{first.value(0), first.value(1), buffer.mid(headerEnd + 4, length)};
        buffer.remove(0, headerEnd + 4 + length);
        m_requests.append(request);
        const int number = m_counts[request.path]++;
        // A target with a query that has no handler of its own is the path's.
        Handler handler = m_handlers.value(request.path);
        if (!handler && request.path.contains('?'))
            handler = m_handlers.value(request.path.left(request.path.indexOf('?')));
        const std::optional<Response> response =
            handler ? handler(number) : std::optional<Response>(Response{404, "not here"});
        if (!response)
            return; // left unanswered, the connection stays open
        socket->write("HTTP/1.1 " + QByteArray::number(response->status) + " Answer\r\nContent-Length: " +
                      QByteArray::number(response->body.size()) + "\r\nConnection: close\r\n\r\n" +
                      response->body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QByteArray, Handler> m_handlers;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QList<Request> m_requests;
    QHash<QByteArray, int> m_counts;
};

} // namespace tessarine::test
