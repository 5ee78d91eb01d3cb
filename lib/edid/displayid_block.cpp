// DisplayID extension blocks: the pre-scan, one section with its data block walk, the
// dispatch of each data block by tag, and the checks that need every DisplayID block.
#include "edid/edid_state.h"

#include <algorithm>
#include <cstdlib>

#include <fmt/format.h>

namespace {

// Walks the data blocks in DisplayID sections and gathers what they say in dispid.
// preparse_displayid_block has to see every section first, since the base section compares its
// extension count with the number pre-scanned. parse_displayid_block then takes the sections in
// order, base first, because that one sets the version the others are compared with. It calls
// displayid_block for one data block at a time and advances by the byte count returned, while
// displayid_block picks the decoding by tag. check_displayid_blocks comes last, as its tests need
// the flags from all sections.
constexpr unsigned maxSectionLength = 121;

// The high nibble of the version byte is the major number: 0x12 is 1.2. Values below 0x10 belong
// to neither version, so the tag check in displayid_block skips them.
bool isVersion1(unsigned version) {
    return version >= 0x10 && version < 0x20;
}

bool isVersion2(unsigned version) {
    return version >= 0x20;
}

// 0x7f is the vendor block of DisplayID 1.x despite its high value. Tags above it, such as 0x81,
// match neither range and are accepted with both versions.
bool isTag1(unsigned tag) {
    return tag < 0x20 || tag == 0x7f;
}

bool isTag2(unsigned tag) {
    return tag >= 0x20 && tag <= 0x7e;
}

// Returns null for an unknown tag; the caller then builds a name from the tag and length.
const char* dataBlockName(unsigned tag) {
    switch (tag) {
    case 0x00: return "Product Identification Data Block (0x00)";
    case 0x01: return "Display Parameters Data Block (0x01)";
    case 0x02: return "Color Characteristics Data Block";
    case 0x03: return "Video Timing Modes Type 1 - Detailed Timings Data Block";
    case 0x04: return "Video Timing Modes Type 2 - Detailed Timings Data Block";
    case 0x05: return "Video Timing Modes Type 3 - Short Timings Data Block";
    case 0x06: return "Video Timing Modes Type 4 - DMT Timings Data Block";
    case 0x07: return "Supported Timing Modes Type 1 - VESA DMT Timings Data Block";
    case 0x08: return "Supported Timing Modes Type 2 - CTA-861 Timings Data Block";
    case 0x09: return "Video Timing Range Data Block";
    case 0x0a: return "Product Serial Number Data Block";
    case 0x0b: return "GP ASCII String Data Block";
    case 0x0c: return "Display Device Data Data Block";
    case 0x0d: return "Interface Power Sequencing Data Block";
    case 0x0e: return "Transfer Characteristics Data Block";
    case 0x0f: return "Display Interface Data Block";
    case 0x10: return "Stereo Display Interface Data Block (0x10)";
    case 0x11: return "Video Timing Modes Type 5 - Short Timings Data Block";
    case 0x12: return "Tiled Display Topology Data Block (0x12)";
    case 0x13: return "Video Timing Modes Type 6 - Detailed Timings Data Block";
    case 0x20: return "Product Identification Data Block (0x20)";
    case 0x21: return "Display Parameters Data Block (0x21)";
    case 0x22: return "Video Timing Modes Type 7 - Detailed Timings Data Block";
    case 0x23: return "Video Timing Modes Type 8 - Enumerated Timing Codes Data Block";
    case 0x24: return "Video Timing Modes Type 9 - Formula-based Timings Data Block";
    case 0x25: return "Dynamic Video Timing Range Limits Data Block";
    case 0x26: return "Display Interface Features Data Block";
    case 0x27: return "Stereo Display Interface Data Block (0x27)";
    case 0x28: return "Tiled Display Topology Data Block (0x28)";
    case 0x29: return "ContainerID Data Block";
    case 0x2b: return "Adaptive Sync Data Block";
    case 0x32: return "Video Timing Modes Type 10 - Formula-based Timings Data Block";
    case 0x7e: return "Vendor-Specific Data Block (0x7e)";
    case 0x7f: return "Vendor-Specific Data Block (0x7f)";
    case 0x81: return "CTA-861 DisplayID Data Block";
    default: return nullptr;
    }
}

} // namespace

