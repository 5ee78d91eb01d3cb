#pragma once
// Puts a file of the test's own text where a service will read it.
#include <fstream>
#include <string>

namespace tessarine::test {

inline void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace tessarine::test
