// Block 0 of the data (E-EDID 1.0 to 1.4), its standard timings, and the checks that can only
// be made once every block has been decoded.
#include <cstring>

#include <fmt/format.h>

#include "edid/standard_timings.h"
#include "edid/edid_state.h"

using namespace edid_tables;

namespace {

constexpr unsigned char srgbChromaticity[10] = {0xee, 0x91, 0xa3, 0x54, 0x4c,
                                                0x99, 0x26, 0x0f, 0x50, 0x54};

bool isDisplayDescriptor(const unsigned char* d) {
    // The first two bytes of an 18-byte descriptor hold the pixel clock of a detailed timing; a
    // clock of zero marks a display descriptor instead.
    return !d[0] && !d[1];
}

} // namespace

// Decodes block 0 in an order later steps depend on: the minor version picks the rules, the range
// limits decide how standard timings are computed, and the descriptors are decoded before their
// presence is checked. parse_edid() has already scanned the extension blocks, and calls this
// before decoding them.
void edid_state::parse_base_block(const unsigned char* x) {
    section_name = "Base EDID";

    // Version.
    if (x[0x12] == 1) {
        // Stored just for major version 1; otherwise edid_minor keeps its earlier value and
        // decoding goes on. A minor of 5 or more takes the 1.4 branches, which test for 4 or
        // higher.
        edid_minor = x[0x13];
        if (edid_minor >= 5)
            warn(fmt::format("Unknown EDID minor version {}, assuming 1.4 conformance.",
                             edid_minor));
        if (edid_minor <= 2)
            warn(fmt::format("EDID 1.{} is deprecated, do not use.", edid_minor));
    } else {
        fail("Unknown EDID major version.");
    }

    // Vendor and product.
    has_serial_number = x[0x0c] || x[0x0d] || x[0x0e] || x[0x0f];
    const unsigned week = x[0x10];
    // Week 0 means not specified. Weeks 1 to 53 pass in all versions, 54 and 0xff need 1.4, and 55
    // to 254 fail everywhere.
    if (week) {
        if (edid_minor <= 3 && week == 0xff)
            fail("EDID 1.3 does not support week 0xff.");
        if (edid_minor <= 3 && week == 54)
            fail("EDID 1.3 does not support week 54.");
        if (week >= 55 && week <= 254)
            fail(fmt::format("Invalid week {} of manufacture.", week));
    }

    // Video input.
    const unsigned char input = x[0x14];
    // Bit 7 marks a digital input, and the minor version decides what the other bits mean. In 1.4,
    // 0x85 passes with interface 5 and 0x86 fails with 6; in 1.2 and 1.3 bit 0 alone may be set
    // besides bit 7.
    if (input & 0x80) {
        if (edid_minor >= 4) {
            if ((input & 0x70) == 0x70)
                fail("Color Bit Depth set to reserved value.");
            if ((input & 0x0f) > 5)
                fail(fmt::format("Digital Video Interface Standard set to reserved value {}",
                                 input & 0x0f));
        } else if (edid_minor >= 2) {
            if (input & 0x7e)
                fail(fmt::format("Digital Video Interface Standard set to reserved value {}",
                                 input & 0x7e));
        } else if (input & 0x7f) {
            fail(fmt::format("Digital Video Interface Standard set to reserved value {}",
                             input & 0x7f));
        }
    }

    // Screen size.
    if (x[0x15] && x[0x16]) {
        // The bytes are centimetres: 52 gives 520 mm and 5200 tenths of a millimetre. If either
        // byte is zero there is no size here, and the stored values stay as they were.
        display_width_mm = x[0x15] * 10;
        display_height_mm = x[0x16] * 10;
        display_width_tenth_mm = x[0x15] * 100;
        display_height_tenth_mm = x[0x16] * 100;
        if (x[0x15] < 10 || x[0x16] < 10)
            warn("Dubious maximum image size");
    }

    // Colour.
    const bool chromaticityIsSrgb = !std::memcmp(x + 0x19, srgbChromaticity, 10);
    // The flag and the ten chromaticity bytes must agree in both directions, so either one without
    // the other fails.
    if (x[0x18] & 0x04) {
        if (!chromaticityIsSrgb)
            fail("sRGB is signaled, but the chromaticities do not match.");
        // Gamma is stored as gamma times 100 minus 100, so 2.2 is 120.
        if (x[0x17] != 120)
            warn("sRGB is signaled, but the gamma != 2.2.");
    } else if (chromaticityIsSrgb) {
        fail("The chromaticities match sRGB, but sRGB is not signaled.");
    }

    // Preferred timing.
    bool preferred_expected = false;
    if (edid_minor >= 4) {
        // From 1.4 on the first detailed timing is always the preferred one, and bit 1 tells
        // whether it is native.
        preferred_is_native = x[0x18] & 0x02;
        preferred_expected = true;
        continuous_frequency = x[0x18] & 0x01;
    } else if (x[0x18] & 0x02) {
        // Before 1.4 the same bit says that the first detailed timing is preferred, and it is then
        // taken as native too.
        preferred_is_native = true;
        preferred_expected = true;
    } else if (edid_minor == 3) {
        fail("EDID 1.3 requires that the first detailed timing is the preferred timing.");
    }

    // Established timings I and II.
    section_name = "Established Timings I & II";
    if (x[0x23] || x[0x24] || x[0x25]) {
        for (unsigned i = 0; i < 17; i++) {
            // Bits run from the top of each byte: i = 10 tests 0x20 in byte 0x24. The table must
            // keep this bit order.
            if (!(x[0x23 + i / 8] & (0x80 >> (i % 8))))
                continue;
            const EstablishedTiming& est = established_timings12[i];
            // An entry with no DMT id carries its own timing in est.t.
            if (est.dmt_id) {
                const std::string name = fmt::format("DMT 0x{:02x}", est.dmt_id);
                print_timings("  ", find_dmt_id(est.dmt_id), name.c_str());
            } else {
                const std::string name = fmt::format("{:<8}", est.name);
                print_timings("  ", &est.t, name.c_str());
            }
        }
    }
    // Kept for parse_cta_block(), which accepts 640x480p60 either from here or as VIC 1.
    est_640x480p60 = x[0x23] & 0x20;

    // Range limits first: they decide how standard timings are interpreted.
    for (unsigned offset = 0x36; offset < 0x7e; offset += 18) {
        const unsigned char* d = x + offset;
        if (!isDisplayDescriptor(d) || d[3] != 0xfd)
            continue;
        // print_standard_timing() adds a CVT timing when this is set, so the flag has to be known
        // before the standard timings are read.
        if (d[10] == 4 && edid_minor >= 4)
            supports_cvt = true;
        if (d[10] == 2) {
            if (!memchk(d + 12, 6))
                has_secondary_gtf = true;
            // The start frequency is stored in units of 2 kHz: a byte of 40 means 80 kHz.
            secondary_gtf_start_khz = d[12] * 2;
        }
    }

    section_name = "Standard Timings";
    // 0x01 in all 16 bytes means no slot is used, and the loop is skipped. Otherwise an unused
    // slot is passed on too, and print_standard_timing() drops it.
    if (!memchk(x + 0x26, 16, 0x01))
        for (unsigned i = 0; i < 8; i++)
            print_standard_timing("  ", x[0x26 + 2 * i], x[0x27 + 2 * i]);

    if (preferred_expected && isDisplayDescriptor(x + 0x36))
        fail("Missing preferred timing.");

    // Recognizes one fixed layout: two detailed timings, then two 0xfe descriptors, the last with
    // 1 or 2 in byte 13 and 0 or 1 in byte 14. The flag holds for the descriptor pass alone and is
    // cleared after it, because parse_cta_block() calls detailed_block() as well.
    spwg_layout = !isDisplayDescriptor(x + 0x36) && !isDisplayDescriptor(x + 0x48) &&
                  isDisplayDescriptor(x + 0x5a) && x[0x5a + 3] == 0xfe &&
                  isDisplayDescriptor(x + 0x6c) && x[0x6c + 3] == 0xfe &&
                  (x[0x6c + 13] == 1 || x[0x6c + 13] == 2) &&
                  (x[0x6c + 14] == 0 || x[0x6c + 14] == 1);

    for (unsigned i = 0; i < (spwg_layout ? 2u : 4u); i++)
        if (!isDisplayDescriptor(x + 0x36 + 18 * i))
            dtd_count++;

    section_name = "Detailed Timing Descriptors";
    for (unsigned offset = 0x36; offset < 0x7e; offset += 18)
        detailed_block(x + offset);
    spwg_layout = false;

    // Without the native flag, nothing gathered so far may count as native.
    if (!preferred_is_native) {
        native_list.clear();
        preferred_timing = timings{};
    }

    section_name = "Base EDID";
    // Byte 0x7e counts extension blocks without block 0, so a value of 1 goes with two blocks in
    // all.
    if (x[0x7e] + 1u != num_blocks)
        fail("EDID specified wrong number of extension blocks");
    do_checksum("", x, EDID_PAGE_SIZE);

    if (edid_minor >= 3) {
        if (!has_name_descriptor)
            fail("Missing Display Product Name.");
        // 1.3 asks for range limits in all cases, 1.4 only for a continuous frequency display.
        if ((edid_minor == 3 || continuous_frequency) && !has_range_descriptor)
            fail("Missing Display Range Limits Descriptor.");
    }
}

