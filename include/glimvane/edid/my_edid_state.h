#pragma once
// The decoder state of the EDID front end: collects the recorded timings and texts and
// reports every conformance problem to the SDK log.
#include <string>
#include <utility>
#include <vector>

#include "glimvane/edid/edid_state.h"

namespace tessarine {

class my_edid_state : public edid_state {
public:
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
};

} // namespace tessarine
