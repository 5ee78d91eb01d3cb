#include "glimvane/timecode/timecode.h"

#include "glimvane/util/log.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace tessarine {

namespace {

// SMPTE drop-frame counting at 29.97: labels 00 and 01 are skipped at the start of every
// minute that is not a multiple of ten.
constexpr int64_t kDropFramesPerTenMinutes = 17982;
constexpr int64_t kDropFramesPerMinute = 1798;
constexpr int64_t kDropFramesPerHour = 107892;
constexpr int64_t kDropFramesPer24Hours = 24 * kDropFramesPerHour;

bool usesDropFrameCounting(double frameRate, bool dropFrame) {
    return dropFrame && frameRate == 29.97;
}

// The whole number of frame labels per second: the rate rounded up; 0 for rates that give
// no usable count (0, negative, NaN, infinite).
int64_t nominalRate(double frameRate) {
    if (!(frameRate > 0.0) || !std::isfinite(frameRate))
        return 0;
    return static_cast<int64_t>(std::min(std::ceil(frameRate), 1e12));
}

struct TimecodeFields {
    uint64_t hours = 0;
    uint64_t minutes = 0;
    uint64_t seconds = 0;
    uint64_t frames = 0;
};

TimecodeFields splitDropFrame(uint64_t count) {
    // Turn the count into the label number of a 30-label-per-second clock by adding the
    // skipped labels back.
    const uint64_t tenMinuteBlocks = count / kDropFramesPerTenMinutes;
    const uint64_t rest = count % kDropFramesPerTenMinutes;
    uint64_t labels = count + 18 * tenMinuteBlocks;
    if (rest >= 2)
        labels += 2 * ((rest - 2) / kDropFramesPerMinute);
    return {labels / (30 * 3600), labels / (30 * 60) % 60, labels / 30 % 60, labels % 30};
}

TimecodeFields splitNominal(uint64_t count, uint64_t rate) {
    if (rate == 0)
        return {};
    return {count / (3600 * rate), count % (3600 * rate) / (60 * rate), count % (60 * rate) / rate,
            count % rate};
}

bool isDigit(char ch) { return ch >= '0' && ch <= '9'; }

// Reads n decimal digits at text[pos].
bool readDigits(const std::string& text, size_t pos, size_t n, int64_t& value) {
    if (pos + n > text.size())
        return false;
    value = 0;
    for (size_t i = pos; i < pos + n; ++i) {
        if (!isDigit(text[i]))
            return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

struct ParsedText {
    bool negative = false;
    int64_t hours = 0;
    int64_t minutes = 0;
    int64_t seconds = 0;
    char separator = ':';
    int64_t frames = 0;
};

// The whole text must be: optional "-", two digits, ":", two digits, ":", two digits, then
// ":" or ";" with two digits or "." with three.
bool matchTimecodeText(const std::string& text, ParsedText& out) {
    size_t pos = 0;
    if (pos < text.size() && text[pos] == '-') {
        out.negative = true;
        ++pos;
    }
    if (!readDigits(text, pos, 2, out.hours) || pos + 2 >= text.size() || text[pos + 2] != ':')
        return false;
    pos += 3;
    if (!readDigits(text, pos, 2, out.minutes) || pos + 2 >= text.size() || text[pos + 2] != ':')
        return false;
    pos += 3;
    if (!readDigits(text, pos, 2, out.seconds) || pos + 2 >= text.size())
        return false;
    pos += 2;
    out.separator = text[pos++];
    const size_t frameDigits = out.separator == '.' ? 3 : 2;
    if (out.separator != ':' && out.separator != ';' && out.separator != '.')
        return false;
    if (!readDigits(text, pos, frameDigits, out.frames))
        return false;
    return pos + frameDigits == text.size();
}

} // namespace

std::string formatTimecode(int64_t frames, bool dropFrame, bool isSet, double frameRate) {
    const bool milliseconds = frameRate == 1000.0;
    if (!isSet) {
        if (milliseconds)
            return "--:--:--.---";
        return dropFrame ? "--:--:--;--" : "--:--:--:--";
    }
    const char* sign = frames < 0 ? "-" : "";
    const uint64_t magnitude =
        frames < 0 ? uint64_t(0) - static_cast<uint64_t>(frames) : static_cast<uint64_t>(frames);
    const TimecodeFields fields =
        usesDropFrameCounting(frameRate, dropFrame)
            ? splitDropFrame(magnitude)
            : splitNominal(magnitude, static_cast<uint64_t>(nominalRate(frameRate)));
    if (milliseconds)
        return fmt::format("{}{:02}:{:02}:{:02}{}{:03}", sign, fields.hours, fields.minutes,
                           fields.seconds, '.', fields.frames);
    return fmt::format("{}{:02}:{:02}:{:02}{}{:02}", sign, fields.hours, fields.minutes,
                       fields.seconds, dropFrame ? ';' : ':', fields.frames);
}

std::string Timecode::toString() const {
    return formatTimecode(frameCount, dropFrame, isValid(), frameRate);
}

Timecode Timecode::fromString(const std::string& text, double frameRate) {
    if (text == "--:--:--.---" || text == "--:--:--;--" || text == "--:--:--:--")
        return {};
    ParsedText parsed;
    if (!matchTimecodeText(text, parsed)) {
        Log::writeFormatted(LogLevel::ERROR, LogLoc{"timecode", __LINE__, "fromString"}, {},
                            "Failed to parse timecode: '{}' does not match expected timecode "
                            "format",
                            text);
        return {};
    }
    const bool dropFrame = parsed.separator == ';';
    const double rate = parsed.separator == '.' ? 1000.0 : frameRate;
    const int64_t nominal = nominalRate(rate);
    // Without a usable rate the fields name no frame.
    if (nominal == 0)
        return {};

    const int64_t hours = std::max<int64_t>(parsed.hours, 0);
    const int64_t minutes = std::clamp<int64_t>(parsed.minutes, 0, 59);
    const int64_t seconds = std::clamp<int64_t>(parsed.seconds, 0, 59);
    const int64_t frames = std::clamp<int64_t>(parsed.frames, 0, nominal - 1);

    int64_t count;
    int64_t limit;
    if (usesDropFrameCounting(rate, dropFrame)) {
        count = kDropFramesPerHour * hours + 1800 * minutes + 30 * seconds + frames -
                2 * (minutes - minutes / 10);
        limit = kDropFramesPer24Hours;
    } else {
        count = nominal * (3600 * hours + 60 * minutes + seconds) + frames;
        limit = nominal * 86400;
    }
    if (count >= limit)
        count = limit - 1;
    return Timecode{parsed.negative ? -count : count, rate, dropFrame};
}

} // namespace tessarine
