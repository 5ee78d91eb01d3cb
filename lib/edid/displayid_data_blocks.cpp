// DisplayID data blocks that declare no timings of their own (apart from the codes a stereo
// interface lists): they are checked for length and reserved values, and keep the facts that
// the final checks need. Each decoder gets the whole data block, header included.
#include "edid/edid_state.h"

#include <algorithm>

#include <fmt/format.h>

namespace {

// Joins two bytes, low byte first: 0x80 0x07 gives 0x0780, which is 1920.
unsigned le16(const unsigned char* x) {
    return x[0] | (unsigned(x[1]) << 8);
}

// Every decoder below takes the payload from x + 3.
unsigned payloadLength(const unsigned char* x) {
    // The count excludes the three header bytes, so the limits tested below concern the payload
    // alone. It ranges from 0 to 255.
    return x[2];
}

const char* const invalidLength = "invalid DisplayID data block length";

} // namespace

// The first non-zero size is kept and later blocks must repeat it. After 3840x2160 is stored, a
// block giving 1920x1080 fails and leaves 3840x2160 in place.
void edid_state::set_displayid_native_res(unsigned width, unsigned height) {
    if (!native_width || (native_width == width && native_height == height)) {
        // A size of 0x0 means that none was given and is ignored, while a single zero is an error.
        // Neither stores anything, so a later block can still set the size.
        if (!width && !height)
            return;
        if (!width || !height) {
            fail("Invalid Native Pixel Format");
            return;
        }
        native_width = width;
        native_height = height;
    } else {
        fail("Native resolution mismatch");
    }
}

// Image size (in tenths of a millimetre once scaled) and native resolution, shared by the
// 1.x and 2.x Display Parameters blocks.
static void readDisplayParameters(edid_state& state, const unsigned char* p, unsigned scale) {
    // A duplicate is reported but still read, so the image size of the later block replaces the
    // earlier one.
    if (state.dispid.has_display_parameters)
        state.fail("Duplicate Display Parameters Data Block.");
    state.dispid.has_display_parameters = true;
    // Both versions end up in the same unit: a raw 5970 with scale 1 and a raw 597 with scale 10
    // both give 5970, or 597 mm.
    state.dispid.image_width = le16(p) * scale;
    state.dispid.image_height = le16(p + 2) * scale;
    // One larger dimension is enough to replace both, so width and height stay a pair from the
    // same source. With 6000x3300 stored, a block giving 5970x3360 replaces both values.
    if (state.dispid.image_width > state.display_width_tenth_mm ||
        state.dispid.image_height > state.display_height_tenth_mm) {
        state.display_width_tenth_mm = state.dispid.image_width;
        state.display_height_tenth_mm = state.dispid.image_height;
    }
    // These sizes are stored as they are, unlike the minus-one values in
    // parse_displayid_display_device.
    state.set_displayid_native_res(le16(p + 4), le16(p + 6));
}

void edid_state::parse_displayid_parameters(const unsigned char* x) {
    check_displayid_datablock_revision(x[1]);
    // The helper reads eight payload bytes without a check of its own, so a wrong length has to
    // return here.
    if (payloadLength(x) != 12) {
        fail(invalidLength);
        return;
    }
    readDisplayParameters(*this, x + 3, 1);
}

void edid_state::parse_displayid_parameters_v2(const unsigned char* x) {
    if (payloadLength(x) != 29) {
        fail(invalidLength);
        return;
    }
    const unsigned scale = (x[1] & 0x80) ? 10 : 1; // 1 mm units instead of 0.1 mm
    readDisplayParameters(*this, x + 3, scale);
}

void edid_state::parse_displayid_color_characteristics(const unsigned char* x) {
    if ((x[1] & 7) != 1)
        warn("Unexpected revision.");
    // Bits 6:3 name the transfer characteristics block this one depends on, and 0 names none. For
    // x[1] = 0x19 the revision is 1 and the id is 3, so bit 3 of preparsed_xfer_ids must be set.
    // That mask has to be filled before this decoder runs.
    const unsigned xfer_id = (x[1] >> 3) & 0x0f;
    if (xfer_id && !(dispid.preparsed_xfer_ids & (1u << xfer_id)))
        fail("Missing Transfer Characteristics Data Block.");
}

