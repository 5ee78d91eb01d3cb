// DisplayID timing descriptors (detailed, short CVT-based, formula-based and enumerated codes)
// and the data block revision check. CTA-861 blocks carry some of these descriptors too; in
// CTA mode a descriptor is also appended to the CTA VTDB list.
#include "edid/edid_state.h"

#include <fmt/compile.h>
#include <fmt/format.h>

namespace {

unsigned le16(const unsigned char* x) {
    return x[0] | (unsigned(x[1]) << 8);
}

unsigned le24(const unsigned char* x) {
    return x[0] | (unsigned(x[1]) << 8) | (unsigned(x[2]) << 16);
}

// Aspect ratio codes of types I, III and VII; false for the reserved codes 9-15.
bool setAspect(timings& t, unsigned code) {
    // Code 8 is accepted but yields 0:0, meaning no ratio. A caller that divides by h_ratio must
    // test it even after a true result.
    static const unsigned ratios[9][2] = {{1, 1},  {5, 4},    {4, 3},     {15, 9}, {16, 9},
                                          {16, 10}, {64, 27}, {256, 135}, {0, 0}};
    if (code > 8)
        return false;
    t.h_ratio = ratios[code][0];
    t.v_ratio = ratios[code][1];
    return true;
}

// Vertical porches and sync of an interlaced descriptor are given per frame.
void halveVerticalForInterlace(timings& t) {
    if (!t.is_interlaced)
        return;
    t.v_front_porch /= 2;
    t.v_sync_width /= 2;
    t.v_back_porch /= 2;
}

} // namespace

void edid_state::add_displayid_preferred(const timings& t, const char* type) {
    timings_ext entry{t, type, ""};
    // The set decides whether the entry is new, while the list keeps the order in which entries
    // were first seen. The set takes a copy, so the entry can then be moved into the list.
    if (displayid_preferred_set.insert(entry).second)
        displayid_preferred_list.push_back(std::move(entry));
}

void edid_state::check_displayid_datablock_revision(unsigned char hdr, unsigned char valid_flags,
                                                    unsigned char rev) {
    const unsigned char revision = hdr & 7;
    // What remains are the bits that are neither revision nor allowed flags. With valid_flags
    // 0xf0, a header of 0x31 leaves nothing, while 0x39 leaves bit 3 and draws the warning.
    const unsigned char flags = hdr & ~valid_flags & ~7;
    if (revision != rev)
        warn("Unexpected revision.");
    if (flags)
        warn("Unexpected flags.");
}

