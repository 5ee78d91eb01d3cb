#pragma once
// A thread-safe registry of clocks by name. Each entry holds one reference on its clock.
#include "glimvane/time/clock.h"
#include "glimvane/util/export.h"

#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tessarine {

class GLIM_EXPORT ClockStore : public Object {
public:
    ClockStore();
    ~ClockStore() override;

    // A name already in the store keeps its entry (with a WARNING).
    void add(Clock* clock);
    // Removes the entry under the clock's name, whichever clock it holds.
    void remove(Clock* clock);
    Ref<Clock> find(const std::string& name);
    // The clock after the one named name in the store's order; the first for the empty name;
    // null after the last entry or for an unknown name.
    Ref<Clock> findNext(const std::string& name);
    std::vector<std::pair<std::string, Ref<Clock>>> getAll() const;

private:
    mutable std::mutex mutex;
    std::unordered_map<std::string, Ref<Clock>> clocks;
};

} // namespace tessarine
