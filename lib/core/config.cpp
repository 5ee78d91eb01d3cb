/*
 * Holds the root and fragment paths, with the root open to override from the environment when the
 * object is built.
 */
#include "glimvane/core/config.h"

#include "glimvane/core/typeinfo.h"

#include <cstdlib>
#include <mutex>

namespace tessarine {

namespace {
// A variable that is set but empty counts as unset, so it cannot blank out a path.
const char* nonEmptyEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}
} // namespace

Config::Config() : rootPath("/opt/moravelle"), fragmentPath("/moravelle/server/frag") {
    // Checked in this order, so TOLVSERVERHOME wins when both are set.
    if (const char* path = nonEmptyEnvironment("GLIMVANE_PATH"))
        rootPath = path;
    if (const char* home = nonEmptyEnvironment("TOLVSERVERHOME"))
        rootPath = home;
}

Config::~Config() = default;

Config* Config::get() {
    // Held until the process ends.
    static Ref<Config> instance(new Config);
    return instance.get();
}

TypeInfo* Config::registerType() {
    return TypeInfo::add("Config", typeid(Config), TypeInfo::get(typeid(Object)));
}

} // namespace tessarine