void edid_state::preparse_displayid_block(const unsigned char* x) {
    dispid.preparsed_blocks++;
    // Five header bytes plus 121 is 126, which leaves the last two of the 128 bytes for the
    // section and block checksums.
    unsigned length = std::min<unsigned>(x[2], maxSectionLength);
    unsigned offset = 5;
    // A data block has a 3-byte header, so fewer bytes can't hold one.
    while (length >= 3) {
        const unsigned char* block = x + offset;
        const unsigned size = block[2] + 3u;
        // A block that overruns the section or is filler ends the scan without a report;
        // displayid_block reports overruns later.
        if (size > length || (!block[0] && !block[2]))
            break;
        // Each id found sets one bit in a mask: block[1] = 0x30 is transfer id 3 and sets 0x0008.
        // Color ids sit in bits 6-3 instead.
        if (block[0] == 0x0e)
            dispid.preparsed_xfer_ids |= uint16_t(1u << (block[1] >> 4));
        else if (block[0] == 0x02)
            dispid.preparsed_color_ids |= uint16_t(1u << ((block[1] >> 3) & 0x0f));
        offset += size;
        length -= size;
    }
}

// Names the product type from the table for dispid.version, which must be set beforehand. With
// heading set it only returns the name; otherwise it also reports an unknown type and may set
// requires_display_blocks.
std::string edid_state::product_type(unsigned char x, bool heading) {
    static const char* const types1[] = {
        "Extension Section", "Test Structure; test equipment only",
        "Display panel or other transducer, LCD or PDP module, etc.",
        "Standalone display device", "Television receiver", "Repeater/translator",
        "DIRECT DRIVE monitor"};
    static const char* const types2[] = {
        "Same primary use case as the base section", "Test Structure; test equipment only",
        "None of the listed primary use cases; generic display", "Television (TV) display",
        "Desktop productivity display", "Desktop gaming display", "Presentation display",
        "Head-mounted Virtual Reality (VR) display", "Head-mounted Augmented Reality (AR) display"};
    const bool v2 = isVersion2(dispid.version);
    const char* name = nullptr;
    if (v2 && x < std::size(types2))
        name = types2[x];
    else if (!v2 && x < std::size(types1))
        name = types1[x];
    if (heading)
        return name ? name : "Unknown";
    // For these types check_displayid_blocks later demands display parameters, interface features
    // and a detailed timing.
    if (v2 ? (x >= 2 && x <= 8) : (x == 2 || x == 3 || x == 4 || x == 6))
        dispid.requires_display_blocks = true;
    if (!name) {
        fail("Unknown heading");
        return "Unknown";
    }
    return name;
}

void edid_state::parse_displayid_product_id(const unsigned char* x) {
    check_displayid_datablock_revision(x[1]);
    dispid.has_product_identification = true;
}

