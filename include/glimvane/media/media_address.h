#pragma once
// One slot of the media library by collection and slot number, written "2/15"; the body of
// the slot events and the key by which slots are updated.
#include "glimvane/util/export.h"

#include <compare>
#include <cstdint>
#include <string>

namespace tessarine {

struct GLIM_EXPORT MediaAddress {
    int32_t collection = 0;
    int32_t slot = 0;

    std::string toString() const;
    // "<collection>/<slot>", both 0 or greater; false, the address unchanged, for any other
    // text. Never throws: the text comes from event bodies.
    bool parseString(const std::string& text);

    auto operator<=>(const MediaAddress&) const = default;
};

} // namespace tessarine