void edid_state::parse_displayid_type_1_7_timing(const unsigned char* x, bool type7,
                                                 unsigned block_rev, bool is_cta) {
    // The label is built before the descriptor is appended, so it carries its own 1-based
    // position: with two entries in the list this one becomes "VTDB 3".
    const std::string type =
        is_cta ? fmt::format("VTDB {}", cta.vtdb_list.size() + 1) : std::string("DTD");
    dispid.has_type_1_7 = true;

    timings t{};
    // The two types differ in clock unit, 1 kHz for type 7 and 10 kHz for type 1. A raw 148499 in
    // the first and 14849 in the second both give 148500 kHz. As in the other fields, the raw
    // value is one less than the real one.
    t.pixel_clock_khz = (le24(x) + 1) * (type7 ? 1 : 10);
    if (!setAspect(t, x[3] & 0x0f))
        fail(fmt::format("Unknown aspect {}", x[3] & 0x0f));
    if (((x[3] >> 5) & 3) == 3)
        fail("Reserved stereo 0x03.");
    t.is_interlaced = x[3] & 0x10;
    t.h_active = le16(x + 4) + 1;
    const int hblank = int(le16(x + 6)) + 1;
    t.h_front_porch = int(x[8] | ((x[9] & 0x7f) << 8)) + 1;
    t.h_sync_positive = x[9] & 0x80;
    t.h_sync_width = int(le16(x + 10)) + 1;
    // The descriptor gives the whole blank, so the back porch is what the front porch and sync
    // leave: a blank of 280 with porch 88 and sync 44 leaves 148.
    t.h_back_porch = hblank - t.h_front_porch - t.h_sync_width;
    t.v_active = le16(x + 12) + 1;
    const int vblank = int(le16(x + 14)) + 1;
    t.v_front_porch = int(x[16] | ((x[17] & 0x7f) << 8)) + 1;
    t.v_sync_positive = x[17] & 0x80;
    t.v_sync_width = int(le16(x + 18)) + 1;
    t.v_back_porch = vblank - t.v_front_porch - t.v_sync_width;
    halveVerticalForInterlace(t);

    // From block revision 2 on, bit 7 announces YCbCr 4:2:0 instead of a preference.
    if (block_rev < 2 && (x[3] & 0x80))
        add_displayid_preferred(t, "DTD");
    print_timings("    ", &t, type.c_str(), "", true);
    if (!is_cta)
        return;

    // Appended before the checks below, so a descriptor they report stays in the list.
    cta.vtdb_list.push_back({t, type, ""});
    if (!type7)
        return;
    // x[3] up to 0x1f means that bit 7 and both stereo bits are clear. For example, 1920x1080 at
    // 148500 kHz with x[3] = 0x04 is reported, and the return skips the CVT search so that one
    // descriptor gets one of the two messages.
    if (t.h_active <= 4095 && t.v_active <= 4095 && t.pixel_clock_khz <= 655360 &&
        x[3] <= 0x1f) {
        fail("This T7VTDB can be represented as an 18-byte DTD.");
        return;
    }
    const uint64_t htotal = t.h_active + uint64_t(int64_t(hblank));
    const uint64_t vtotal = t.v_active + uint64_t(int64_t(vblank));
    if (!htotal || !vtotal)
        return;
    // Integer division drops the fraction: 148500 kHz over 2200 x 1125 gives 60, but a slightly
    // lower clock gives 59. The CVT candidates below are computed for this whole rate.
    const unsigned refresh = unsigned(uint64_t(t.pixel_clock_khz) * 1000 / (htotal * vtotal));
    // Passes 0 to 3 try the plain reduced blanking versions. Pass 4 tries version 3 with the 0x80
    // flag and a horizontal blank of 160, the same pair that parse_displayid_type_10_timing builds
    // for formula 3 when bit 4 is set.
    for (unsigned rb = 0; rb <= 4; rb++) {
        timings cvt{};
        cvt.h_active = t.h_active;
        cvt.v_active = t.v_active;
        cvt.h_ratio = t.h_ratio;
        cvt.v_ratio = t.v_ratio;
        cvt.rb_version = rb == 4 ? (3 | 0x80) : rb;
        edid_cvt_mode(refresh, cvt, rb == 4 ? 160 : 0);
        if (match_timings(t, cvt)) {
            fail("This T7VTDB can be represented as a T10VTDB.");
            return;
        }
    }
}

void edid_state::parse_displayid_type_2_timing(const unsigned char* x) {
    timings t{};
    t.pixel_clock_khz = (le24(x) + 1) * 10;
    if (((x[3] >> 5) & 3) == 3)
        fail("Reserved stereo 0x03.");
    t.is_interlaced = x[3] & 0x10;
    t.h_sync_positive = x[3] & 0x08;
    t.v_sync_positive = x[3] & 0x04;
    // Horizontal values are stored in units of 8 pixels, minus one: a raw 239 gives 1920 and a raw
    // blank of 19 gives 160. Vertical values are in single lines.
    t.h_active = 8 * ((x[4] | ((x[5] & 1) << 8)) + 1);
    const int hblank = 8 * ((x[5] >> 1) + 1);
    t.h_front_porch = 8 * ((x[6] >> 4) + 1);
    t.h_sync_width = 8 * ((x[6] & 0x0f) + 1);
    t.h_back_porch = hblank - t.h_front_porch - t.h_sync_width;
    t.v_active = (x[7] | ((x[8] & 0x0f) << 8)) + 1;
    const int vblank = x[9] + 1;
    t.v_front_porch = (x[10] >> 4) + 1;
    t.v_sync_width = (x[10] & 0x0f) + 1;
    t.v_back_porch = vblank - t.v_front_porch - t.v_sync_width;
    halveVerticalForInterlace(t);
    // This descriptor has no aspect code, so the ratio has to be computed from the active size. It
    // is done before the timing is recorded, so the preferred entry and the printed timing agree.
    calc_ratio(&t);

    if (x[3] & 0x80)
        add_displayid_preferred(t, "DTD");
    print_timings("    ", &t, "DTD", "", true);
}

