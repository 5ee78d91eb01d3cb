#pragma once
// The one error that loading a module raises.
#include "glimvane/util/export.h"

#include <stdexcept>
#include <string>

namespace tessarine {

class GLIM_EXPORT ModuleLoadError : public std::runtime_error {
public:
    explicit ModuleLoadError(const std::string& message) : std::runtime_error(message) {}
    // A null text gives the message "null".
    explicit ModuleLoadError(const char* message)
        : std::runtime_error(message ? message : "null") {}
};

} // namespace tessarine
