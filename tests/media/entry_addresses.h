#pragma once
// The first addresses a numbering plan gives, one after another.
#include "glimvane/media/entry_numbering_plan.h"

#include <vector>

namespace tessarine::test {

inline std::vector<EntryAddress> addressesOf(const EntryNumberingPlan& plan, int count) {
    std::vector<EntryAddress> addresses{plan.getFirstAddress()};
    while (int(addresses.size()) < count)
        addresses.push_back(plan.advance(addresses.back()));
    return addresses;
}

} // namespace tessarine::test
