/*
 * Draws the demo clips, tone and stills in code and writes them as files. A clip pairs a DemoClip
 * with the painter at the same index, which gives a colour for each pixel and frame; pictureOf
 * stamps the frame number on it and converts it to planes, which the Y4M and Matroska writers
 * wrap. writeDemoContainers expects the folder to exist, while writeDemoMedia creates it. Files
 * already there are kept; new ones are written under a partial name and then renamed.
 */
#include "demo_media.h"

#include "glimvane/util/log.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>

namespace tessarine {

namespace {

using Painter = std::function<QColor(int x, int y, int frame)>;

// Side in pixels of a frame number block. It is even, so no 2×2 chroma square straddles two
// blocks.
constexpr int kBlock = 8;

// 8-bit full-range BT.601, as the "420jpeg" chroma tag of the header says.
struct Yuv {
    uint8_t y, u, v;
};

// Clamps before the cast, as a sum can leave the byte range: pure blue has u = 128 + 0.5 · 255 =
// 255.5, which would round to 256 and wrap to 0.
uint8_t clamp8(double value) { return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0, 255.0))); }

Yuv toYuv(const QColor& rgb) {
    const double r = rgb.red(), g = rgb.green(), b = rgb.blue();
    return {clamp8(0.299 * r + 0.587 * g + 0.114 * b), clamp8(128 - 0.168736 * r - 0.331264 * g + 0.5 * b),
            clamp8(128 + 0.5 * r - 0.418688 * g - 0.081312 * b)};
}

// Lays the frame number in binary over the top 8 rows, lowest bit at the left: frame 5 turns
// blocks 0 and 2 white and block 1 black. The shift has to stay below 32, so pictures may be at
// most 256 pixels wide.
QColor frameNumberBlock(int x, int y, int frame, const QColor& picture) {
    if (y >= kBlock)
        return picture;
    const int bit = x / kBlock;
    return (frame >> bit) & 1 ? QColor(255, 255, 255) : QColor(0, 0, 0);
}

// One picture of the clip, its three planes one after another (4:2:0).
std::vector<uint8_t> pictureOf(const DemoClip& clip, const Painter& paint, int frame) {
    // Rounded up, so an odd width or height still has a chroma sample for its last column or row.
    // A 160×90 picture takes 14400 + 2 · 3600 = 21600 bytes.
    const int chromaWidth = (clip.width + 1) / 2;
    const int chromaHeight = (clip.height + 1) / 2;
    const size_t lumaSize = size_t(clip.width) * clip.height;
    const size_t chromaSize = size_t(chromaWidth) * chromaHeight;
    std::vector<uint8_t> picture(lumaSize + 2 * chromaSize);
    uint8_t* blue = picture.data() + lumaSize;
    uint8_t* red = blue + chromaSize;
    for (int y = 0; y < clip.height; ++y)
        for (int x = 0; x < clip.width; ++x) {
            const Yuv pixel = toYuv(frameNumberBlock(x, y, frame, paint(x, y, frame)));
            picture[size_t(y) * clip.width + x] = pixel.y;
            // Chroma of the top-left pixel of each 2×2 square: the pictures are flat there.
            if (x % 2 == 0 && y % 2 == 0) {
                blue[size_t(y / 2) * chromaWidth + x / 2] = pixel.u;
                red[size_t(y / 2) * chromaWidth + x / 2] = pixel.v;
            }
        }
    return picture;
}

// A Y4M frame carries no size: readers work it out from W, H and C, so pictureOf must deliver
// exactly that many bytes.
bool writeY4m(const std::string& path, const DemoClip& clip, const Painter& paint) {
    std::ofstream out(path, std::ios::binary);
    out << "YUV4MPEG2 W" << clip.width << " H" << clip.height << " F" << clip.framesPerSecond
        << ":1 Ip A1:1 C420jpeg\n";
    for (int frame = 0; frame < clip.frames; ++frame) {
        const std::vector<uint8_t> picture = pictureOf(clip, paint, frame);
        out << "FRAME\n";
        out.write(reinterpret_cast<const char*>(picture.data()), std::streamsize(picture.size()));
    }
    // The flush comes before the check so that an error in writing the last buffered bytes counts
    // as failure too.
    return bool(out.flush());
}

// Matroska's elements: an id (its length marker included), a size, the content.
std::string ebml(uint32_t id, const std::string& content) {
    std::string element;
    bool started = false;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto byte = char((id >> shift) & 0xff);
        started = started || byte != 0;
        if (started)
            element += byte;
    }
    // Sizes always in eight bytes: 0x01 and seven bytes of the number.
    element += char(0x01);
    for (int shift = 48; shift >= 0; shift -= 8)
        element += char((uint64_t(content.size()) >> shift) & 0xff);
    return element + content;
}

std::string ebmlUnsigned(uint32_t id, uint64_t value) {
    std::string bytes;
    // Big-endian in as few bytes as possible: 1000000 becomes 0F 42 40. The do loop gives zero one
    // byte rather than an empty content.
    do {
        bytes.insert(bytes.begin(), char(value & 0xff));
        value >>= 8;
    } while (value);
    return ebml(id, bytes);
}

