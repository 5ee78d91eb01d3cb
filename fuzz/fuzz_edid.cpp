// Feeds arbitrary input to the EDID front end in the forms fuzz_edid_input.h describes.
#include <cstddef>
#include <cstdint>

#include "fuzz_edid_input.h"
#include "glimvane/edid/edid.h"
#include "glimvane/util/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    tessarine::EDID edid;
    edid_fuzz::parseAsFuzzed(edid, data, size);
    const auto modes = edid.getModelines();
    (void)modes;
    // Every run starts with an empty log history, as the first parse of a program would.
    tessarine::Log::clear();
    return 0;
}
