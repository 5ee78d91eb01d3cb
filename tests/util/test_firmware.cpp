#include "glimvane/util/firmware.h"

#include "glimvane/core/json.h"
#include "glimvane/util/loadfile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>

namespace tessarine {
namespace {

Json version(int major, int minor, int patch, std::optional<std::string> tag) {
    JsonObject members{
        {"major", major}, {"minor", minor}, {"patch", patch}, {"isPublicRelease", true}};
    if (tag)
        members["tag"] = *tag;
    return Json(std::move(members));
}

struct ParseCase {
    std::string text;
    Json expected;
};

TEST(FirmwareVersion, ParseTable) {
    const ParseCase cases[] = {
        {"4.5.6\n", version(4, 5, 6, std::nullopt)},
        {"4.5.6", version(4, 5, 6, std::nullopt)},
        {"4.5.6 build 7", version(4, 5, 6, " build 7")},
        {"4.5.6-rc1", version(4, 5, 6, "-rc1")},
        {"4.5.6.7", version(4, 5, 6, ".7")},
        {"4.5.67x8", version(4, 5, 67, "x8")},
        {"007.08.009", version(7, 8, 9, std::nullopt)},
        {"2147483647.0.0", version(2147483647, 0, 0, std::nullopt)},
        {"4.5.6 \t\r\n\v\f", version(4, 5, 6, std::nullopt)},
        {"4.5.6 beta \n", version(4, 5, 6, " beta")},
        {std::string("4.5.6\0x", 7), version(4, 5, 6, std::string("\0x", 2))},
        {"v4.5.6", version(0, 0, 0, "v4.5.6")},
        {"", version(0, 0, 0, "")},
        {" \n", version(0, 0, 0, "")},
        {"  4.5.6", version(0, 0, 0, "  4.5.6")}, // leading white space stays
        {"4.5.6\nsecond line", version(0, 0, 0, "4.5.6\nsecond line")},
        {"4.5.6 a\rb", version(0, 0, 0, "4.5.6 a\rb")},
        {"4.5", version(0, 0, 0, "4.5")},
        {"4..6", version(0, 0, 0, "4..6")},
        {"-4.5.6", version(0, 0, 0, "-4.5.6")},
        {"\xd9\xa3.1.1", version(0, 0, 0, "\xd9\xa3.1.1")}, // an Arabic-Indic three is no digit
    };
    for (const ParseCase& c : cases) {
        const Json parsed = parseFirmwareVersion(c.text);
        EXPECT_EQ(parsed, c.expected) << "text '" << c.text << "' gave " << parsed.toString();
    }
}

// The documented failure: a number beyond 32 bits throws, and callers catch it.
TEST(FirmwareVersion, NumbersBeyondThirtyTwoBitsThrow) {
    for (const std::string text :
         {"2147483648.0.0", "1.99999999999.0", "1.2.4294967296-rc", "1.2.99999999999999999999"}) {
        EXPECT_THROW(parseFirmwareVersion(text), std::out_of_range) << text;
    }
}

// The version form is the ECMAScript expression "^(\d+)\.(\d+)\.(\d+)(.*)?" matched over
// the whole trimmed text. The standard library's matcher serves as the oracle on every text
// of up to six characters from an alphabet that exercises each part of it.
TEST(FirmwareVersion, AgreesWithTheStandardExpression) {
    const std::regex expression(R"(^(\d+)\.(\d+)\.(\d+)(.*)?)", std::regex::ECMAScript);
    const std::string alphabet = "1.x \n\r";
    std::string text;
    int compared = 0;
    std::function<void()> visit = [&] {
        std::string trimmed = text;
        trimmed.erase(trimmed.find_last_not_of(" \t\n\v\f\r") + 1);
        std::smatch groups;
        Json expected;
        if (std::regex_match(trimmed, groups, expression))
            expected = version(std::stoi(groups[1]), std::stoi(groups[2]), std::stoi(groups[3]),
                               groups[4].length() > 0 ? std::optional(groups[4].str())
                                                      : std::nullopt);
        else
            expected = version(0, 0, 0, trimmed);
        ASSERT_EQ(parseFirmwareVersion(text), expected) << "text '" << text << "'";
        ++compared;
        if (text.size() == 6)
            return;
        for (char c : alphabet) {
            text.push_back(c);
            visit();
            text.pop_back();
            if (HasFatalFailure())
                return;
        }
    };
    visit();
    EXPECT_EQ(compared, 1 + 6 + 36 + 216 + 1296 + 7776 + 46656);
}

// Long texts parse (the standard matcher would run out of stack on them).
TEST(FirmwareVersion, LongTexts) {
    const std::string tail(1 << 20, 'x');
    EXPECT_EQ(parseFirmwareVersion("1.2.3" + tail)["tag"].asString(), tail);
    const std::string zeros(1 << 20, '0');
    EXPECT_EQ(parseFirmwareVersion(zeros + "1.2.3"), version(1, 2, 3, std::nullopt));
    EXPECT_EQ(parseFirmwareVersion(tail + "\n"), version(0, 0, 0, tail));
}

// The release file's text up to its first NUL, or empty when there is none to read.
TEST(FirmwareVersion, ReleaseFileText) {
    std::ifstream in("/opt/moravelle/release.txt", std::ios::binary);
    std::ostringstream content;
    if (in)
        content << in.rdbuf();
    const std::string raw = content.str();
    EXPECT_EQ(getFirmwareVersion(), raw.substr(0, raw.find('\0')));
}

} // namespace
} // namespace tessarine
