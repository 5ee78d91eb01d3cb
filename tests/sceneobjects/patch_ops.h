#pragma once
// Patch operations as the server's JSON patch lines write them, for tests that change the
// server's scene.
#include <string>

namespace tessarine::test {

inline std::string replace(const std::string& path, const std::string& jsonValue) {
    return R"({"op":"replace","path":")" + path + R"(","value":)" + jsonValue + "}";
}
inline std::string add(const std::string& path) {
    return R"({"op":"add","path":")" + path + R"(","value":{}})";
}
inline std::string remove(const std::string& path) {
    return R"({"op":"remove","path":")" + path + R"("})";
}

} // namespace tessarine::test
