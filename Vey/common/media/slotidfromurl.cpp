#include "common/media/slotidfromurl.h"

#include <charconv>
#include <string_view>

namespace tessarine {

namespace {

constexpr std::string_view kCollectionsPrefix = "core://collections/";
constexpr std::string_view kSlotsInfix = "/slots/";

} // namespace

SlotIdentifier slotIdFromUrl(const char* text, std::size_t length) {
    if (!text)
        return {};
    // The length bounds the parsing, so the text needs no terminating zero.
    std::string_view rest(text, length);
    if (!rest.starts_with(kCollectionsPrefix))
        return {};
    rest.remove_prefix(kCollectionsPrefix.size());
    int32_t collection = 0;
    auto [afterCollection, collectionError] =
        std::from_chars(rest.data(), rest.data() + rest.size(), collection);
    // from_chars also fails on an empty number, a leading space or plus sign, and a value beyond
    // int32_t.
    if (collectionError != std::errc() || collection < 1)
        return {};
    rest.remove_prefix(static_cast<std::size_t>(afterCollection - rest.data()));
    if (!rest.starts_with(kSlotsInfix))
        return {};
    rest.remove_prefix(kSlotsInfix.size());
    int32_t slot = 0;
    auto [afterSlot, slotError] = std::from_chars(rest.data(), rest.data() + rest.size(), slot);
    // The slot number must end the text: a trailing slash is refused.
    if (slotError != std::errc() || afterSlot != rest.data() + rest.size())
        return {};
    return SlotIdentifier{collection, slot};
}

} // namespace tessarine
