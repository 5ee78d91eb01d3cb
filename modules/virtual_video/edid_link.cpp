/*
 * Derives from EDID bytes the lane and rate pairs a display's link can run, and picks one for a
 * mode. linkCapabilitiesOf scans the extension blocks for an HDMI fixed rate link and a
 * DisplayPort interface; the fixed rate link wins when both are found. The pairs are listed
 * slowest first, and LinkCapabilities depends on that order: fastest takes the last, forMode the
 * first that is fast enough.
 */
#include "edid_link.h"

#include <algorithm>
#include <array>

namespace tessarine::modules {

namespace {

constexpr size_t kBlock = 128;
// Must stay ascending: the search for the slowest sufficient rate and the order of the
// configurations both follow it.
constexpr int32_t kDisplayPortRates[] = {6, 10, 20, 30};
constexpr int kBitsPerPixel = 24;

uint8_t at(std::string_view bytes, size_t offset) {
    return offset < bytes.size() ? static_cast<uint8_t>(bytes[offset]) : 0;
}

// Max_FRL_Rate of an HDMI Forum vendor-specific data block in a CTA-861 extension; 0 without.
int maxFrlRate(std::string_view block) {
    // Data blocks lie between byte 4 and the offset of the detailed timings (byte 2).
    const size_t end = std::min<size_t>(at(block, 2), kBlock - 1);
    // A timing offset of 4 or less leaves no data blocks to scan. The step is at least one byte,
    // so an empty block cannot stall the loop.
    for (size_t offset = 4; offset < end;) {
        const uint8_t header = at(block, offset);
        const size_t length = header & 0x1F;
        const bool vendorSpecific = (header >> 5) == 3;
        // The OUI C4-5D-D8, least significant byte first.
        if (vendorSpecific && length >= 7 && offset + length < end && at(block, offset + 1) == 0xD8 &&
            at(block, offset + 2) == 0x5D && at(block, offset + 3) == 0xC4)
            return at(block, offset + 7) >> 4;
        offset += length + 1;
    }
    return 0;
}

struct DisplayPortInterface {
    bool found = false;
    int32_t lanes = 0;
    int32_t rate = 0;
};

// The DisplayPort Display Interface Data Block (tag 0x0F) of a DisplayID extension.
DisplayPortInterface displayIdInterface(std::string_view block) {
    DisplayPortInterface interface;
    // The section: byte 1 version, byte 2 bytes of data blocks, which start at byte 5.
    const size_t end = std::min<size_t>(5 + at(block, 2), kBlock - 1);
    for (size_t offset = 5; offset + 3 <= end;) {
        const uint8_t tag = at(block, offset);
        const size_t length = at(block, offset + 2);
        // A block that claims more bytes than the section holds ends the scan.
        if (offset + 3 + length > end)
            break;
        const uint8_t kind = at(block, offset + 3);
        if (tag == 0x0F && length >= 2 && (kind >> 4) == 0xA) {
            interface.found = true;
            // A lane count of 0 becomes 1 and one above 4 becomes 4, so a found interface has
            // usable lanes.
            interface.lanes = std::clamp<int32_t>(kind & 0x0F, 1, 4);
            // The DisplayPort version: 1.2 brought HBR2, 1.3 HBR3.
            const uint8_t version = at(block, offset + 4);
            const int major = version >> 4;
            const int minor = version & 0x0F;
            // Version byte 0x12 gives 20 and 0x14 gives 30; the major number is tested first so
            // that 2.0 is not judged by its minor 0.
            interface.rate = major > 1 || minor >= 3 ? 30 : minor == 2 ? 20 : 10;
            return interface;
        }
        offset += 3 + length;
    }
    return interface;
}

} // namespace

double linkRateBitsPerSecond(int32_t rate) { return rate < 256 ? rate * 0.27e9 : rate * 1e7; }

LinkConfiguration LinkCapabilities::fastest() const {
    return configurations.empty() ? LinkConfiguration{} : configurations.back();
}

LinkConfiguration LinkCapabilities::forMode(uint64_t pixelClockHz, bool maxLinkRate) const {
    if (configurations.empty() || pixelClockHz == 0)
        return {};
    if (maxLinkRate)
        return fastest();
    // For example, 594 MHz needs 14.256 Gbit/s. Four DisplayPort lanes carry 8.64 at code 10 and
    // 17.28 at code 20, so code 20 is chosen.
    const double needed = double(pixelClockHz) * kBitsPerPixel;
    for (const LinkConfiguration& configuration : configurations)
        if (configuration.lanes * linkRateBitsPerSecond(configuration.rate) * efficiency >= needed)
            return configuration;
    return fastest();
}

LinkCapabilities linkCapabilitiesOf(std::string_view edid, uint64_t fastestPixelClockHz) {
    LinkCapabilities link;
    if (edid.size() < kBlock)
        return link;
    // An EDID 1.4 digital input names its interface; 5 is DisplayPort.
    const uint8_t input = at(edid, 20);
    // Before revision 4 the low bits of the input byte do not name an interface, so the revision
    // is checked too.
    bool displayPort = at(edid, 18) == 1 && at(edid, 19) >= 4 && (input & 0x80) && (input & 0x0F) == 5;
    DisplayPortInterface interface;
    int frl = 0;
    // Goes by the bytes present, not by the extension count in the base block; an incomplete last
    // block is skipped.
    for (size_t start = kBlock; start + kBlock <= edid.size(); start += kBlock) {
        const std::string_view block = edid.substr(start, kBlock);
        if (at(block, 0) == 0x02 && frl == 0)
            frl = maxFrlRate(block);
        else if (at(block, 0) == 0x70 && !interface.found)
            interface = displayIdInterface(block);
    }

    if (frl > 0) {
        static constexpr std::array<LinkConfiguration, 6> kFrl{
            {{3, 300}, {3, 600}, {4, 600}, {4, 800}, {4, 1000}, {4, 1200}}};
        // The value is a count into the table: 3 takes the first three pairs, up to 4 lanes at
        // 600. Values above 6 are cut to the table's size.
        link.configurations.assign(kFrl.begin(), kFrl.begin() + std::min(frl, 6));
        link.efficiency = 16.0 / 18.0;
        return link;
    }
    displayPort = displayPort || interface.found;
    if (!displayPort)
        return link;
    link.efficiency = 0.8;
    const int32_t lanes = interface.found ? interface.lanes : 4;
    int32_t fastest = interface.rate;
    if (!interface.found) {
        // The slowest rate that carries the display's fastest mode; HBR3 when none does.
        fastest = kDisplayPortRates[std::size(kDisplayPortRates) - 1];
        // With a fastest clock of 0 the first rate already suffices, so the list holds just code
        // 6.
        for (const int32_t rate : kDisplayPortRates)
            if (lanes * linkRateBitsPerSecond(rate) * link.efficiency >= double(fastestPixelClockHz) * kBitsPerPixel) {
                fastest = rate;
                break;
            }
    }
    for (const int32_t rate : kDisplayPortRates)
        if (rate <= fastest)
            link.configurations.push_back({lanes, rate});
    return link;
}

} // namespace tessarine::modules
