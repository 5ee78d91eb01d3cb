#pragma once
// An 8-bit RGBA picture in memory: what the CPU back end keeps for every texture and reads
// frames from.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessarine {

struct CpuImage {
    CpuImage() = default;
    // Transparent black.
    CpuImage(int width, int height);
    // Copies width x height pixels, rows tightly packed.
    CpuImage(int width, int height, const uint8_t* rgba);

    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;

    uint8_t* row(int y) { return pixels.data() + size_t(y) * size_t(width) * 4; }
    const uint8_t* row(int y) const { return pixels.data() + size_t(y) * size_t(width) * 4; }
    bool empty() const { return width <= 0 || height <= 0; }

    // Pixel (x, y) of the nearest edge pixel for positions outside, as four floats 0 to 255.
    void fetch(int x, int y, float out[4]) const;
    // At pixel coordinates (px, py), pixel centres at whole numbers plus one half; between
    // centres the four neighbours are weighted linearly, past the edge the edge repeats.
    void sampleLinear(float px, float py, float out[4]) const;
    void sampleNearest(float px, float py, float out[4]) const;
};

// A copy of source at width x height: identical when the sizes agree, else sampled linearly
// at the destination's pixel centres.
CpuImage resampled(const CpuImage& source, int width, int height);

// Rounds to the nearest step and clamps to 0..255.
inline uint8_t toByte(float value) {
    if (!(value > 0.0f))
        return 0;
    if (value >= 255.0f)
        return 255;
    return static_cast<uint8_t>(value + 0.5f);
}

} // namespace tessarine
