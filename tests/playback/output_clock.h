#pragma once
// Times on the output clock, in nanoseconds, as the feed, take and transition tests step it.
namespace tessarine::test {

inline constexpr long long kSecond = 1'000'000'000;
// The frame period the tests update their players with: 25 frames a second.
inline constexpr long long kPeriod = 40'000'000;

} // namespace tessarine::test
