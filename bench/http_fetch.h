#pragma once
// A plain HTTP/1.1 GET on a blocking socket of its own, for the benchmarks that fetch the
// loopback server's answers (and their peers'): the answer is read into a buffer that the caller
// keeps from one fetch to the next, as a client that fetches again would. Fresh pages for 60 MB
// take longer to fault in on a virtual machine than the answer takes to arrive.
#include "loopback_peers.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <chrono>
#include <string>
#include <string_view>

struct HttpFetch {
    // From the request's sending: the body's first byte (not the header's: an answer sent as it
    // is made has its header out before any of its body) and the answer's last.
    double firstByteMs = 0;
    double wholeMs = 0;
    // The answer's body, in the buffer given (a chunked body decoded); empty when there was no
    // header's end or the chunks do not parse.
    std::string_view body;
    // The whole answer, header included (a chunked body decoded in it).
    std::string_view answer;
    bool chunked = false;
};

// Decodes the chunked body from text[from] on in place; gives its end, or npos when the chunks
// do not parse or end before their last.
inline size_t decodeChunksInPlace(std::string& text, size_t from) {
    size_t read = from, written = from;
    for (;;) {
        const size_t lineEnd = text.find("\r\n", read);
        if (lineEnd == std::string::npos)
            return std::string::npos;
        size_t size = 0;
        size_t at = read;
        for (; at < lineEnd && std::isxdigit(static_cast<unsigned char>(text[at])); ++at) {
            const int digit = text[at] | 0x20;
            size = size * 16 + static_cast<size_t>(digit <= '9' ? digit - '0' : digit - 'a' + 10);
        }
        if (at == read)
            return std::string::npos;
        if (size == 0)
            return written;
        read = lineEnd + 2;
        if (read + size + 2 > text.size())
            return std::string::npos;
        std::memmove(text.data() + written, text.data() + read, size);
        written += size;
        read += size + 2;
    }
}

// The GET on a socket already connected, which it closes.
inline HttpFetch fetchHttpOn(int fd, const std::string& target, std::string& buffer) {
    using Clock = std::chrono::steady_clock;
    HttpFetch result;
    const std::string request =
        "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    buffer.resize(buffer.capacity());
    size_t received = 0;
    size_t bodyStart = std::string::npos;
    const auto start = Clock::now();
    ::send(fd, request.data(), request.size(), 0);
    for (;;) {
        if (buffer.size() - received < (1u << 20))
            buffer.resize(std::max<size_t>(2 * buffer.size(), 4u << 20));
        const ssize_t n = ::recv(fd, buffer.data() + received, buffer.size() - received, 0);
        if (n <= 0)
            break;
        received += static_cast<size_t>(n);
        if (bodyStart == std::string::npos) {
            const size_t end = std::string_view(buffer.data(), received).find("\r\n\r\n");
            if (end == std::string::npos)
                continue;
            bodyStart = end + 4;
            result.chunked =
                std::string_view(buffer.data(), end).find("\r\nTransfer-Encoding: chunked") !=
                std::string::npos;
        }
        if (result.firstByteMs == 0) {
            // A chunk's data starts after its size line.
            size_t dataStart = bodyStart;
            if (result.chunked) {
                const size_t lineEnd =
                    std::string_view(buffer.data(), received).find("\r\n", bodyStart);
                dataStart = lineEnd == std::string::npos ? received : lineEnd + 2;
            }
            if (received > dataStart)
                result.firstByteMs =
                    std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        }
    }
    result.wholeMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    ::close(fd);
    buffer.resize(received);
    if (bodyStart == std::string::npos) {
        result.answer = buffer;
        return result;
    }
    if (result.chunked) {
        const size_t end = decodeChunksInPlace(buffer, bodyStart);
        if (end == std::string::npos) {
            result.answer = buffer;
            return result;
        }
        buffer.resize(end);
    }
    result.answer = buffer;
    result.body = std::string_view(buffer).substr(bodyStart);
    return result;
}

inline HttpFetch fetchHttp(uint16_t port, const std::string& target, std::string& buffer) {
    return fetchHttpOn(connectLoopback(port), target, buffer);
}
