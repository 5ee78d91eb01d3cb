// Decodes every EDID of the test data and compares the result with what the edid-decode tool
// reported for the same file (recorded in data/edid_expectations.json by
// gen_edid_expectations.py): verdict, product name and serial number, every timing, the
// preferred and native marks, and the failures and warnings.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "glimvane/edid/edid.h"
#include "support/log_capture.h"

namespace tessarine {
namespace {

namespace fs = std::filesystem;

// Where this decoder and edid-decode differ on purpose. Each entry names a file and the
// aspect in which they differ:
// - "failure", "name", "serial";
// - "timing <edid-decode's name>": a timing edid-decode lists that is missing here;
// - "modeline <name>": a modeline here that edid-decode does not list;
// - "preferred <edid-decode's name>": a timing edid-decode calls preferred, not flagged here;
// - "not preferred <name>", "not native <name>": a modeline flagged here that edid-decode
//   does not call preferred or whose size it does not call native;
// - "message <text>": a failure or warning here that edid-decode does not report;
// - "edid-decode message <text>": a failure or warning of a CTA-861 or DisplayID block that is
//   missing here.
struct ExpectedDifference {
    const char* file;
    const char* aspect;
    const char* reason;
};

const ExpectedDifference expectedDifferences[] = {
    // edid-decode also fails a Display Product Name descriptor with an empty text; this decoder
    // has no such check, and both take the last (empty) name.
    {"Analog_Goldstar_GSM443C_7C88E04C19FC.bin", "failure", "empty product name text"},
    {"Analog_Goldstar_GSM4B6F_B8607239711C.bin", "failure", "empty product name text"},
    // The Colorimetry Data Block gets only the dispatcher's checks here; edid-decode also
    // fails its reserved metadata bits.
    {"Digital_AOC_AOC2703_9E838CACF28F.bin", "edid-decode message Colorimetry Data Block: Reserved bits MD0-MD3 must be 0",
     "colorimetry block not checked"},
    {"Digital_AOC_AOC3402_3DD6F550EA8A.bin", "edid-decode message Colorimetry Data Block: Reserved bits MD0-MD3 must be 0",
     "colorimetry block not checked"},
    {"Digital_AOC_AOC4930_1B2825A4B936.bin", "edid-decode message Colorimetry Data Block: Reserved bits MD0-MD3 must be 0",
     "colorimetry block not checked"},
    {"Digital_ASUS_AUS25A9_261174CEB545.bin", "edid-decode message Colorimetry Data Block: Reserved bits MD0-MD3 must be 0",
     "colorimetry block not checked"},
    {"Digital_ASUS_AUS3435_9548D2C4C109.bin", "edid-decode message Colorimetry Data Block: Reserved bits MD0-MD3 must be 0",
     "colorimetry block not checked"},
    {"Digital_Acer_ACR06B1_56ADADE0ED98.bin", "edid-decode message Colorimetry Data Block: Reserved bits MD0-MD3 must be 0",
     "colorimetry block not checked"},
    {"Digital_Acer_ACR071C_C982AB6C3832.bin", "edid-decode message Colorimetry Data Block: Reserved bits MD0-MD3 must be 0",
     "colorimetry block not checked"},
    {"Digital_Acer_ACR0833_14857BB6413D.bin", "edid-decode message Colorimetry Data Block: Reserved bits MD0-MD3 must be 0",
     "colorimetry block not checked"},
    {"Digital_Acer_ACR0B00_E1FED4C98546.bin", "edid-decode message Colorimetry Data Block: Reserved bits MD0-MD3 must be 0",
     "colorimetry block not checked"},
    {"Digital_DENON_DON0064_89CF7CB0BEDE.bin", "edid-decode message Colorimetry Data Block: Reserved bits MD0-MD3 must be 0",
     "colorimetry block not checked"},
    {"Digital_G-Story_GSV0156_9ED33A1A3D1C.bin", "edid-decode message Colorimetry Data Block: Reserved bits MD0-MD3 must be 0",
     "colorimetry block not checked"},
    {"Digital_GIGABYTE_GBT270D_62D8DC22A3FB.bin", "edid-decode message Colorimetry Data Block: Reserved bits MD0-MD3 must be 0",
     "colorimetry block not checked"},
    {"Digital_GIGABYTE_GBT270D_94CBC519DC7B.bin", "edid-decode message Colorimetry Data Block: Reserved bits MD0-MD3 must be 0",
     "colorimetry block not checked"},
    {"Digital_GIGABYTE_GBT270D_E542A0B1667A.bin", "edid-decode message Colorimetry Data Block: Reserved bits MD0-MD3 must be 0",
     "colorimetry block not checked"},
    {"Digital_GIGABYTE_GBT2800_B5472617F97F.bin", "edid-decode message Colorimetry Data Block: Reserved bits MD0-MD3 must be 0",
     "colorimetry block not checked"},
    {"Digital_GIGABYTE_GBT3402_5D31DC5AA7A5.bin", "edid-decode message Colorimetry Data Block: Reserved bits MD0-MD3 must be 0",
     "colorimetry block not checked"},
    {"Digital_HKC_HKC3483_907DFDD197C7.bin", "edid-decode message Colorimetry Data Block: Reserved bits MD0-MD3 must be 0",
     "colorimetry block not checked"},
    {"Digital_HP_HPN3644_28E44D6D28D1.bin", "edid-decode message Colorimetry Data Block: Reserved bits MD0-MD3 must be 0",
     "colorimetry block not checked"},
    {"Digital_MSI_MSI3CB6_122E6455EB6F.bin", "edid-decode message Colorimetry Data Block: Reserved bits MD0-MD3 must be 0",
     "colorimetry block not checked"},
    {"Digital_Others_RTK2A3B_942BD820C73C.bin", "edid-decode message Colorimetry Data Block: Reserved bits MD0-MD3 must be 0",
     "colorimetry block not checked"},
    {"Digital_Samsung_SAM0D43_DF577BFC099E.bin", "edid-decode message Colorimetry Data Block: Reserved bits MD0-MD3 must be 0",
     "colorimetry block not checked"},
    {"Digital_Vizio_VIZ1033_2FA20E1D84CD.bin", "edid-decode message Colorimetry Data Block: Reserved bits MD0-MD3 must be 0",
     "colorimetry block not checked"},
    {"Digital_Yeyian_YEY2700_6E9E8974CA1E.bin", "edid-decode message Colorimetry Data Block: Reserved bits MD0-MD3 must be 0",
     "colorimetry block not checked"},
    {"Digital_ASUS_AUS25A9_261174CEB545.bin", "failure",
     "its only failure is the colorimetry block's reserved bits"},
    // A serial number descriptor of zero bytes in a CTA-861 block: edid-decode fails its
    // non-printable characters; the descriptor decoder here has no character check.
    {"Digital_Goldstar_GSM59F1_18F9BDEE8DE1.bin",
     "edid-decode message Display Product Serial Number: Non-printable character",
     "no character check"},
    {"Digital_Goldstar_GSM59F1_19C2280052E1.bin",
     "edid-decode message Display Product Serial Number: Non-printable character",
     "no character check"},
};

// Messages that say the same as edid-decode's in other words: the start of this decoder's text
// and a piece of edid-decode's.
struct SameMessage {
    const char* ours;
    const char* theirs;
};

const SameMessage sameMessages[] = {
    {"EDID specified wrong number of extension blocks", "extension block(s), but found"},
    {"The DTD max image size is defined but the display size is not specified anywhere",
     "but the display size is not specified anywhere"},
    {"Unknown type ", "Unknown Type "},
    {"Invalid offset", "Offset is "},
    {"Max index too large (#SVDs).", "Max index "},
    {"Got wrong number of DisplayID Extension Blocks", "DisplayID Extension Block, but got"},
    {"Use of DisplayID tag for wrong DisplayID version", "Use of DisplayID v"},
    {"invalid DisplayID data block length", "DisplayID payload length is"},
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

std::string trimmed(std::string text) {
    while (!text.empty() && (std::isspace((unsigned char)text.back()) || text.back() == '.'))
        text.pop_back();
    return text;
}

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) {
        while (!w.empty() && (w.back() == '.' || w.back() == ',' || w.back() == ':'))
            w.pop_back();
        out.push_back(w);
    }
    return out;
}

bool sameWord(const std::string& a, const std::string& b) {
    if (a == b)
        return true;
    // Numbers may be written in another base ("DMT 82" against "DMT 0x52").
    auto number = [](const std::string& w, long& v) {
        char* end = nullptr;
        v = std::strtol(w.c_str(), &end, 0);
        return !w.empty() && end && *end == 0;
    };
    long x, y;
    return number(a, x) && number(b, y) && x == y;
}

// edid-decode's texts add the place and the values: this decoder's text matches when its words
// appear in edid-decode's text in the same order.
bool sameMessage(const std::string& ours, const std::string& theirs) {
    for (const auto& s : sameMessages)
        if (ours.rfind(s.ours, 0) == 0 && theirs.find(s.theirs) != std::string::npos)
            return true;
    const auto o = words(ours), t = words(theirs);
    size_t j = 0;
    for (const auto& w : t)
        if (j < o.size() && sameWord(o[j], w))
            j++;
    return j == o.size();
}

struct Message {
    char kind;
    std::string text;
};

TEST(EdidCorpus, MatchesEdidDecode) {
    std::ifstream in(std::string(GLIM_TEST_SOURCE_DIR) + "/data/edid_expectations.json");
    ASSERT_TRUE(in.good());
    const nlohmann::json expectations = nlohmann::json::parse(in);
    const fs::path folder = fs::path(GLIM_TESTDATA_DIR) / "edid";
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        files += entry.is_regular_file();
    ASSERT_EQ(expectations.size(), files) << "regenerate with gen_edid_expectations.py";

    std::set<std::pair<std::string, std::string>> seenDifferences;
    size_t agreeing = 0;
    for (const auto& [file, expected] : expectations.items()) {
        SCOPED_TRACE(file);
        EDID edid;
        std::vector<Message> messages;
        bool decoded;
        {
            test::LogCapture capture(LogLevel::WARNING);
            decoded = edid.parse(readFile(folder / file));
            for (const auto& e : capture.entries()) {
                const std::string function = e.location.function;
                if (function == "fail" || function == "warn" || function == "warn_once")
                    messages.push_back({function == "fail" ? 'F' : 'W', e.message});
            }
        }
        const bool failed = !decoded || edid.failureCount() > 0;
        bool agrees = true;
        auto check = [&](bool same, const std::string& aspect, const std::string& detail) {
            if (isExpected(file, aspect)) {
                seenDifferences.insert({file, aspect});
                EXPECT_FALSE(same) << aspect << " is listed as different but matches";
                agrees = false;
            } else {
                EXPECT_TRUE(same) << aspect << ": " << detail;
                agrees &= same;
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
        auto listedIn = [&](const nlohmann::json& list, const DisplayModeline& m) {
            return std::any_of(list.begin(), list.end(),
                               [&](const nlohmann::json& t) { return same(t, m); });
        };

        for (const auto& t : expected["timings"]) {
            const bool found = std::any_of(all.begin(), all.end(),
                                           [&](const DisplayModeline& m) { return same(t, m); });
            check(found, "timing " + t[0].get<std::string>(), t.dump());
        }
        for (const auto& t : expected["preferred"]) {
            const bool found = std::any_of(all.begin(), all.end(), [&](const DisplayModeline& m) {
                return (m.flags & ModePreferred) && same(t, m);
            });
            check(found, "preferred " + t[0].get<std::string>(), t.dump());
        }
        const auto& native = expected["native"];
        for (const auto& m : all) {
            // And nothing beyond what edid-decode lists, marked as it marks it.
            check(listedIn(expected["timings"], m), "modeline " + m.name, m.toString());
            if (m.flags & ModePreferred)
                check(listedIn(expected["preferred"], m), "not preferred " + m.name,
                      m.toString());
            if (m.flags & ModeNative) {
                const std::string size = fmt::format("{}x{}{}", m.hdisplay, m.vdisplay,
                                                     (m.flags & ModeInterlace) ? "i" : "");
                check(std::find(native.begin(), native.end(), size) != native.end(),
                      "not native " + m.name, size);
            }
        }

        // Every message here has its counterpart there; every message of a CTA-861 or DisplayID
        // block there has its own counterpart here.
        for (const auto& msg : messages) {
            const bool reported = std::any_of(
                expected["messages"].begin(), expected["messages"].end(),
                [&](const nlohmann::json& e) {
                    return e[0].get<std::string>()[0] == msg.kind &&
                           sameMessage(msg.text, e[2].get<std::string>());
                });
            check(reported, "message " + trimmed(msg.text), std::string(1, msg.kind));
        }
        std::vector<bool> used(messages.size());
        for (const auto& e : expected["messages"]) {
            const std::string heading = e[1].get<std::string>();
            const std::string text = e[2].get<std::string>();
            const bool extension = heading.find("CTA-861") != std::string::npos ||
                                   heading.find("DisplayID") != std::string::npos ||
                                   text.rfind("CTA-861:", 0) == 0 ||
                                   text.rfind("DisplayID:", 0) == 0;
            if (!extension)
                continue;
            bool found = false;
            for (size_t i = 0; i < messages.size() && !found; i++) {
                if (!used[i] && messages[i].kind == e[0].get<std::string>()[0] &&
                    sameMessage(messages[i].text, text)) {
                    used[i] = true;
                    found = true;
                }
            }
            check(found, "edid-decode message " + trimmed(text), heading);
        }
        agreeing += agrees;
    }
    for (const auto& d : expectedDifferences) {
        EXPECT_TRUE(seenDifferences.count({d.file, d.aspect}))
            << d.file << " " << d.aspect << " is listed but was not compared";
    }
    std::cout << agreeing << " of " << expectations.size() << " EDIDs agree fully with edid-decode\n";
}

} // namespace
} // namespace tessarine
