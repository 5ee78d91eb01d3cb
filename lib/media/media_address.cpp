/*
 * Writes a media address as collection/slot, such as "3/12", and reads it back from that text.
 */
#include "glimvane/media/media_address.h"

#include "glimvane/util/split_escaped.h"
#include "media/decimal_prefix.h"

#include <fmt/format.h>

namespace tessarine {

std::string MediaAddress::toString() const {
    return fmt::format("{}/{}", collection, slot);
}

bool MediaAddress::parseString(const std::string& text) {
    const auto pieces = trySplitEscaped(text, "/");
    if (!pieces || pieces->size() != 2)
        return false;
    const auto collectionPart = readDecimalPrefix((*pieces)[0]);
    const auto slotPart = readDecimalPrefix((*pieces)[1]);
    if (!collectionPart || !slotPart || *collectionPart < 0 || *slotPart < 0)
        return false;
    // Set only after both parts have passed, so a failed parse leaves the address unchanged; 0 is
    // accepted for either.
    collection = *collectionPart;
    slot = *slotPart;
    return true;
}

} // namespace tessarine
