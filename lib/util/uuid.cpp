#include "glimvane/util/uuid.h"

#include <array>
#include <cstdio>
#include <random>

namespace tessarine {

namespace {

// One generator per thread, seeded once from the system's entropy source, so that threads
// and runs do not repeat each other's identifiers.
std::mt19937& threadGenerator() {
    thread_local std::mt19937 generator = [] {
        std::random_device device;
        std::array<std::random_device::result_type, std::mt19937::state_size> seed;
        for (auto& word : seed)
            word = device();
        std::seed_seq sequence(seed.begin(), seed.end());
        return std::mt19937(sequence);
    }();
    return generator;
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
