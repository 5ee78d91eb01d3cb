#pragma once
// Plain values with which video drivers describe the display outputs of the machine and the
// modes each one offers; the EDID decoder builds modeline lists of the same type.
#include "glimvane/util/export.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tessarine {

// Connector kind of an output.
enum class OutputType : int32_t {
    Unknown = 0,
    VGA = 1,
    DVI_D = 2,
    HDMI = 3,
    DP = 4,
    Wireless = 5,
    Native = 6,
};

// The name of the connector kind; a value without a name logs a warning and gives "Unknown".
GLIM_EXPORT const char* toStr(OutputType type);
// Exact, case-sensitive name lookup; an unknown text logs a warning and gives `fallback`.
GLIM_EXPORT OutputType fromStr(std::string_view text, OutputType fallback);

// Mode flag bits (the values of the Linux DRM mode flags).
enum DisplayModeFlag : uint32_t {
    ModePHSync = 0x1,
    ModeNHSync = 0x2,
    ModePVSync = 0x4,
    ModeNVSync = 0x8,
    ModeInterlace = 0x10,
    ModeDoubleScan = 0x20,
    ModeCSync = 0x40,
    ModePCSync = 0x80,
    ModeNCSync = 0x100,
    ModeHSkew = 0x200,
    ModeBCast = 0x400,
    ModePixMux = 0x800,
    ModeDoubleClock = 0x1000,
    ModeClockDiv2 = 0x2000,
    // Set by the EDID decoder only.
    ModeNative = 0x4000,
    ModePreferred = 0x8000,
};

struct GLIM_EXPORT DisplayModeline {
    uint64_t id = 0;
    std::string key;
    std::string name; // source of the mode (for example the EDID timing it came from)
    std::string label;
    // Pixel clock in Hz. Held in 64 bits: modes above 4.29 GHz exist.
    uint64_t clock = 0;
    uint32_t hdisplay = 0;
    uint32_t vdisplay = 0;
    uint32_t hsyncStart = 0;
    uint32_t hsyncEnd = 0;
    uint32_t htotal = 0;
    uint32_t hskew = 0;
    uint32_t vsyncStart = 0;
    uint32_t vsyncEnd = 0;
    uint32_t vtotal = 0;
    uint32_t flags = 0;

    // The mode as an X modeline: clock in MHz, horizontal and vertical timings, flag texts.
    std::string toString() const;
    // Sets `key` ("1920x1080p@60") and `label` ("1920 x 1080p @ 60 Hz"), made unique by the
    // counts kept in the two maps, which callers share across all modes of one output.
    void updateIdentifiers(std::unordered_map<std::string, unsigned long>& keyCounts,
                           std::unordered_map<std::string, unsigned long>& labelCounts);
};

struct GLIM_EXPORT DisplayOutput {
    std::string name;
    OutputType subconnector = OutputType::Unknown;
    bool fecSink = false;
    bool dscSink = false;
    uint64_t reserved0 = 0; // copied; not read by this library
    bool enabled = false;
    bool connected = false;
    bool maxLinkRate = false;
    bool error = false;
    std::string errorText;
    bool flag0 = false; // copied; not read by this library
    bool changed = false;
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    std::string edid; // raw bytes; may contain zero bytes
    std::vector<DisplayModeline> modelines;
    uint64_t reserved1 = 0; // copied; not read by this library
    std::string modelineId;
    uint64_t preferredMode = 0; // non-zero: the first modeline is the preferred one
    uint64_t dotClock = 0; // Hz; 64 bits like the modeline clock
    int32_t hTotal = 0;
    int32_t vTotal = 0;
    int32_t hSyncPolarity = 0;
    int32_t vSyncPolarity = 0;
    int32_t interlaced = 0;
    int32_t bpc = 0;
    std::string colorspace;
    int32_t currentLaneCount = 0;
    int32_t currentLinkRate = 0;
    int32_t currentLinkSpread = 0;
    int32_t reportedLaneCount = 0;
    int32_t reportedLinkRate = 0;
    int32_t reportedLinkSpread = 0;
    int32_t phyRepeaterCount = 0;
    std::string phyRepeaterMode;

    std::string toString() const;
    // Copies of the first modeline with that id or key; an all-zero modeline when none.
    DisplayModeline getModelineById(unsigned long id) const;
    DisplayModeline getModelineByKey(const std::string& key) const;
    uint64_t getDefaultModelineId() const;
    void clearModelines();
    // Both return whether the error state changed; setError logs the new error text.
    bool setError(const std::string& text);
    bool clearError();
};

} // namespace tessarine
