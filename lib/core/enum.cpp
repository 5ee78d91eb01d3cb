/*
 * Translates between values and names by scanning a table up to its row with an empty name. That
 * row is required, as nothing else ends the scan; the first match wins.
 */
#include "glimvane/core/enum.h"

#include "glimvane/util/log.h"

namespace tessarine {

// On false, out keeps its former value.
bool Enum::mapToString(const Enum* table, int value, std::string& out) {
    for (const Enum* row = table; !row->name.empty(); ++row) {
        if (row->value == value) {
            out = row->name;
            return true;
        }
    }
    return false;
}

// The result points into the table's row and lives as long as the table does, or is the caller's
// fallback.
const char* Enum::mapToCString(const Enum* table, int value, const char* fallback) {
    for (const Enum* row = table; !row->name.empty(); ++row) {
        if (row->value == value)
            return row->name.c_str();
    }
    return fallback;
}

// Names must match exactly, case included.
bool Enum::mapFromString(const Enum* table, const std::string& name, int& out) {
    // The empty name is the terminator's, so it matches nothing.
    for (const Enum* row = table; !row->name.empty(); ++row) {
        if (row->name == name) {
            out = row->value;
            return true;
        }
    }
    return false;
}

namespace detail {

void warnMissingEnumMapping(const char* defaultName) {
    TLOG_WARNING("Missing enum mapping. Defaulting to '{}'", defaultName);
}

void warnUnknownEnumName(std::string_view message, std::string_view text) {
    TLOG_WARNING("{}: {}", message, text);
}

} // namespace detail

} // namespace tessarine
