// CTA-861 Room Configuration, Speaker Location and Video Capability data blocks: no timings,
// only their consistency with the header and the other blocks of the EDID.
#include <fmt/format.h>

#include "edid/edid_state.h"

// Checks the flags of the first byte against each other and against what preparse_cta_block()
// found. The Speaker Location block may come later in the data, so the pre-scan results are used
// here.
void edid_state::cta_rcdb(const unsigned char* x, unsigned length) {
    if (length <= 3) {
        fail(fmt::format("Empty Data Block with length {}", length));
        return;
    }
    const unsigned char f = x[0];
    const bool display = f & 0x80;
    const bool speaker = f & 0x40;
    const bool sld = f & 0x20;

    if (sld && !cta.preparsed_has_sldb)
        fail("'SLD' flag is 1, but no Speaker Location Data Block is found.");
    else if (!sld && cta.preparsed_has_sldb)
        fail("'SLD' flag is 0, but a Speaker Location Data Block is present.");
    // Without the speaker flag, neither a count in the low five bits nor the SLD flag makes sense.
    if (!speaker) {
        if (f & 0x1f)
            fail("'Speaker' flag is 0, but 'Speaker Count' is != 0.");
        if (sld)
            fail("'SLD' flag is 1, but 'Speaker' is 0.");
    }
    if (display && !sld)
        fail("'Display' flag set, but not the 'SLD' flag.");
    if (!cta.preparsed_sld_has_coord && length > 6 && !display)
        warn("'Display' flag is 0 and 'Coord' is 0 for all SLDs, but the Max coordinates are "
             "still present.");
    if (length >= 10 && !display)
        warn("'Display' flag is 0, but the Display coordinates are still present.");
}

// Notes that a Speaker Location block exists and whether any entry has coordinates. Entries take 2
// bytes, or 5 with bit 6 set; the first 5-byte entry ends the search, so stepping by 2 is enough.
void edid_state::cta_preparse_sldb(const unsigned char* x, unsigned length) {
    cta.preparsed_has_sldb = true;
    while (length >= 2) {
        if (length >= 5 && (x[0] & 0x40)) {
            cta.preparsed_sld_has_coord = true;
            return;
        }
        length -= 2;
        x += 2;
    }
}

void edid_state::cta_sldb(const unsigned char* x, unsigned length) {
    if (length <= 1) {
        fail(fmt::format("Empty Data Block with length {}", length));
        return;
    }
    uint32_t active = 0;
    unsigned active_count = 0;
    while (length >= 2) {
        if (x[0] & 0x20) {
            // Five bits give an index of 0 to 31, which fits the 32-bit mask. A byte of 0x23 marks
            // channel 3 as active and sets bit 3.
            const unsigned idx = x[0] & 0x1f;
            if (active & (1u << idx))
                fail(fmt::format("Channel Index {} was already marked 'Active'.", idx));
            active |= 1u << idx;
            active_count++;
        }
        // With fewer than 5 bytes left, an entry counts as 2 bytes even if it claims coordinates,
        // so length can't wrap below zero.
        const unsigned step = ((x[0] & 0x40) && length >= 5) ? 5 : 2;
        x += step;
        length -= step;
    }
    // The expected count comes from the Room Configuration block, read in the pre-scan.
    if (active_count != cta.preparsed_speaker_count)
        fail("Number of active speakers is larger than 'Speaker Count'");
}

void edid_state::cta_vcdb(const unsigned char* x, unsigned length) {
    // Set before the length test, so an empty block still counts as present when parse_cta_block()
    // looks for it.
    cta.has_vcdb = true;
    if (!length) {
        fail("Empty Data Block with length 0");
        return;
    }
    const unsigned char f = x[0];
    // Three two-bit fields: 0x4a gives s_pt 0, s_it 2 and s_ce 2, with bit 6 set for selectable
    // RGB quantization.
    const unsigned s_pt = (f >> 4) & 3;
    const unsigned s_it = (f >> 2) & 3;
    const unsigned s_ce = f & 3;

    if (!(f & 0x40))
        fail("Set Selectable RGB Quantization to avoid interop issues.");
    // Bits 4 and 5 of header byte 3 announce YCbCr support, so the quantization flag matters only
    // with one of them set.
    if ((cta.byte3 & 0x30) && !(f & 0x80))
        warn("Set Selectable YCbCr Quantization to avoid interop issues.");
    // Bit 7 of header byte 3 states the default for IT formats: set means underscanned. A fixed
    // scan behaviour in this block has to match it.
    if (s_it == 2 && !(cta.byte3 & 0x80))
        fail("IT video formats are always underscanned, but bit 7 of Byte 3 of the CTA-861 "
             "Extension header is set to overscanned.");
    if (s_it == 1 && (cta.byte3 & 0x80))
        fail("IT video formats are always overscanned, but bit 7 of Byte 3 of the CTA-861 "
             "Extension header is set to underscanned.");
    if (s_it == 0 || s_it == 1)
        warn("IT scan behavior is expected to support underscanned.");
    if (s_ce == 0)
        warn("'CE video formats not supported' makes no sense.");
    else if (s_pt == s_it && s_pt == s_ce)
        warn("S_PT is equal to S_IT and S_CE, so should be set to 0 instead.");
}
