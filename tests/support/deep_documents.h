#pragma once
// Documents nested by patches far deeper than the parser reads, and a thread with a small stack
// to walk them on, where a walk by recursion overflows at once.
#include "support/small_stack.h"
#include "glimvane/core/json.h"
#include "glimvane/core/patch.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace tessarine::testing {

// Runs body on a thread whose stack is 1 MiB, an eighth of the usual size.
inline void onSmallStack(const std::function<void()>& body) { onSmallStack(body, 1024 * 1024); }

// {"d":{"d":...{"d":"leaf"}}} with levels objects around the leaf, grown by patches of short
// paths only: an add beside the document and two moves per level.
inline Json grownByPatches(int levels) {
    Json document(JsonObject{{"d", Json("leaf")}});
    Patch level;
    EXPECT_TRUE(level.parseString(R"([{"op":"add","path":"/t","value":{}},)"
                                  R"({"op":"move","from":"/d","path":"/t/d"},)"
                                  R"({"op":"move","from":"/t","path":"/d"}])"));
    for (int at = 1; at < levels; ++at)
        EXPECT_TRUE(level.apply(document));
    return document;
}

} // namespace tessarine::testing
