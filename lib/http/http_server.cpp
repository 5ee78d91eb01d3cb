#include "glimvane/http/http_server.h"

#include "glimvane/core/refcounted.h"
#include "glimvane/http/http_connection.h"
#include "glimvane/util/log.h"

namespace tessarine {

HttpServer::HttpServer() : tcpServer(new TcpServer) {
    tcpServer->addConnectionCallback([this] { onTcpConnection(); });
}

HttpServer::~HttpServer() { stopListening(); }

void HttpServer::stopListening() {
    // A connection being handed over reads tcpServer on an I/O thread: it ends before the
    // member is cleared, and none comes afterwards.
    if (tcpServer)
        tcpServer->stopAccepting();
    tcpServer.reset();
}

bool HttpServer::listen(unsigned short port) { return tcpServer->listen(port); }

bool HttpServer::listen(const std::string& address, unsigned short port) {
    return tcpServer->listen(address, port);
}

void HttpServer::setServerName(std::string name) { serverName = std::move(name); }

void HttpServer::onTcpConnection() {
    auto client = tcpServer->getNextConnection();
    if (!client)
        return;
    TLOG_INFO("Accept connection from {}", client->getRemoteAddressString());
    onConnection(std::move(client));
}

void HttpServer::addConnection(HttpConnection* connection) const {
    // Held while reading starts: a connection that takes no reference (it has no socket) goes.
    Ref<HttpConnection> held(connection);
    connection->setServerName(serverName);
    connection->doRead();
}

} // namespace tessarine
