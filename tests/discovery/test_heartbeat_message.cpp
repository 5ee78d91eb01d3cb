// The heartbeat's text form: what is sent, what a listener makes of it, and what it refuses.
#include "glimvane/discovery/heartbeat_message.h"
#include "glimvane/util/utf8.h"

#include "discovery/utf8_stubs.h"

#include <gtest/gtest.h>

#include <system_error>

namespace tessarine::test {
namespace {

using Addresses = std::vector<std::string>;

TEST(HeartbeatMessage, EncodesTheFieldsInOrder) {
    HeartbeatMessage message("a1", "Rack 3", "P1", "2.1");
    message.setAddresses({"10.0.0.5", "192.168.1.20"});
    const std::string text = message.encode(KeepText());
    EXPECT_EQ(text, "HEARTBEAT|1|a1|Rack 3|P1|10.0.0.5,192.168.1.20|2.1|");
    EXPECT_EQ(text.size(), 51u);
}

TEST(HeartbeatMessage, EscapesBarsAndBackslashesAndDecodesThemBack) {
    HeartbeatMessage message("a|b\\c", "n\\", "|", "v|\\|");
    message.setAddresses({"x|y", "z"});
    const std::string text = message.encode(KeepText());
    EXPECT_EQ(text, "HEARTBEAT|1|a\\|b\\\\c|n\\\\|\\||x\\|y,z|v\\|\\\\\\||");

    HeartbeatMessage decoded;
    ASSERT_TRUE(decoded.decode(text));
    EXPECT_EQ(decoded.instanceId(), "a|b\\c");
    EXPECT_EQ(decoded.instanceName(), "n\\");
    EXPECT_EQ(decoded.productCode(), "|");
    EXPECT_EQ(decoded.firmwareVersion(), "v|\\|");
    EXPECT_EQ(decoded.addresses(), (Addresses{"x|y", "z"}));
}

TEST(HeartbeatMessage, ShortensTheNameAndTheFirmwareWithTheirLimits) {
    HeartbeatMessage message("id", "A long operator name", "P", "1.0.0-build");
    const std::string text = message.encode(CutToFirstLimitTenth());
    // 32 / 10 = 3 bytes of the name, 40 / 10 = 4 of the version; the id is untouched.
    EXPECT_EQ(text, "HEARTBEAT|1|id|A l|P||1.0.|");
}

TEST(HeartbeatMessage, FailuresOfTheShortenerAreBadMessageErrors) {
    HeartbeatMessage message("id", "name", "P", "1");
    try {
        message.encode(ThrowingText());
        ADD_FAILURE() << "no error";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), std::make_error_code(std::errc::bad_message));
        EXPECT_EQ(std::string(error.what()).rfind("Truncation failure", 0), 0u) << error.what();
    }
}

struct DecodeCase {
    const char* text;
    bool accepted;
    const char* instanceId;
    Addresses addresses;
};

TEST(HeartbeatMessage, DecodeTakesVersionOneHeartbeatsOnly) {
    const DecodeCase cases[] = {
        {"HEARTBEAT|1|a|b|c|d|e", true, "a", {"d"}},             // no final bar
        {"HEARTBEAT|1|a|b|c||e|", true, "a", {""}},              // empty address field
        {"HEARTBEAT|1|a|b|c|1.2.3.4,5.6.7.8|e|more|", true, "a", {"1.2.3.4", "5.6.7.8"}},
        {"HEARTBEAT|1|a\\\\|b|c|d|e\\\\", true, "a\\", {"d"}},   // ends in an escaped backslash
        {"HEARTBEAT|1|a|b|c|d", false, "", {}},                  // six pieces
        {"HEARTBEAT|2|a|b|c|d|e|", false, "", {}},
        {"heartbeat|1|a|b|c|d|e|", false, "", {}},
        {"", false, "", {}},
    };
    for (const DecodeCase& c : cases) {
        HeartbeatMessage message("old", "old", "old", "old");
        EXPECT_EQ(message.decode(c.text), c.accepted) << c.text;
        EXPECT_EQ(message.instanceId(), c.accepted ? c.instanceId : "old") << c.text;
        if (c.accepted)
            EXPECT_EQ(message.addresses(), c.addresses) << c.text;
    }
}

TEST(HeartbeatMessage, ADanglingEscapeThrowsAndLeavesTheMessageAsItWas) {
    // The address field, once split off, ends in a single backslash.
    for (const char* text : {"HEARTBEAT|1|a|b|c|d|e\\", "HEARTBEAT|1|a|b|c|d\\\\|e|"}) {
        HeartbeatMessage message("old", "old", "old", "old");
        EXPECT_THROW(message.decode(text), std::runtime_error) << text;
        EXPECT_EQ(message.instanceId(), "old");
        EXPECT_TRUE(message.addresses().empty());
    }
}

} // namespace
} // namespace tessarine::test