void edid_state::parse_displayid_type_3_timing(const unsigned char* x) {
    timings t{};
    const unsigned aspect = x[0] & 0x0f;
    if (!setAspect(t, aspect))
        fail(fmt::format("Unknown aspect {}", aspect));
    // Without a ratio the vertical size is unknown: nothing to compute or record.
    if (!t.h_ratio)
        return;
    t.rb_version = ((x[0] >> 4) & 7) == 1 ? 1 : 0;
    t.h_active = (x[1] + 1) * 8;
    // The height follows from the width and the ratio: a raw 239 with code 4 (16:9) gives 1920 and
    // 1920 * 9 / 16 = 1080.
    t.v_active = t.h_active * t.v_ratio / t.h_ratio;
    edid_cvt_mode(1 + (x[2] & 0x7f), t);

    if (x[0] & 0x80)
        add_displayid_preferred(t, "CVT");
    print_timings("    ", &t, "CVT");
}

void edid_state::parse_displayid_type_4_8_timing(unsigned char type, unsigned short id,
                                                 bool is_cta) {
    const timings* t = nullptr;
    switch (type) {
    case 0: t = find_dmt_id(id & 0xff); break;
    case 1: t = find_vic_id(id & 0xff); break;
    case 2: t = find_hdmi_vic_id(id & 0xff); break;
    // An unknown code type is dropped without a message, as is a code that its table does not
    // contain.
    default: return;
    }
    if (!t)
        return;
    // Named only when known, with compiled formats: a block can list thousands of codes.
    const std::string name = type == 0   ? fmt::format(FMT_COMPILE("DMT 0x{:02x}"), id)
                             : type == 1 ? fmt::format(FMT_COMPILE("VIC {:3}"), id)
                                         : fmt::format(FMT_COMPILE("HDMI VIC {}"), id);
    print_timings("    ", t, name.c_str());
    // Only the first known code is kept for the CTA block; once type_text is filled, later codes
    // are printed but not stored.
    if (is_cta && cta.t8vtdb.type_text.empty())
        cta.t8vtdb = {*t, name, ""};
}

void edid_state::parse_displayid_type_5_timing(const unsigned char* x) {
    timings t{};
    t.rb_version = 2;
    // Neither message stops the decoding: the timing is still computed with reduced blanking
    // version 2, whatever the formula bits say.
    switch (x[0] & 3) {
    case 1:
        warn("Unexpected use of 'custom reduced blanking'.");
        break;
    case 2:
    case 3:
        fail("Invalid Timing Formula.");
        break;
    default:
        break;
    }
    if (((x[0] >> 5) & 3) == 3)
        fail("Reserved stereo 0x03.");
    t.h_active = le16(x + 2) + 1;
    t.v_active = le16(x + 4) + 1;
    calc_ratio(&t);
    // The rate byte is stored minus one, so it covers 1 to 256 Hz.
    edid_cvt_mode(x[6] + 1, t);

    if (x[0] & 0x80)
        add_displayid_preferred(t, "CVT");
    print_timings("    ", &t, "CVT");
}

void edid_state::parse_displayid_type_6_timing(const unsigned char* x) {
    timings t{};
    t.pixel_clock_khz = 1 + (x[0] | (unsigned(x[1]) << 8) | (unsigned(x[2] & 0x3f) << 16));
    t.h_active = 1 + (x[3] | ((x[4] & 0x3f) << 8));
    t.h_sync_positive = x[4] & 0x80;
    t.v_active = 1 + (x[5] | ((x[6] & 0x3f) << 8));
    t.v_sync_positive = x[6] & 0x80;
    // Byte 9 is shared: its low half extends the blank and its high half the front porch. With
    // x[7] = 0x17 and x[9] = 0x01 the blank is 1 + 0x117 = 280, and the porch gets no extra bits.
    const int hblank = 1 + (x[7] | ((x[9] & 0x0f) << 8));
    t.h_front_porch = 1 + (x[8] | ((x[9] >> 4) << 8));
    t.h_sync_width = 1 + x[10];
    t.h_back_porch = hblank - t.h_front_porch - t.h_sync_width;
    const int vblank = 1 + x[11];
    t.v_front_porch = 1 + x[12];
    t.v_sync_width = 1 + (x[13] & 0x0f);
    t.v_back_porch = vblank - t.v_front_porch - t.v_sync_width;
    t.is_interlaced = x[13] & 0x80;
    halveVerticalForInterlace(t);
    calc_ratio(&t);
    if (((x[13] >> 5) & 3) == 3)
        fail("Reserved stereo 0x03.");

    if (x[2] & 0x80)
        add_displayid_preferred(t, "DTD");
    print_timings("    ", &t, "DTD", "", true);
}

