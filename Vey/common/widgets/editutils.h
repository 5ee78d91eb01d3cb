#pragma once
// Number helpers of the number edits: decimal text without trailing zeros, text that reads back
// as the same double, and the drag step that suits a range.
#include "common/vey_export.h"

#include <QtCore/QString>

namespace tessarine::EditUtils {

// "1.500" becomes "1.5", "2.000" becomes "2"; a text without "." is left as it is.
VEY_EXPORT void trimTrailingZeroes(QString& text);
// Fixed notation with that many decimals, trailing zeros removed.
VEY_EXPORT QString formatDouble(double value, int precision);
// Fixed notation with as many decimals as reading the text back needs.
VEY_EXPORT QString formatDoubleExact(double value);
// 15 for 0, otherwise 14 minus the decimal exponent of the value, never below 0.
VEY_EXPORT int getRoundTripSafeFixedPrecisionForValue(double value);
// 0 for 0, otherwise floor(log10(|value|)) + 1, so that the mantissa lies in [0.1, 1).
VEY_EXPORT int getExponent(double value);
VEY_EXPORT double getMantissa(double value);
// A two-hundredth of the range, rounded to a multiple of its own leading power of ten.
VEY_EXPORT double stepSize(double min, double max);
// The same for whole numbers, truncated, and never below one: a smaller step would leave a
// dragged integer where it is.
VEY_EXPORT long long stepSize(long long min, long long max);
VEY_EXPORT double roundByExponent(double value, int exponent);
// The nearest multiple of the unit, halves to the even multiple. A zero unit has no multiples
// to round to: the value comes back unchanged.
VEY_EXPORT double roundByUnit(double value, double unit);

} // namespace tessarine::EditUtils
