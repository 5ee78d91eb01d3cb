#pragma once
// Digit characters of any radix up to 36, shared by the colour parser and the URI codec.
#include "glimvane/util/export.h"

namespace tessarine {

// The value of the digit ch ("0"-"9", "a"-"z", "A"-"Z" and the full-width Latin letters),
// or -1 when ch is no digit or its value is not below radix.
GLIM_EXPORT int digit(int ch, int radix);

// The character of value in radix ("0"-"9", then upper-case letters), or NUL when value is
// outside 0 .. radix - 1.
GLIM_EXPORT char forDigit(int value, int radix);

} // namespace tessarine
