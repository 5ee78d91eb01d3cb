// Inputs that once made the decoder misbehave under the fuzz target (fuzz/fuzz_edid.cpp):
// each is fed the way the fuzz target feeds it and must decode to the end. Built with the
// sanitizers (fuzz/build.sh), the fuzz target itself replays them too.
#include <filesystem>
#include <fstream>
#include <vector>

#include <gtest/gtest.h>

#include "../../fuzz/fuzz_edid_input.h"
#include "glimvane/edid/edid.h"

namespace tessarine {
namespace {

namespace fs = std::filesystem;

TEST(EdidFuzzRegressions, EveryRecordedInputDecodes) {
    const fs::path folder = fs::path(GLIM_TEST_SOURCE_DIR) / "data" / "fuzz";
    size_t count = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<unsigned char> input{std::istreambuf_iterator<char>(in), {}};
        EDID edid;
        // All of them are whole blocks with valid checksums: the decoder runs to the end.
        EXPECT_TRUE(edid_fuzz::parseAsFuzzed(edid, input.data(), input.size()));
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
