// The 18-byte descriptors: detailed timings and display descriptors (names, serial numbers,
// range limits, further timing codes).
#include <cstring>

#include <fmt/format.h>

#include "edid/standard_timings.h"
#include "edid/edid_state.h"

using namespace edid_tables;

// Decodes and checks the 18-byte descriptors one at a time, with detailed_block as the entry
// point. A descriptor whose first two bytes are not both zero goes to detailed_timings, and the
// others are dispatched on the tag in byte 3. Detailed timings are printed and can be collected in
// the object's lists, while names, serial text and range limits are handed to its members. The
// counters and the seen_display_descriptor flag carry over between calls, so descriptors must be
// passed in stored order.
const char* edid_state::extract_string(const unsigned char* x, unsigned len) {
    // The string is built in the page that follows the last possible block, so edid_data must be
    // that much longer than the blocks, and each call overwrites the previous result.
    char* s = reinterpret_cast<char*>(edid_data + EDID_PAGE_SIZE * EDID_MAX_BLOCKS);
    std::memset(s, 0, EDID_PAGE_SIZE);
    // Capping at one less than the page keeps the last zeroed byte as terminator.
    if (len >= EDID_PAGE_SIZE)
        len = EDID_PAGE_SIZE - 1;
    for (unsigned i = 0; i < len; i++) {
        // Space to 0x7e is kept; the first other byte, such as the 0x0a that ends a short text,
        // stops the copy. Trailing spaces stay.
        if (x[i] != ' ' && (x[i] < 0x21 || x[i] > 0x7e))
            break;
        s[i] = char(x[i]);
    }
    return s;
}

void edid_state::detailed_cvt_descriptor(const char* prefix, const unsigned char* x, bool first) {
    // An all-zero code marks an unused slot, except in the first slot, which is always decoded and
    // so gets reported.
    if (!first && !x[0] && !x[1] && !x[2])
        return;
    if (!x[0])
        fail("CVT byte 0 is 0, which is a reserved value.");

    timings cvt{};
    // Twelve bits hold half the line count minus one: x[0] = 0x1b with high nibble 2 in x[1] gives
    // 0x21b = 539, and (539 + 1) * 2 = 1080.
    cvt.v_active = (x[0] + ((x[1] & 0xf0) << 4) + 1) * 2;
    switch ((x[1] >> 2) & 0x03) {
    case 0: cvt.h_ratio = 4; cvt.v_ratio = 3; break;
    case 1: cvt.h_ratio = 16; cvt.v_ratio = 9; break;
    case 2: cvt.h_ratio = 16; cvt.v_ratio = 10; break;
    default: cvt.h_ratio = 15; cvt.v_ratio = 9; break;
    }
    // Multiplying first limits the truncation to one division, and the mask rounds down to a
    // multiple of 8: 768 lines at 16:9 give 1365, then 1360.
    cvt.h_active = (cvt.v_active * cvt.h_ratio / cvt.v_ratio) & ~7u;

    if (x[1] & 0x03)
        fail("Reserved bits of CVT byte 1 are non-zero.");
    if (x[2] & 0x80)
        fail("Reserved bit of CVT byte 2 is non-zero.");
    if (!(x[2] & 0x1f))
        fail("CVT byte 2 does not support any vertical rates.");

    unsigned preferred = (x[2] >> 5) & 0x03;
    // Preferred value 1 means 60 Hz, which has two support bits. If the reduced blanking bit 0 is
    // set, index 4 selects that bit; otherwise 4 - 1 selects bit 3.
    if (preferred == 1 && (x[2] & 0x01))
        preferred = 4;
    if (!(x[2] & (1 << (4 - preferred))))
        fail("The preferred CVT Vertical Rate is not supported.");

    static const unsigned rates[] = {50, 60, 75, 85};
    for (unsigned i = 0; i < 5; i++) {
        // Bits 4 to 0 stand for 50, 60, 75, 85 and 60 Hz with reduced blanking, so i = 4 has no
        // entry in rates and must be handled apart.
        if (!(x[2] & (0x10 >> i)))
            continue;
        timings t = cvt;
        t.rb_version = i == 4 ? 1 : 0;
        edid_cvt_mode(i == 4 ? 60 : rates[i], t);
        print_timings(prefix, &t, "CVT");
    }
}

