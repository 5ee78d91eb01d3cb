// Recording and checking of timings, and the helpers that every block decoder shares.
#include "edid/edid_state.h"

#include <cstring>

#include <fmt/format.h>

namespace {

// Converting a double beyond the range of uint32_t is undefined, so large values are pinned to
// 0xffffffff. Both callers pass positive values only.
uint32_t saturated(double value) {
    return value >= 4294967295.0 ? 0xffffffffu : uint32_t(value);
}

} // namespace

// Derives line rate and refresh from one timing, hands the timing to add_timing, widens the
// running extremes and reports implausible values through fail and warn. The result is false only
// for a null timing or when the zero check fails; later complaints about porches or image size
// leave it true.
bool edid_state::print_timings(const char* prefix, const timings* t, const char* type,
                               const char* flags, bool detailed) {
    if (!t) {
        fail("Unknown video timings.");
        return false;
    }

    // Porches can be negative, so the sums are signed and made in 64 bits. The border counts twice
    // because it lies on both sides of the active area.
    const int64_t hbl = int64_t(t->h_front_porch) + t->h_sync_width + t->h_back_porch +
                        2 * int64_t(t->h_border);
    const int64_t vbl = int64_t(t->v_front_porch) + t->v_sync_width + t->v_back_porch +
                        2 * int64_t(t->v_border);
    const int64_t htotal = t->h_active + hbl;
    const unsigned field_lines = t->is_interlaced ? t->v_active >> 1 : t->v_active;
    double hor_freq_khz = htotal ? double(t->pixel_clock_khz) / double(htotal) : 0;
    // Only the line rate and the recorded maximum clock are halved for such timings; the refresh
    // below uses the full clock.
    if (t->ycbcr420_only)
        hor_freq_khz /= 2;

    double refresh_total;
    // Interlaced timings are counted per field, with an extra half line unless even_v_total is
    // set. For 540 field lines and 2 + 5 + 15 blanking lines the total is 562.5, so 74250 kHz over
    // 2200 pixels per line gives 60 Hz.
    if (t->even_v_total)
        refresh_total = double(field_lines) + t->v_front_porch + t->v_sync_width + t->v_back_porch;
    else if (t->is_interlaced)
        refresh_total =
            double(field_lines) + t->v_front_porch + t->v_sync_width + t->v_back_porch + 0.5;
    else
        refresh_total = double(t->v_active) + vbl;
    const double denominator = double(htotal) * refresh_total;
    const double refresh = denominator != 0 ? t->pixel_clock_khz * 1000.0 / denominator : 0;

    bool ok = true;
    // A zero vertical front porch is tolerated for interlaced and even_v_total timings. A failure
    // here only changes the result: the timing is still recorded below.
    if (!t->h_active || !hbl || !t->h_front_porch || !t->h_sync_width || !field_lines || !vbl ||
        !t->v_sync_width || (!t->v_front_porch && !t->is_interlaced && !t->even_v_total)) {
        fail("0 values in the video timing");
        ok = false;
    }

    if (t->image_width_mm > max_image_width_mm)
        max_image_width_mm = t->image_width_mm;
    if (t->image_height_mm > max_image_height_mm)
        max_image_height_mm = t->image_height_mm;

    add_timing(type, *t);

    // The near-match lookups run only for type texts that start with "DTD", as dtd_type builds
    // them. The DMT lookup is tried only when no close VIC was found, so at most one of the two
    // warnings appears.
    if (!std::strncmp(type, "DTD", 3)) {
        unsigned vic, dmt;
        if (cta_close_match_to_vic(*t, vic))
            warn(fmt::format("DTD is similar but not identical to VIC {}", vic));
        else if (close_match_to_dmt(*t, dmt))
            warn(fmt::format("DTD is similar but not identical to DMT {}", dmt));
    }

    // A negative or zero refresh comes from broken porches; it must not widen the extremes.
    if (refresh > 0) {
        if (refresh < min_vert_freq_hz)
            min_vert_freq_hz = refresh;
        if (refresh > max_vert_freq_hz)
            max_vert_freq_hz = refresh;
    }
    if (hor_freq_khz > 0) {
        // A tiny total with a large clock gives line rates beyond 32 bits: they saturate.
        const double hor_freq_hz = hor_freq_khz * 1000;
        const uint32_t hor_freq_hz_u32 = saturated(hor_freq_hz);
        if (hor_freq_hz < min_hor_freq_hz)
            min_hor_freq_hz = hor_freq_hz_u32;
        if (hor_freq_hz > max_hor_freq_hz)
            max_hor_freq_hz = hor_freq_hz_u32;
        const uint32_t clock = t->ycbcr420_only ? t->pixel_clock_khz / 2 : t->pixel_clock_khz;
        if (clock > max_pixel_clock_khz)
            max_pixel_clock_khz = clock;
        // Keeps the highest line rate, cut to whole kHz, among timings with positive horizontal
        // sync, negative vertical sync and a sync width of 3 lines.
        if (t->h_sync_positive && !t->v_sync_positive && t->v_sync_width == 3 &&
            hor_freq_khz > pn_hor_freq_khz)
            pn_hor_freq_khz = saturated(hor_freq_khz);
    }

    // Texts made once: these can come once per timing.
    static const std::string invalidYcbcr420 =
        "Some YCbCr 4:2:0 timings are invalid for HDMI 2.1 (which requires an RGB "
        "timings pixel rate >= 590 MHz).\n";
    static const std::string hFrontPorch = "0 or negative horizontal front porch.";
    static const std::string hBackPorch = "0 or negative horizontal back porch.";
    static const std::string vBackPorch = "0 or negative vertical back porch.";
    if (t->ycbcr420_only && t->pixel_clock_khz < 590000)
        warn_once(invalidYcbcr420);

    if (t->h_front_porch <= 0)
        fail(hFrontPorch);
    if (t->h_back_porch <= 0)
        fail(hBackPorch);
    if (t->v_back_porch <= 0)
        fail(vBackPorch);

    // Image sizes are often rounded: 10 mm either way still matches the display size.
    if ((display_width_mm || display_height_mm) && (t->image_width_mm || t->image_height_mm)) {
        const uint32_t slack = 10;
        // Being too large in one direction is enough for a mismatch, while being too small must
        // hold in both. On a 600 x 340 mm display, 611 x 340 fails but 500 x 340 passes.
        if (t->image_width_mm > display_width_mm + slack ||
            t->image_height_mm > display_height_mm + slack ||
            (t->image_width_mm < display_width_mm - slack &&
             t->image_height_mm < display_height_mm - slack))
            fail("Mismatch of image size vs display size");
    }
    return ok;
}

