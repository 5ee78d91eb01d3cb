/*
 * Builds EDID blocks byte by byte and runs them through the decoder with its reports captured. A
 * test usually starts from baseBlock, changes single bytes or swaps 18-byte descriptors, restores
 * the checksum and passes the result to decode, which returns a RecordingState holding the
 * messages, timings, name and serial. Writing bytes or calling setDescriptor leaves the checksum
 * stale, so fixChecksum or fixChecksums has to follow the last edit. A test can also fill in a
 * RecordingState directly and call a check on it without any bytes.
 */
#pragma once
// Building blocks for EDID tests: a decoder state that records what it reports, a base block
// to start from and descriptor encoders.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "edid/edid_state.h"

namespace edid_test {

using Bytes = std::vector<unsigned char>;

struct Message {
    char kind; // 'F' fail, 'W' warn, 'O' warn once
    std::string text;
};

// Overrides the decoder's reporting hooks so that results land in members. Messages keep the order
// in which they were reported, so comparing texts() with a full list also catches extra or
// reordered messages.
class RecordingState : public edid_state {
public:
    std::vector<Message> messages;
    std::vector<std::pair<std::string, timings>> recorded;
    std::string name, serial;

    void add_timing(const char* n, const timings& t) override { recorded.emplace_back(n, t); }
    void set_product_name(std::string&& n) override { name = std::move(n); }
    void set_serial_no(std::string&& s) override { serial = std::move(s); }
    void fail(const std::string& m) override {
        messages.push_back({'F', m});
        // The override replaces the base class version, so the total has to be kept up here, as in
        // both warning methods.
        failure_total++;
    }
    void warn(const std::string& m) override {
        messages.push_back({'W', m});
        warning_total++;
    }
    // Repeats are not filtered here: each call adds an entry and raises the warning total.
    void warn_once(const std::string& m) override {
        messages.push_back({'O', m});
        warning_total++;
    }

    // Matches the whole text, not a part of it, and ignores the kind.
    bool has(const std::string& text) const {
        return std::any_of(messages.begin(), messages.end(),
                           [&](const Message& m) { return m.text == text; });
    }
    size_t count(const std::string& text) const {
        return std::count_if(messages.begin(), messages.end(),
                             [&](const Message& m) { return m.text == text; });
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& m : messages)
            out.push_back(m.text);
        return out;
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& r : recorded)
            out.push_back(r.first);
        return out;
    }
};

// Sets byte 127 so that all 128 bytes of the block add up to 0 modulo 256. A sum of 0 gives 0x100,
// which the cast turns into 0.
inline void fixChecksum(Bytes& data, unsigned block) {
    unsigned char sum = 0;
    for (unsigned i = 0; i < 127; i++)
        sum += data[block * 128 + i];
    data[block * 128 + 127] = (unsigned char)(0x100 - sum);
}

inline void fixChecksums(Bytes& data) {
    for (unsigned b = 0; b < data.size() / 128; b++)
        fixChecksum(data, b);
}

// The defaults give 60 Hz: 148.5 MHz / ((1920 + 280) x (1080 + 45)). Front porch and sync are
// parts of the blanking, so their sum must stay within it when either is changed.
struct Dtd {
    unsigned clockKhz = 148500;
    unsigned hActive = 1920, hBlank = 280, hFront = 88, hSync = 44;
    unsigned vActive = 1080, vBlank = 45, vFront = 4, vSync = 5;
    unsigned widthMm = 600, heightMm = 340;
    unsigned hBorder = 0, vBorder = 0;
    unsigned char flags = 0x1e; // digital separate, both syncs positive
};

// 1920x1080 at 60 Hz with reduced blanking (138.5 MHz), both syncs positive.
inline Dtd reducedBlanking1080() {
    // The totals become 2080 x 1111, so 138.5 MHz gives about 59.93 Hz.
    Dtd d;
    d.clockKhz = 138500;
    d.hBlank = 160;
    d.hFront = 48;
    d.hSync = 32;
    d.vBlank = 31;
    d.vFront = 3;
    d.vSync = 5;
    return d;
}

// 1920x1080 interlaced at 60 Hz: 540 lines a field, an odd field total.
inline Dtd interlaced1080() {
    Dtd d;
    d.clockKhz = 74250;
    d.vActive = 540;
    d.vBlank = 22;
    d.vFront = 2;
    // The default 0x1e plus bit 7, the interlace flag. Horizontal values and vSync keep their
    // defaults, so the line rate is 74.25 MHz / 2200 = 33.75 kHz.
    d.flags = 0x9e;
    return d;
}

inline Bytes encodeDtd(const Dtd& d) {
    Bytes x(18, 0);
    // The clock is stored in units of 10 kHz, low byte first: 148500 becomes 14850 = 0x3a02, so
    // the bytes are 0x02, 0x3a. A remainder below 10 kHz is dropped.
    const unsigned clock = d.clockKhz / 10;
    x[0] = clock & 0xff;
    x[1] = clock >> 8;
    x[2] = d.hActive & 0xff;
    x[3] = d.hBlank & 0xff;
    // The upper four bits of two 12-bit values share a byte: 1920 = 0x780 and 280 = 0x118 give
    // 0x71.
    x[4] = ((d.hActive >> 8) << 4) | (d.hBlank >> 8);
    x[5] = d.vActive & 0xff;
    x[6] = d.vBlank & 0xff;
    x[7] = ((d.vActive >> 8) << 4) | (d.vBlank >> 8);
    x[8] = d.hFront & 0xff;
    x[9] = d.hSync & 0xff;
    x[10] = ((d.vFront & 0x0f) << 4) | (d.vSync & 0x0f);
    // Holds the top two bits of each of the four values. They are not masked, so porch and sync
    // must stay below 1024 horizontally and 64 vertically, or they spill into their neighbours.
    x[11] = ((d.hFront >> 8) << 6) | ((d.hSync >> 8) << 4) | ((d.vFront >> 4) << 2) | (d.vSync >> 4);
    x[12] = d.widthMm & 0xff;
    x[13] = d.heightMm & 0xff;
    x[14] = ((d.widthMm >> 8) << 4) | (d.heightMm >> 8);
    x[15] = d.hBorder;
    x[16] = d.vBorder;
    x[17] = d.flags;
    return x;
}

