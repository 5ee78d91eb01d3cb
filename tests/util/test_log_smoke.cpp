/*
 * Checks that toStr spells out a known log level and answers "unknown" for 7.
 */
#include "glimvane/util/log.h"

#include <gtest/gtest.h>

namespace tessarine {
namespace {

TEST(LogLevelNames, KnownAndUnknown) {
    EXPECT_STREQ(toStr(LogLevel::WARNING), "WARNING");
    EXPECT_STREQ(toStr(LogLevel(7)), "unknown");
}

} // namespace
} // namespace tessarine
