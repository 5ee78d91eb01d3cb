#pragma once
// Reads the members of a JSON object in ascending key order with one forward pass over its
// key-sorted members, so a record is read in time linear in the size of its object.
#include "glimvane/core/json.h"

#include <string_view>

namespace tessarine {

class JsonKeyCursor {
public:
    explicit JsonKeyCursor(const Json& object)
        : m_at(object.asObject().begin()), m_end(object.asObject().end()) {}

    // The member with that key, or null. Keys must be asked for in ascending order.
    const Json* find(std::string_view key) {
        // One comparison of texts per member passed or found.
        for (; m_at != m_end; ++m_at) {
            const int order = compareKeys(m_at->first, key);
            if (order == 0)
                return &m_at->second;
            if (order > 0)
                return nullptr;
        }
        return nullptr;
    }

private:
    // As std::string_view::compare. Keys mostly differ in their first character, which is
    // compared in place before the texts are.
    static int compareKeys(std::string_view a, std::string_view b) {
        if (!a.empty() && !b.empty() && a.front() != b.front())
            return static_cast<unsigned char>(a.front()) < static_cast<unsigned char>(b.front()) ? -1 : 1;
        return a.compare(b);
    }

    JsonObject::const_iterator m_at;
    JsonObject::const_iterator m_end;
};

} // namespace tessarine
