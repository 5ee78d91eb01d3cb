/*
 * Searches a JSON value of any depth for an infinity or NaN, using a stack of pointers into the
 * value, which must therefore stay unchanged during the walk.
 */
#include "core/json_finite.h"

#include "core/json_walk_stack.h"
#include "glimvane/core/json.h"

#include <cmath>

namespace tessarine {

bool holdsNonFiniteNumber(const Json& value) {
    // Without recursion: a peer's value may be nested as deep as its parser allows.
    JsonWalkStack<const Json*> pending;
    pending.push_back(&value);
    while (!pending.empty()) {
        // The reference is to the value itself, not to the stack entry, so it stays valid after
        // the pop and the pushes below.
        const Json& next = *pending.back();
        pending.pop_back();
        switch (next.type()) {
        case JSON_NUMBER:
            // The first hit ends the walk; whatever is still pending cannot change the answer.
            if (!std::isfinite(next.asNumber()))
                return true;
            break;
        case JSON_ARRAY:
            for (const Json& element : next.asArray())
                pending.push_back(&element);
            break;
        case JSON_OBJECT:
            for (const auto& member : next.asObject())
                pending.push_back(&member.second);
            break;
        default: break;
        }
    }
    return false;
}

} // namespace tessarine
