// The Display Information extension: interface, device, capability and transfer data.
#include <fmt/format.h>

#include "edid/edid_state.h"

// Checks a Display Information block for reserved values and nonzero reserved bytes; problems are
// passed to fail and no decoded value is kept. parse_di_ext_block is the entry point: version 0
// ends the check at once, otherwise four parsers and three direct zero tests work through the
// block from byte 0x02 to 0x7e. Each parser takes the start of the whole block, so indexes are
// block offsets, and none depends on another having run. A failed check usually doesn't stop the
// ones after it.
void edid_state::parse_digital_interface(const unsigned char* x) {
    const unsigned type = x[2];
    // Type 0 leaves the other interface fields unused, so they must be zero and the rest is
    // skipped.
    if (type == 0) {
        if (!memchk(x + 2, 12))
            fail("Bytes 0x02-0x0d should be 0.");
        return;
    }
    if (type > 10)
        fail(fmt::format("Unknown Digital Interface {}", type));

    // The top two bits of byte 3 decide how bytes 4 to 6 are read: all unused, version and release
    // numbers, a form with only byte 4 in use, or a date with month and day.
    switch (x[3] >> 6) {
    case 0:
        if (!memchk(x + 3, 4))
            fail("Bytes 0x03-0x06 should be 0.");
        break;
    case 1:
        if (x[4] > 99)
            fail("Version number > 99.");
        if (x[6] > 99)
            fail("Release number > 99.");
        break;
    case 2:
        if (x[3] & 0x3f)
            fail("Bits 5-0 of byte 0x03 should be 0.");
        if (x[5] || x[6])
            fail("Bytes 0x05-0x06 should be 0.");
        break;
    default:
        if (x[3] & 0x3f)
            fail("Bits 5-0 of byte 0x03 should be 0.");
        if (!x[5] || x[5] > 12)
            fail("Bad month number.");
        // The day is not matched to the month, so 31 passes for each of them.
        if (!x[6] || x[6] >= 32)
            fail("Bad day number.");
        break;
    }

    // Bit 6 qualifies bit 7: 0xc0 passes and 0x40 is reported.
    if ((x[7] & 0x40) && !(x[7] & 0x80))
        fail("Bit 6 of byte 0x07 should be 0.");
    if (x[7] & 0x01)
        fail("Bit 0 of byte 0x07 should be 0.");

    switch (x[8]) {
    case 0x15:
    case 0x19:
    case 0x24:
    case 0x48:
    case 0x49:
        break;
    default:
        fail(fmt::format("Unknown Data Format {}", x[8]));
        break;
    }
    if (type == 3 && x[8] != 0x48)
        fail("Data Format should be 0x48");
    if (type == 4 && x[8] != 0x49)
        fail("Data Format should be 0x49");

    if (x[9] == 255)
        fail(fmt::format("Invalid Min-PCF {}", x[9]));
    const unsigned max_pcf = x[10] | (x[11] << 8);
    if (max_pcf == 0xffff)
        fail(fmt::format("Invalid Max-PCF {}", max_pcf));
}

void edid_state::parse_display_device(const unsigned char* x) {
    if (x[14] > 4)
        fail(fmt::format("Unknown Sub-Pixel Layout {}", x[14]));
    if (x[15] > 4)
        fail(fmt::format("Unknown Sub-Pixel Configuration {}", x[15]));
    if (x[16] > 5)
        fail(fmt::format("Unknown Sub-Pixel Shape {}", x[16]));
    if (x[19] & 0x01)
        fail("Bit 0 of byte 0x13 should be 0.");
}

void edid_state::parse_display_caps(const unsigned char* x) {
    if (x[20] & 0x40)
        fail(fmt::format("Unknown Stereo Video {}", (x[20] >> 4) & 0x07));
    if (x[21] & 0x1f)
        fail("Bits 4-0 of byte 0x15 should be 0.");
    if ((x[22] | (x[23] << 8)) == 0xffff)
        fail("Vertical Frequency uses 0xffff (reserved value).");
    if ((x[24] | (x[25] << 8)) == 0xffff)
        fail("Horizontal Frequency uses 0xffff (reserved value).");
    if ((x[26] & 0x06) == 0x06)
        fail("Scan Direction used the reserved value 0x03.");
    if (x[27] > 14)
        fail(fmt::format("Unknown Default Color/Luminance Decoding {}", x[27]));
    if (x[28] > 4)
        fail(fmt::format("Unknown Preferred Color/Luminance Decoding {}", x[28]));
    if (x[29] &&
        (((x[30] & 0x03) && x[30] >= 4) || ((x[29] & 0x03) && x[30] < 4)))
        fail("Bits 1-0 of byte 0x1e should be 0.");
    if (x[31] & 0x7f)
        fail("Bits 6-0 of byte 0x1f should be 0.");
    // The names follow the byte order from x[32] to x[37].
    static const char* const channels[] = {"Blue", "Green", "Red", "Cb/Pb", "Y", "Cr/Pr"};
    for (unsigned i = 0; i < 6; i++)
        if (x[32 + i] > 16)
            fail(fmt::format("Supported Color Bit-Depth of Sub-Channel {} value is {}",
                             channels[i], x[32 + i]));
    if (x[38] & 0x0f)
        fail("Bits 3-0 of byte 0x26 should be 0.");
}

void edid_state::parse_display_xfer(const unsigned char* x) {
    const unsigned char t = x[0x51];
    // The top two bits pick the curve layout and the low six give the entry count.
    const unsigned n = t & 0x3f;
    switch (t >> 6) {
    case 3:
        fail("Bits 7-6 of byte 0x51 cannot be 0x03.");
        break;
    case 1: {
        if (!n || n > 45)
            fail(fmt::format("White Curve with {} entries.", n));
        // Without the cap the unsigned count in the next test would wrap, since only 45 bytes lie
        // from 0x52 to 0x7e. With 10 entries, 35 bytes are left that must be zero.
        const unsigned used = n > 45 ? 45 : n;
        if (!memchk(x + 0x52 + used, 0x7f - 0x52 - used))
            fail("Bytes should be 0.");
        break;
    }
    case 2: {
        if (!n || n > 15)
            fail(fmt::format("Sub-Channel Curve with {} entries.", n));
        const unsigned used = n > 15 ? 15 : n;
        // Each curve has a fixed 15-byte slot: with 10 entries, curve 1 has its 5 spare bytes at
        // 0x6b to 0x6f.
        for (unsigned curve = 0; curve < 3; curve++)
            if (!memchk(x + 0x52 + 15 * curve + used, 15 - used))
                fail("Bytes should be 0.");
        break;
    }
    default:
        if (!memchk(x + 0x51, 0x7f - 0x51))
            fail("Bytes 0x51-0x7e should be 0.");
        break;
    }
}

void edid_state::parse_di_ext_block(const unsigned char* x) {
    if (!x[1]) {
        fail("Invalid version 0.\n");
        return;
    }
    parse_digital_interface(x);
    parse_display_device(x);
    parse_display_caps(x);
    // The end of each range is exclusive, and byte 0x7f stays out of the checks because it holds
    // the block checksum.
    if (!memchk(x + 0x27, 0x37 - 0x27))
        fail("Bytes 0x27-0x36 should be 0.\n");
    if (!memchk(x + 0x37, 0x48 - 0x37))
        fail("Bytes 0x37-0x47 should be 0.\n");
    if (!memchk(x + 0x48, 0x51 - 0x48))
        fail("Bytes 0x48-0x50 should be 0.\n");
    parse_display_xfer(x);
}
