#pragma once
// The renderer's queue of converted samples: one producer, one consumer, 16 channels of 4096
// float samples. Counters count samples since construction and never wrap; a slot is the
// counter modulo the capacity. Each side copies channel by channel and then commits, which
// advances its counter by the longest channel (shorter channels are padded with silence on the
// write side), so both threads always see whole multi-channel samples.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>

namespace tessarine::audio_detail {

class AudioSampleRing {
public:
    static constexpr uint32_t Channels = 16;
    static constexpr uint32_t Capacity = 4096;

    AudioSampleRing() {
        for (auto& channel : data_)
            channel.fill(0.0f);
    }

    uint64_t fill() const {
        const uint64_t write = write_.load(std::memory_order_acquire);
        const uint64_t read = read_.load(std::memory_order_acquire);
        return write > read ? std::min<uint64_t>(write - read, Capacity) : 0;
    }
    uint64_t space() const { return Capacity - fill(); }

    // Producer: appends up to count samples to one channel, limited by the room it has left.
    uint32_t write(uint32_t channel, const float* samples, uint32_t count) {
        const uint64_t base = write_.load(std::memory_order_relaxed) + writeCounts_[channel];
        const uint64_t room = space() - std::min<uint64_t>(space(), writeCounts_[channel]);
        const uint32_t n = uint32_t(std::min<uint64_t>(count, room));
        copyIn(data_[channel].data(), base, samples, n);
        writeCounts_[channel] += n;
        return n;
    }
    // Producer: publishes what was written; channels that got fewer samples are padded with
    // silence. The data is written before the counter moves.
    void commitWrite() {
        const uint64_t longest = *std::max_element(writeCounts_.begin(), writeCounts_.end());
        const uint64_t base = write_.load(std::memory_order_relaxed);
        for (uint32_t c = 0; c < Channels; ++c) {
            for (uint64_t i = writeCounts_[c]; i < longest; ++i)
                data_[c][(base + i) % Capacity] = 0.0f;
            writeCounts_[c] = 0;
        }
        write_.store(base + longest, std::memory_order_release);
    }

    // Consumer: copies up to count queued samples of one channel.
    uint32_t read(uint32_t channel, float* out, uint32_t count) {
        const uint64_t base = read_.load(std::memory_order_relaxed) + readCounts_[channel];
        const uint64_t queued = fill() - std::min<uint64_t>(fill(), readCounts_[channel]);
        const uint32_t n = uint32_t(std::min<uint64_t>(count, queued));
        copyOut(data_[channel].data(), base, out, n);
        readCounts_[channel] += n;
        return n;
    }
    // Consumer: frees what was read; the data has been copied before the counter moves.
    void commitRead(uint64_t atLeast = 0) {
        uint64_t longest = std::max<uint64_t>(
            atLeast, *std::max_element(readCounts_.begin(), readCounts_.end()));
        longest = std::min(longest, fill());
        readCounts_.fill(0);
        read_.store(read_.load(std::memory_order_relaxed) + longest, std::memory_order_release);
    }

    // Drops everything queued. Neither side may be copying at the same time.
    void clear() {
        write_.store(read_.load(std::memory_order_acquire), std::memory_order_release);
        writeCounts_.fill(0);
        readCounts_.fill(0);
    }

private:
    static void copyIn(float* channel, uint64_t at, const float* from, uint32_t n) {
        const uint32_t start = uint32_t(at % Capacity);
        const uint32_t first = std::min(n, Capacity - start);
        std::memcpy(channel + start, from, first * sizeof(float));
        std::memcpy(channel, from + first, (n - first) * sizeof(float));
    }
    static void copyOut(const float* channel, uint64_t at, float* to, uint32_t n) {
        const uint32_t start = uint32_t(at % Capacity);
        const uint32_t first = std::min(n, Capacity - start);
        std::memcpy(to, channel + start, first * sizeof(float));
        std::memcpy(to + first, channel, (n - first) * sizeof(float));
    }

    std::atomic<uint64_t> read_{0};
    std::atomic<uint64_t> write_{0};
    std::array<uint64_t, Channels> readCounts_{};
    std::array<uint64_t, Channels> writeCounts_{};
    std::array<std::array<float, Capacity>, Channels> data_;
};

} // namespace tessarine::audio_detail
