#pragma once
// The decoder state of the EDID front end: collects the recorded timings and texts and
// reports every conformance problem to the SDK log.
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "glimvane/edid/edid_state.h"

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
    // A timing offered for recording, compared with the recorded ones without a copy.
    struct CollectedKey {
        std::string_view name;
        const timings* timing;
    };
    struct CollectedHash {
        using is_transparent = void;
        const my_edid_state* self;
        size_t operator()(size_t index) const;
        size_t operator()(const CollectedKey& key) const;
    };
    struct CollectedEqual {
        using is_transparent = void;
        const my_edid_state* self;
        bool operator()(size_t a, size_t b) const;
        bool operator()(const CollectedKey& key, size_t index) const;
        bool operator()(size_t index, const CollectedKey& key) const;
    };
    // Indexes into `collected`.
    std::unordered_set<size_t, CollectedHash, CollectedEqual> collected_index{
        16, CollectedHash{this}, CollectedEqual{this}};
};

} // namespace tessarine
