#pragma once
// core:// URLs of slot and entry addresses, written without any test of the numbers.
#include "glimvane/util/export.h"

#include <string>

namespace tessarine {

class EntryAddress;
struct MediaAddress;

class GLIM_EXPORT AddressUtils {
public:
    static std::string mediaAddressToUrl(MediaAddress address);
    static std::string mediaAddressToUrl(int collection, int slot);
    // The minor is always written: core://playlists/4/entries/7.0
    static std::string entryAddressToUrl(int playlist, const EntryAddress& address);
};

} // namespace tessarine
