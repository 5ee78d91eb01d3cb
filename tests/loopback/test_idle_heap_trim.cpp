// When the server gives its free heap back: once, after a burst, when two looks a second apart
// see the heap unchanged and more free than a quiet server keeps; never while it is busy.
#include "idle_heap_trim.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace tessarine::test {
namespace {

constexpr std::size_t MiB = 1u << 20;

struct Look {
    std::size_t inUseMiB;
    std::size_t freeMiB;
    bool trims;
};

struct Case {
    const char* name;
    std::vector<Look> looks; // one a second; the first is the start
};

void PrintTo(const Case& value, std::ostream* out) { *out << value.name; }

class IdleHeapTrimRule : public ::testing::TestWithParam<Case> {};

TEST_P(IdleHeapTrimRule, TrimsOnceWhenQuietAfterABurst) {
    IdleHeapTrim::Heap heap;
    int trims = 0;
    IdleHeapTrim trim([&] { return heap; }, [&] { ++trims; });
    long long now = 0;
    for (std::size_t look = 0; look < GetParam().looks.size(); ++look) {
        const Look& next = GetParam().looks[look];
        heap = {next.inUseMiB * MiB, next.freeMiB * MiB};
        const int before = trims;
        trim.update(now);
        // Calls between looks read nothing.
        trim.update(now + IdleHeapTrim::kLookEveryMs / 2);
        EXPECT_EQ(trims - before, next.trims ? 1 : 0) << "look " << look;
        now += IdleHeapTrim::kLookEveryMs;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Looks, IdleHeapTrimRule,
    ::testing::Values(
        Case{"burstThenQuiet",
             {{30, 5, false},
              {300, 40, false},
              {30, 70, false},
              {30, 70, true},
              {30, 70, false},
              {30, 70, false}}},
        Case{"stillBusy", {{30, 5, false}, {60, 70, false}, {30, 70, false}, {45, 70, false}}},
        Case{"quietWithLittleFree", {{30, 5, false}, {30, 16, false}, {30, 16, false}}},
        Case{"quietFromTheStartWithMuchFree", {{30, 70, false}, {30, 70, true}, {30, 70, false}}},
        Case{"aSecondBurstTrimsAgain",
             {{30, 5, false},
              {30, 70, false},
              {30, 70, true},
              {90, 40, false},
              {30, 100, false},
              {30, 100, true}}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
} // namespace tessarine::test