void edid_state::detailed_display_range_limits(const unsigned char* x) {
    has_range_descriptor = true;

    unsigned h_max_offset = 0, h_min_offset = 0, v_max_offset = 0, v_min_offset = 0;
    // From EDID 1.4 on, byte 4 can add 255 to the one-byte limits. The minimum gets its offset
    // only when the maximum has one too: x[6] = 33 with bit 1 set means 288 Hz.
    if (edid_minor >= 4) {
        if (x[4] & 0x02) {
            v_max_offset = 255;
            if (x[4] & 0x01)
                v_min_offset = 255;
        }
        if (x[4] & 0x08) {
            h_max_offset = 255;
            if (x[4] & 0x04)
                h_min_offset = 255;
        }
    }

    const unsigned range_class = x[10];
    switch (range_class) {
    case 0x00:
    case 0x02:
        if (edid_minor >= 4) {
            if (!continuous_frequency)
                fail("GTF can't be combined with non-continuous frequencies.");
            warn("GTF support is deprecated in EDID 1.4.");
        }
        break;
    case 0x01:
        if (edid_minor < 4)
            fail("Bare Limits is not allowed for EDID < 1.4.");
        break;
    case 0x04:
        if (edid_minor < 4)
            fail("'CVT' is not allowed for EDID < 1.4.");
        else if (!continuous_frequency)
            fail("CVT can't be combined with non-continuous frequencies.\n");
        break;
    default:
        fail(fmt::format("Unknown range class ({}).", range_class));
        break;
    }

    const unsigned min_vert = x[5] + v_min_offset;
    const unsigned max_vert = x[6] + v_max_offset;
    if (min_vert > max_vert)
        fail("Min vertical rate > max vertical rate.");
    min_vert_limit_hz = min_vert;
    max_vert_limit_hz = max_vert;

    const unsigned min_hor = x[7] + h_min_offset;
    const unsigned max_hor = x[8] + h_max_offset;
    if (min_hor > max_hor)
        fail("Min horizontal freq > max horizontal freq.");
    min_hor_limit_hz = min_hor * 1000;
    max_hor_limit_hz = max_hor * 1000;

    // Before 1.4 there is no offset, so 0xff is taken as twice the value: 255 kHz becomes 510000
    // Hz.
    if (edid_minor < 4) {
        if (x[8] == 0xff)
            max_hor_limit_hz *= 2;
        if (x[6] == 0xff)
            max_vert_limit_hz *= 2;
    }

    // Units of 10 MHz: 17 gives 170000 kHz. Zero leaves the stored limit as it was.
    if (x[9])
        max_clock_limit_khz = x[9] * 10000;
    else if (edid_minor >= 4)
        fail("EDID 1.4 block does not set max dotclock.");

    if (range_class == 0x02) {
        if (x[11])
            fail(fmt::format("Byte 11 is {} instead of 0.", x[11]));
        if (memchk(x + 12, 6))
            fail("Zeroed Secondary Curve Block.");
    } else if (range_class == 0x04) {
        if (x[12] >= 0xa0)
            warn("CVT block corrects dotclock by more than 9.75 MHz.");
        if (x[14] & 0x07)
            fail("Reserved bits of byte 14 are non-zero.");
        if (x[15] >= 0xa0)
            fail(fmt::format("Invalid preferred aspect ratio {}", x[15] >> 5));
        if (x[15] & 0x07)
            fail("Reserved bits of byte 15 are non-zero.");
        if (x[16] & 0x0f)
            fail("Reserved bits of byte 16 are non-zero.");
        if (!x[17])
            warn("CVT block does not set preferred refresh rate.");
    } else {
        // Without a secondary formula, bytes 11 to 17 are padding: a line feed and then spaces.
        if (x[11] != 0x0a)
            fail(fmt::format("Byte 11 is {} 10.", x[11]));
        if (!memchk(x + 12, 6, 0x20))
            fail("Bytes 12-17 must be 0x20.");
    }
}

