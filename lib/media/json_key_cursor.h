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
            const int order = std::string_view(m_at->first).compare(key);
            if (order == 0)
                return &m_at->second;
            if (order > 0)
                return nullptr;
        }
        return nullptr;
    }

private:
    JsonObject::const_iterator m_at;
    JsonObject::const_iterator m_end;
};

} // namespace tessarine
