// The discovery settings and the heartbeat service they drive.
#include "device_test_support.h"
#include "glimvane/discovery/discovery.h"
#include "glimvane/object/discovery.h"
#include "support/log_capture.h"

namespace tessarine::test {
namespace {

// Stands in for the live service and writes down the calls it gets as text, so that one vector
// comparison checks their values, order and number.
class RecordingService : public IDiscovery {
public:
    void setPortNumber(int32_t port) override { calls.push_back("port " + std::to_string(port)); }
    void setInterval(int32_t seconds) override {
        calls.push_back("interval " + std::to_string(seconds));
    }
    std::vector<std::string> calls;
};

class DiscoverySettingsTest : public DeviceTypesTest {
protected:
    // The Discovery object is looked up, not added: a new scene already holds one at this path.
    void SetUp() override {
        DeviceTypesTest::SetUp();
        scene = std::make_unique<Scene>();
        discovery = dynamic_cast<Discovery*>(scene->findObject("/device/system/discovery"));
        ASSERT_NE(discovery, nullptr);
    }
    // Takes things down in the reverse order of SetUp. The discovery pointer leads into the scene
    // and must not be used after this.
    void TearDown() override {
        scene.reset();
        DeviceTypesTest::TearDown();
    }

    std::unique_ptr<Scene> scene;
    Discovery* discovery = nullptr;
};

TEST_F(DiscoverySettingsTest, ChangesReachALiveServiceOnce) {
    auto service = std::make_shared<RecordingService>();
    discovery->setDiscoveryInterface(service);
    // 11050 is the value a new object starts with, so the write succeeds but the service hears
    // nothing.
    EXPECT_TRUE(scene->replaceProperty("/device/system/discovery/properties/portNumber",
                                       Variant(11050)));
    EXPECT_TRUE(service->calls.empty()) << "unchanged";
    EXPECT_TRUE(discovery->setProperty("portNumber", Variant(12000)));
    EXPECT_TRUE(discovery->setProperty("portNumber", Variant(12000)));
    // The fraction is cut off, not rounded: 4.9 is stored and sent as 4.
    EXPECT_TRUE(discovery->setProperty("heartbeatInterval", Variant(4.9)));
    EXPECT_EQ(discovery->getHeartbeatInterval(), 4);
    EXPECT_EQ(service->calls, (std::vector<std::string>{"port 12000", "interval 4"}));

    // Lets go of the test's reference to the service. The next write must succeed and be stored
    // all the same.
    service.reset();
    EXPECT_TRUE(discovery->setProperty("heartbeatInterval", Variant(7)));
    EXPECT_EQ(discovery->getHeartbeatInterval(), 7) << "stored without a service";
}

TEST_F(DiscoverySettingsTest, ValuesStoredBeforeTheServiceAreNotSentByAttaching) {
    EXPECT_TRUE(discovery->setProperty("heartbeatInterval", Variant(5)));
    auto service = std::make_shared<RecordingService>();
    discovery->setDiscoveryInterface(service);
    EXPECT_TRUE(service->calls.empty());
    EXPECT_EQ(discovery->getHeartbeatInterval(), 5);
}

TEST_F(DiscoverySettingsTest, ValuesOutsideTheDeclaredRangesAreRefused) {
    auto service = std::make_shared<RecordingService>();
    discovery->setDiscoveryInterface(service);
    ChangeListener listener(*scene);
    LogCapture log(LogLevel::WARNING);
    // The ranges are 1024 to 49151 and 1 to 100000, ends included. The text "12000" is refused
    // although the number would fit, and 0.5 lies below the minimum of 1.
    const struct {
        const char* property;
        Variant value;
    } refused[] = {
        {"portNumber", Variant(80)},         {"portNumber", Variant(1023)},
        {"portNumber", Variant(49152)},      {"portNumber", Variant("12000")},
        {"heartbeatInterval", Variant(0)},   {"heartbeatInterval", Variant(-3)},
        {"heartbeatInterval", Variant(100001)}, {"heartbeatInterval", Variant(0.5)},
    };
    for (const auto& row : refused)
        EXPECT_FALSE(scene->replaceProperty(
            std::string("/device/system/discovery/properties/") + row.property, row.value))
            << row.property << " " << row.value.asString(-1);
    // Both are the starting values, so a refused write leaves no trace in the object.
    EXPECT_EQ(discovery->getPortNumber(), 11050);
    EXPECT_EQ(discovery->getHeartbeatInterval(), 3);
    EXPECT_TRUE(service->calls.empty());
    EXPECT_TRUE(listener.records.empty()) << "nothing refused is announced";

    // The ends of both ranges are accepted, also through the typed setters. Two rounds with two
    // setters give the four calls expected below, port before interval.
    for (const auto& [port, interval] : {std::pair{1024, 1}, std::pair{49151, 100000}}) {
        EXPECT_TRUE(discovery->setPortNumber(port));
        EXPECT_TRUE(discovery->setHeartbeatInterval(interval));
    }
    EXPECT_EQ(service->calls, (std::vector<std::string>{"port 1024", "interval 1", "port 49151",
                                                        "interval 100000"}));
    // The limits are also readable from the registered type, and must agree with what the setters
    // accept.
    const TypeInfo* type = TypeInfo::get("Discovery");
    EXPECT_EQ(type->findProperty("portNumber")->min.as<long long>(), 1024);
    EXPECT_EQ(type->findProperty("heartbeatInterval")->max.as<long long>(), 100000);
}

} // namespace
} // namespace tessarine::test
