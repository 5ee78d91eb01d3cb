// The Localized String extension: string tables with their text encodings.
#include <fmt/format.h>

#include "edid/edid_state.h"

void edid_state::parse_string_table(const unsigned char* x) {
    const unsigned encoding = x[0] & 0x07;
    if (encoding > 2)
        fail(fmt::format("Unknown UTF Type {}", encoding));
}

void edid_state::parse_ls_ext_block(const unsigned char* x) {
    const unsigned char* orig = x;
    x += 5;
    if (x[0] && x[0] < 122) {
        while (true) {
            parse_string_table(x + 1);
            // The length byte counts itself, so adding it leads straight to the next table.
            const unsigned length = x[0];
            x += length;
            // A table must end before the checksum at byte 127. One that would overrun stays
            // unparsed, and its non-zero length byte then triggers the failure below.
            if (!x[0] || x + x[0] > orig + 127)
                break;
        }
    }
    if (x < orig + 127 && !memchk(x, unsigned(orig + 127 - x)))
        fail("Non-zero values in unused space.");
}