void edid_state::parse_displayid_block(const unsigned char* x) {
    const unsigned version = x[1];
    const unsigned length = x[2];
    const unsigned char prod_type = x[3];
    const unsigned ext_count = x[4];

    if (dispid.is_base_block) {
        // Stored before product_type, which selects its table by it, and kept for comparison with
        // the extension sections.
        dispid.version = version;
        product_type(prod_type, false);
        if (!prod_type)
            fail("DisplayID Base Block has no product type.");
        if (ext_count + 1 != dispid.preparsed_blocks)
            fail("Got wrong number of DisplayID Extension Blocks");
    } else {
        if (prod_type)
            fail("Product Type should be 0 in extension block.");
        if (ext_count)
            fail("Extension Count should be 0 in extension block.");
        if (version != dispid.version)
            fail("Got wrong version");
    }

    unsigned walked = length;
    if (length > maxSectionLength) {
        fail("DisplayID length is greater than 121.");
        walked = maxSectionLength;
    }
    unsigned offset = 5;
    unsigned remaining = walked;
    // Ends because displayid_block returns at least 1 while bytes remain: of 30 left, a block with
    // 20 payload bytes takes 23 and leaves 7.
    while (remaining) {
        const unsigned used = displayid_block(version, x + offset, remaining);
        offset += used;
        remaining -= std::min(used, remaining);
    }

    // The section checksum follows the data blocks. A section that claims more than the block
    // holds is summed up to the block's own checksum and leaves no padding to check.
    section_name.clear();
    // Four header bytes, the data and the checksum itself make walked + 5, counted from x + 1.
    if (walked == length)
        do_checksum("  ", x + 1, walked + 5);
    else
        do_checksum("  ", x + 1, EDID_PAGE_SIZE - 2);
    // Padding runs up to the block's own checksum: for 100 data bytes it is the 21 bytes from 106
    // to 126.
    if (walked == length && !memchk(x + 6 + walked, EDID_PAGE_SIZE - 7 - walked)) {
        section_name = "Padding";
        fail("DisplayID padding contains non-zero bytes.");
    }
    // Cleared only after the walk, since displayid_block reads it to check where the product
    // identification stands.
    dispid.is_base_block = false;
}

