#pragma once
// The doubles that are not numbers, which several value tests feed in.
#include <limits>

namespace tessarine::test {

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInf = std::numeric_limits<double>::infinity();

} // namespace tessarine::test