void edid_state::parse_displayid_type_9_timing(const unsigned char* x) {
    timings t{};
    if (((x[0] >> 5) & 3) == 3)
        fail("Reserved stereo 0x03.");
    const unsigned formula = x[0] & 7;
    // Formulas 1 and 2 select the reduced blanking version of the same number. Other values fall
    // back to 0 without a message.
    t.rb_version = formula == 1 || formula == 2 ? formula : 0;
    t.h_active = le16(x + 1) + 1;
    t.v_active = le16(x + 3) + 1;
    calc_ratio(&t);
    edid_cvt_mode(x[5] + 1, t);
    print_timings("    ", &t, "CVT");
}

// sz is the descriptor size in bytes; x[6] may be read only when it is at least 7. Shorter
// descriptors keep the default blanks and a rate of at most 256 Hz.
void edid_state::parse_displayid_type_10_timing(const unsigned char* x, unsigned sz,
                                                bool is_cta) {
    const std::string type =
        is_cta ? fmt::format("VTDB {}", cta.vtdb_list.size() + 1) : std::string("CVT");
    timings t{};
    t.h_active = le16(x + 1) + 1;
    t.v_active = le16(x + 3) + 1;
    calc_ratio(&t);
    if (((x[0] >> 5) & 3) == 3)
        fail("Reserved stereo 0x03.");

    const unsigned formula = x[0] & 7;
    if (formula >= 1 && formula <= 3)
        t.rb_version = formula;
    unsigned hblank = formula == 3 ? 80 : 0;
    // The meaning of bit 4 depends on the formula: for 2 it just adds the 0x80 flag, for 3 it also
    // doubles the base blank from 80 to 160, and for others it is an error that leaves the timing
    // parameters unchanged.
    if (x[0] & 0x10) {
        if (formula == 2) {
            t.rb_version |= 0x80;
        } else if (formula == 3) {
            hblank = 160;
            t.rb_version |= 0x80;
        } else {
            fail("VR_HB must be 0.");
        }
    }
    bool early_vsync = false;
    if (x[0] & 0x08) {
        if (formula == 3)
            early_vsync = true;
        else
            fail("EVS must be 0.");
    }

    unsigned refresh = x[5] + 1;
    unsigned vblank = 460;
    if (sz >= 7) {
        // Two more bits extend the rate to 1024 Hz: x[5] = 103 with low bits 01 in x[6] gives 104
        // + 256 = 360.
        refresh += (x[6] & 3) * 256;
        const unsigned delta = (x[6] >> 2) & 7;
        const unsigned extra_vblank = x[6] >> 5;
        if (formula == 3) {
            // From a base of 80 the blank grows by 8 per step, up to 136. From 160, steps 0 to 5
            // give 160 to 200, while 6 and 7 go below the base, to 152 and 144. The test on hblank
            // relies on its still holding the base chosen above.
            if (hblank == 80)
                hblank = 80 + 8 * delta;
            else if (delta <= 5)
                hblank = 160 + 8 * delta;
            else
                hblank = 200 - 8 * delta;
            vblank = 460 + 35 * extra_vblank;
        } else {
            if (extra_vblank)
                fail("Additional_Vertical_Blank_Time must be 0.");
            if (delta)
                fail("Delta_Horizontal_Blank must be 0.");
        }
    }
    edid_cvt_mode(refresh, t, hblank, vblank, early_vsync);
    print_timings("    ", &t, type.c_str());
    if (is_cta)
        cta.vtdb_list.push_back({t, type, ""});
}
