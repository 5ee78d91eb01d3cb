/*
 * Converts between signed frame counts and timecode text. Formatting takes the magnitude, splits
 * it into fields by the drop-frame or the nominal rule, and puts the sign back in front. Parsing
 * matches the text strictly, lets the separator choose flag and rate, clamps the fields and
 * computes the count by the inverse of the same rules. Both directions take their rate and skip
 * numbers from dropframe, so they must keep using the same ones to round-trip.
 */
#include "glimvane/timecode/timecode.h"

#include "glimvane/util/log.h"
#include "timecode/drop_frame.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace tessarine {

namespace {

struct TimecodeFields {
    uint64_t hours = 0;
    uint64_t minutes = 0;
    uint64_t seconds = 0;
    uint64_t frames = 0;
};

// skip labels are left out at the start of every minute but each tenth.
TimecodeFields splitDropFrame(uint64_t count, uint64_t nominal, uint64_t skip) {
    // At 29.97 a dropping minute holds 1800 - 2 = 1798 frames and a block of ten minutes 18000 -
    // 18 = 17982.
    const uint64_t perMinute = 60 * nominal - skip;
    const uint64_t perTenMinutes = 600 * nominal - 9 * skip;
    // Turn the count into the label number of a clock at the nominal rate by adding the
    // skipped labels back.
    const uint64_t tenMinuteBlocks = count / perTenMinutes;
    const uint64_t rest = count % perTenMinutes;
    uint64_t labels = count + 9 * skip * tenMinuteBlocks;
    // The first minute of a block keeps all its labels, hence the subtraction of skip, and the
    // test keeps it from wrapping below zero. At 29.97, count 1799 adds nothing and reads
    // 00:00:59;29, while count 1800 adds 2 and reads 00:01:00;02.
    if (rest >= skip)
        labels += skip * ((rest - skip) / perMinute);
    return {labels / (nominal * 3600), labels / (nominal * 60) % 60, labels / nominal % 60,
            labels % nominal};
}

TimecodeFields splitNominal(uint64_t count, uint64_t rate) {
    // A rate without a usable count would divide by zero below; it shows as all zeros instead.
    if (rate == 0)
        return {};
    return {count / (3600 * rate), count % (3600 * rate) / (60 * rate), count % (60 * rate) / rate,
            count % rate};
}

bool isDigit(char ch) { return ch >= '0' && ch <= '9'; }

// Reads n decimal digits at text[pos].
bool readDigits(const std::string& text, size_t pos, size_t n, int64_t& value) {
    // Checked before any character is read, so a short text fails instead of running past its end.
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
    // The length test must come before the separator is indexed: readDigits only vouches for the
    // two digits.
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
    // Trailing characters make the whole text invalid.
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
    // Negated in unsigned arithmetic, because the most negative int64 has no positive counterpart
    // in int64.
    const uint64_t magnitude =
        frames < 0 ? uint64_t(0) - static_cast<uint64_t>(frames) : static_cast<uint64_t>(frames);
    const uint64_t nominal = static_cast<uint64_t>(dropframe::nominalRate(frameRate));
    const int64_t skip = dropframe::skippedPerMinute(frameRate, dropFrame);
    const TimecodeFields fields = skip > 0 ? splitDropFrame(magnitude, nominal, uint64_t(skip))
                                           : splitNominal(magnitude, nominal);
    if (milliseconds)
        return fmt::format("{}{:02}:{:02}:{:02}{}{:03}", sign, fields.hours, fields.minutes,
                           fields.seconds, '.', fields.frames);
    // The separator follows the flag alone: at 25 fps with the flag set the text has a semicolon
    // although no labels are skipped. Hours are not wrapped at 24, and two digits is only their
    // minimum width.
    return fmt::format("{}{:02}:{:02}:{:02}{}{:02}", sign, fields.hours, fields.minutes,
                       fields.seconds, dropFrame ? ';' : ':', fields.frames);
}

std::string Timecode::toString() const {
    return formatTimecode(frameCount, dropFrame, isValid(), frameRate);
}

Timecode Timecode::fromString(const std::string& text, double frameRate) {
    // The placeholders formatTimecode writes for an unset timecode read back as a default
    // Timecode, without the error logged for malformed text.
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
    // A dot means milliseconds and overrides the caller's frame rate with 1000, the rate at which
    // formatTimecode writes a dot.
    const bool dropFrame = parsed.separator == ';';
    const double rate = parsed.separator == '.' ? 1000.0 : frameRate;
    const int64_t nominal = dropframe::nominalRate(rate);
    // Without a usable rate the fields name no frame.
    if (nominal == 0)
        return {};

    const int64_t hours = std::max<int64_t>(parsed.hours, 0);
    const int64_t minutes = std::clamp<int64_t>(parsed.minutes, 0, 59);
    const int64_t seconds = std::clamp<int64_t>(parsed.seconds, 0, 59);
    // The early return above leaves nominal at 1 or more, so the range is never empty. Frame 75 at
    // 25 fps becomes 24.
    const int64_t frames = std::clamp<int64_t>(parsed.frames, 0, nominal - 1);

    // Each minute but every tenth starts skip labels late.
    const int64_t skip = dropframe::skippedPerMinute(rate, dropFrame);
    // Minutes that skip labels are all those begun so far less every tenth. For 00:10:00;00 at
    // 29.97 that is 10 - 1 = 9, so the count is 18000 - 18 = 17982, which splitDropFrame turns
    // back into the same label.
    const int64_t totalMinutes = 60 * hours + minutes;
    const int64_t count = nominal * (3600 * hours + 60 * minutes + seconds) + frames -
                          skip * (totalMinutes - totalMinutes / 10);
    const int64_t limit = dropframe::framesPerDay(rate, dropFrame);
    // Two digits allow hours up to 99; anything past the end of the day becomes its last frame. At
    // 25 fps 24:00:00:00 gives 2159999, which is 23:59:59:24.
    const int64_t clamped = count >= limit ? limit - 1 : count;
    return Timecode{parsed.negative ? -clamped : clamped, rate, dropFrame};
}

} // namespace tessarine
