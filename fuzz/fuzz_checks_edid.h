#pragma once
// What the EDID fuzz target does with one input (see fuzz_checks.h): the SDK's decoder on the
// forms of fuzz_edid_input.h, and the same bytes to the virtual outputs' link reader
// (modules/virtual_video/edid_link.h, compiled in).
#include "fuzz_checks.h"
#include "fuzz_edid_input.h"

#include "edid_link.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace glim_fuzz {

inline bool sameModeline(const tessarine::DisplayModeline& a, const tessarine::DisplayModeline& b) {
    return a.id == b.id && a.key == b.key && a.name == b.name && a.label == b.label &&
           a.clock == b.clock && a.hdisplay == b.hdisplay && a.vdisplay == b.vdisplay &&
           a.hsyncStart == b.hsyncStart && a.hsyncEnd == b.hsyncEnd && a.htotal == b.htotal &&
           a.hskew == b.hskew && a.vsyncStart == b.vsyncStart && a.vsyncEnd == b.vsyncEnd &&
           a.vtotal == b.vtotal && a.flags == b.flags;
}

inline bool sameModelines(const tessarine::EdidModelines& a, const tessarine::EdidModelines& b) {
    const auto same = [](const std::vector<tessarine::DisplayModeline>& x,
                         const std::vector<tessarine::DisplayModeline>& y) {
        return std::equal(x.begin(), x.end(), y.begin(), y.end(), sameModeline);
    };
    return same(a.first, b.first) && same(a.second, b.second);
}

// What one decode gave, to be compared with another decode of the same bytes.
struct EdidReading {
    bool parsed = false;
    std::string product;
    std::string serial;
    int failures = 0;
    int warnings = 0;
    tessarine::EdidModelines modes;

    bool operator==(const EdidReading& other) const {
        return parsed == other.parsed && product == other.product && serial == other.serial &&
               failures == other.failures && warnings == other.warnings &&
               sameModelines(modes, other.modes);
    }
};

inline EdidReading readingOf(const tessarine::EDID& edid, bool parsed) {
    return {parsed,
            edid.getProductName(),
            edid.getSerialNo(),
            edid.failureCount(),
            edid.warningCount(),
            edid.getModelines()};
}

// The identifier "WxH<p|i>@RATE" (then "#N" for a repeat) and the label
// "W x H<p|i> @ RATE Hz" (then " #N") of a mode, read back.
struct ModeName {
    uint32_t width = 0;
    uint32_t height = 0;
    char scan = 0;
    std::string rate;
    unsigned long repeat = 1;
};

inline bool readNumber(std::string_view& text, uint32_t& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data())
        return false;
    text.remove_prefix(size_t(end - text.data()));
    return true;
}

inline bool readWord(std::string_view& text, std::string_view word) {
    if (text.substr(0, word.size()) != word)
        return false;
    text.remove_prefix(word.size());
    return true;
}

inline std::optional<ModeName> modeNameOf(std::string_view text, bool label) {
    ModeName name;
    if (!readNumber(text, name.width) || !readWord(text, label ? " x " : "x") ||
        !readNumber(text, name.height) || text.empty())
        return std::nullopt;
    name.scan = text[0];
    text.remove_prefix(1);
    if (!readWord(text, label ? " @ " : "@"))
        return std::nullopt;
    const size_t end = text.find(label ? ' ' : '#');
    name.rate = std::string(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end);
    if (label && !readWord(text, " Hz"))
        return std::nullopt;
    if (!text.empty()) {
        uint32_t repeat = 0;
        if (!readWord(text, label ? " #" : "#") || !readNumber(text, repeat) || !text.empty() ||
            repeat < 2)
            return std::nullopt;
        name.repeat = repeat;
    }
    return name;
}

