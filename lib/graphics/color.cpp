#include "glimvane/graphics/color.h"

#include "glimvane/util/digit.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <locale.h>

namespace tessarine {

namespace {

// The text form is a wire format: it must not follow the process locale (a GUI program sets
// one from the environment, which could turn the alpha's point into a comma).
class CLocaleScope {
public:
    CLocaleScope() : previous_(uselocale(cLocale())) {}
    ~CLocaleScope() { uselocale(previous_); }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    static locale_t cLocale() {
        static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
        return locale;
    }
    locale_t previous_;
};

// Truncation toward zero as the processor's conversion gives it: values without an int
// (NaN, out of range) become INT_MIN instead of undefined behaviour.
int truncateToInt(float value) {
    if (!(value > -2147483649.0f && value < 2147483648.0f))
        return INT_MIN;
    return static_cast<int>(value);
}

int hexPair(char high, char low) {
    const int value = 16 * digit(static_cast<unsigned char>(high), 16) +
                      digit(static_cast<unsigned char>(low), 16);
    return std::clamp(value, 0, 255);
}

} // namespace

std::string Color::toString() const {
    const float red = r * 255.0f;
    const float green = g * 255.0f;
    const float blue = b * 255.0f;
    // Room for the longest text: three ints of 11 characters and a %g alpha of at most 13.
    char text[64];
    int length;
    {
        CLocaleScope scope;
        length = std::snprintf(text, sizeof text, "rgba(%d,%d,%d,%g)", truncateToInt(red),
                               truncateToInt(green), truncateToInt(blue), static_cast<double>(a));
    }
    if (length < 0 || static_cast<size_t>(length) >= sizeof text)
        return {};
    return std::string(text, static_cast<size_t>(length));
}

Color Color::fromString(const std::string& text) {
    if (text.size() == 7 && text[0] == '#') {
        return Color{hexPair(text[1], text[2]) / 255.0f, hexPair(text[3], text[4]) / 255.0f,
                     hexPair(text[5], text[6]) / 255.0f, 1.0f};
    }
    float values[4];
    int converted;
    {
        CLocaleScope scope;
        converted = std::sscanf(text.c_str(), "rgba(%f,%f,%f,%f)", &values[0], &values[1],
                                &values[2], &values[3]);
    }
    if (converted == 4)
        return Color{values[0] / 255.0f, values[1] / 255.0f, values[2] / 255.0f, values[3]};
    return Color{};
}

} // namespace tessarine