// The counterpart of the colour characteristics check: here the id sits in the top four bits, so
// 0x31 is revision 1 with id 3, looked up in preparsed_color_ids. As the two blocks refer to each
// other, both masks must be complete before either is decoded.
void edid_state::parse_displayid_transfer_characteristics(const unsigned char* x) {
    check_displayid_datablock_revision(x[1], 0xf0, 1);
    const unsigned xfer_id = x[1] >> 4;
    if (xfer_id && !(dispid.preparsed_color_ids & (1u << xfer_id)))
        fail("Missing Color Characteristics Data Block");
    const unsigned len = payloadLength(x);
    const unsigned char* p = x + 3;
    if (len < 2 || !(p[0] & 0x20))
        return;
    // Groups of a sample count and that many samples, up to the block end.
    unsigned i = 1;
    // The walk starts after the flag byte p[0]. With len 13 the groups begin at 1 and 7 and the
    // walk ends at 13. A count other than 5 is reported but still used as the step, and because
    // the count byte is added too, even a zero count moves forward.
    while (i < len) {
        const unsigned samples = p[i];
        if (samples != 5)
            fail("Expected 5 samples.");
        if (i + 1 + samples > len)
            break;
        i += 1 + samples;
    }
}

void edid_state::parse_displayid_video_timing_range_limits(const unsigned char* x) {
    check_displayid_datablock_revision(x[1]);
    if (payloadLength(x) != 15)
        fail(invalidLength);
}

void edid_state::parse_displayid_string(const unsigned char* x) {
    check_displayid_datablock_revision(x[1]);
    const unsigned len = payloadLength(x);
    if (len > 118) {
        fail(invalidLength);
        return;
    }
    extract_string(x + 3, len);
}

void edid_state::parse_displayid_display_device(const unsigned char* x) {
    check_displayid_datablock_revision(x[1]);
    if (payloadLength(x) != 13) {
        fail(invalidLength);
        return;
    }
    const unsigned char* p = x + 3;
    unsigned width = le16(p + 2);
    unsigned height = le16(p + 4);
    // A non-zero field holds the size minus one, so 1919 becomes 1920. Zero must stay zero,
    // otherwise an absent size would be recorded as 1x1.
    if (width)
        width++;
    if (height)
        height++;
    set_displayid_native_res(width, height);
    if ((p[7] & 3) == 3)
        fail("Scan Direction used the reserved value 0x03.");
}

void edid_state::parse_displayid_intf_power_sequencing(const unsigned char* x) {
    check_displayid_datablock_revision(x[1]);
    if (payloadLength(x) != 6)
        fail(invalidLength);
}

void edid_state::parse_displayid_display_intf(const unsigned char* x) {
    check_displayid_datablock_revision(x[1]);
    if (payloadLength(x) != 10) {
        fail(invalidLength);
        return;
    }
    dispid.has_display_interface_features = true;
}

void edid_state::parse_displayid_interface_features(const unsigned char* x) {
    check_displayid_datablock_revision(x[1]);
    const unsigned len = payloadLength(x);
    if (len < 9 || len > 118) {
        fail(invalidLength);
        return;
    }
    // Set before the count of extra bytes is compared, so a block that fails that comparison is
    // still noted as present.
    dispid.has_display_interface_features = true;
    // The length test above keeps len - 9 from wrapping below zero. With len 11 and a count byte
    // of 2, extra is 2 and the length fits; with a count byte of 1 the expected length is 10 and
    // the block fails.
    const unsigned extra = std::min({unsigned(x[3 + 8]), len - 9, 7u});
    if (len != 9 + extra)
        fail(invalidLength);
}

void edid_state::parse_displayid_stereo_display_intf(const unsigned char* x) {
    check_displayid_datablock_revision(x[1], 0xc0, 1);
    if (!(x[1] & 0x40))
        return;
    const unsigned len = payloadLength(x);
    if (!len)
        return;
    const unsigned char* p = x + 3;
    const unsigned interface_size = p[0];
    if (1 + interface_size > len)
        return;
    // The codes start after the size byte and the interface bytes it counts: an interface_size of
    // 2 puts the first group at offset 3.
    unsigned i = 1 + interface_size;
    // Groups of a header byte (count and code type) and that many one-byte codes.
    while (i < len) {
        // A header of 0x42 means two codes of type 1, so two VICs are looked up and i advances by
        // 3. Type 3 has no table here and its codes are skipped.
        const unsigned count = p[i] & 0x1f;
        const unsigned code_type = p[i] >> 6;
        if (i + 1 + count > len)
            break;
        for (unsigned k = 0; k < count; k++) {
            const unsigned char code = p[i + 1 + k];
            switch (code_type) {
            case 0:
                print_timings("    ", find_dmt_id(code), fmt::format("DMT 0x{:02x}", code).c_str());
                break;
            case 1:
                print_timings("    ", find_vic_id(code), fmt::format("VIC {:3}", code).c_str());
                break;
            case 2:
                print_timings("    ", find_hdmi_vic_id(code),
                              fmt::format("HDMI VIC {}", code).c_str());
                break;
            default:
                break;
            }
        }
        i += 1 + count;
    }
}