// The clip as a Matroska file of uncompressed 4:2:0 pictures ("V_UNCOMPRESSED", "I420"), one
// simple block a picture: a container the program's file lists show (a Y4M file they do not),
// which FFmpeg reads as well.
bool writeMatroska(const std::string& path, const DemoClip& clip, const Painter& paint) {
    const std::string header = ebml(
        0x1A45DFA3, ebmlUnsigned(0x4286, 1) + ebmlUnsigned(0x42F7, 1) + ebmlUnsigned(0x42F2, 4) +
                        ebmlUnsigned(0x42F3, 8) + ebml(0x4282, "matroska") +
                        ebmlUnsigned(0x4287, 4) + ebmlUnsigned(0x4285, 2));
    const uint64_t frameNs = 1000000000ull / uint64_t(clip.framesPerSecond);
    // Times in milliseconds (the default scale); the duration as a double of them.
    const double durationMs = 1000.0 * clip.frames / clip.framesPerSecond;
    std::string duration(8, '\0');
    uint64_t bits = 0;
    std::memcpy(&bits, &durationMs, sizeof bits);
    for (int i = 0; i < 8; ++i)
        duration[size_t(i)] = char((bits >> (56 - 8 * i)) & 0xff);
    const std::string info =
        ebml(0x1549A966, ebmlUnsigned(0x2AD7B1, 1000000) + ebml(0x4489, duration) +
                             ebml(0x4D80, "glim-loopback-server") +
                             ebml(0x5741, "glim-loopback-server"));
    // Full range, as the Y4M clips' "420jpeg" says.
    const std::string video = ebml(
        0xE0, ebmlUnsigned(0xB0, uint64_t(clip.width)) + ebmlUnsigned(0xBA, uint64_t(clip.height)) +
                  ebml(0x2EB524, "I420") + ebml(0x55B0, ebmlUnsigned(0x55B9, 2)));
    // Track number 1 is what the 0x81 in each block refers to, and lacing is off because a block
    // holds one picture.
    const std::string tracks =
        ebml(0x1654AE6B,
             ebml(0xAE, ebmlUnsigned(0xD7, 1) + ebmlUnsigned(0x73C5, 1) + ebmlUnsigned(0x83, 1) +
                            ebmlUnsigned(0x9C, 0) + ebml(0x86, "V_UNCOMPRESSED") +
                            ebmlUnsigned(0x23E383, frameNs) + video));
    // One cluster: the clips are a few seconds long, within its 16-bit relative times.
    std::string blocks = ebmlUnsigned(0xE7, 0);
    for (int frame = 0; frame < clip.frames; ++frame) {
        const std::vector<uint8_t> picture = pictureOf(clip, paint, frame);
        // Taken from the frame index each time so that rounding doesn't add up: at 30 frames a
        // second frame 29 is at 966 ms, where steps of 33 would give 957. The relative time is
        // read as signed, so a clip has to stay below 32768 ms.
        const auto timeMs = uint16_t(int64_t(frame) * 1000 / clip.framesPerSecond);
        std::string block;
        block += char(0x81); // track 1
        block += char(timeMs >> 8);
        block += char(timeMs & 0xff);
        block += char(0x80); // a key frame
        block.append(reinterpret_cast<const char*>(picture.data()), picture.size());
        blocks += ebml(0xA3, block);
    }
    // A size precedes its content, so elements are built from the inside out and the whole file is
    // held in memory before writing.
    const std::string segment = ebml(0x18538067, info + tracks + ebml(0x1F43B675, blocks));
    std::ofstream out(path, std::ios::binary);
    out.write(header.data(), std::streamsize(header.size()));
    out.write(segment.data(), std::streamsize(segment.size()));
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
    // RIFF's size leaves out the file's first 8 bytes, so the 44-byte header counts as 36.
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
        // 8192 is a quarter of 32768. At 48000 samples a second a 1000 Hz period is 48 samples, so
        // two seconds hold 2000 whole periods and the end meets the start.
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
    // At a width of 160, x = 22 gives 154 / 160 = 0 and x = 23 gives 161 / 160 = 1. The minimum
    // keeps x = width, which would give 7, inside the table.
    return colours[std::min(6, x * 7 / width)];
}

} // namespace

// The file names have to match those in makeDemoLibrary's slots, and demoPainters and its lambdas
// rely on the order.
const std::vector<DemoClip>& demoClips() {
    static const std::vector<DemoClip> clips{
        {"countdown.y4m", 160, 90, 25, 75},
        {"bars.y4m", 160, 90, 25, 50},
        {"loop.y4m", 160, 90, 30, 30},
    };
    return clips;
}

// What each demo clip shows, in the order of demoClips().
const std::vector<Painter>& demoPainters() {
    static const std::vector<Painter> painters{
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
            // At frame 15 of 30 the ramp has moved on by 127 shades; the modulo wraps it, so the
            // last frame leads back to frame 0.
            const int shade = (x * 255 / clip.width + frame * 255 / clip.frames) % 256;
            return QColor(shade, shade, shade);
        },
    };
    return painters;
}

bool writeDemoContainers(const std::string& folder) {
    bool allWritten = true;
    std::error_code error;
    for (size_t i = 0; i < demoClips().size(); ++i) {
        const DemoClip& clip = demoClips()[i];
        const std::string path =
            folder + "/" + std::filesystem::path(clip.file).replace_extension(".mkv").string();
        // A file that is there is kept whatever it holds, so a changed painter shows only once the
        // old file is deleted.
        if (std::filesystem::exists(path, error))
            continue;
        const std::string partial =
            folder + "/.partial-" + std::filesystem::path(path).filename().string();
        // rename returns 0 on success and runs only after a complete write. The partial file lies
        // in the same folder, so the move need not copy across file systems.
        if (writeMatroska(partial, clip, demoPainters()[i]) &&
            !std::rename(partial.c_str(), path.c_str()))
            continue;
        TLOG_ERROR("The demo file {} could not be written", path);
        std::filesystem::remove(partial, error);
        allWritten = false;
    }
    return allWritten;
}

bool writeDemoMedia(const std::string& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::vector<Painter>& painters = demoPainters();
    bool allWritten = true;
    // Failures are collected instead of ending the run, so one bad file doesn't keep the others
    // from being written.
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
