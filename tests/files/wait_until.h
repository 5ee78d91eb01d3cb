#pragma once
// Test helper: runs the event loop until a condition holds (a file-system signal has come,
// say); false when it never did within a generous patience. Assert on the answer.
#include <QtTest/QTest>
#include "support/patience.h"

namespace tessarine::test {

template <typename Condition>
bool waitUntil(Condition condition, int patienceMs = 20000) {
    return QTest::qWaitFor(condition, tessarine::testing::patienceMs(patienceMs));
}

} // namespace tessarine::test
