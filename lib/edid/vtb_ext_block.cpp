// The Video Timing Block extension: detailed timings, CVT codes and standard timings.
#include <fmt/format.h>

#include "edid/edid_state.h"

// Walks one pointer through three packed lists whose counts stand in bytes 2 to 4. Each list
// starts where the previous one ended, so the order of the loops is part of the format.
void edid_state::parse_vtb_ext_block(const unsigned char* x) {
    if (x[1] != 1) {
        fail(fmt::format("Invalid version {}", x[1]));
        return;
    }
    const unsigned num_dtd = x[2];
    const unsigned num_cvt = x[3];
    const unsigned num_st = x[4];

    const unsigned char* p = x + 5;
    // Six 18-byte descriptors end at offset 113; a seventh would run past the 128-byte block.
    for (unsigned i = 0; i < num_dtd && i < 6; i++, p += 18)
        detailed_timings("    ", p, false);
    if (num_dtd > 6) {
        fail("Not enough bytes remain for more DTDs in the VTB-EXT.");
        return;
    }
    for (unsigned i = 0; i < num_cvt; i++, p += 3) {
        // A 3-byte code may start at 124 at the latest, leaving byte 127 for the checksum. After
        // six detailed timings, codes fit at 113, 116, 119 and 122, and a fifth at 125 is refused.
        if (p - x > 124) {
            fail("Not enough bytes remain for more CVTs in the VTB-EXT.");
            return;
        }
        detailed_cvt_descriptor("    ", p, false);
    }
    for (unsigned i = 0; i < num_st; i++, p += 2) {
        // The same limit for 2-byte entries: the last may occupy bytes 125 and 126.
        if (p - x > 125) {
            fail("Not enough bytes remain for more STs in the VTB-EXT.");
            return;
        }
        print_standard_timing("    ", p[0], p[1], true);
    }
}
