#pragma once
// An EDID of the test data, as the hex text the server's output properties carry.
#include "glimvane/edid/edid.h"

#include <fstream>
#include <iterator>
#include <string>

namespace tessarine::test {

inline std::string edidText(const std::string& file) {
    std::ifstream in(std::string(GLIM_TESTDATA_DIR) + "/edid/" + file, std::ios::binary);
    return edidBytesToHex(
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

} // namespace tessarine::test
