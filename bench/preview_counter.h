#pragma once
// A client of a server's preview stream on a plain socket, read to its end on a thread of its
// own, that counts the pictures of each channel: one that watches the stream as the program
// does, which sets the server's players drawing.
#include "loopback_peers.h"

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class PreviewCounter {
public:
    explicit PreviewCounter(uint16_t port) : fd_(connectLoopback(port)) {
        thread_ = std::thread([this] { run(); });
    }
    ~PreviewCounter() {
        ::shutdown(fd_, SHUT_RDWR);
        thread_.join();
        ::close(fd_);
    }
    // Waits until count channels have sent at least pictures pictures each.
    bool waitFor(size_t count, int pictures, std::chrono::seconds patience) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, patience, [&] {
            size_t done = 0;
            for (const auto& [name, sent] : pictures_)
                done += sent >= pictures;
            return done >= count;
        });
    }

private:
    bool readAll(uint8_t* to, size_t size) {
        while (size > 0) {
            const ssize_t n = ::recv(fd_, to, size, 0);
            if (n <= 0)
                return false;
            to += n;
            size -= static_cast<size_t>(n);
        }
        return true;
    }
    void run() {
        std::vector<uint8_t> payload;
        uint8_t header[56];
        while (readAll(header, sizeof header)) {
            const size_t length = size_t{header[40]} | size_t{header[41]} << 8 |
                                  size_t{header[42]} << 16 | size_t{header[43]} << 24;
            payload.resize(length);
            if (!readAll(payload.data(), length))
                return;
            const std::string name(reinterpret_cast<const char*>(header),
                                   strnlen(reinterpret_cast<const char*>(header), 32));
            // Type 3: a compressed picture.
            if (header[32] != 3)
                continue;
            std::lock_guard lock(mutex_);
            ++pictures_[name];
            changed_.notify_all();
        }
    }

    int fd_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, int> pictures_;
};
