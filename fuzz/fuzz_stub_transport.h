#pragma once
// The part of a stand-in transport that every fuzz check's transport has in common: always
// connected, fixed addresses, names resolve to themselves, the asynchronous calls answered at
// once by the blocking ones. A check's transport says only how it reads and writes.
#include "glimvane/network/abstract_tcp_client.h"

#include <cstdint>
#include <string>
#include <utility>

namespace glim_fuzz {

class StubTransport : public tessarine::AbstractTcpClient {
public:
    StubTransport(std::string localAddress, std::string remoteAddress)
        : localAddress_(std::move(localAddress)), remoteAddress_(std::move(remoteAddress)) {}

    bool connect(const std::string&, uint16_t, uint32_t, int*) override { return true; }
    void disconnect() override {}
    bool isConnected() const override { return true; }
    void setNoDelay(bool) override {}
    std::string getLocalAddressString() const override { return localAddress_; }
    std::string getRemoteAddressString() const override { return remoteAddress_; }
    void writeAsync(const void* data, uint64_t length, Callback callback) override {
        callback(write(data, length, 0));
    }
    void readAsync(void* buffer, uint64_t capacity, Callback callback) override {
        callback(read(buffer, capacity, 0));
    }
    // Nothing to read unless a check's transport says otherwise.
    int64_t read(void*, uint64_t, uint32_t) override { return -1; }
    bool resolve(const std::string& host, std::string& address) override {
        address = host;
        return true;
    }
    void setVerbose(bool) override {}

private:
    const std::string localAddress_;
    const std::string remoteAddress_;
};

} // namespace glim_fuzz
