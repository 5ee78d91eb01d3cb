/*
 * Stores pictures as packed RGBA bytes and samples them at fractional positions. Both samplers
 * read through fetch, which repeats the edge pixels, and resampled builds on sampleLinear to
 * change a picture's size. Sampling needs at least one pixel, so callers test empty() first.
 */
#include "cpu_image.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tessarine {

// Negative sizes become 0. The members are initialised in declaration order, so pixels is sized
// from the clamped width and height.
CpuImage::CpuImage(int w, int h)
    : width(std::max(w, 0)), height(std::max(h, 0)),
      pixels(size_t(width) * size_t(height) * 4, 0) {}

CpuImage::CpuImage(int w, int h, const uint8_t* rgba) : CpuImage(w, h) {
    if (rgba && !pixels.empty())
        std::memcpy(pixels.data(), rgba, pixels.size());
}

void CpuImage::fetch(int x, int y, float out[4]) const {
    // In an empty picture the upper bound would be -1, below the lower one, which std::clamp does
    // not allow.
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    const uint8_t* p = row(y) + size_t(x) * 4;
    for (int c = 0; c < 4; ++c)
        out[c] = p[c];
}

void CpuImage::sampleNearest(float px, float py, float out[4]) const {
    fetch(int(std::floor(px)), int(std::floor(py)), out);
}

void CpuImage::sampleLinear(float px, float py, float out[4]) const {
    // At px 1.25, fx is 0.75, giving a quarter of pixel 0 and three quarters of pixel 1.
    const float fx = px - 0.5f;
    const float fy = py - 0.5f;
    const float x0f = std::floor(fx);
    const float y0f = std::floor(fy);
    const float wx = fx - x0f;
    const float wy = fy - y0f;
    const int x0 = int(x0f);
    const int y0 = int(y0f);
    float a[4], b[4], c[4], d[4];
    fetch(x0, y0, a);
    fetch(x0 + 1, y0, b);
    fetch(x0, y0 + 1, c);
    fetch(x0 + 1, y0 + 1, d);
    for (int k = 0; k < 4; ++k) {
        const float top = a[k] + (b[k] - a[k]) * wx;
        const float bottom = c[k] + (d[k] - c[k]) * wx;
        out[k] = top + (bottom - top) * wy;
    }
}

CpuImage resampled(const CpuImage& source, int width, int height) {
    if (source.width == width && source.height == height)
        return source;
    CpuImage result(width, height);
    if (source.empty())
        return result;
    // Halving a width of 4 gives a step of 2; output pixel 0 samples at 1.0, the even mix of
    // source pixels 0 and 1.
    const float stepX = float(source.width) / float(width);
    const float stepY = float(source.height) / float(height);
    for (int y = 0; y < result.height; ++y) {
        uint8_t* out = result.row(y);
        for (int x = 0; x < result.width; ++x) {
            float colour[4];
            source.sampleLinear((x + 0.5f) * stepX, (y + 0.5f) * stepY, colour);
            for (int c = 0; c < 4; ++c)
                out[x * 4 + c] = toByte(colour[c]);
        }
    }
    return result;
}

} // namespace tessarine