// Pads the number to the digit count of dtd_count so that the names line up: with 12 timings,
// number 3 becomes "DTD  3".
std::string edid_state::dtd_type(unsigned dtd) const {
    const unsigned width = unsigned(fmt::formatted_size("{}", dtd_count));
    return fmt::format("DTD {:>{}}", dtd, width);
}

void edid_state::do_checksum(const char* prefix, const unsigned char* x, unsigned len) {
    if (!len)
        return;
    const unsigned char check = x[len - 1];
    // The 8-bit sum wraps on purpose: all bytes including the last one must add up to 0 modulo
    // 256. If the sum is 5 and the last byte is 16, the message says it should be 11.
    unsigned char sum = 0;
    for (unsigned i = 0; i < len; i++)
        sum += x[i];
    if (sum) {
        const unsigned char should = (unsigned char)(check - sum);
        fail(fmt::format("Invalid checksum {} (should be {}).", unsigned(check), unsigned(should)));
    }
}

namespace {

struct OuiVendor {
    unsigned oui;
    const char* name;
    // The value data_block_oui stores in *ouinum. No entry may use 0, which stands for "not
    // identified" there.
    unsigned code;
};

constexpr OuiVendor ouiVendors[] = {
    {0x000c03, "HDMI", 0x2000},    {0xc45dd8, "HDMI Forum", 0x3000},
    {0x90848b, "HDR10+", 0x4000},  {0x00001a, "AMD", 0x5000},
    {0x00044b, "NVIDIA", 0x6000},  {0x000c6e, "ASUS", 0x7000},
    {0x0010fa, "Apple", 0x8000},   {0x0014b9, "MSTAR", 0x9000},
    {0x00d046, "Dolby", 0xa000},   {0x00e047, "InFocus", 0xb000},
    {0xca125c, "Microsoft", 0xc000}, {0x3a0292, "VESA", 0xf000},
};

const OuiVendor* findOui(unsigned oui) {
    for (const auto& vendor : ouiVendors)
        if (vendor.oui == oui)
            return &vendor;
    return nullptr;
}

bool isUpper(unsigned char c) {
    return c >= 'A' && c <= 'Z';
}

} // namespace