// What every modeline list must be: each mode names its own size, scan and rate (the pixel
// clock over the total pixels of a frame, printed to three decimals); identifiers and labels are
// unique over both lists; the first list holds the preferred modes and then the other detailed
// ones, the second list the rest; within each group modes come largest first by area, total,
// clock and flags, none twice; a frame is never smaller than its visible part.
inline void checkModelines(const tessarine::EdidModelines& modes) {
    using tessarine::DisplayModeline;
    std::set<std::string> keys;
    std::set<std::string> labels;
    const auto ordering = [](const DisplayModeline& mode) {
        return std::make_tuple(mode.hdisplay * mode.vdisplay, mode.htotal * mode.vtotal, mode.clock,
                               mode.flags);
    };
    const auto checkGroup = [&](auto begin, auto end) {
        for (auto at = begin; at != end && at + 1 != end; ++at)
            GLIM_FUZZ_CHECK(ordering(*at) > ordering(*(at + 1)));
    };
    const auto isPreferred = [](const DisplayModeline& mode) {
        return (mode.flags & tessarine::ModePreferred) != 0;
    };
    const auto isDetailed = [](const DisplayModeline& mode) {
        return mode.name.compare(0, 3, "DTD") == 0;
    };
    const auto firstOther = std::find_if_not(modes.first.begin(), modes.first.end(), isPreferred);
    checkGroup(modes.first.begin(), firstOther);
    checkGroup(firstOther, modes.first.end());
    checkGroup(modes.second.begin(), modes.second.end());
    for (auto at = firstOther; at != modes.first.end(); ++at)
        GLIM_FUZZ_CHECK(!isPreferred(*at) && isDetailed(*at));
    for (const DisplayModeline& mode : modes.second)
        GLIM_FUZZ_CHECK(!isPreferred(mode) && !isDetailed(mode));

    for (const auto* list : {&modes.first, &modes.second}) {
        for (const DisplayModeline& mode : *list) {
            GLIM_FUZZ_CHECK(keys.insert(mode.key).second);
            GLIM_FUZZ_CHECK(labels.insert(mode.label).second);
            GLIM_FUZZ_CHECK(mode.id == 0 && mode.hsyncStart == 0 && mode.hsyncEnd == 0 &&
                            mode.hskew == 0 && mode.vsyncStart == 0 && mode.vsyncEnd == 0);
            GLIM_FUZZ_CHECK(mode.clock <= uint64_t(0xffffffffu) * 1000);
            GLIM_FUZZ_CHECK(mode.htotal >= mode.hdisplay);
            GLIM_FUZZ_CHECK(mode.vtotal >= mode.vdisplay);
            const std::optional<ModeName> key = modeNameOf(mode.key, false);
            const std::optional<ModeName> label = modeNameOf(mode.label, true);
            GLIM_FUZZ_CHECK(key && label);
            if (!key || !label)
                continue;
            GLIM_FUZZ_CHECK(key->width == mode.hdisplay && key->height == mode.vdisplay);
            GLIM_FUZZ_CHECK(key->scan == ((mode.flags & tessarine::ModeInterlace) ? 'i' : 'p'));
            GLIM_FUZZ_CHECK(label->width == key->width && label->height == key->height &&
                            label->scan == key->scan && label->rate == key->rate);
            // The product of the totals is taken in 32 bits, as the drivers take it: only a
            // frame that fits them has a rate to compare.
            const uint64_t pixels = uint64_t(mode.htotal) * mode.vtotal;
            if (pixels == 0 || pixels > 0xffffffffu)
                continue;
            const double expected = double(mode.clock) / double(pixels);
            char* end = nullptr;
            const double shown = std::strtod(key->rate.c_str(), &end);
            GLIM_FUZZ_CHECK(end && *end == '\0' && !key->rate.empty());
            GLIM_FUZZ_CHECK(std::fabs(shown - expected) <= 0.0005 + expected * 1e-12);
            // Printed without trailing zeros.
            GLIM_FUZZ_CHECK(key->rate.back() != '0' || key->rate.find('.') == std::string::npos);
            GLIM_FUZZ_CHECK(key->rate.back() != '.');
        }
    }
}

// The link a display's EDID describes: lanes 1 to 4 at a positive rate, slowest first, and the
// configuration a mode trains at is one of them.
inline void checkLink(std::string_view bytes, uint64_t fastest) {
    const auto link = tessarine::modules::linkCapabilitiesOf(bytes, fastest);
    double previous = 0;
    for (const auto& configuration : link.configurations) {
        GLIM_FUZZ_CHECK(configuration.lanes >= 1 && configuration.lanes <= 4);
        GLIM_FUZZ_CHECK(configuration.rate > 0);
        const double speed =
            configuration.lanes * tessarine::modules::linkRateBitsPerSecond(configuration.rate);
        GLIM_FUZZ_CHECK(speed >= previous);
        previous = speed;
    }
    const auto trained = link.forMode(fastest, false);
    if (link.configurations.empty() || fastest == 0)
        GLIM_FUZZ_CHECK(trained == tessarine::modules::LinkConfiguration{});
    else
        GLIM_FUZZ_CHECK(std::find(link.configurations.begin(), link.configurations.end(),
                                  trained) != link.configurations.end());
}

// The input in the forms of fuzz_edid_input.h. Its modelines are what checkModelines asks;
// the decode is a function of the bytes: the same EDID object decoding them again, or the
// bytes of a hexadecimal text decoded as bytes, give the same names, counts and modelines.
inline void checkEdid(const uint8_t* data, size_t size) {
    if (size < 1)
        return;
    tessarine::EDID edid;
    const bool parsed = edid_fuzz::parseAsFuzzed(edid, data, size);
    const EdidReading reading = readingOf(edid, parsed);
    checkModelines(reading.modes);
    const std::string_view rest = textOf(data + 1, size - 1);
    if (data[0] % 3 == 2 && tessarine::isEdidHexText(rest)) {
        tessarine::EDID bytes;
        const bool again = bytes.parse(tessarine::edidHexTextToBytes(rest));
        GLIM_FUZZ_CHECK(readingOf(bytes, again) == reading);
    } else {
        const bool again = edid_fuzz::parseAsFuzzed(edid, data, size);
        GLIM_FUZZ_CHECK(readingOf(edid, again) == reading);
    }
    uint64_t fastest = 0;
    for (const auto* list : {&reading.modes.first, &reading.modes.second})
        for (const auto& mode : *list)
            fastest = std::max(fastest, mode.clock);
    checkLink(rest, fastest);
}

} // namespace glim_fuzz
