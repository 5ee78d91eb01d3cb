#include "glimvane/util/uuid.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <random>

#include <pthread.h>

namespace tessarine {

namespace {

std::mt19937 freshGenerator() {
    std::random_device device;
    std::array<std::random_device::result_type, std::mt19937::state_size> seed;
    for (auto& word : seed)
        word = device();
    std::seed_seq sequence(seed.begin(), seed.end());
    return std::mt19937(sequence);
}

// Counts the forks of this process. A child starts with a copy of its parent's generators
// and would repeat the parent's identifiers, so every generator made before the last fork is
// seeded again.
std::atomic<uint64_t> forkCount{0};

void countFork() { forkCount.fetch_add(1, std::memory_order_relaxed); }

// One generator per thread, seeded from the system's entropy source, so that threads, runs
// and forked children do not repeat each other's identifiers.
std::mt19937& threadGenerator() {
    static const int watchingForks = pthread_atfork(nullptr, nullptr, countFork);
    (void)watchingForks;
    struct Seeded {
        std::mt19937 generator = freshGenerator();
        uint64_t forks = forkCount.load(std::memory_order_relaxed);
    };
    thread_local Seeded seeded;
    const uint64_t forks = forkCount.load(std::memory_order_relaxed);
    if (seeded.forks != forks) {
        seeded.generator = freshGenerator();
        seeded.forks = forks;
    }
    return seeded.generator;
}

} // namespace

Uuid Uuid::random() {
    std::uniform_int_distribution<int64_t> distribution(0, INT64_MAX);
    return Uuid(static_cast<uint64_t>(distribution(threadGenerator())));
}

int Uuid::toHex(char* buf) const {
    constexpr char digits[] = "0123456789abcdef";
    int out = 0;
    for (int byte = 0; byte < 8; ++byte) {
        if (byte == 2 || byte == 4 || byte == 6)
            buf[out++] = '-';
        const unsigned value = static_cast<unsigned>(value_ >> (56 - 8 * byte)) & 0xffu;
        buf[out++] = digits[value >> 4];
        buf[out++] = digits[value & 0xfu];
    }
    buf[out] = '\0';
    return out;
}

std::string Uuid::toHex() const {
    char buf[20];
    const int length = toHex(buf);
    return std::string(buf, static_cast<size_t>(length));
}

bool Uuid::parseHex(const char* text) {
    unsigned char bytes[8];
    const int fields = std::sscanf(text, "%2hhx%2hhx-%2hhx%2hhx-%2hhx%2hhx-%2hhx%2hhx", &bytes[0],
                                   &bytes[1], &bytes[2], &bytes[3], &bytes[4], &bytes[5],
                                   &bytes[6], &bytes[7]);
    if (fields != 8)
        return false;
    uint64_t value = 0;
    for (unsigned char byte : bytes)
        value = (value << 8) | byte;
    value_ = value;
    return true;
}

bool Uuid::parseHex(const std::string& text) { return parseHex(text.c_str()); }

} // namespace tessarine
