#pragma once
// Builds a JSON object from members given in key order: each lands at the end of a block made
// once, without a search or a move of the members before it. The records' JSON forms are
// built this way because a library prints tens of thousands of them.
#include "glimvane/core/json.h"

#include <cstddef>
#include <utility>

namespace tessarine {

class OrderedObject {
public:
    explicit OrderedObject(std::size_t count) { members_.reserve(count); }

    // Keys must come in ascending order; one out of order still lands in its place.
    OrderedObject& add(const char* key, Json value) {
        members_.insert(members_.end(), JsonMember(key, std::move(value)));
        return *this;
    }
    Json done() { return Json(std::move(members_)); }

private:
    JsonObject members_;
};

} // namespace tessarine
