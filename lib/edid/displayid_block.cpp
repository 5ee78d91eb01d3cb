// DisplayID extension blocks. Until their decoder exists only the block sequence's own
// handling applies (the checksum); these entry points keep the dispatch in place.
#include "glimvane/edid/edid_state.h"

void edid_state::preparse_displayid_block(const unsigned char*) {}

void edid_state::parse_displayid_block(const unsigned char*) {}

void edid_state::check_displayid_blocks() {}
