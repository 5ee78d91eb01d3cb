#include "util/smptetimecode.h"

#include "glimvane/util/log.h"

#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <stdexcept>

namespace tessarine {

namespace {

// Drop-frame counting at k times 30 frames per second skips the counts 0 to 2k-1 of every minute
// not divisible by ten (2 at 29.97, 4 at 59.94), as the SDK's own timecode text does.
constexpr int64_t kDropFramesPerTenMinutes = 17982;
constexpr int64_t kDisplayFramesPerTenMinutes = 18000;

// Frame number (non-negative) to the count shown by a clock at k times 30 counts per second.
int64_t dropFrameToDisplay(int64_t n, int64_t k) {
    const int64_t block = kDropFramesPerTenMinutes * k;
    const int64_t minute = block / 10;
    const int64_t blocks = n / block;
    const int64_t rest = n - blocks * block;
    return n + 18 * k * blocks + 2 * k * ((rest - 2 * k) / minute);
}

// The reverse: a shown count (non-negative) back to the frame number.
int64_t displayToDropFrame(int64_t n, int64_t k) {
    const int64_t block = kDisplayFramesPerTenMinutes * k;
    const int64_t blocks = n / block;
    const int64_t rest = n - blocks * block;
    return n - 18 * k * blocks - 2 * k * ((rest - 2 * k) / (block / 10));
}

int64_t toDropFrameNumber(int64_t n, uint16_t fps) {
    if (fps % 30 != 0) {
        Log::write_line(LogLevel::WARNING, LogLoc{__FILE__, __LINE__, "toDropFrameNumber"}, "",
                        "Drop frame not supported for fps=" + std::to_string(fps));
        return 0;
    }
    return fps == 0 ? n : displayToDropFrame(n, fps / 30);
}

int frameDigits(uint16_t fps) {
    if (fps <= 10)
        return 1;
    if (fps <= 100)
        return 2;
    if (fps <= 1000)
        return 3;
    if (fps <= 10000)
        return 4;
    return 5;
}

// One decimal number as scanf's %hd reads it: blanks skipped, an optional sign, at least one
// digit; the value is cut to 16 bits. Digits beyond any use are consumed without overflow.
bool scanShort(const char*& p, int& value, bool* hadMinus = nullptr) {
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    if (!std::isdigit(static_cast<unsigned char>(*p)))
        return false;
    uint32_t magnitude = 0;
    while (std::isdigit(static_cast<unsigned char>(*p)))
        magnitude = (magnitude * 10 + uint32_t(*p++ - '0')) & 0xFFFFu;
    value = static_cast<int16_t>(static_cast<uint16_t>(negative ? 0u - magnitude : magnitude));
    if (hadMinus)
        *hadMinus = negative;
    return true;
}

} // namespace

std::string SmpteTimecode::toString() const {
    // The fields are those of the magnitude, so that a negative frame number reads back.
    const int64_t number = frameNumber;
    uint64_t a = number < 0 ? uint64_t(-number) : uint64_t(number);
    char separator = ':';
    if (type == DropFrame && fps % 30 == 0) {
        separator = ';';
        if (fps != 0)
            a = uint64_t(dropFrameToDisplay(int64_t(a), fps / 30));
    }
    const char* sign = number < 0 ? "-" : "";
    uint64_t hours = 0, minutes = 0, seconds = 0, frames = a;
    if (fps != 0) {
        hours = a / (uint64_t(fps) * 3600);
        minutes = a / (uint64_t(fps) * 60) % 60;
        seconds = a / fps % 60;
        frames = a % fps;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%s%02" PRIu64 ":%02" PRIu64 ":%02" PRIu64 "%c%0*" PRIu64, sign,
                  hours, minutes, seconds, separator, frameDigits(fps), frames);
    return text;
}

SmpteTimecode SmpteTimecode::fromString(const std::string& text, uint16_t fps) {
    const char* p = text.c_str();
    int hours = 0, minutes = 0, seconds = 0, frames = 0;
    bool negative = false;
    char separator = 0;
    const bool read = scanShort(p, hours, &negative) && *p++ == ':' && scanShort(p, minutes) &&
                      *p++ == ':' && scanShort(p, seconds) && (separator = *p) != 0 &&
                      scanShort(++p, frames);
    if (!read)
        throw std::runtime_error("invalid timecode");
    if (separator != ':' && separator != ';')
        throw std::runtime_error(std::string("invalid timecode separator: ") + separator);

    // The sign belongs to the whole timecode, not to the hours alone.
    if (negative)
        hours = -hours;
    int64_t n = (int64_t(hours) * 3600 + int64_t(minutes) * 60 + seconds) * fps + frames;
    SmpteTimecodeType type = NonDropFrame;
    if (separator == ';') {
        type = DropFrame;
        n = toDropFrameNumber(n, fps);
    }
    if (negative)
        n = -n;
    // The frame number is a 32-bit count; larger texts wrap as the count does.
    return SmpteTimecode(type, static_cast<int32_t>(static_cast<uint32_t>(n)), fps);
}

} // namespace tessarine
