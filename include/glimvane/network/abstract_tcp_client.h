#pragma once
// One byte-stream interface for the SDK's line, packet and HTTP protocols: blocking calls with
// time limits and asynchronous calls with completion callbacks. Callers own transports through
// std::shared_ptr.
#include "glimvane/util/export.h"

#include <cstdint>
#include <functional>
#include <string>

namespace tessarine {

class GLIM_EXPORT AbstractTcpClient {
public:
    // Receives the byte count, or -1 on failure (end of stream included).
    using Callback = std::function<void(int64_t)>;

    virtual ~AbstractTcpClient();

    // timeoutMs 0 waits without limit; error receives the platform's error code (may be null).
    virtual bool connect(const std::string& host, uint16_t port, uint32_t timeoutMs,
                         int* error) = 0;
    // Makes a read blocked on another thread return.
    virtual void disconnect() = 0;
    virtual bool isConnected() const = 0;
    virtual void setNoDelay(bool on) = 0;
    virtual std::string getLocalAddressString() const = 0;
    virtual std::string getRemoteAddressString() const = 0;
    // The memory must stay valid until the callback has run.
    virtual void writeAsync(const void* data, uint64_t length, Callback callback) = 0;
    virtual void readAsync(void* buffer, uint64_t capacity, Callback callback) = 0;
    // The whole length, or -1 on failure or time-out.
    virtual int64_t write(const void* data, uint64_t length, uint32_t timeoutMs) = 0;
    // At least one byte, or -1 on failure, time-out or end of stream.
    virtual int64_t read(void* buffer, uint64_t capacity, uint32_t timeoutMs) = 0;
    virtual bool resolve(const std::string& host, std::string& address) = 0;
    virtual void setVerbose(bool on) = 0;
};

} // namespace tessarine
