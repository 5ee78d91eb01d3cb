// Decodes every EDID of the test data that has no CTA-861 extension and compares the result
// with what the edid-decode tool reported for the same file (recorded by
// gen_edid_expectations.py: data/edid_expectations.json for the EDIDs without DisplayID,
// data/edid_displayid_expectations.json for those with DisplayID).
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "edid_test_support.h"
#include "glimvane/edid/edid.h"

namespace tessarine {
namespace {

namespace fs = std::filesystem;

// Where this decoder and edid-decode differ on purpose. Each entry names a file and the
// aspect in which they differ.
struct ExpectedDifference {
    const char* file; // "*" for every file
    // "failure", "name", "serial", "timing <edid-decode's name>" (a timing edid-decode lists
    // that is missing here), "modeline <name>" (a modeline here that edid-decode does not list)
    // or "preferred <edid-decode's name>" (a timing edid-decode calls preferred that is not
    // flagged preferred here); where edid-decode's failure texts are recorded, "failure text
    // <text>" (a failure edid-decode reports that is not reported here) and "failure extra
    // <text>" (one reported here only)
    const char* aspect;
    const char* reason;
};

const ExpectedDifference expectedDifferences[] = {
    // edid-decode also fails a Display Product Name descriptor with an empty text; this decoder
    // has no such check, and both take the last (empty) name.
    {"Analog_Goldstar_GSM443C_7C88E04C19FC.bin", "failure", "empty product name text"},
    {"Analog_Goldstar_GSM4B6F_B8607239711C.bin", "failure", "empty product name text"},

    // Texts of this decoder that differ from edid-decode's for the same finding.
    {"*", "failure text Endian-ness (le) of OUI is different than expected (be).",
     "edid-decode names both byte orders in the text"},
    {"*", "failure extra Endian-ness of OUI is different than expected.",
     "the same finding in this decoder's words"},
    {"*", "failure text Missing DisplayID Type I Detailed Timing Data Block.",
     "edid-decode names the timing type in the text"},
    {"*", "failure extra Missing DisplayID Detailed Timing Data Block.",
     "the same finding in this decoder's words"},
    {"*", "failure text Unknown Type 0x11.", "edid-decode gives the descriptor tag in hexadecimal"},
    {"*", "failure extra Unknown type 17", "the same finding in this decoder's words"},
    // edid-decode also checks alphanumeric data strings for non-printable characters; this
    // decoder has no such check.
    {"*", "failure text Non-printable character.", "no check of the string's characters"},
    // CTA-861 data blocks inside DisplayID are decoded by the CTA-861 data block decoder, which
    // this build does not yet hold.
    {"Digital_Apple_APPA032_45C3DF642239.bin",
     "failure text Audio information is present, but bit 6 of Byte 3 of the CTA-861 Extension "
     "header indicates no Basic Audio support.",
     "CTA-861 data blocks inside DisplayID are not decoded yet"},
    {"Digital_Apple_APPA032_91D60FA167E3.bin",
     "failure text Audio information is present, but bit 6 of Byte 3 of the CTA-861 Extension "
     "header indicates no Basic Audio support.",
     "CTA-861 data blocks inside DisplayID are not decoded yet"},
};

bool isExpected(const std::string& file, const std::string& aspect) {
    return std::any_of(std::begin(expectedDifferences), std::end(expectedDifferences),
                       [&](const ExpectedDifference& d) {
                           return (file == d.file || std::string(d.file) == "*") &&
                                  aspect == d.aspect;
                       });
}

std::vector<unsigned char> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct CorpusCase {
    const char* expectations;
    size_t minimumFiles;
};

const CorpusCase corpusCases[] = {
    {"edid_expectations.json", 100},
    {"edid_displayid_expectations.json", 10},
};

void PrintTo(const CorpusCase& c, std::ostream* os) {
    *os << c.expectations;
}

class EdidCorpus : public testing::TestWithParam<CorpusCase> {};

// Differences seen over all expectation files, to find entries of the table that went stale.
std::set<std::pair<std::string, std::string>> seenDifferences;
size_t comparedSets = 0;

// The failure texts reported here against edid-decode's, as multisets.
template <typename Check>
void compareFailures(const edid_test::LogCapture& log, const nlohmann::json& theirs,
                     Check& check) {
    std::multiset<std::string> ours, expected;
    for (const auto& entry : log.entries) {
        if (entry.level != LogLevel::ERROR || entry.function != "fail")
            continue;
        // edid-decode prints one line per failure: compare the first.
        ours.insert(entry.message.substr(0, entry.message.find('\n')));
    }
    for (const auto& text : theirs)
        expected.insert(text.get<std::string>());
    for (const auto& text : std::set<std::string>(expected.begin(), expected.end()))
        check(ours.count(text) >= expected.count(text), "failure text " + text,
              fmt::format("{} times here, {} by edid-decode", ours.count(text),
                          expected.count(text)));
    for (const auto& text : std::set<std::string>(ours.begin(), ours.end()))
        check(expected.count(text) >= ours.count(text), "failure extra " + text,
              fmt::format("{} times here, {} by edid-decode", ours.count(text),
                          expected.count(text)));
}

TEST_P(EdidCorpus, MatchesEdidDecode) {
    std::ifstream in(std::string(GLIM_TEST_SOURCE_DIR) + "/data/" + GetParam().expectations);
    ASSERT_TRUE(in.good());
    const nlohmann::json expectations = nlohmann::json::parse(in);
    ASSERT_GE(expectations.size(), GetParam().minimumFiles);
    const fs::path folder = fs::path(GLIM_TESTDATA_DIR) / "edid";

    for (const auto& [file, expected] : expectations.items()) {
        SCOPED_TRACE(file);
        EDID edid;
        edid_test::LogCapture log;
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
            const auto mode = std::find_if(all.begin(), all.end(),
                                           [&](const DisplayModeline& m) { return same(t, m); });
            check(mode != all.end(), "timing " + t[0].get<std::string>(), t.dump());
            if (t.size() > 9 && t[9].get<bool>() && mode != all.end())
                check(mode->flags & ModePreferred, "preferred " + t[0].get<std::string>(),
                      t.dump());
        }
        if (expected.contains("failures"))
            compareFailures(log, expected["failures"], check);
        // And nothing beyond what edid-decode lists.
        for (const auto& m : all) {
            const auto& timings = expected["timings"];
            const bool listed = std::any_of(timings.begin(), timings.end(),
                                            [&](const nlohmann::json& t) { return same(t, m); });
            check(listed, "modeline " + m.name, m.toString());
        }
    }
    // Once every expectation file has been compared, every listed difference must have shown.
    if (++comparedSets == std::size(corpusCases)) {
        for (const auto& d : expectedDifferences) {
            const bool seen = std::any_of(
            seenDifferences.begin(), seenDifferences.end(), [&](const auto& difference) {
                return (difference.first == d.file || std::string(d.file) == "*") &&
                       difference.second == d.aspect;
            });
        EXPECT_TRUE(seen)
                << d.file << " " << d.aspect << " is listed but was not compared";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Expectations, EdidCorpus, testing::ValuesIn(corpusCases));

} // namespace
} // namespace tessarine