void edid_state::detailed_epi(const unsigned char* x) {
    if ((x[5] & 0x07) > 2)
        fail("Invalid bits per pixel.");
    if ((x[5] & 0x18) == 0x18)
        fail("Invalid pixels per clock.");
    // The mapping is the two-bit field in bits 6-5, so bit 6 alone tells that it is 2 or 3.
    if (x[5] & 0x40)
        fail(fmt::format("Unknown data color mapping {}", (x[5] >> 5) & 0x03));
    if (x[5] & 0x80)
        fail("Non-zero reserved field in byte 5.");
    if ((x[6] & 0x0f) > 5)
        fail(fmt::format("Invalid interface type {}", x[6] & 0x0f));
    if (x[6] > 0x3f)
        fail("Non-zero reserved field in byte 6.");
    if (x[7] > 3)
        fail("Non-zero reserved field in byte 7.");
    if (x[11] & 0x40)
        fail("Non-zero reserved field in byte 11.");
    if (!memchk(x + 12, 5))
        fail("Non-zero values in reserved bytes 12-16.");
}

void edid_state::detailed_block(const unsigned char* x) {
    // Counted before any early return, because the notebook panel cases below and in
    // detailed_timings go by the descriptor's position.
    descriptor_index++;
    const int n = descriptor_index;

    if (x[0] || x[1]) {
        detailed_timings("", x);
        if (seen_display_descriptor)
            fail("Invalid detailed timing descriptor ordering.");
        return;
    }

    if (x[2])
        fail("Monitor descriptor block has byte 2 nonzero");
    // Range limits use byte 4 for offset flags from EDID 1.4 on, so only there may it be nonzero.
    if (edid_minor >= 4 && x[3] == 0xfd) {
        seen_display_descriptor = true;
    } else {
        if (x[4])
            fail("Monitor descriptor block has byte 4 nonzero");
        seen_display_descriptor = true;
        if (edid_minor == 0)
            fail("Has descriptor blocks other than detailed timings.");
    }

    // Needs its own test, since tag 0 would otherwise reach the default case and return without a
    // report.
    if (memchk(x, 18)) {
        fail("Use Dummy Descriptor instead of all zeroes.");
        return;
    }

    switch (x[3]) {
    case 0x0e:
        section_name = "Display Descriptor: EPI Descriptor";
        detailed_epi(x);
        return;
    case 0x10:
        section_name = "Display Descriptor: Dummy Descriptor";
        if (!memchk(x + 5, 13))
            fail("Dummy block filled with garbage.");
        return;
    case 0xf7:
        section_name = "Display Descriptor: Established timings III";
        for (unsigned i = 0; i < 44; i++) {
            // Bits run from the highest down, starting at byte 6: i = 43 tests bit 0x10 of x[11].
            if (!(x[6 + i / 8] & (0x80 >> (i % 8))))
                continue;
            const unsigned char dmt = established_timings3_dmt[i];
            const std::string name = fmt::format("DMT 0x{:02x}", dmt);
            print_timings("  ", find_dmt_id(dmt), name.c_str());
        }
        if (edid_minor < 4)
            fail("Not allowed for EDID < 1.4.");
        return;
    case 0xf8:
        section_name = "Display Descriptor: CVT 3 Byte Timing Codes";
        if (x[5] != 0x01) {
            fail(fmt::format("Invalid version number {}", x[5]));
            return;
        }
        for (unsigned i = 0; i < 4; i++)
            detailed_cvt_descriptor("  ", x + 6 + i * 3, i == 0);
        if (edid_minor < 4)
            fail("Not allowed for EDID < 1.4.");
        return;
    case 0xf9:
    case 0xfb:
        return;
    case 0xfa:
        section_name = "Standard Timing Identifications";
        for (unsigned i = 0; i < 6; i++)
            print_standard_timing("  ", x[5 + i * 2], x[6 + i * 2]);
        if (memchk(x + 5, 12, 0x01))
            warn(section_name + " block without any timings.");
        return;
    case 0xfc:
        section_name = "Display Product Name";
        has_name_descriptor = true;
        set_product_name(extract_string(x + 5, 13));
        return;
    case 0xfd:
        section_name = "Display Range Limits";
        detailed_display_range_limits(x);
        return;
    case 0xfe:
        if (spwg_layout && n == 3) {
            const unsigned char* p = x + 5;
            const size_t len = strnlen(reinterpret_cast<const char*>(p), 5);
            if (len != 5)
                fail("Invalid PC Maker P/N length.");
        } else if (spwg_layout && n == 4) {
            if (x[15] != 0x0a || x[16] != 0x20 || x[17] != 0x20)
                fail("Invalid trailing data.");
        }
        return;
    case 0xff:
        section_name = "Display Product Serial Number";
        has_serial_text = true;
        set_serial_no(extract_string(x + 5, 13));
        return;
    default:
        if (x[3] <= 0x0f)
            return;
        fail(fmt::format("Unknown type {}", x[3]));
        return;
    }
}

