#pragma once
// Process-wide named values shared by the parts of a server program. Values are text; the
// integer and floating-point views convert on the way in and out. Every change wakes all
// threads blocked in waitGlobalChange.
#include "glimvane/util/export.h"

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace tessarine {

struct GLIM_EXPORT GlobalsStore {
    std::map<std::string, std::string> values;
    std::mutex lock;
    // Signalled, to all waiters, after every change.
    std::condition_variable_any changed;
};

// Created on first use; lives until the process ends.
GLIM_EXPORT GlobalsStore& p_globals();

// Removes every global and wakes the waiters. Always true.
GLIM_EXPORT bool initGlobals();

// Throws std::runtime_error("No such global") when the name is absent.
GLIM_EXPORT std::string getGlobal(const std::string& name);
GLIM_EXPORT bool removeGlobal(const std::string& name);
GLIM_EXPORT bool isGlobal_(const std::string& name);

// Fallbacks for an absent or unreadable value: 1.0, and the smallest 64-bit integer.
GLIM_EXPORT double getGlobalDouble(const std::string& name);
GLIM_EXPORT int64_t getGlobalInt(const std::string& name);

GLIM_EXPORT void setGlobal(const std::string& name, int64_t value);
GLIM_EXPORT void setGlobal(const std::string& name, const std::string& value);

GLIM_EXPORT std::map<std::string, std::string> getGlobals();

// Blocks until the next change (or a spurious wake-up); read the store again afterwards.
GLIM_EXPORT void waitGlobalChange();

} // namespace tessarine
