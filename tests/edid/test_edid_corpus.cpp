// Decodes every EDID of the test data that has neither CTA-861 nor DisplayID extensions and
// compares the result with what the edid-decode tool reported for the same file (recorded in
// data/edid_expectations.json by gen_edid_expectations.py).
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "glimvane/edid/edid.h"

namespace tessarine {
namespace {

namespace fs = std::filesystem;

// Where this decoder and edid-decode differ on purpose. Each entry names a file and the
// aspect in which they differ.
struct ExpectedDifference {
    const char* file;
    // "failure", "name", "serial", "timing <edid-decode's name>" (a timing edid-decode lists
    // that is missing here) or "modeline <name>" (a modeline here that edid-decode does not list)
    const char* aspect;
    const char* reason;
};

const ExpectedDifference expectedDifferences[] = {
    // edid-decode also fails a Display Product Name descriptor with an empty text; this decoder
    // has no such check, and both take the last (empty) name.
    {"Analog_Goldstar_GSM443C_7C88E04C19FC.bin", "failure", "empty product name text"},
    {"Analog_Goldstar_GSM4B6F_B8607239711C.bin", "failure", "empty product name text"},
};

bool isExpected(const std::string& file, const std::string& aspect) {
    return std::any_of(std::begin(expectedDifferences), std::end(expectedDifferences),
                       [&](const ExpectedDifference& d) {
                           return file == d.file && aspect == d.aspect;
                       });
}

std::vector<unsigned char> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(EdidCorpus, MatchesEdidDecode) {
    std::ifstream in(std::string(GLIM_TEST_SOURCE_DIR) + "/data/edid_expectations.json");
    ASSERT_TRUE(in.good());
    const nlohmann::json expectations = nlohmann::json::parse(in);
    ASSERT_GE(expectations.size(), 100u);
    const fs::path folder = fs::path(GLIM_TESTDATA_DIR) / "edid";

    std::set<std::pair<std::string, std::string>> seenDifferences;
    for (const auto& [file, expected] : expectations.items()) {
        SCOPED_TRACE(file);
        EDID edid;
        const bool decoded = edid.parse(readFile(folder / file));
        const bool failed = !decoded || edid.failureCount() > 0;
        auto check = [&](bool same, const std::string& aspect, const std::string& detail) {
            if (isExpected(file, aspect)) {
                seenDifferences.insert({file, aspect});
                EXPECT_FALSE(same) << aspect << " is listed as different but matches";
            } else {
                EXPECT_TRUE(same) << aspect << ": " << detail;
            }
        };
        check(failed == expected["fail"].get<bool>(), "failure",
              fmt::format("decoder failed={} edid-decode failed={}", failed,
                          expected["fail"].get<bool>()));
        check(edid.getProductName() == expected["name"].get<std::string>(), "name",
              "'" + edid.getProductName() + "' vs '" + expected["name"].get<std::string>() + "'");
        check(edid.getSerialNo() == expected["serial"].get<std::string>(), "serial",
              "'" + edid.getSerialNo() + "' vs '" + expected["serial"].get<std::string>() + "'");

        const EdidModelines modes = edid.getModelines();
        std::vector<DisplayModeline> all = modes.first;
        all.insert(all.end(), modes.second.begin(), modes.second.end());
        auto same = [](const nlohmann::json& t, const DisplayModeline& m) {
            const uint32_t flags = (t[6].get<bool>() ? ModePHSync : ModeNHSync) |
                                   (t[7].is_null() ? 0u : t[7].get<bool>() ? ModePVSync : ModeNVSync) |
                                   (t[8].get<bool>() ? ModeInterlace : 0u);
            return m.hdisplay == t[1].get<uint32_t>() && m.vdisplay == t[2].get<uint32_t>() &&
                   m.htotal == t[3].get<uint32_t>() && m.vtotal == t[4].get<uint32_t>() &&
                   m.clock == t[5].get<uint64_t>() * 1000 && (m.flags & 0x1f) == flags;
        };
        for (const auto& t : expected["timings"]) {
            const bool found = std::any_of(all.begin(), all.end(),
                                           [&](const DisplayModeline& m) { return same(t, m); });
            check(found, "timing " + t[0].get<std::string>(), t.dump());
        }
        // And nothing beyond what edid-decode lists.
        for (const auto& m : all) {
            const auto& timings = expected["timings"];
            const bool listed = std::any_of(timings.begin(), timings.end(),
                                            [&](const nlohmann::json& t) { return same(t, m); });
            check(listed, "modeline " + m.name, m.toString());
        }
    }
    for (const auto& d : expectedDifferences) {
        EXPECT_TRUE(seenDifferences.count({d.file, d.aspect}))
            << d.file << " " << d.aspect << " is listed but was not compared";
    }
}

} // namespace
} // namespace tessarine