// Turns a two-byte standard timing code into timings. A code in the DMT table gives that timing;
// otherwise width, aspect ratio and refresh rate are unpacked and fed to the GTF or CVT formula,
// as the arguments, the minor version and supports_cvt decide.
void edid_state::print_standard_timing(const char* prefix, unsigned char b1, unsigned char b2,
                                       bool gtf_only, bool show_both) {
    // A first byte of 0 or 1 never gives a timing. The pair 1, 1 is the unused slot and passes
    // silently; a pair such as 0, 0 fails.
    if (b1 <= 1) {
        if (!(b1 == 1 && b2 == 1))
            fail("Use 0x0101 as the invalid Standard Timings code");
        return;
    }

    unsigned char dmt_id = 0;
    if (const timings* t = find_std_id((unsigned short)(b1 << 8 | b2), dmt_id)) {
        const std::string name = fmt::format("DMT 0x{:02x}", dmt_id);
        print_timings(prefix, t, name.c_str());
        return;
    }

    timings formula{};
    // For the bytes 0x81 0x80 the width would be (129 + 31) * 8 = 1280, the ratio 5:4, the height
    // 1024 and the refresh rate 60 Hz.
    formula.h_active = (b1 + 31) * 8;
    switch ((b2 >> 6) & 0x03) {
    case 0:
        // Ratio code 0 changed its meaning: 1:1 before 1.3, 16:10 since. Calls with gtf_only or
        // show_both take 16:10 whatever the version.
        if (gtf_only || show_both || edid_minor >= 3) {
            formula.h_ratio = 16;
            formula.v_ratio = 10;
        } else {
            formula.h_ratio = 1;
            formula.v_ratio = 1;
        }
        break;
    case 1:
        formula.h_ratio = 4;
        formula.v_ratio = 3;
        break;
    case 2:
        formula.h_ratio = 5;
        formula.v_ratio = 4;
        break;
    default:
        formula.h_ratio = 16;
        formula.v_ratio = 9;
        break;
    }
    // The fraction is cut off: 1368 wide at 16:9 gives 769.5 and so 769, which the odd height
    // check at the end warns about.
    formula.v_active = unsigned(double(formula.h_active) * formula.v_ratio / formula.h_ratio);
    // Six bits above a base of 60 give 60 to 123 Hz.
    const unsigned refresh = (b2 & 0x3f) + 60;

    auto recordGtf = [&] {
        // Each formula gets its own copy, so that CVT and GTF start from the same input when both
        // are recorded.
        timings gtf = formula;
        edid_gtf_mode(refresh, gtf);
        print_timings(prefix, &gtf, "GTF     ");
    };
    auto recordCvt = [&] {
        timings cvt = formula;
        edid_cvt_mode(refresh, cvt);
        print_timings(prefix, &cvt, "CVT     ");
    };

    if (gtf_only) {
        recordGtf();
    } else if (show_both) {
        recordCvt();
        recordGtf();
    } else if (edid_minor <= 1) {
        // Up to 1.1 no formula is applied: the refresh rate just widens the vertical range that
        // check_base_block() compares with the limits.
        if (refresh < min_vert_freq_hz)
            min_vert_freq_hz = refresh;
        if (refresh > max_vert_freq_hz)
            max_vert_freq_hz = refresh;
    } else if (edid_minor <= 3) {
        recordGtf();
    } else {
        // CVT is added when the range limits announced it; GTF is recorded in any case.
        if (supports_cvt)
            recordCvt();
        recordGtf();
    }

    if (formula.v_active & 1)
        warn("Standard Timing has a dubious odd vertical resolution.");
}

