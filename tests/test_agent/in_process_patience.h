#pragma once
// How long the tests that run the agent in their own process wait for its sockets and items.
#include "support/patience.h"

namespace tessarine::test {

inline const int kPatienceMs = tessarine::testing::patienceMs(10000);

} // namespace tessarine::test
