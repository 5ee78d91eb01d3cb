// Drives a decode over all blocks: the base block, every extension block by its tag, then the
// checks that need the whole data.
#include "edid/edid_state.h"

// Three passes over the data: a pre-scan of the DisplayID and CTA blocks, the decode in block
// order, and the checks across blocks. The pre-scan lets a block be checked against one that comes
// later, as when cta_rcdb() asks for a Speaker Location block.
bool edid_state::parse_edid() {
    for (unsigned i = 1; i < num_blocks; i++) {
        const unsigned char* x = edid_data + i * EDID_PAGE_SIZE;
        if (x[0] == 0x70) {
            has_displayid = true;
            preparse_displayid_block(x);
        } else if (x[0] == 0x02) {
            has_cta = true;
            preparse_cta_block(x);
        }
    }

    block_nr = 0;
    // Block 0 goes first because the extension checks use its edid_minor and est_640x480p60.
    parse_base_block(edid_data);

    for (unsigned i = 1; i < num_blocks; i++) {
        // Raised before the call, since parse_extension() and parse_block_map() read block_nr as
        // the number of the block they are given.
        block_nr++;
        parse_extension(edid_data + i * EDID_PAGE_SIZE);
    }
    block_nr = EDID_MAX_BLOCKS;

    if (has_cta)
        cta_resolve_svrs();

    check_base_block();
    if (has_cta)
        check_cta_blocks();
    if (has_displayid)
        check_displayid_blocks();
    return failure_total == 0;
}

// Picks the decoder by the tag in byte 0. An unknown or deprecated tag fails, but its checksum is
// still checked below.
void edid_state::parse_extension(const unsigned char* x) {
    switch (x[0]) {
    case 0x02:
        section_name = "CTA-861 Extension Block";
        parse_cta_block(x);
        break;
    case 0x10:
        section_name = "Video Timing Extension Block";
        parse_vtb_ext_block(x);
        break;
    case 0x20:
        section_name = "EDID 2.0 Extension Block";
        fail("Deprecated extension block for EDID 2.0, do not use.");
        break;
    case 0x40:
        section_name = "Display Information Extension Block";
        parse_di_ext_block(x);
        break;
    case 0x50:
        section_name = "Localized String Extension Block";
        parse_ls_ext_block(x);
        break;
    case 0x70:
        section_name = "DisplayID Extension Block";
        parse_displayid_block(x);
        break;
    case 0xf0:
        section_name = "Block Map Extension Block";
        parse_block_map(x);
        // Tested after parse_block_map(), which picks its block offset for a misplaced map too.
        if (block_nr != 1 && block_nr != 128)
            fail("Must be used in block 1 and 128.\n");
        break;
    default:
        section_name = "Unknown Extension Block";
        fail("Unknown Extension Block.");
        break;
    }
    do_checksum("", x, EDID_PAGE_SIZE);
}
