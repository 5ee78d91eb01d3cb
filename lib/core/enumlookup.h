#pragma once
// Name tables behind the toStr/fromStr pairs of the SDK's enumerations: rows of value and
// name in value order, the first row being the default.
#include "glimvane/util/log.h"

#include <cstddef>
#include <string_view>

namespace tessarine::detail {

template <typename E>
struct EnumRow {
    E value;
    const char* name;
};

template <typename E, size_t N>
const char* enumToStr(const EnumRow<E> (&table)[N], E value) {
    for (const EnumRow<E>& row : table) {
        if (row.value == value)
            return row.name;
    }
    TLOG_WARNING("Missing enum mapping. Defaulting to '{}'", table[0].name);
    return table[0].name;
}

template <typename E, size_t N>
bool enumFromStr(const EnumRow<E> (&table)[N], std::string_view text, E& out) {
    for (const EnumRow<E>& row : table) {
        if (text == row.name) {
            out = row.value;
            return true;
        }
    }
    return false;
}

template <typename E, size_t N>
E enumFromStr(const EnumRow<E> (&table)[N], std::string_view text, E fallback,
              std::string_view message) {
    E value = fallback;
    if (enumFromStr(table, text, value))
        return value;
    if (!message.empty())
        TLOG_WARNING("{}: {}", message, text);
    return fallback;
}

} // namespace tessarine::detail