// Runs after all blocks are decoded, because the frequency extremes, image sizes and block map
// flags it compares are gathered along the way.
void edid_state::check_base_block() {
    section_name = "EDID";

    if (has_range_descriptor) {
        // Rounding is allowed for: half a hertz vertically and 500 Hz horizontally, but nothing
        // for the pixel clock. With a 75 Hz maximum, 75.4 Hz passes and 75.5 Hz is reported. A
        // maximum of zero means no limit is known, so that test is skipped.
        const bool outOfRange =
            min_vert_limit_hz > min_vert_freq_hz + 0.5 ||
            (max_vert_limit_hz && max_vert_freq_hz >= max_vert_limit_hz + 0.5) ||
            uint64_t(min_hor_freq_hz) + 500 < min_hor_limit_hz ||
            (max_hor_limit_hz && max_hor_freq_hz >= uint64_t(max_hor_limit_hz) + 500) ||
            (max_clock_limit_khz && max_pixel_clock_khz > max_clock_limit_khz);
        if (outOfRange) {
            // A deviation is serious from one whole unit of the range descriptor on: 1 Hz, 1 kHz
            // or 10 MHz. With a 170 MHz limit, 172 MHz is out of range but not serious, while 180
            // MHz is.
            const bool serious =
                min_vert_limit_hz >= min_vert_freq_hz + 1 ||
                (max_vert_limit_hz && max_vert_freq_hz >= max_vert_limit_hz + 1) ||
                uint64_t(min_hor_freq_hz) + 1000 <= min_hor_limit_hz ||
                (max_hor_limit_hz && max_hor_freq_hz >= uint64_t(max_hor_limit_hz) + 1000) ||
                (max_clock_limit_khz &&
                 max_pixel_clock_khz >= uint64_t(max_clock_limit_khz) + 10000);
            std::string message = "Some timings are out of range of the Monitor Ranges:\n";
            if (min_vert_limit_hz > min_vert_freq_hz + 0.5 ||
                (max_vert_limit_hz && max_vert_freq_hz >= max_vert_limit_hz + 0.5))
                message += fmt::format(
                    "    Vertical Freq: {:.3f} - {:.3f} Hz (Monitor: {}.000 - {}.000 Hz)\n",
                    min_vert_freq_hz, max_vert_freq_hz, min_vert_limit_hz, max_vert_limit_hz);
            if (uint64_t(min_hor_freq_hz) + 500 < min_hor_limit_hz ||
                (max_hor_limit_hz && max_hor_freq_hz >= uint64_t(max_hor_limit_hz) + 500))
                message += fmt::format(
                    "    Horizontal Freq: {:.3f} - {:.3f} kHz (Monitor: {:.3f} - {:.3f} kHz)\n",
                    min_hor_freq_hz / 1000.0, max_hor_freq_hz / 1000.0,
                    min_hor_limit_hz / 1000.0, max_hor_limit_hz / 1000.0);
            if (max_clock_limit_khz && max_pixel_clock_khz >= max_clock_limit_khz)
                message += fmt::format("    Maximum Clock: {:.3f} MHz (Monitor: {:.3f} MHz)\n",
                                       max_pixel_clock_khz / 1000.0,
                                       max_clock_limit_khz / 1000.0);
            if (!serious)
                message += "    Could be due to a Monitor Range off-by-one rounding issue\n";
            // From 1.4 on even a serious deviation is a warning.
            if (serious && edid_minor < 4)
                fail(message);
            else
                warn(message);
        }
    }

    // Tenths are brought back to millimetres, with 10 mm of slack because the base block gives
    // whole centimetres. A 520 mm wide display accepts an image of 529 mm and fails at 530 mm.
    if ((display_width_tenth_mm &&
         max_image_width_mm >= display_width_tenth_mm / 10 + 10) ||
        (display_height_tenth_mm && max_image_height_mm >= display_height_tenth_mm / 10 + 10))
        fail("The DTD max image size is is larger than the display size.");
    if ((!display_width_tenth_mm && max_image_width_mm) ||
        (!display_height_tenth_mm && max_image_height_mm))
        fail("The DTD max image size is defined but the display size is not specified anywhere.");

    if (has_secondary_gtf && pn_hor_freq_khz >= secondary_gtf_start_khz)
        fail(fmt::format("Second GTF start frequency {} is less than the highest P/N frequency {}",
                         secondary_gtf_start_khz, pn_hor_freq_khz));

    // More than two blocks means at least two extensions. The flags are set by parse_block_map(),
    // so they are final only now.
    if (edid_minor == 3 && num_blocks > 2 && !block_map_in_block_1)
        fail("EDID 1.3 requires a Block Map Extension in Block 1 if there are more than 2 blocks "
             "in the EDID.");
    if (edid_minor == 3 && num_blocks > 128 && !block_map_in_block_128)
        fail("EDID 1.3 requires a Block Map Extension in Block 128 if there are more than 128 "
             "blocks in the EDID.");
    if (block_map_in_block_128 && num_blocks > 255)
        fail("If there is a Block Map Extension in Block 128 then the maximum number of blocks "
             "is 255.");
}