void edid_state::parse_displayid_tiled_display_topology(const unsigned char* x, bool) {
    check_displayid_datablock_revision(x[1]);
    if (payloadLength(x) != 22) {
        fail(invalidLength);
        return;
    }
    const unsigned char* p = x + 3;
    const bool has_bevel = p[0] & 0x40;
    const unsigned pixel_multiplier = p[8];
    if (has_bevel != (pixel_multiplier != 0))
        fail("No bevel information, but the pixel multiplier is non-zero.");
}

void edid_state::parse_displayid_dynamic_video_timings_range_limits(const unsigned char* x) {
    // Revisions 0 and 1 are both accepted: the expected revision follows the block when it is 1
    // and is 0 otherwise, so revision 2 still draws a warning.
    check_displayid_datablock_revision(x[1], 0, (x[1] & 7) == 1 ? 1 : 0);
    if (payloadLength(x) != 9)
        fail(invalidLength);
}

void edid_state::parse_displayid_ContainerID(const unsigned char* x) {
    check_displayid_datablock_revision(x[1]);
    if (payloadLength(x) != 16) {
        fail(invalidLength);
        return;
    }
    containerid2s(x + 3);
}

void edid_state::parse_displayid_adaptive_sync(const unsigned char* x) {
    check_displayid_datablock_revision(x[1], 0x70);
    // Bits 6:4 give the number of bytes added to the basic six, so x[1] = 0x10 means 7-byte
    // descriptors and a payload of 14 holds two. The size lies between 6 and 13, so the modulo
    // below never divides by zero.
    const unsigned size = 6 + ((x[1] >> 4) & 7);
    const unsigned len = payloadLength(x);
    if (len % size)
        fail("DisplayID payload length is invalid");
    // The condition leaves an incomplete descriptor at the end unread.
    for (unsigned i = 0; i + size <= len; i += size)
        if (x[3 + i] & 0x08)
            fail("Use of reserved value");
}

void edid_state::parse_displayid_vesa(const unsigned char* x) {
    check_displayid_datablock_revision(x[1]);
    const unsigned len = payloadLength(x);
    // The checks below read up to p[4], so at least five payload bytes are needed.
    if (len < 5 || len > 7) {
        fail(invalidLength);
        return;
    }
    const unsigned char* p = x + 3;
    if (p[3] & 0x78)
        warn("Reserved bits 6:3 are not 0.");
    if ((p[4] & 0x0f) > 8)
        warn("Number of Pixels in Hor Pix Cnt Overlapping an Adjacent Panel exceeds 8.");
    if (p[4] & 0x10)
        warn("Reserved bit 4 is not 0.");
    if ((p[4] & 0x60) == 0x60)
        warn("Invalid option for Multi-SST Operation.");
    if (p[4] & 0x80)
        warn("Reserved bit 7 is not 0.");
}

void edid_state::parse_displayid_apple(const unsigned char*) {}

void edid_state::parse_displayid_cta_data_block(const unsigned char* x) {
    check_displayid_datablock_revision(x[1]);
    unsigned len = payloadLength(x);
    if (len > 248) {
        fail("Length is > 248.");
        len = 248;
    }
    const unsigned char* p = x + 3;
    unsigned i = 0;
    while (i < len) {
        // The low five bits count the bytes after the block's own header byte, which the 1 adds
        // back: 0x23 gives a size of 4. The size is at least 1, so the loop moves on.
        const unsigned size = (p[i] & 0x1f) + 1u;
        // A data block running past the container is not decoded.
        if (i + size > len)
            break;
        cta_block(p + i, cta.found_displayid_tags);
        i += size;
    }
    // Blocks that fill the payload exactly end with i equal to len. A difference means that the
    // loop stopped at a block that did not fit.
    if (i != len)
        fail("Invalid length.");
}
