#pragma once
// A plain HTTP/1.1 GET on a blocking socket of its own, for the benchmarks that fetch the
// loopback server's answers (and their peers'): the answer is read into a buffer that the caller
// keeps from one fetch to the next, as a client that fetches again would. Fresh pages for 60 MB
// take longer to fault in on a virtual machine than the answer takes to arrive.
#include "loopback_peers.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <string_view>

struct HttpFetch {
    // From the request's sending.
    double firstByteMs = 0;
    double wholeMs = 0;
    // The answer's body, in the buffer given; empty when there was no header's end.
    std::string_view body;
    // The whole answer, header included.
    std::string_view answer;
};

// The GET on a socket already connected, which it closes.
inline HttpFetch fetchHttpOn(int fd, const std::string& target, std::string& buffer) {
    using Clock = std::chrono::steady_clock;
    HttpFetch result;
    const std::string request =
        "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    buffer.resize(buffer.capacity());
    size_t received = 0;
    const auto start = Clock::now();
    ::send(fd, request.data(), request.size(), 0);
    for (;;) {
        if (buffer.size() - received < (1u << 20))
            buffer.resize(std::max<size_t>(2 * buffer.size(), 4u << 20));
        const ssize_t n = ::recv(fd, buffer.data() + received, buffer.size() - received, 0);
        if (n <= 0)
            break;
        if (received == 0)
            result.firstByteMs =
                std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        received += static_cast<size_t>(n);
    }
    result.wholeMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    ::close(fd);
    buffer.resize(received);
    result.answer = buffer;
    const auto bodyStart = buffer.find("\r\n\r\n");
    if (bodyStart != std::string::npos)
        result.body = std::string_view(buffer).substr(bodyStart + 4);
    return result;
}

inline HttpFetch fetchHttp(uint16_t port, const std::string& target, std::string& buffer) {
    return fetchHttpOn(connectLoopback(port), target, buffer);
}
