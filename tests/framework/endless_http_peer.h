#pragma once
// Test helper: an HTTP server on 127.0.0.1 in the test's own event loop that answers every
// request with a 200 whose body never ends (a Content-Length it never reaches).
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

namespace tessarine::test {

class EndlessHttpPeer : public QObject {
public:
    EndlessHttpPeer() {
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                socket->setParent(this);
                ++connections;
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                    if (!socket->readAll().contains("\r\n\r\n") ||
                        socket->property("answering").toBool())
                        return;
                    socket->setProperty("answering", true);
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: 1000000000000\r\n\r\n");
                    feed(socket);
                });
                connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { feed(socket); });
            }
        });
        server_.listen(QHostAddress::LocalHost);
    }
    quint16 port() const { return server_.serverPort(); }
    int connections = 0;

private:
    void feed(QTcpSocket* socket) {
        static const QByteArray chunk(1 << 20, 'x');
        while (socket->state() == QAbstractSocket::ConnectedState &&
               socket->bytesToWrite() < 4 * chunk.size())
            socket->write(chunk);
    }
    QTcpServer server_;
};

} // namespace tessarine::test
