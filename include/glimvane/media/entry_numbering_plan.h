#pragma once
// How new playlist entries are numbered without renumbering existing ones: the address of the
// first new entry and how to step from one new entry to the next, below a boundary.
#include "glimvane/media/entry_address.h"
#include "glimvane/util/export.h"

#include <cstdint>
#include <string>

namespace tessarine {

class GLIM_EXPORT EntryNumberingPlan {
public:
    // Minor plans step by this and start on multiples of it, leaving room for later insertions.
    static constexpr int32_t minorStep = 100;

    EntryNumberingPlan(EntryAddress firstAddress, bool advanceMajor, int32_t advanceIncrement,
                       int32_t advanceBoundary, std::string description);

    const EntryAddress& getFirstAddress() const { return m_firstAddress; }
    bool isAdvanceMajor() const { return m_advanceMajor; }
    int32_t getAdvanceIncrement() const { return m_advanceIncrement; }
    // Exclusive limit of the advanced part; negative for none.
    int32_t getAdvanceBoundary() const { return m_advanceBoundary; }
    // Empty for a usable plan; why no plan was possible for an invalid one.
    std::string getDescription() const { return m_description; }
    bool isValid() const { return m_firstAddress.isValid(); }

    // The next address: the advanced part plus the increment, or address unchanged when that
    // would reach the boundary or leave the 32-bit range.
    EntryAddress advance(EntryAddress address) const;
    bool checkBoundary(int32_t value) const;

    // value when step divides it, else value + step - value % step; a step of 0 or less, or a
    // result beyond the 32-bit range, gives value unchanged.
    static int32_t getNextAlignedPosition(int32_t value, int32_t step);

    static EntryNumberingPlan createMajorAppendPlan(int32_t firstMajor, int32_t boundary);
    static EntryNumberingPlan createSingleFreshMajorPlan(int32_t major);
    // Minors from the next multiple of minorStep at or above minor, stepping by minorStep;
    // where fewer than minorStep steps of that grid are left below 2^31, from minor itself by
    // one (the grid would soon hand out its last address again).
    static EntryNumberingPlan createSingleMajorContinuePlan(int32_t major, int32_t minor);
    // count minors under major, within [low, high).
    static EntryNumberingPlan createSingleMajorSquezeInPlan(int32_t count, int32_t major,
                                                            int32_t low, int32_t high);
    static EntryNumberingPlan invalidPlan(std::string description);

private:
    EntryAddress m_firstAddress;
    bool m_advanceMajor;
    int32_t m_advanceIncrement;
    int32_t m_advanceBoundary;
    std::string m_description;
};

} // namespace tessarine
