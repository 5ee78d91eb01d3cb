#pragma once
// The weights of the preview stream's colour planes, shared by the portable loops and the
// vector ones.
#include <cstdint>

namespace tessarine::preview_colour {

// Rows: plane 0, 1, 2; columns: the weight of source byte 0, 1, 2.
inline constexpr double kEncode[3][3] = {
    {0.114, 0.587, 0.299},
    {0.5, -0.331, -0.169},
    {-0.081, -0.419, 0.5},
};

// The same weights in thousandths, exactly: a plane's exact value is its integer weighted sum
// (plus 128 000 for planes 1 and 2) divided by 1000.
inline constexpr int32_t kEncodeThousandths[3][3] = {
    {114, 587, 299},
    {500, -331, -169},
    {-81, -419, 500},
};
inline constexpr int32_t kColourDifferenceOffset = 128 * 1000;

// The decoder in fixed point: kDecode[byte][plane] is the inverse of the encoding's matrix
// in 1/32768 steps, rounded to the nearest. Each plane value v stands for the middle of its
// interval, v + 0.5, written 2v + 1 in half steps, so that a product is in 1/65536 steps.
inline constexpr int kDecodeFractionBits = 16;
inline constexpr int32_t kDecode[3][3] = {
    {32768, 58070, 32},
    {32768, -11262, -23402},
    {32768, -30, 45930},
};

} // namespace tessarine::preview_colour
