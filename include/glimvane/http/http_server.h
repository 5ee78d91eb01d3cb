#pragma once
// The SDK's HTTP/1.1 server: owns a listening TcpServer, logs each accepted connection and
// hands it to onConnection, where a concrete server makes its connection class.
#include "glimvane/core/object.h"
#include "glimvane/core/refcounted.h"
#include "glimvane/network/tcp_server.h"
#include "glimvane/util/export.h"

#include <memory>
#include <string>

namespace tessarine {

class AbstractTcpClient;
class HttpConnection;

class GLIM_EXPORT HttpServer : public Object {
public:
    HttpServer();
    // Stops accepting before anything else goes.
    ~HttpServer() override;

    bool listen(unsigned short port);
    bool listen(const std::string& address, unsigned short port);
    // Used by connections added afterwards.
    void setServerName(std::string name);
    void onTcpConnection();
    // Make the connection and addConnection it, or disconnect the client.
    virtual void onConnection(std::shared_ptr<AbstractTcpClient> client) = 0;
    // Sets the server name and starts reading.
    void addConnection(HttpConnection* connection) const;

    TcpServer* getTcpServer() const { return tcpServer.get(); }

protected:
    // Derived servers with state of their own call it first in their destructor, so that no
    // connection reaches them half destroyed.
    void stopListening();

    std::string serverName = "Glimvane";
    Ref<TcpServer> tcpServer;
};

} // namespace tessarine