// Handles the data block at x, with length bytes left in the section, and returns how many it
// used. A normal block returns its payload plus 3; returning all of length ends the walk, as for
// filler or an overrun.
unsigned edid_state::displayid_block(unsigned version, const unsigned char* x,
                                     unsigned length) {
    const unsigned tag = x[0];
    // With fewer than 3 bytes left, x[2] is outside the data area and must not be taken as a
    // length.
    const unsigned len = length < 3 ? 0 : x[2];
    unsigned oui = 0;
    unsigned tag_code = tag;
    const char* name = dataBlockName(tag);
    section_name = name ? name
                        : fmt::format("Unknown DisplayID Data Block ({:#04x}, length {})", tag,
                                      len);
    // Filler (tag 0, no payload) has no OUI; of other blocks only the payload bytes inside
    // the section are looked at. Vendor blocks of DisplayID 1.x may carry a PNP ID instead.
    const bool filler = tag == 0x00 && len == 0;
    if (length >= 3 && !filler && (tag == 0x00 || tag == 0x20 || tag == 0x7e || tag == 0x7f)) {
        data_block_oui(section_name, x + 3, std::min(len, length - 3), &oui, false, tag == 0x7f,
                       true);
        if (tag == 0x7e || tag == 0x7f)
            tag_code |= oui;
    }

    // One or two leftover zero bytes are accepted as filler. Other leftovers are too short for a
    // header and get reported.
    if (length < 3) {
        section_name.clear();
        if (tag == 0x00) {
            if (length < 2)
                return length;
            if (x[1] == 0)
                return 2;
        }
        fail("Not enough bytes remaining");
        return length;
    }
    if (len + 3 > length) {
        section_name.clear();
        fail("The length of this DisplayID data block exceeds the number of bytes remaining");
        return length;
    }
    // Filler runs to the end of the section, so everything left must be zero and no further block
    // is looked for.
    if (filler) {
        section_name.clear();
        if (!memchk(x, length))
            fail("Non-0 filler bytes in the DisplayID block.");
        return length;
    }
    if ((isVersion2(version) && isTag1(tag)) || (isVersion1(version) && isTag2(tag)))
        fail("Use of DisplayID tag for wrong DisplayID version");

    const unsigned char rev = x[1];
    const unsigned char* payload = x + 3;
    switch (tag_code) {
    case 0x00:
    case 0x20:
        check_displayid_datablock_revision(rev);
        dispid.has_product_identification = true;
        break;
    case 0x01: parse_displayid_parameters(x); break;
    case 0x02: parse_displayid_color_characteristics(x); break;
    case 0x03:
        check_displayid_datablock_revision(rev, 0, rev & 1);
        // The bound i + 20 <= len ignores an incomplete last descriptor: 45 bytes give two timings
        // and 5 bytes unused. The loops for other fixed sizes work alike.
        for (unsigned i = 0; i + 20 <= len; i += 20)
            parse_displayid_type_1_7_timing(payload + i, false, rev & 7);
        break;
    case 0x04:
        check_displayid_datablock_revision(rev);
        for (unsigned i = 0; i + 11 <= len; i += 11)
            parse_displayid_type_2_timing(payload + i);
        break;
    case 0x05:
        check_displayid_datablock_revision(rev, 0, rev & 1);
        for (unsigned i = 0; i + 3 <= len; i += 3)
            parse_displayid_type_3_timing(payload + i);
        break;
    case 0x06:
        check_displayid_datablock_revision(rev, 0xc0, 1);
        // The top two bits of rev select the code set, and each payload byte is one code.
        for (unsigned i = 0; i < len; i++)
            parse_displayid_type_4_8_timing(rev >> 6, payload[i]);
        break;
    case 0x07:
        check_displayid_datablock_revision(rev);
        // Bits count from the lowest up, and numbering starts at 1: bit 0 of the second byte is i
        // = 8, or DMT 0x09. At most 10 bytes are used, for 80 modes.
        for (unsigned i = 0; i < std::min(len, 10u) * 8; i++)
            if (payload[i / 8] & (1 << (i % 8)))
                print_timings("    ", find_dmt_id(i + 1),
                              fmt::format("DMT 0x{:02x}", i + 1).c_str());
        break;
    case 0x08:
        check_displayid_datablock_revision(rev);
        // Same numbering for VICs, capped at 8 bytes, so 1 to 64.
        for (unsigned i = 0; i < std::min(len, 8u) * 8; i++)
            if (payload[i / 8] & (1 << (i % 8)))
                print_timings("    ", find_vic_id(i + 1), fmt::format("VIC {:3}", i + 1).c_str());
        break;
    case 0x09: parse_displayid_video_timing_range_limits(x); break;
    case 0x0a:
    case 0x0b: parse_displayid_string(x); break;
    case 0x0c: parse_displayid_display_device(x); break;
    case 0x0d: parse_displayid_intf_power_sequencing(x); break;
    case 0x0e: parse_displayid_transfer_characteristics(x); break;
    case 0x0f: parse_displayid_display_intf(x); break;
    case 0x10: parse_displayid_stereo_display_intf(x); break;
    case 0x11:
        check_displayid_datablock_revision(rev);
        for (unsigned i = 0; i + 7 <= len; i += 7)
            parse_displayid_type_5_timing(payload + i);
        break;
    case 0x12: parse_displayid_tiled_display_topology(x, false); break;
    case 0x13: {
        check_displayid_datablock_revision(rev);
        unsigned i = 0;
        // A descriptor cut off by the block end is not decoded.
        while (i + 14 <= len) {
            // Bit 6 of the third byte marks a descriptor 3 bytes longer, so the step must be found
            // anew for each one.
            const unsigned size = (payload[i + 2] & 0x40) ? 17 : 14;
            if (i + size > len)
                break;
            parse_displayid_type_6_timing(payload + i);
            i += size;
        }
        break;
    }
    case 0x21:
        check_displayid_datablock_revision(rev, 0x80, rev & 1);
        parse_displayid_parameters_v2(x);
        break;
    case 0x22: {
        const unsigned block_rev = rev & 7;
        check_displayid_datablock_revision(rev, block_rev ? 0x08 : 0,
                                           block_rev <= 2 ? block_rev : 2);
        // Bits 6-4 of rev give extra bytes per descriptor: 0x10 means 21 instead of 20.
        const unsigned size = 20 + ((rev >> 4) & 7);
        if (len >= size)
            for (unsigned i = 0; i + size <= len; i += size)
                parse_displayid_type_1_7_timing(payload + i, true, block_rev);
        break;
    }
    case 0x23: {
        const bool v1 = rev & 7;
        check_displayid_datablock_revision(rev, v1 ? 0xe8 : 0xc8, v1 ? 1 : 0);
        // Bit 3 of rev selects two-byte codes, low byte first: 0x34, 0x12 is code 0x1234. An odd
        // last byte is ignored.
        if (rev & 0x08) {
            if (len > 1)
                for (unsigned i = 0; i + 2 <= len; i += 2)
                    parse_displayid_type_4_8_timing(rev >> 6, payload[i] | (payload[i + 1] << 8));
        } else {
            for (unsigned i = 0; i < len; i++)
                parse_displayid_type_4_8_timing(rev >> 6, payload[i]);
        }
        break;
    }
    case 0x24:
        check_displayid_datablock_revision(rev);
        for (unsigned i = 0; i + 6 <= len; i += 6)
            parse_displayid_type_9_timing(payload + i);
        break;
    case 0x25: parse_displayid_dynamic_video_timings_range_limits(x); break;
    case 0x26: parse_displayid_interface_features(x); break;
    case 0x27: parse_displayid_stereo_display_intf(x); break;
    case 0x28: parse_displayid_tiled_display_topology(x, true); break;
    case 0x29: parse_displayid_ContainerID(x); break;
    case 0x2b: parse_displayid_adaptive_sync(x); break;
    case 0x32: {
        check_displayid_datablock_revision(rev, 0x70);
        // The parser gets the size as well, since a descriptor can have 6 to 13 bytes.
        const unsigned size = 6 + ((rev >> 4) & 7);
        if (len >= size)
            for (unsigned i = 0; i + size <= len; i += size)
                parse_displayid_type_10_timing(payload + i, size);
        break;
    }
    case 0x7e | 0xf000: parse_displayid_vesa(x); break;
    case 0x81: parse_displayid_cta_data_block(x); break;
    default: break;
    }

    // block_count still excludes the present block here, so it is 0 for the first. Filler and
    // malformed blocks returned earlier and were not counted.
    if ((tag == 0x00 || tag == 0x20) && (!dispid.is_base_block || dispid.block_count))
        fail(section_name + " is required to be the first DisplayID Data Block.");
    dispid.block_count++;
    return len + 3;
}

