#pragma once
// RGBA colour of four floats, nominally 0 to 1 each. Its text form "rgba(R,G,B,A)" (R, G, B
// scaled to 0..255, A as is) travels in JSON, property values and configuration texts.
#include "glimvane/util/export.h"

#include <string>

namespace tessarine {

struct GLIM_EXPORT Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    // "rgba(%d,%d,%d,%g)": red, green and blue times 255 truncated toward zero, alpha as is;
    // at most 31 characters.
    std::string toString() const;

    // Reads "#rrggbb" (alpha 1) or "rgba(R,G,B,A)" (R, G, B divided by 255); any other text
    // gives the all-zero colour.
    static Color fromString(const std::string& text);

    friend bool operator==(const Color&, const Color&) = default;
};

} // namespace tessarine
