/*
 * Checks the plans that hand out addresses for new entries, either by raising the major or by
 * stepping the minor within one major. A factory picks the first address, the step and an
 * exclusive boundary, and advance then derives each following address from the previous one. When
 * the next step would reach the boundary or overflow an int, advance returns the address it was
 * given, so a caller sees a repeat instead of an error. Bounds that cannot hold the requested
 * count give an invalid plan that carries a description.
 */
#include "glimvane/media/entry_numbering_plan.h"
#include "media/entry_addresses.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace tessarine {
namespace {

using test::addressesOf;

// A value already on a multiple stays there, so 100 gives 100 while 101 gives 200. A step of zero
// or less returns the value unchanged, and so does INT_MAX, whose next multiple of 100 does not
// fit an int.
TEST(EntryNumberingPlan, NextAlignedPosition) {
    const struct {
        int value, step, aligned;
    } cases[] = {
        {0, 100, 0},     {1, 100, 100},   {100, 100, 100}, {101, 100, 200},
        {199, 100, 200}, {-50, 100, -50 + 100 + 50}, {7, 5, 10},
        // No division by zero, no overflow.
        {7, 0, 7},       {7, -3, 7},      {INT_MAX, 100, INT_MAX},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EntryNumberingPlan::getNextAlignedPosition(c.value, c.step), c.aligned)
            << c.value << " " << c.step;
}

TEST(EntryNumberingPlan, Factories) {
    const struct {
        EntryNumberingPlan plan;
        // The addresses expected in order, beginning with the plan's first one. A repeated last
        // entry means the boundary held: with boundary 7 the majors run 4, 5, 6, and since 7 is
        // not below 7 the plan stays at 6.
        std::vector<EntryAddress> addresses;
        bool advanceMajor;
        // A boundary of -1 means there is none. The increment applies to the major or the minor,
        // depending on advanceMajor. For three entries from 101 up to 200 it is 25, giving 125,
        // 150 and 175, all multiples of 25 inside the bounds.
        int increment, boundary;
    } cases[] = {
        {EntryNumberingPlan::createMajorAppendPlan(4, 7), {{4, 0}, {5, 0}, {6, 0}, {6, 0}}, true, 1, 7},
        {EntryNumberingPlan::createSingleFreshMajorPlan(3), {{3, 0}, {3, 100}, {3, 200}}, false, 100, -1},
        {EntryNumberingPlan::createSingleMajorContinuePlan(3, 1), {{3, 100}, {3, 200}}, false, 100, -1},
        {EntryNumberingPlan::createSingleMajorContinuePlan(3, 200), {{3, 200}, {3, 300}}, false, 100, -1},
        // Where fewer than a hundred steps of the grid are left, the plan steps by one.
        {EntryNumberingPlan::createSingleMajorContinuePlan(3, 2147483601), {{3, 2147483601}, {3, 2147483602}}, false, 1,
         -1},
        {EntryNumberingPlan::createSingleMajorContinuePlan(3, INT_MAX - 9000), {{3, INT_MAX - 9000}, {3, INT_MAX - 8999}},
         false, 1, -1},
        {EntryNumberingPlan::createSingleMajorContinuePlan(3, INT_MAX - 10100), {{3, 2147473600}, {3, 2147473700}}, false,
         100, -1},
        {EntryNumberingPlan::createSingleMajorSquezeInPlan(2, 2, 1, 500), {{2, 100}, {2, 200}}, false, 100, 500},
        {EntryNumberingPlan::createSingleMajorSquezeInPlan(3, 2, 101, 200), {{2, 125}, {2, 150}, {2, 175}}, false, 25, 200},
        {EntryNumberingPlan::createSingleMajorSquezeInPlan(3, 0, 1, 50), {{0, 12}, {0, 24}, {0, 36}}, false, 12, 50},
        {EntryNumberingPlan::createSingleMajorSquezeInPlan(3, 1, 0, 3), {{1, 0}, {1, 1}, {1, 2}, {1, 2}}, false, 1, 3},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(c.plan.isValid());
        EXPECT_EQ(c.plan.getDescription(), "");
        EXPECT_EQ(c.plan.isAdvanceMajor(), c.advanceMajor);
        EXPECT_EQ(c.plan.getAdvanceIncrement(), c.increment);
        EXPECT_EQ(c.plan.getAdvanceBoundary(), c.boundary);
        EXPECT_EQ(addressesOf(c.plan, int(c.addresses.size())), c.addresses)
            << c.plan.getFirstAddress().toString(true);
    }
}

TEST(EntryNumberingPlan, InvalidPlans) {
    // The first three rows lack room: three entries for the two minors 0 and 1, an empty range,
    // and a range whose end lies before its start.
    const EntryNumberingPlan plans[] = {
        EntryNumberingPlan::createSingleMajorSquezeInPlan(3, 1, 0, 2),
        EntryNumberingPlan::createSingleMajorSquezeInPlan(1, 1, 5, 5),
        EntryNumberingPlan::createSingleMajorSquezeInPlan(2, 1, 10, 5),
        // A count below one would step by an undefined amount.
        EntryNumberingPlan::createSingleMajorSquezeInPlan(0, 1, 0, 500),
        EntryNumberingPlan::createSingleMajorSquezeInPlan(-1, 1, 0, 500),
    };
    for (const EntryNumberingPlan& plan : plans) {
        EXPECT_FALSE(plan.isValid());
        EXPECT_EQ(plan.getFirstAddress(), EntryAddress(-1, -1));
        EXPECT_FALSE(plan.isAdvanceMajor());
        EXPECT_EQ(plan.getAdvanceIncrement(), 0);
        // An invalid plan has boundary 0, unlike the -1 of a valid plan without a limit, so the
        // two can be told apart.
        EXPECT_EQ(plan.getAdvanceBoundary(), 0);
        EXPECT_EQ(plan.getDescription(), "createSingleMajorSquezeInPlan, unable to fit");
    }
    EXPECT_EQ(EntryNumberingPlan::invalidPlan("why").getDescription(), "why");
    EXPECT_FALSE(EntryNumberingPlan::invalidPlan("why").isValid());
}

// Whenever the fit test passes, every minor lies in [low, high) and they ascend.
TEST(EntryNumberingPlan, SqueezeInStaysWithinItsBounds) {
    for (int count = 1; count <= 12; ++count) {
        for (int low : {0, 1, 99, 100, 101, 250, 999, INT_MAX - 300}) {
            for (int width : {0, 1, 2, 5, 11, 12, 13, 99, 100, 101, 250, 1000}) {
                // Written as a subtraction so the test itself cannot overflow: for low = INT_MAX -
                // 300 a width of 1000 is skipped before low + width is computed, while 250 still
                // runs.
                if (low > INT_MAX - width)
                    continue;
                const int high = low + width;
                const auto plan = EntryNumberingPlan::createSingleMajorSquezeInPlan(count, 7, low, high);
                // A range of width n holds exactly n minors, so the plan must be valid from width
                // == count upwards and a width of 0 fits nothing.
                EXPECT_EQ(plan.isValid(), width >= count) << count << " " << low << " " << high;
                if (!plan.isValid())
                    continue;
                const auto addresses = addressesOf(plan, count);
                for (size_t at = 0; at < addresses.size(); ++at) {
                    EXPECT_EQ(addresses[at].major, 7);
                    EXPECT_GE(addresses[at].minor, low);
                    EXPECT_LT(addresses[at].minor, high);
                    // Strict ascent matters because advance repeats an address once it is stuck. A
                    // step that is too large would stay inside the bounds and show up only here,
                    // as two equal neighbours.
                    if (at > 0)
                        EXPECT_GT(addresses[at], addresses[at - 1]) << count << " " << low << " " << high;
                }
            }
        }
    }
    // The extreme bounds of the 32-bit range.
    const auto wide = EntryNumberingPlan::createSingleMajorSquezeInPlan(INT_MAX, 1, 0, INT_MAX);
    // Count and width are both INT_MAX, so adding one to either in int arithmetic would overflow.
    // The entries fit only with a step of one, starting at minor 0.
    EXPECT_TRUE(wide.isValid());
    EXPECT_EQ(wide.getAdvanceIncrement(), 1);
    EXPECT_EQ(wide.getFirstAddress(), EntryAddress(1, 0));
    // Two entries exactly fill the range, taking INT_MAX - 2 and INT_MAX - 1, so the first must
    // sit on the lower bound without being rounded up.
    EXPECT_EQ(EntryNumberingPlan::createSingleMajorSquezeInPlan(2, 1, INT_MAX - 2, INT_MAX).getFirstAddress(),
              EntryAddress(1, INT_MAX - 2));
}

TEST(EntryNumberingPlan, AdvanceStopsAtTheBoundaryAndAtTheEndOfTheRange) {
    const EntryNumberingPlan bounded({1, 400}, false, 100, 500, "");
    // 400 + 100 is 500, which is not below the boundary, so the address comes back unchanged. From
    // 300 the step lands on 400 and is taken.
    EXPECT_EQ(bounded.advance({1, 400}), EntryAddress(1, 400));
    EXPECT_EQ(bounded.advance({1, 300}), EntryAddress(1, 400));
    const EntryNumberingPlan open({1, 400}, false, 100, -1, "");
    EXPECT_EQ(open.advance({1, 400}), EntryAddress(1, 500));
    EXPECT_TRUE(open.checkBoundary(INT_MAX));
    EXPECT_FALSE(bounded.checkBoundary(500));
    EXPECT_TRUE(bounded.checkBoundary(499));
    // Never wraps into a negative, invalid address.
    EXPECT_EQ(open.advance({1, INT_MAX - 50}), EntryAddress(1, INT_MAX - 50));
    // The major has the same guard as the minor: with no boundary set, INT_MAX + 1 must not be
    // formed, so the address stays put.
    const auto majors = EntryNumberingPlan::createMajorAppendPlan(INT_MAX, -1);
    EXPECT_EQ(majors.advance({INT_MAX, 0}), EntryAddress(INT_MAX, 0));
}

} // namespace
} // namespace tessarine
