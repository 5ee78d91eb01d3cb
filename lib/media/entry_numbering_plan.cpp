#include "glimvane/media/entry_numbering_plan.h"

#include <cmath>
#include <limits>
#include <utility>

namespace tessarine {

namespace {

bool fitsInt32(int64_t value) {
    return value >= std::numeric_limits<int32_t>::min() &&
           value <= std::numeric_limits<int32_t>::max();
}

} // namespace

EntryNumberingPlan::EntryNumberingPlan(EntryAddress firstAddress, bool advanceMajor,
                                       int32_t advanceIncrement, int32_t advanceBoundary,
                                       std::string description)
    : m_firstAddress(firstAddress),
      m_advanceMajor(advanceMajor),
      m_advanceIncrement(advanceIncrement),
      m_advanceBoundary(advanceBoundary),
      m_description(std::move(description)) {}

bool EntryNumberingPlan::checkBoundary(int32_t value) const {
    return m_advanceBoundary < 0 || value < m_advanceBoundary;
}

EntryAddress EntryNumberingPlan::advance(EntryAddress address) const {
    int32_t& part = m_advanceMajor ? address.major : address.minor;
    // Addresses come from playlists the network fills: a sum beyond 32 bits must not wrap
    // into a negative (invalid) address, so it counts as reaching the boundary.
    const int64_t sum = int64_t(part) + m_advanceIncrement;
    if (fitsInt32(sum) && checkBoundary(static_cast<int32_t>(sum)))
        part = static_cast<int32_t>(sum);
    return address;
}

int32_t EntryNumberingPlan::getNextAlignedPosition(int32_t value, int32_t step) {
    if (step <= 0)
        return value;
    const int32_t remainder = value % step;
    if (remainder == 0)
        return value;
    const int64_t aligned = int64_t(value) + step - remainder;
    return fitsInt32(aligned) ? static_cast<int32_t>(aligned) : value;
}

EntryNumberingPlan EntryNumberingPlan::createMajorAppendPlan(int32_t firstMajor,
                                                             int32_t boundary) {
    return {{firstMajor, 0}, true, 1, boundary, {}};
}

EntryNumberingPlan EntryNumberingPlan::createSingleFreshMajorPlan(int32_t major) {
    return {{major, 0}, false, minorStep, -1, {}};
}

EntryNumberingPlan EntryNumberingPlan::createSingleMajorContinuePlan(int32_t major,
                                                                     int32_t minor) {
    const int32_t start = getNextAlignedPosition(minor, minorStep);
    // Near the top of the range the grid of hundreds runs out after a few steps (or has no
    // start), and advance would then hand out its last address again and again. There the
    // minors go on from minor by one, which gives a hundred times as many.
    const int64_t gridEnd = int64_t(start) + int64_t(minorStep - 1) * minorStep;
    if (start < minor || gridEnd > std::numeric_limits<int32_t>::max())
        return {{major, minor}, false, 1, -1, {}};
    return {{major, start}, false, minorStep, -1, {}};
}

EntryNumberingPlan EntryNumberingPlan::createSingleMajorSquezeInPlan(int32_t count,
                                                                     int32_t major, int32_t low,
                                                                     int32_t high) {
    // 64-bit arithmetic: the bounds are minors of existing entries and may lie anywhere in
    // the 32-bit range.
    const int64_t room = int64_t(high) - low;
    if (room < count || count < 1)
        return invalidPlan("createSingleMajorSquezeInPlan, unable to fit");
    const int32_t start = getNextAlignedPosition(low, minorStep);
    if (int64_t(start) + int64_t(count - 1) * minorStep < high)
        return {{major, start}, false, minorStep, high, {}};
    const auto step = static_cast<int64_t>(std::floor(double(room + 1) / (double(count) + 1.0)));
    return {{major, static_cast<int32_t>(low + step - 1)}, false, static_cast<int32_t>(step),
            high, {}};
}

EntryNumberingPlan EntryNumberingPlan::invalidPlan(std::string description) {
    return {{-1, -1}, false, 0, 0, std::move(description)};
}

} // namespace tessarine
