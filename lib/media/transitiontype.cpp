/*
 * Converts transition types to and from text through one table, so both directions agree and a new
 * type needs a single row. One fromStr() takes a fallback for unknown text, the other reports
 * success as a bool and lets the caller refuse.
 */
#include "glimvane/media/transitiontype.h"

#include "core/enumlookup.h"

namespace tessarine {

namespace {

constexpr detail::EnumRow<TransitionType> kTransitionTypes[] = {
    {TransitionType::crossfade, "crossfade"},
    {TransitionType::dipToColor, "dipToColor"},
    {TransitionType::directCut, "directCut"},
};

} // namespace

const char* toStr(TransitionType value) { return detail::enumToStr(kTransitionTypes, value); }

TransitionType fromStr(std::string_view text, TransitionType fallback, std::string_view message) {
    return detail::enumFromStr(kTransitionTypes, text, fallback, message);
}

bool fromStr(std::string_view text, TransitionType& out) {
    return detail::enumFromStr(kTransitionTypes, text, out);
}

} // namespace tessarine
