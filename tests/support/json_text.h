#pragma once
// JSON documents and patches written as literal text in tests.
#include "glimvane/core/json.h"
#include "glimvane/core/patch.h"

#include <gtest/gtest.h>

#include <string>

namespace tessarine::test {

inline Json parsed(const std::string& text) {
    Json json;
    EXPECT_TRUE(Json::parseString(text, json)) << text;
    return json;
}

inline Patch patchOf(const std::string& text) {
    Patch patch;
    EXPECT_TRUE(patch.parseJson(parsed(text))) << text;
    return patch;
}

} // namespace tessarine::test
