#include "demo_media.h"

#include "glimvane/util/log.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>

namespace tessarine {

namespace {

using Painter = std::function<QColor(int x, int y, int frame)>;

constexpr int kBlock = 8;

// 8-bit full-range BT.601, as the "420jpeg" chroma tag of the header says.
struct Yuv {
    uint8_t y, u, v;
};

uint8_t clamp8(double value) { return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0, 255.0))); }

Yuv toYuv(const QColor& rgb) {
    const double r = rgb.red(), g = rgb.green(), b = rgb.blue();
    return {clamp8(0.299 * r + 0.587 * g + 0.114 * b), clamp8(128 - 0.168736 * r - 0.331264 * g + 0.5 * b),
            clamp8(128 + 0.5 * r - 0.418688 * g - 0.081312 * b)};
}

QColor frameNumberBlock(int x, int y, int frame, const QColor& picture) {
    if (y >= kBlock)
        return picture;
    const int bit = x / kBlock;
    return (frame >> bit) & 1 ? QColor(255, 255, 255) : QColor(0, 0, 0);
}

bool writeY4m(const std::string& path, const DemoClip& clip, const Painter& paint) {
    std::ofstream out(path, std::ios::binary);
    out << "YUV4MPEG2 W" << clip.width << " H" << clip.height << " F" << clip.framesPerSecond
        << ":1 Ip A1:1 C420jpeg\n";
    const int chromaWidth = (clip.width + 1) / 2;
    const int chromaHeight = (clip.height + 1) / 2;
    std::vector<uint8_t> luma(size_t(clip.width) * clip.height);
    std::vector<uint8_t> blue(size_t(chromaWidth) * chromaHeight);
    std::vector<uint8_t> red(blue.size());
    for (int frame = 0; frame < clip.frames; ++frame) {
        for (int y = 0; y < clip.height; ++y)
            for (int x = 0; x < clip.width; ++x) {
                const Yuv pixel = toYuv(frameNumberBlock(x, y, frame, paint(x, y, frame)));
                luma[size_t(y) * clip.width + x] = pixel.y;
                // Chroma of the top-left pixel of each 2×2 square: the pictures are flat there.
                if (x % 2 == 0 && y % 2 == 0) {
                    blue[size_t(y / 2) * chromaWidth + x / 2] = pixel.u;
                    red[size_t(y / 2) * chromaWidth + x / 2] = pixel.v;
                }
            }
        out << "FRAME\n";
        out.write(reinterpret_cast<const char*>(luma.data()), std::streamsize(luma.size()));
        out.write(reinterpret_cast<const char*>(blue.data()), std::streamsize(blue.size()));
        out.write(reinterpret_cast<const char*>(red.data()), std::streamsize(red.size()));
    }
    return bool(out.flush());
}

void putLe(std::ofstream& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.put(char((value >> (8 * i)) & 0xff));
}

// 16-bit PCM, stereo, a sine at a quarter of full scale.
bool writeToneWav(const std::string& path, int sampleRate, double seconds, double frequency) {
    const int channels = 2;
    const uint32_t frames = uint32_t(std::lround(sampleRate * seconds));
    const uint32_t dataBytes = frames * channels * 2;
    std::ofstream out(path, std::ios::binary);
    out << "RIFF";
    putLe(out, 36 + dataBytes, 4);
    out << "WAVEfmt ";
    putLe(out, 16, 4);
    putLe(out, 1, 2);
    putLe(out, channels, 2);
    putLe(out, uint32_t(sampleRate), 4);
    putLe(out, uint32_t(sampleRate * channels * 2), 4);
    putLe(out, channels * 2, 2);
    putLe(out, 16, 2);
    out << "data";
    putLe(out, dataBytes, 4);
    for (uint32_t i = 0; i < frames; ++i) {
        const auto sample = int16_t(std::lround(8192 * std::sin(2 * std::numbers::pi * frequency * i / sampleRate)));
        for (int channel = 0; channel < channels; ++channel)
            putLe(out, uint16_t(sample), 2);
    }
    return bool(out.flush());
}

bool writeLogo(const std::string& path) {
    QImage image(320, 180, QImage::Format_RGB32);
    image.fill(QColor(20, 40, 90));
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(240, 190, 40));
    painter.drawEllipse(QPoint(160, 90), 60, 60);
    painter.setBrush(QColor(20, 40, 90));
    painter.drawRect(100, 80, 120, 20);
    painter.end();
    return image.save(QString::fromStdString(path), "PNG");
}

bool writeBlack(const std::string& path) {
    QImage image(320, 180, QImage::Format_RGB32);
    image.fill(Qt::black);
    return image.save(QString::fromStdString(path), "PNG");
}

// The colours of the classic bars, left to right.
QColor bar(int x, int width) {
    static const QColor colours[] = {{191, 191, 191}, {191, 191, 0}, {0, 191, 191}, {0, 191, 0},
                                     {191, 0, 191},   {191, 0, 0},   {0, 0, 191}};
    return colours[std::min(6, x * 7 / width)];
}

} // namespace

const std::vector<DemoClip>& demoClips() {
    static const std::vector<DemoClip> clips{
        {"countdown.y4m", 160, 90, 25, 75},
        {"bars.y4m", 160, 90, 25, 50},
        {"loop.y4m", 160, 90, 30, 30},
    };
    return clips;
}

bool writeDemoMedia(const std::string& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const Painter painters[] = {
        // A bar that shrinks as the seconds run out.
        [](int x, int, int frame) {
            const DemoClip& clip = demoClips()[0];
            const int left = clip.width * (clip.frames - frame) / clip.frames;
            return x < left ? QColor(230, 60, 40) : QColor(30, 30, 30);
        },
        [](int x, int, int) { return bar(x, demoClips()[1].width); },
        // A grey ramp that travels one picture width per loop.
        [](int x, int, int frame) {
            const DemoClip& clip = demoClips()[2];
            const int shade = (x * 255 / clip.width + frame * 255 / clip.frames) % 256;
            return QColor(shade, shade, shade);
        },
    };
    bool allWritten = true;
    auto make = [&](const std::string& name, const std::function<bool(const std::string&)>& write) {
        const std::string path = folder + "/" + name;
        if (std::filesystem::exists(path, error))
            return;
        // Written aside and moved in whole, so that a watcher of the folder never probes a
        // half-written file.
        const std::string partial = folder + "/.partial-" + name;
        if (write(partial) && !std::rename(partial.c_str(), path.c_str()))
            return;
        TLOG_ERROR("The demo file {} could not be written", path);
        std::filesystem::remove(partial, error);
        allWritten = false;
    };
    for (size_t i = 0; i < demoClips().size(); ++i)
        make(demoClips()[i].file, [&](const std::string& path) { return writeY4m(path, demoClips()[i], painters[i]); });
    make("tone.wav", [](const std::string& path) { return writeToneWav(path, 48000, 2.0, 1000.0); });
    make("logo.png", writeLogo);
    make("black.png", writeBlack);
    return allWritten;
}

} // namespace tessarine