inline Bytes textDescriptor(unsigned char tag, const std::string& text) {
    Bytes x(18, 0);
    x[3] = tag;
    std::string padded = text.substr(0, 13);
    // Text shorter than 13 characters ends with a newline and is filled with spaces, so "TEST"
    // becomes "TEST", a newline and eight spaces. Text of 13 or more is cut to 13 and gets no
    // newline.
    if (padded.size() < 13)
        padded += '\n';
    padded.resize(13, ' ');
    std::memcpy(x.data() + 5, padded.data(), 13);
    return x;
}

// Range limits without extra data: vertical 48-76 Hz, horizontal 30-83 kHz, 250 MHz.
inline Bytes rangeDescriptor(unsigned char rangeClass = 1) {
    Bytes x = {0, 0, 0, 0xfd, 0, 48, 76, 30, 83, 25, rangeClass, 0x0a,
               0x20, 0x20, 0x20, 0x20, 0x20, 0x20};
    return x;
}

inline Bytes dummyDescriptor() {
    Bytes x(18, 0);
    x[3] = 0x10;
    return x;
}

// Index 0 to 3 selects the slot; slot 3 ends at 0x7d, just before the extension count at 0x7e. The
// descriptor must be 18 bytes long, or it runs into the next slot.
inline void setDescriptor(Bytes& data, unsigned index, const Bytes& descriptor) {
    std::copy(descriptor.begin(), descriptor.end(), data.begin() + 0x36 + 18 * index);
}

// A conforming EDID 1.4 (or 1.3) base block: continuous frequency, 60 x 34 cm, the
// 1920x1080 DTD as preferred timing, name "TEST", range limits, serial "SN1".
inline Bytes baseBlock(unsigned minor = 4) {
    Bytes x(128, 0);
    const unsigned char header[] = {0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00};
    std::copy(std::begin(header), std::end(header), x.begin());
    x[0x08] = 0x10; // "DEL"
    x[0x09] = 0xac;
    x[0x0a] = 0x01;
    x[0x10] = 10;
    x[0x11] = 30;
    x[0x12] = 1;
    x[0x13] = minor;
    x[0x14] = minor >= 4 ? 0xa5 : 0x80; // digital, 8 bits DisplayPort (1.4)
    x[0x15] = 60;
    x[0x16] = 34;
    // Gamma is stored as value x 100 - 100, so 120 means 2.2, which the sRGB flag set below calls
    // for.
    x[0x17] = 120;
    x[0x18] = minor >= 4 ? 0x0b : 0x0a; // preferred native (+ continuous on 1.4)
    const unsigned char chroma[] = {0xee, 0x91, 0xa3, 0x54, 0x4c, 0x99, 0x26, 0x0f, 0x50, 0x54};
    std::copy(std::begin(chroma), std::end(chroma), x.begin() + 0x19);
    x[0x18] |= 0x04; // sRGB
    // Fills all eight Standard Timings with 0x01 0x01, the code for an unused entry, so the DTD is
    // the only timing recorded.
    std::fill(x.begin() + 0x26, x.begin() + 0x36, 0x01);
    setDescriptor(x, 0, encodeDtd({}));
    setDescriptor(x, 1, rangeDescriptor(minor >= 4 ? 1 : 0));
    setDescriptor(x, 2, textDescriptor(0xfc, "TEST"));
    setDescriptor(x, 3, textDescriptor(0xff, "SN1"));
    fixChecksum(x, 0);
    return x;
}

inline Bytes extensionBlock(unsigned char tag) {
    Bytes x(128, 0);
    x[0] = tag;
    return x;
}

// Joins a base block and extension blocks, setting the extension count and checksums.
inline Bytes joinBlocks(Bytes base, const std::vector<Bytes>& extensions) {
    // base is a copy, so the caller's block is unchanged. The count goes in before the checksums
    // are computed because it is covered by block 0's checksum.
    base[0x7e] = (unsigned char)extensions.size();
    for (const auto& e : extensions)
        base.insert(base.end(), e.begin(), e.end());
    fixChecksums(base);
    return base;
}

inline std::unique_ptr<RecordingState> decode(const Bytes& data) {
    auto state = std::make_unique<RecordingState>();
    // Clears the whole array first, so bytes past the end of the data read as zero. The data must
    // fit in edid_data.
    std::memset(state->edid_data, 0, sizeof(state->edid_data));
    std::memcpy(state->edid_data, data.data(), data.size());
    state->edid_size = unsigned(data.size());
    state->num_blocks = state->edid_size / 128;
    state->parse_edid();
    return state;
}

} // namespace edid_test