// Identifies the vendor from the first three bytes, stores its code in *ouinum and sets
// section_name, adding the vendor name when the table has one. Short blocks and unknown vendors
// leave *ouinum at 0. With ignorezero, an OUI of zero draws no complaint at all, not even about
// the length.
void edid_state::data_block_oui(std::string block_name, const unsigned char* x, unsigned length,
                                unsigned* ouinum, bool ignorezero, bool do_ascii,
                                bool big_endian) {
    unsigned oui = 0;
    // A block shorter than three bytes is read only as far as it goes; the partial value still
    // decides whether the length failure below is reported.
    const unsigned n = length < 3 ? length : 3;
    for (unsigned i = 0; i < n; i++) {
        if (big_endian)
            oui = (oui << 8) | x[i];
        else
            oui |= unsigned(x[i]) << (8 * i);
    }
    *ouinum = 0;

    bool ascii = false;
    bool reversed = false;
    bool identified = false;
    const OuiVendor* vendor = nullptr;
    if (length >= 3) {
        ascii = isUpper(x[0]) && isUpper(x[1]) && isUpper(x[2]);
        vendor = findOui(oui);
        if (!vendor) {
            // An OUI missing from the table is tried again with its outer bytes exchanged:
            // 0x030c00 becomes 0x000c03, which is HDMI. The vendor is then accepted, and the byte
            // order is reported as a failure below.
            const unsigned swapped =
                ((oui & 0xff) << 16) | (oui & 0x00ff00) | ((oui >> 16) & 0xff);
            vendor = findOui(swapped);
            reversed = vendor != nullptr;
        }
        if (vendor) {
            *ouinum = vendor->code;
            identified = true;
        } else if (do_ascii && x[0] == 'A' && x[1] == 'P' && x[2] == 'P') {
            *ouinum = 0x12000;
            identified = true;
        }
    }

    if (oui || !ignorezero) {
        if (length < 3) {
            fail("Data block length is not enough to contain an OUI.");
        } else if (identified) {
            if (do_ascii && !ascii)
                warn("Expected PNP ID but found OUI.");
            if (reversed)
                fail("Endian-ness of OUI is different than expected.");
        } else if (ascii) {
            warn(fmt::format("Unknown OUI {} (possible PNP {}{}{})", ouitohex(oui), char(x[0]),
                             char(x[1]), char(x[2])));
        } else {
            warn(fmt::format("Unknown OUI {}", ouitohex(oui)));
        }
    }
    section_name = block_name + (vendor ? std::string(", OUI ") + vendor->name : std::string());
}

std::string utohex(unsigned char x) {
    return fmt::format("0x{:02x}", x);
}

std::string ouitohex(unsigned oui) {
    return fmt::format("{:02X}-{:02X}-{:02X}", (oui >> 16) & 0xff, (oui >> 8) & 0xff, oui & 0xff);
}

// Reads 16 bytes in memory order, without swapping any group, so the caller must have that many
// available.
std::string containerid2s(const unsigned char* x) {
    return fmt::format("{:02x}{:02x}{:02x}{:02x}-{:02x}{:02x}-{:02x}{:02x}-{:02x}{:02x}-"
                       "{:02x}{:02x}{:02x}{:02x}{:02x}{:02x}",
                       x[0], x[1], x[2], x[3], x[4], x[5], x[6], x[7], x[8], x[9], x[10], x[11],
                       x[12], x[13], x[14], x[15]);
}

// An empty range counts as a match.
bool memchk(const unsigned char* x, unsigned len, unsigned char v) {
    for (unsigned i = 0; i < len; i++)
        if (x[i] != v)
            return false;
    return true;
}
