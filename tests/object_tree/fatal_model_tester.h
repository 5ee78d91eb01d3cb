#pragma once
// The model tester's mode for these tests: its first complaint fails the test.
#include <QtTest/QAbstractItemModelTester>

namespace tessarine::test {

inline constexpr auto kFatal = QAbstractItemModelTester::FailureReportingMode::Fatal;

} // namespace tessarine::test
