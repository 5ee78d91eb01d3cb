/*
 * Describes display outputs and their modes as text, and tracks an output's error state.
 * updateIdentifiers gives modelines readable keys, kept distinct through counters the caller
 * passes along, and getModelineByKey finds a mode by such a key. The setters report whether
 * anything changed and raise the changed flag, which nothing here lowers.
 */
#include "glimvane/core/display_output.h"

#include <cinttypes>
#include <cstdio>

#include <fmt/format.h>

#include "glimvane/util/log.h"

namespace tessarine {

namespace {

struct OutputTypeName {
    OutputType value;
    const char* name;
};

// Serves both directions, toStr and fromStr, so a new output type needs a single row here.
constexpr OutputTypeName outputTypeNames[] = {
    {OutputType::Unknown, "Unknown"}, {OutputType::VGA, "VGA"},
    {OutputType::DVI_D, "DVI-D"},     {OutputType::HDMI, "HDMI"},
    {OutputType::DP, "DP"},           {OutputType::Wireless, "Wireless"},
    {OutputType::Native, "Native"},
};

const char* yesNo(bool value) {
    return value ? "yes" : "no";
}

// "{:.3f}" without trailing zeros and without a trailing point.
std::string rateText(double rate) {
    // Three decimals turn 59.9401 into "59.940" and then "59.94", while "60.000" loses its zeros
    // and then its point. Zeros before the point are protected, since the loop stops at the point.
    std::string text = fmt::format("{:.3f}", rate);
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}

} // namespace

const char* toStr(OutputType type) {
    for (const auto& entry : outputTypeNames)
        if (entry.value == type)
            return entry.name;
    TLOG_WARNING("Missing enum mapping. Defaulting to '{}'", "Unknown");
    return "Unknown";
}

OutputType fromStr(std::string_view text, OutputType fallback) {
    for (const auto& entry : outputTypeNames)
        if (text == entry.name)
            return entry.value;
    TLOG_WARNING("{}: {}", "Unknown output type", text);
    return fallback;
}

// Gives the clock in MHz, then horizontal and vertical timings: 148500000 Hz starts the line with
// "148.500". The skew is printed as 0 unless its flag is set.
std::string DisplayModeline::toString() const {
    std::string text = fmt::format("{:.3f} {} {} {} {} {} {} {} {} {}", double(clock) / 1000000.0,
                                   hdisplay, hsyncStart, hsyncEnd, htotal,
                                   (flags & ModeHSkew) ? hskew : 0u, vdisplay, vsyncStart,
                                   vsyncEnd, vtotal);
    // The positive polarity wins if both flags of a pair are set.
    if (flags & ModePHSync)
        text += " +H";
    else if (flags & ModeNHSync)
        text += " -H";
    if (flags & ModePVSync)
        text += " +V";
    else if (flags & ModeNVSync)
        text += " -V";
    if (flags & ModeInterlace)
        text += " Interlace";
    if (flags & ModeDoubleScan)
        text += " DoubleScan";
    // Composite sync polarity is printed only when composite sync itself is on.
    if (flags & ModeCSync) {
        if (flags & ModePCSync)
            text += " +C";
        if (flags & ModeNCSync)
            text += " -C";
    }
    if (flags & ModeBCast)
        text += " BCast";
    if (flags & ModePixMux)
        text += " PixelMultiplex";
    if (flags & ModeDoubleClock)
        text += " DoubleClock";
    if (flags & ModeClockDiv2)
        text += " ClockDivBy2";
    return text;
}

// The same maps have to be passed for all modelines that must differ from each other. A clock of
// 148500000 over 2200 x 1125 = 2475000 gives 60, so the key is "1920x1080p@60"; the next mode with
// that key becomes "1920x1080p@60#2". The numbers follow the order of the calls.
void DisplayModeline::updateIdentifiers(std::unordered_map<std::string, unsigned long>& keyCounts,
                                        std::unordered_map<std::string, unsigned long>& labelCounts) {
    // The product wraps like the drivers' own 32-bit arithmetic does.
    const uint32_t lines = vtotal * htotal;
    const std::string rate = rateText(double(clock) / double(lines));
    const char scan = (flags & ModeInterlace) ? 'i' : 'p';
    std::string newKey = fmt::format("{}x{}{}@{}", hdisplay, vdisplay, scan, rate);
    std::string newLabel = fmt::format("{} x {}{} @ {} Hz", hdisplay, vdisplay, scan, rate);
    // A key not seen before starts at zero and counts to 1. Counting uses the text without its
    // suffix, so later duplicates get #2, #3 and so on.
    const unsigned long keyCount = ++keyCounts[newKey];
    const unsigned long labelCount = ++labelCounts[newLabel];
    if (keyCount > 1)
        newKey += fmt::format("#{}", keyCount);
    if (labelCount > 1)
        newLabel += fmt::format(" #{}", labelCount);
    key = std::move(newKey);
    label = std::move(newLabel);
}

std::string DisplayOutput::toString() const {
    char buffer[256];
    // Longer text is cut at 255 characters, as snprintf keeps within the buffer.
    std::snprintf(buffer, sizeof(buffer),
                  "enabl=%s conn=%s error=%s max=%s geom=[ %u %u %u %u ] dot=%.1f s=[ %d %d ] "
                  "r=%d/%s mode=%s sc=%s fec=%s dsc=%s n=%d",
                  yesNo(enabled), yesNo(connected), yesNo(error), yesNo(maxLinkRate), x, y, width,
                  height, double(dotClock) / 1000000.0, hTotal, vTotal, phyRepeaterCount,
                  phyRepeaterMode.c_str(), modelineId.c_str(), toStr(subconnector), yesNo(fecSink),
                  yesNo(dscSink), int(modelines.size()));
    return buffer;
}

// Returns a copy, or a default-constructed modeline if no id matches.
DisplayModeline DisplayOutput::getModelineById(unsigned long id) const {
    for (const auto& modeline : modelines)
        if (modeline.id == id)
            return modeline;
    return {};
}

DisplayModeline DisplayOutput::getModelineByKey(const std::string& key) const {
    for (const auto& modeline : modelines)
        if (modeline.key == key)
            return modeline;
    return {};
}

uint64_t DisplayOutput::getDefaultModelineId() const {
    return modelines.empty() ? 0 : modelines.front().id;
}

void DisplayOutput::clearModelines() {
    modelines.clear();
}

// Repeating the current error neither logs nor marks a change, so a caller may report it on each
// poll. A different text replaces the old one and counts as a change.
bool DisplayOutput::setError(const std::string& text) {
    if (error && errorText == text)
        return false;
    TLOG_ERROR("{}: {}", name, text);
    errorText = text;
    changed = true;
    error = true;
    return true;
}

bool DisplayOutput::clearError() {
    if (!error)
        return false;
    errorText.clear();
    changed = true;
    error = false;
    return true;
}

} // namespace tessarine
