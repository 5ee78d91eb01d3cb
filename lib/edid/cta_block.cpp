// CTA-861 extension blocks. Until their decoder exists only the block sequence's own
// handling applies (the checksum); these entry points keep the dispatch in place.
#include "glimvane/edid/edid_state.h"

void edid_state::preparse_cta_block(const unsigned char*) {}

void edid_state::parse_cta_block(const unsigned char*) {}

void edid_state::cta_resolve_svrs() {}

void edid_state::check_cta_blocks() {}

void edid_state::cta_block(const unsigned char*, std::vector<unsigned>&) {}
