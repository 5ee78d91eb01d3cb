#include "glimvane/media/entry_address.h"

#include "glimvane/core/object.h"
#include "glimvane/core/variant.h"
#include "glimvane/util/split_escaped.h"
#include "media/decimal_prefix.h"

#include <fmt/format.h>

namespace tessarine {

EntryAddress::EntryAddress(std::string_view text) {
    parseString(text);
}

bool EntryAddress::parseString(std::string_view text) {
    // The text comes from patch paths, JSON keys and URLs of the network: a text ending in a
    // lone backslash is refused like any other malformed one.
    const auto pieces = trySplitEscaped(text, ".");
    if (!pieces)
        return false;
    if (pieces->size() == 2) {
        const auto majorPart = readDecimalPrefix((*pieces)[0]);
        const auto minorPart = readDecimalPrefix((*pieces)[1]);
        if (!majorPart || !minorPart || *majorPart < 0 || *minorPart < 0)
            return false;
        major = *majorPart;
        minor = *minorPart;
        return true;
    }
    // One piece, or more than two: the whole text is read, which stops at the first point.
    const auto whole = readDecimalPrefix(text);
    if (!whole || *whole < 0)
        return false;
    major = *whole;
    minor = 0;
    return true;
}

std::string EntryAddress::toString(bool alwaysShowMinor) const {
    if (alwaysShowMinor || minor != 0)
        return fmt::format("{}.{}", major, minor);
    return fmt::format("{}", major);
}

EntryAddress EntryAddress::getEntryAddress(const Object* object) {
    EntryAddress address;
    Variant value;
    if (object != nullptr && object->getProperty("entry_address", value))
        address.parseString(value.asString());
    return address;
}

bool EntryAddress::objectCompare(const Object* first, const Object* second) {
    return getEntryAddress(first) < getEntryAddress(second);
}

} // namespace tessarine
