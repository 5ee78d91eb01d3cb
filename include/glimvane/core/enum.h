#pragma once
// Enumerations cross the object model as their names. Two kinds of name tables:
// - `Enum`: the run-time table of a property ({name, value} rows ended by an empty name),
//   through which enumeration accessors show and accept a property's integer values;
// - `EnumNames<E>`: the compile-time table of one SDK enumeration, specialised next to the
//   declaration of E, from which its `toStr` and `fromStr` are generated.
#include "glimvane/core/enumtraits.h"
#include "glimvane/util/export.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tessarine {

// One row of a property's enumeration table; a row with an empty name ends the table.
struct GLIM_EXPORT Enum {
    std::string name;
    int32_t value = 0;

    // The name of the first row holding value; false, out unchanged, when none does.
    static bool mapToString(const Enum* table, int value, std::string& out);
    // The name of the first row holding value, or fallback itself.
    static const char* mapToCString(const Enum* table, int value, const char* fallback);
    // The value of the first row named exactly name; false, out unchanged, when none is.
    static bool mapFromString(const Enum* table, const std::string& name, int& out);
};

// One row of an enumeration's name table.
template <typename E>
struct EnumName {
    constexpr EnumName(E entry, std::string_view text)
        : value(entry), name(text.data()), length(static_cast<uint32_t>(text.size())) {}
    E value;
    const char* name;
    uint32_t length;
};

// Specialised for every SDK enumeration E, in declaration order, the default first:
//   template <> struct EnumNames<E> {
//       static constexpr EnumName<E> table[] = {{E::a, "a"}, {E::b, "b"}};
//   };
template <typename E>
struct EnumNames;

template <typename E>
concept NamedEnum = std::is_enum_v<E> && requires { EnumNames<E>::table; };

namespace detail {
GLIM_EXPORT void warnMissingEnumMapping(const char* defaultName);
GLIM_EXPORT void warnUnknownEnumName(std::string_view message, std::string_view text);
} // namespace detail

// The value's name; a value without one logs "Missing enum mapping. Defaulting to '{}'" and
// gives the first row's name.
template <NamedEnum E>
const char* toStr(E value) {
    for (const EnumName<E>& row : EnumNames<E>::table) {
        if (row.value == value)
            return row.name;
    }
    const char* defaultName = EnumNames<E>::table[0].name;
    detail::warnMissingEnumMapping(defaultName);
    return defaultName;
}

// Exact, case-sensitive name lookup, silent: false, and out unchanged, for an unknown name.
template <NamedEnum E>
bool fromStr(std::string_view text, E& out) {
    for (const EnumName<E>& row : EnumNames<E>::table) {
        if (text == std::string_view(row.name, row.length)) {
            out = row.value;
            return true;
        }
    }
    return false;
}

// The same lookup; an unknown name gives fallback and, when message is not empty, the
// warning "<message>: <text>".
template <NamedEnum E>
E fromStr(std::string_view text, E fallback, std::string_view message) {
    E value = fallback;
    if (fromStr(text, value))
        return value;
    if (!message.empty())
        detail::warnUnknownEnumName(message, text);
    return fallback;
}

// A property's enumeration table made from an enumeration's names, terminator included.
template <NamedEnum E>
std::vector<Enum> enumTable() {
    std::vector<Enum> rows;
    for (const EnumName<E>& row : EnumNames<E>::table)
        rows.push_back({std::string(row.name, row.length), static_cast<int32_t>(row.value)});
    rows.push_back({});
    return rows;
}

} // namespace tessarine
