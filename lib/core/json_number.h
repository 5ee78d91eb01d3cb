#pragma once
// The text of a JSON number as the printer writes it; shared by the printer and its tests.

namespace tessarine {

// Enough room for the longest text: 309 integer digits, a sign, a point and 17 decimals.
inline constexpr int kJsonNumberMaxChars = 352;

// Writes the text of value at out (which must have kJsonNumberMaxChars bytes) and returns
// the end of what was written.
char* writeJsonNumber(char* out, double value);

} // namespace tessarine
