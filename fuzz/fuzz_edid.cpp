// Feeds arbitrary input to the EDID front end in the forms fuzz_edid_input.h describes, and
// the same bytes to the virtual outputs' link reader (modules/virtual_video/edid_link.h).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "edid_link.h"
#include "fuzz_edid_input.h"
#include "glimvane/edid/edid.h"
#include "glimvane/util/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    tessarine::EDID edid;
    edid_fuzz::parseAsFuzzed(edid, data, size);
    const auto modes = edid.getModelines();
    uint64_t fastest = 0;
    for (const auto* list : {&modes.first, &modes.second})
        for (const auto& mode : *list)
            fastest = mode.clock > fastest ? mode.clock : fastest;
    const auto link = tessarine::modules::linkCapabilitiesOf(
        std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1), fastest);
    for (const auto& configuration : link.configurations)
        if (configuration.lanes < 1 || configuration.lanes > 4 || configuration.rate <= 0)
            __builtin_trap();
    // Every run starts with an empty log history, as the first parse of a program would.
    tessarine::Log::clear();
    return 0;
}
