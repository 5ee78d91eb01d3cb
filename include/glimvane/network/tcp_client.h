#pragma once
// The SDK's TCP transport: a socket on its own strand of the I/O thread pool. Blocking calls
// wait for completions on the pool, so they must never be made from a pool thread.
#include "glimvane/network/abstract_tcp_client.h"

#include <memory>

namespace tessarine {

struct TcpClientPrivate;

class GLIM_EXPORT TcpClient : public AbstractTcpClient,
                              public std::enable_shared_from_this<TcpClient> {
public:
    // An unopened socket on a new strand.
    TcpClient();
    // Takes over an accepted socket, keeping its strand; the library's server makes these.
    explicit TcpClient(std::unique_ptr<TcpClientPrivate> socket);
    // Closes the socket if it is open, silently.
    ~TcpClient() override;
    TcpClient(const TcpClient&) = delete;
    TcpClient& operator=(const TcpClient&) = delete;

    // host must be a numeric IPv4 or IPv6 address; other text throws boost::system::system_error.
    // A connection still open is disconnected first (logged, onDisconnected called), also one
    // whose peer has closed it.
    bool connect(const std::string& host, uint16_t port, uint32_t timeoutMs, int* error) override;
    void disconnect() override;
    bool isConnected() const override;
    // Throws boost::system::system_error when the socket is not open.
    void setNoDelay(bool on) override;
    // "address:port" ("[address]:port" for IPv6); throws when there is no local endpoint.
    std::string getLocalAddressString() const override;
    // "<disconnected>" when there is no peer.
    std::string getRemoteAddressString() const override;
    void writeAsync(const void* data, uint64_t length, Callback callback) override;
    void readAsync(void* buffer, uint64_t capacity, Callback callback) override;
    int64_t write(const void* data, uint64_t length, uint32_t timeoutMs) override;
    int64_t read(void* buffer, uint64_t capacity, uint32_t timeoutMs) override;
    bool resolve(const std::string& host, std::string& address) override;
    void setVerbose(bool on) override;

    virtual void onConnected();
    virtual void onDisconnected();

    // The socket itself; only the library's protocol engines use it.
    TcpClientPrivate& socket() const { return *d_; }

private:
    std::unique_ptr<TcpClientPrivate> d_;
    bool verbose_ = false;
};

} // namespace tessarine
