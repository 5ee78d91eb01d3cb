#pragma once
// What a display's EDID tells of the link it takes, for the virtual outputs' lane count and
// link rate. Rates are link-rate codes as outputs report them: below 256 DisplayPort codes in
// units of 0.27 Gbps per lane (6 RBR, 10 HBR, 20 HBR2, 30 HBR3), from 256 on rates in units of
// 10 Mbit/s per lane (HDMI fixed rate link: 300 to 1200).
//   - HDMI with a fixed rate link: the HDMI Forum vendor-specific data block's Max_FRL_Rate
//     (3 lanes at 3 or 6 Gbps, 4 lanes at 6, 8, 10 or 12 Gbps).
//   - DisplayPort (an EDID 1.4 base block with the DisplayPort interface, or a DisplayID
//     Display Interface Data Block of type DisplayPort): the lanes of the DisplayID block (4
//     without one); the rates up to the one of the DisplayPort version that block names, or,
//     without it, up to the slowest rate that carries the display's fastest mode.
//   - Anything else (analog, DVI, HDMI over TMDS) describes no lanes: nothing is reported.
#include <cstdint>
#include <string_view>
#include <vector>

namespace tessarine::modules {

struct LinkConfiguration {
    int32_t lanes = 0;
    int32_t rate = 0;
    bool operator==(const LinkConfiguration&) const = default;
};

struct LinkCapabilities {
    // Slowest first; empty when the EDID describes no link.
    std::vector<LinkConfiguration> configurations;
    // Payload bits per transmitted bit: 8b/10b for DisplayPort, 16b/18b for HDMI's FRL.
    double efficiency = 0.0;

    // The fastest configuration; zeros without one.
    LinkConfiguration fastest() const;
    // The configuration a mode of that pixel clock (Hz) trains at 8 bits per colour: the
    // slowest that carries it, the fastest when maxLinkRate asks for it or none does. Zeros
    // without configurations or without a clock.
    LinkConfiguration forMode(uint64_t pixelClockHz, bool maxLinkRate) const;
};

// The link of the display of these EDID bytes (base block and extensions, as decoded already);
// fastestPixelClockHz is the fastest of the modes decoded from it. Reads nothing outside the
// bytes, whatever they hold.
LinkCapabilities linkCapabilitiesOf(std::string_view edid, uint64_t fastestPixelClockHz);

// Per-lane payload-free bit rate of a link-rate code, in bits per second.
double linkRateBitsPerSecond(int32_t rate);

} // namespace tessarine::modules
