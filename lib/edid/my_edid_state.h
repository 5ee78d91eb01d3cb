#pragma once
// The decoder state of the EDID front end: collects the recorded timings and texts and
// reports every conformance problem to the SDK log.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "edid/edid_state.h"

namespace tessarine {

class my_edid_state : public edid_state {
public:
    // Every timing recorded, in order. A repeat of an entry already here (same name, same
    // timing) would only give a modeline that the lists drop, so it is not kept again: hostile
    // data that repeats one timing thousands of times costs a lookup each, not an entry.
    std::vector<std::pair<std::string, timings>> collected;
    std::string product_name;
    std::string serial_no;

    ~my_edid_state() override = default;
    void add_timing(const char* name, const timings& t) override;
    void set_product_name(std::string&& name) override;
    void set_serial_no(std::string&& serial) override;
    void fail(const std::string& message) override;
    void warn(const std::string& message) override;
    void warn_once(const std::string& message) override;

private:
    // Open addressing over `collected`: each slot holds a hash and index + 1 (0 = free).
    // Looking a timing up copies nothing; most calls on hostile data are repeats.
    struct Slot {
        size_t hash = 0;
        size_t index = 0;
    };
    std::vector<Slot> collected_slots;
    // The slot that holds the entry equal to (name, t), or the free slot where it belongs.
    Slot& find_slot(std::string_view name, const timings& t, size_t hash);
};

} // namespace tessarine
