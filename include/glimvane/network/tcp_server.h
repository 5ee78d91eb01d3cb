#pragma once
// Listening base of the SDK's servers: accepts connections, each on a strand of its own, and
// hands each over as an AbstractTcpClient, by default to a queue and its callbacks.
#include "glimvane/core/object.h"
#include "glimvane/network/abstract_tcp_client.h"
#include "glimvane/util/export.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tessarine {

struct TcpServerPrivate;

class GLIM_EXPORT TcpServer : public Object {
public:
    TcpServer();
    // Stops accepting: a pending accept never reaches the destroyed server.
    ~TcpServer() override;

    // All IPv4 interfaces.
    bool listen(uint16_t port);
    // address must be numeric; other text throws boost::system::system_error. False (logged)
    // when the port cannot be bound.
    bool listen(const std::string& address, uint16_t port);
    bool isListening() const { return listening_; }

    // Starts one asynchronous accept; listen starts the first.
    void accept();

    // Runs on the new connection's strand. Default: addConnection.
    virtual void onConnection(std::shared_ptr<AbstractTcpClient> client);
    // Queues the connection, then calls every callback (outside the lock).
    void addConnection(std::shared_ptr<AbstractTcpClient> client);
    // The oldest pending connection; empty when there is none.
    std::shared_ptr<AbstractTcpClient> getNextConnection();
    void addConnectionCallback(std::function<void()> callback);

    // Throws boost::system::system_error when the acceptor is not open.
    uint16_t getPort() const;

    static void registerType();

    // What the destructor does first: no accept completes and no connection reaches this
    // server afterwards (one being handed over is waited for). Derived servers with state call
    // it first in their own destructor; so does an owner whose callbacks reach it.
    void stopAccepting();

private:
    std::unique_ptr<std::mutex> mutex_;
    bool listening_ = false;
    std::shared_ptr<TcpServerPrivate> d_;
    std::deque<std::shared_ptr<AbstractTcpClient>> pending_;
    std::vector<std::function<void()>> callbacks_;
};

} // namespace tessarine
