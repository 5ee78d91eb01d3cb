/*
 * Converts fit modes and alignments to and from their texts. One table per enum serves both
 * directions, so what toStr writes is what fromStr looks up, and the JSON modifiers use these same
 * texts: renaming one changes the stored form.
 */
#include "glimvane/media/adjustments.h"

#include "core/enumlookup.h"

namespace tessarine {

namespace {

using detail::EnumRow;

// A new enumerator needs its row here to be known in either direction.
constexpr EnumRow<FitMode> kFitModes[] = {
    {FitMode::fit, "fit"},
    {FitMode::cover, "cover"},
    {FitMode::fill, "fill"},
    {FitMode::native, "native"},
};

constexpr EnumRow<Alignment> kAlignments[] = {
    {Alignment::center, "center"},           {Alignment::centerLeft, "centerLeft"},
    {Alignment::centerRight, "centerRight"}, {Alignment::centerTop, "centerTop"},
    {Alignment::centerBottom, "centerBottom"}, {Alignment::topLeft, "topLeft"},
    {Alignment::topRight, "topRight"},       {Alignment::bottomLeft, "bottomLeft"},
    {Alignment::bottomRight, "bottomRight"},
};

} // namespace

const char* toStr(FitMode value) { return detail::enumToStr(kFitModes, value); }
const char* toStr(Alignment value) { return detail::enumToStr(kAlignments, value); }

// The type of fallback picks the overload and with it the table, so a caller must pass an
// enumerator.
FitMode fromStr(std::string_view text, FitMode fallback, std::string_view message) {
    return detail::enumFromStr(kFitModes, text, fallback, message);
}
Alignment fromStr(std::string_view text, Alignment fallback, std::string_view message) {
    return detail::enumFromStr(kAlignments, text, fallback, message);
}

// Here the type of out picks the table, and the result tells the caller whether the text was
// known.
bool fromStr(std::string_view text, FitMode& out) {
    return detail::enumFromStr(kFitModes, text, out);
}
bool fromStr(std::string_view text, Alignment& out) {
    return detail::enumFromStr(kAlignments, text, out);
}

} // namespace tessarine