void edid_state::check_displayid_blocks() {
    section_name = "DisplayID";
    if (!dispid.has_product_identification)
        fail("Missing DisplayID Product Identification Data Block.");
    if (dispid.requires_display_blocks) {
        if (!dispid.has_display_parameters)
            fail("Missing DisplayID Display Parameters Data Block.");
        if (!dispid.has_display_interface_features)
            fail("Missing DisplayID Display Interface Features Data Block.");
        if (!dispid.has_type_1_7)
            fail("Missing DisplayID Detailed Timing Data Block.");
    }
    if (displayid_preferred_list.empty())
        fail("DisplayID expects at least one preferred timing.");
    // A zero width or a size from 25600 up, which is 2560 mm, is left out of the comparison.
    if (dispid.image_width && dispid.image_width < 25600 && dispid.image_height < 25600) {
        // Image size is in tenths of a millimetre, hence the factor 10, and the casts let the
        // difference go negative. 6000 against 597 mm gives 30 and passes; a difference of 10 mm
        // or more is reported.
        const int dw = int(dispid.image_width) - int(display_width_mm) * 10;
        const int dh = int(dispid.image_height) - int(display_height_mm) * 10;
        if (std::abs(dw) > 99 || std::abs(dh) >= 100)
            fail("Image size mismatch");
    }
}
