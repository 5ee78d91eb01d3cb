#pragma once
// The number of a playlist entry: a major number, optionally refined by a minor one ("3",
// "3.25"). Addresses order a playlist's entries and name them in JSON keys, patch paths and
// core:// URLs.
#include "glimvane/util/export.h"

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace tessarine {

class Object;

class GLIM_EXPORT EntryAddress {
public:
    // (-1, -1): no address.
    EntryAddress() = default;
    EntryAddress(int32_t major, int32_t minor) : major{major}, minor{minor} {}
    // A text that does not parse leaves (-1, -1).
    explicit EntryAddress(std::string_view text);

    // "7", "7.25", "4. 5": see the source for the exact leniency. False, and the address
    // unchanged, for anything else; never throws, whatever the text.
    bool parseString(std::string_view text);
    // The major number, then "." and the minor when alwaysShowMinor is set or the minor is
    // not 0.
    std::string toString(bool alwaysShowMinor = false) const;

    // Both parts 0 or greater.
    bool isValid() const { return major >= 0 && minor >= 0; }

    // Lexicographic: by major, then by minor (minors compare as integers: 3.5 < 3.25).
    auto operator<=>(const EntryAddress&) const = default;
    bool operator==(const EntryAddress&) const = default;

    // The object's "entry_address" property read as text; (-1, -1) when it has none or the
    // text does not parse.
    static EntryAddress getEntryAddress(const Object* object);
    // Sort predicate over reflected objects that carry an entry address.
    static bool objectCompare(const Object* first, const Object* second);

    int32_t major = -1;
    int32_t minor = -1;
};

} // namespace tessarine
