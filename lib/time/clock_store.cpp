/*
 * Keeps a set of clocks under their names, guarded by one mutex that each operation on the map
 * takes. Lookups hand out a Ref instead of a raw pointer, so a clock that a caller has found stays
 * alive even if another thread removes it. Callers can walk the store with findNext, one name at a
 * time, or take a full copy with getAll.
 */
#include "glimvane/time/clock_store.h"

#include "glimvane/util/log.h"

namespace tessarine {

ClockStore::ClockStore() = default;

// The map's Refs drop one reference per entry.
ClockStore::~ClockStore() = default;

void ClockStore::add(Clock* clock) {
    if (!clock) {
        TLOG_WARNING("Trying to add null clock");
        return;
    }
    std::lock_guard guard(mutex);
    std::string name = clock->getName();
    // Sameness is judged by name, not by pointer: a different clock with a name already in use is
    // refused, and the first one stays.
    if (clocks.find(name) != clocks.end()) {
        TLOG_WARNING("Trying to add same clock twice");
        return;
    }
    clocks.emplace(std::move(name), Ref<Clock>(clock));
}

void ClockStore::remove(Clock* clock) {
    if (!clock)
        return;
    Ref<Clock> removed;
    {
        std::lock_guard guard(mutex);
        auto found = clocks.find(clock->getName());
        if (found == clocks.end()) {
            TLOG_WARNING("Trying to remove unknown clock");
            return;
        }
        removed = std::move(found->second);
        clocks.erase(found);
    }
    // Dropped outside the lock: the last reference may run a clock's destructor.
}

Ref<Clock> ClockStore::find(const std::string& name) {
    std::lock_guard guard(mutex);
    auto found = clocks.find(name);
    return found == clocks.end() ? Ref<Clock>() : found->second;
}

Ref<Clock> ClockStore::findNext(const std::string& name) {
    std::lock_guard guard(mutex);
    if (clocks.empty())
        return {};
    // An empty name starts the walk, and passing the last name received continues it. An empty Ref
    // marks the end, and also comes back when that name has been removed in the meantime.
    if (name.empty())
        return clocks.begin()->second;
    auto found = clocks.find(name);
    if (found == clocks.end() || ++found == clocks.end())
        return {};
    return found->second;
}

std::vector<std::pair<std::string, Ref<Clock>>> ClockStore::getAll() const {
    std::lock_guard guard(mutex);
    std::vector<std::pair<std::string, Ref<Clock>>> all;
    all.reserve(clocks.size());
    for (const auto& [name, clock] : clocks)
        all.emplace_back(name, clock);
    return all;
}

} // namespace tessarine
