// Inputs that once made the decoder misbehave under the fuzz target (fuzz/fuzz_edid.cpp):
// each is fed the way the fuzz target feeds it and must decode to the end. Built with the
// sanitizers (fuzz/build.sh), the fuzz target itself replays them too.
#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "glimvane/edid/edid.h"

namespace tessarine {
namespace {

namespace fs = std::filesystem;

// The fuzz target's input forms: the first byte picks raw bytes, bytes with valid block
// checksums, or hexadecimal text.
bool parseAsFuzzed(EDID& edid, const std::vector<unsigned char>& input) {
    if (input.empty())
        return false;
    const unsigned mode = input[0] % 3;
    if (mode == 2)
        return edid.parse(std::string_view(reinterpret_cast<const char*>(input.data()) + 1,
                                           input.size() - 1));
    std::vector<unsigned char> bytes(input.begin() + 1, input.end());
    if (mode == 1) {
        bytes.resize(bytes.size() / 128 * 128);
        for (size_t block = 0; block < bytes.size(); block += 128) {
            unsigned char sum = 0;
            for (size_t i = 0; i < 127; i++)
                sum += bytes[block + i];
            bytes[block + 127] = static_cast<unsigned char>(0x100 - sum);
        }
    }
    return edid.parse(bytes);
}

TEST(EdidFuzzRegressions, EveryRecordedInputDecodes) {
    const fs::path folder = fs::path(GLIM_TEST_SOURCE_DIR) / "data" / "fuzz";
    size_t count = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<unsigned char> input{std::istreambuf_iterator<char>(in), {}};
        EDID edid;
        // All of them are whole blocks with valid checksums: the decoder runs to the end.
        EXPECT_TRUE(parseAsFuzzed(edid, input));
        const auto modes = edid.getModelines();
        for (const auto* list : {&modes.first, &modes.second})
            for (const auto& m : *list)
                EXPECT_LE(m.clock, uint64_t(0xffffffffu) * 1000);
        count++;
    }
    EXPECT_GE(count, 2u);
}

} // namespace
} // namespace tessarine
