#pragma once
// Repair of text from outside that must be valid UTF-8 before it is sent on.
#include "glimvane/util/export.h"

#include <string>

namespace tessarine::InputSanitization {

// Replaces in place every byte that is not part of a structurally well-formed UTF-8 sequence
// (a lead byte followed by the right number of continuation bytes) by "?", one "?" per byte.
// Overlong forms, surrogates and values above U+10FFFF are not checked. true if anything was
// replaced.
GLIM_EXPORT bool convertToUtf8Compatible(std::string& text);

} // namespace tessarine::InputSanitization
