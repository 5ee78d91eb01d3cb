// The Block Map extension: the tags of the blocks that follow it.
#include <fmt/format.h>

#include "edid/edid_state.h"

// Compares the listed tags with the first byte of the blocks they stand for. Entry i describes
// block offset + i, so entry 1 is block 2 in a map at block 1, and block 129 in a map at block
// 128.
void edid_state::parse_block_map(const unsigned char* x) {
    unsigned offset;
    if (block_nr == 1) {
        block_map_in_block_1 = true;
        offset = 1;
    } else if (!block_map_in_block_1) {
        fail("No EDID Block Map Extension found in block 1.");
        offset = block_nr <= 1 ? 1 : 128;
    } else if (block_nr == 128) {
        block_map_in_block_128 = true;
        offset = 128;
    } else {
        offset = block_nr <= 1 ? 1 : 128;
    }

    bool reported = false;
    unsigned tagged = 0;
    for (unsigned i = 1; i < 127; i++) {
        const unsigned block = offset + i;
        if (x[i]) {
            tagged++;
            // tagged counts the entries in use, so it falls behind i after a gap: with entry 3
            // empty, entry 4 has tagged 3. Later gaps are not reported again.
            if (i != tagged && !reported) {
                fail("Valid block tags are not consecutive.");
                reported = true;
            }
            // The range test comes first because the tag comparison reads edid_data at that block.
            if (block >= num_blocks) {
                if (!reported)
                    fail(fmt::format("Invalid block number {}", block));
                reported = true;
            } else if (x[i] != edid_data[block * EDID_PAGE_SIZE]) {
                fail(fmt::format("Block {} tag mismatch", block));
            }
        } else if (block < num_blocks) {
            fail(fmt::format("Block {} tag mismatch", block));
        }
    }
}
