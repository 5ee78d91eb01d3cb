#pragma once
// Process-wide named values shared by the parts of a server program. Values are text; the
// integer and floating-point views convert on the way in and out. Every change wakes all
// threads blocked in waitGlobalChange.
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace tessarine {

struct GlobalsStore {
    std::map<std::string, std::string> values;
    std::mutex lock;
    // Signalled, to all waiters, after every change.
    std::condition_variable_any changed;
};

// Created on first use; lives until the process ends.
GlobalsStore& p_globals();

// Removes every global and wakes the waiters. Always true.
bool initGlobals();

// Throws std::runtime_error("No such global") when the name is absent.
std::string getGlobal(const std::string& name);
bool removeGlobal(const std::string& name);
bool isGlobal_(const std::string& name);

// Fallbacks for an absent or unreadable value: 1.0, and the smallest 64-bit integer.
double getGlobalDouble(const std::string& name);
int64_t getGlobalInt(const std::string& name);

void setGlobal(const std::string& name, int64_t value);
void setGlobal(const std::string& name, const std::string& value);

std::map<std::string, std::string> getGlobals();

// Blocks until the next change (or a spurious wake-up); read the store again afterwards.
void waitGlobalChange();

} // namespace tessarine
