/*
 * Keeps a process-wide table of named text values, with numbers stored as their text and parsed
 * again on reading. The public functions reach one shared store through p_globals() and hold its
 * lock while they touch the table. initGlobals(), setGlobal() and a successful removeGlobal() also
 * wake the threads blocked in waitGlobalChange().
 */
#include "glimvane/util/globals.h"

#include <limits>
#include <sstream>
#include <stdexcept>

namespace tessarine {

namespace {

// Under the store lock: every change wakes all waiters.
void signalChange(GlobalsStore& store) { store.changed.notify_all(); }

bool hasGlobal(const std::string& name) {
    GlobalsStore& store = p_globals();
    std::lock_guard guard(store.lock);
    return store.values.count(name) != 0;
}

// One number from the start of the text (leading blanks skipped, trailing text ignored).
template <typename Number>
Number readGlobal(const std::string& name, Number fallback) {
    if (!hasGlobal(name))
        return fallback;
    // "12abc" read as an integer gives 12; "abc" or a number too large for the type gives the
    // fallback.
    std::istringstream in(getGlobal(name));
    Number value{};
    if (!(in >> value))
        return fallback;
    return value;
}

} // namespace

GlobalsStore& p_globals() {
    // Never destroyed: threads and static destructors may still reach it at exit.
    static GlobalsStore* store = new GlobalsStore;
    return *store;
}

bool initGlobals() {
    GlobalsStore& store = p_globals();
    std::lock_guard guard(store.lock);
    store.values.clear();
    signalChange(store);
    return true;
}

std::string getGlobal(const std::string& name) {
    GlobalsStore& store = p_globals();
    std::lock_guard guard(store.lock);
    auto it = store.values.find(name);
    if (it == store.values.end())
        throw std::runtime_error("No such global");
    return it->second;
}

bool removeGlobal(const std::string& name) {
    GlobalsStore& store = p_globals();
    std::lock_guard guard(store.lock);
    // Removing an absent name changes nothing, so no waiter is woken.
    if (store.values.erase(name) == 0)
        return false;
    signalChange(store);
    return true;
}

bool isGlobal_(const std::string& name) { return hasGlobal(name); }

double getGlobalDouble(const std::string& name) { return readGlobal<double>(name, 1.0); }

// The lowest 64-bit value stands for a missing or unreadable number, so a stored value equal to it
// looks the same.
int64_t getGlobalInt(const std::string& name) {
    return readGlobal<int64_t>(name, std::numeric_limits<int64_t>::min());
}

void setGlobal(const std::string& name, int64_t value) {
    std::ostringstream out;
    out << value;
    setGlobal(name, out.str());
}

void setGlobal(const std::string& name, const std::string& value) {
    GlobalsStore& store = p_globals();
    std::lock_guard guard(store.lock);
    store.values[name] = value;
    signalChange(store);
}

std::map<std::string, std::string> getGlobals() {
    GlobalsStore& store = p_globals();
    std::lock_guard guard(store.lock);
    return store.values;
}

void waitGlobalChange() {
    GlobalsStore& store = p_globals();
    std::unique_lock lock(store.lock);
    // Waiting releases the lock so that setters can get in. A change made before the call does not
    // end the wait, and waking up does not tell which name changed.
    store.changed.wait(lock);
}

} // namespace tessarine
