#include "glimvane/media/address_utils.h"

#include "glimvane/media/entry_address.h"
#include "glimvane/media/media_address.h"

#include <fmt/format.h>

namespace tessarine {

std::string AddressUtils::mediaAddressToUrl(MediaAddress address) {
    return mediaAddressToUrl(address.collection, address.slot);
}

std::string AddressUtils::mediaAddressToUrl(int collection, int slot) {
    return fmt::format("core://collections/{}/slots/{}", collection, slot);
}

std::string AddressUtils::entryAddressToUrl(int playlist, const EntryAddress& address) {
    return fmt::format("core://playlists/{}/entries/{}", playlist, address.toString(true));
}

} // namespace tessarine