// Decodes one timing, prints it and, if base_or_cta is set, numbers it in dtd_index and adds it to
// dtd_list. The number is taken before the clock check, so an invalid timing still uses one up.
void edid_state::detailed_timings(const char* prefix, const unsigned char* x, bool base_or_cta) {
    std::string name = "DTD";
    if (base_or_cta) {
        dtd_index++;
        name = dtd_type(dtd_index);
    }

    // Units of 10 kHz: bytes 0x02, 0x3a give 14850, or 148500 kHz.
    const unsigned clock = x[0] + (x[1] << 8);
    if (clock < 1000) {
        if (clock)
            fail("Pixelclock < 10 MHz, assuming invalid data");
        else
            fail("First two bytes are 0, invalid data.");
        return;
    }

    timings t{};
    t.pixel_clock_khz = clock * 10;
    t.h_active = x[2] + ((x[4] & 0xf0) << 4);
    const int hbl = x[3] + ((x[4] & 0x0f) << 8);
    t.v_active = x[5] + ((x[7] & 0xf0) << 4);
    const int vbl = x[6] + ((x[7] & 0x0f) << 8);
    // x[11] supplies the top two bits of each of the four sync values, shifted to bits 9-8 for
    // horizontal and 5-4 for vertical.
    t.h_front_porch = x[8] + ((x[11] & 0xc0) << 2);
    t.h_sync_width = x[9] + ((x[11] & 0x30) << 4);
    t.v_front_porch = (x[10] >> 4) + ((x[11] & 0x0c) << 2);
    t.v_sync_width = (x[10] & 0x0f) + ((x[11] & 0x03) << 4);
    t.image_width_mm = x[12] + ((x[14] & 0xf0) << 4);
    t.image_height_mm = x[13] + ((x[14] & 0x0f) << 8);
    t.h_border = x[15];
    t.v_border = x[16];
    // Blanking includes both borders, so the back porch is what remains: 280 - 88 - 44 with no
    // border leaves 148.
    t.h_back_porch = hbl - t.h_front_porch - t.h_sync_width - 2 * t.h_border;
    t.v_back_porch = vbl - 2 * t.v_border - t.v_sync_width - t.v_front_porch;

    // A notebook panel's second timing borrows its flags from the end of the first one.
    const unsigned char flags = (spwg_layout && descriptor_index == 2) ? x[-1] : x[17];
    switch ((flags >> 3) & 0x03) {
    case 0x03:
        t.h_sync_positive = flags & 0x02;
        t.v_sync_positive = flags & 0x04;
        break;
    case 0x02:
        t.h_sync_positive = flags & 0x02;
        // With composite sync only one polarity bit applies, so vertical polarity is flagged as
        // unset.
        t.v_polarity_unset = true;
        break;
    default:
        break;
    }

    if (flags & 0x80) {
        t.is_interlaced = true;
        // Interlaced timings store lines per field, so 540 becomes 1080. The comparison below
        // relies on the doubled value.
        t.v_active *= 2;
        if (t.h_active == 1920 && t.v_active == 1080 && t.pixel_clock_khz == 72000 &&
            t.h_front_porch == 32 && t.h_sync_width == 168 && t.h_back_porch == 184 &&
            t.v_front_porch == 23 && t.v_sync_width == 5 && t.v_back_porch == 57 &&
            !t.h_border && !t.v_border && (flags & 0x1e) == 0x1a && !spwg_layout &&
            cta.has_vic_39)
            t.even_v_total = true;
    }

    calc_ratio(&t);
    print_timings(prefix, &t, name.c_str(), "", true);

    // Only number 1 in block 0 qualifies. If that one failed the clock check, no later numbered
    // timing takes its place.
    if (block_nr == 0 && dtd_index == 1) {
        preferred_timing = t;
        if (has_cta) {
            preferred_list.push_back({t, name, ""});
            native_list.push_back({t, name, ""});
        }
    }
    if (base_or_cta)
        dtd_list.push_back({t, name, ""});

    if (t.h_border || t.v_border)
        warn("The use of non-zero borders in a DTD is not recommended.");
    if ((display_width_mm && !t.image_width_mm) || (display_height_mm && !t.image_height_mm))
        fail("Mismatch of image size vs display size: image size is not set, but display size "
             "is.");
}
