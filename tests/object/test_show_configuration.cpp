// The show configuration: its settings, the timecode format and the show methods that reach
// the running application.
#include "device_test_support.h"
#include "glimvane/object/show_configuration.h"
#include "support/log_capture.h"

namespace tessarine::test {
namespace {

using Names = std::vector<std::string>;

// Checks the show settings found at "/device/showConfiguration" and the path from a show method to
// the running application. Properties are written and read by name, through the typed accessors,
// or both. Method calls go through the scene or straight to the object, and a TestApplication
// records those that reach it while runWith is active.
class ShowConfigurationTest : public DeviceTypesTest {
protected:
    // A fatal failure in here keeps the test body from running, so tests may use show without
    // checking it.
    void SetUp() override {
        DeviceTypesTest::SetUp();
        scene = std::make_unique<Scene>();
        // The cast gives null for a missing object as well as for one of another type, so the one
        // check below covers both.
        show = dynamic_cast<ShowConfiguration*>(scene->findObject("/device/showConfiguration"));
        ASSERT_NE(show, nullptr);
    }
    void TearDown() override {
        // The scene goes before the base class clears up, and show must not be used after this.
        scene.reset();
        DeviceTypesTest::TearDown();
    }

    Variant read(const std::string& property) {
        Variant value;
        EXPECT_TRUE(show->getProperty(property, value)) << property;
        return value;
    }

    std::unique_ptr<Scene> scene;
    ShowConfiguration* show = nullptr;
};

TEST_F(ShowConfigurationTest, NewObjectAndRegisteredDefaults) {
    // What a new object holds is not the same as the registered defaults further down:
    // timecodeEnabled is true here and false there. Both are pinned.
    const std::pair<const char*, Variant> fresh[] = {
        {"autoSave", Variant(true)},           {"autoStartShow", Variant("")},
        {"autoStartPlayState", Variant("play")}, {"autoStartShowList", Variant("")},
        {"timecodeFormat", Variant("29.97 DF")}, {"timecodeEnabled", Variant(true)},
        {"timecodeSource", Variant("internal0")}, {"triggeringEnabled", Variant(true)},
    };
    for (const auto& [name, value] : fresh)
        EXPECT_TRUE(read(name).equals(value)) << name;

    const TypeInfo* type = TypeInfo::get("ShowConfiguration");
    Names rows;
    for (const PropertyInfo* p : type->getProperties())
        rows.push_back(p->name + "=" + p->def.asString(-1));
    EXPECT_EQ(rows, (Names{"autoSave=true", "autoStartShow=", "autoStartPlayState=play",
                           "autoStartShowList=", "timecodeFormat=29.97 DF",
                           "timecodeEnabled=false", "timecodeSource=internal0",
                           "triggeringEnabled=true"}));
    EXPECT_EQ(type->findProperty("timecodeFormat")->enums.size(), 8u);
    EXPECT_EQ(type->getFactory(), nullptr);
    for (const char* method : {"clearShow", "revertShow", "saveShow"}) {
        const MethodInfo* info = type->findMethod(method);
        ASSERT_NE(info, nullptr);
        // Fatal, because parameters[0] is read next.
        ASSERT_EQ(info->parameters.size(), 1u);
        EXPECT_EQ(info->parameters[0].name, "showName");
        EXPECT_EQ(info->parameters[0].type, VariantType::String);
    }
}

TEST_F(ShowConfigurationTest, TimecodeFormatWrites) {
    EXPECT_TRUE(show->setProperty("timecodeFormat", Variant("25")));
    EXPECT_EQ(show->getTimecodeFormat(), TimecodeFormat::Fps25);
    // A longer spelling is accepted too, and reads back in the short form.
    EXPECT_TRUE(show->setProperty("timecodeFormat", Variant("25 fps")));
    EXPECT_TRUE(read("timecodeFormat").equals(Variant("25")));
    // A plain number is taken as it is and reads back as a number, not as a format name.
    EXPECT_TRUE(show->setProperty("timecodeFormat", Variant(9)));
    EXPECT_TRUE(read("timecodeFormat").equals(Variant(9)));

    ChangeListener listener(*scene);
    // Delivers the changes still pending from the writes above; clearing the records then leaves
    // only the setter's own change to be counted.
    scene->update();
    listener.records.clear();
    show->setTimecodeFormat(TimecodeFormat::Fps30);
    scene->update();
    EXPECT_EQ(listener.modified(show), Names{"timecodeFormat"});

    // Belongs to no scene, so the setter has to work with nobody to notify.
    ShowConfiguration detached;
    detached.setTimecodeFormat(TimecodeFormat::Fps24);
    EXPECT_EQ(detached.getTimecodeFormat(), TimecodeFormat::Fps24);
}

TEST_F(ShowConfigurationTest, ShowMethodsReachTheApplication) {
    TestApplication application;
    application.runWith([&] {
        for (const char* method : {"saveShow", "clearShow", "revertShow"}) {
            Variant result;
            // A failed ASSERT inside the lambda leaves only the lambda; the test goes on to the
            // comparison of calls.
            ASSERT_TRUE(scene->invokeMethod(
                std::string("/device/showConfiguration/methods/") + method,
                {{"showName", Variant("Main")}}, result));
            EXPECT_TRUE(result.equals(Variant(true))) << method;
        }
        LogCapture log(LogLevel::ERROR);
        // Without showName the call is refused before it reaches the application, so the list
        // below has three entries, not four.
        EXPECT_FALSE(scene->invokeMethod("/device/showConfiguration/methods/saveShow", {}));
    });
    EXPECT_EQ(application.calls, (Names{"saveShow Main", "clearShow Main", "revertShow Main"}));

    // Without a running application the call is still made, and says it did nothing.
    Variant result;
    // Two results to keep apart: invokeMethod returns true because the method ran, while the
    // method's own result is false.
    ASSERT_TRUE(scene->invokeMethod("/device/showConfiguration/methods/saveShow",
                                    {{"showName", Variant("Main")}}, result));
    EXPECT_TRUE(result.equals(Variant(false)));
}

TEST_F(ShowConfigurationTest, NamesThatWouldLeaveTheShowFolderAreRefused) {
    TestApplication application;
    application.runWith([&] {
        LogCapture log(LogLevel::WARNING);
        // Refused are the two dot names and anything with a slash or backslash, even where it
        // would stay inside, as "shows/Main".
        for (const char* name : {"..", ".", "../etc/passwd", "shows/Main", "/tmp/x", "a\\b",
                                 "..\\up"}) {
            EXPECT_FALSE(show->saveShow(name)) << name;
            EXPECT_FALSE(show->clearShow(name)) << name;
            EXPECT_FALSE(show->revertShow(name)) << name;
        }
        EXPECT_TRUE(application.calls.empty());
        // Dots within a name are fine: "a..b" has two in a row but no separator.
        for (const char* name : {"Main", "Show 2.1", "a..b", ".hidden"})
            EXPECT_TRUE(show->saveShow(name)) << name;
    });
    // One call for each accepted name; the 21 refused ones, seven names by three methods, add
    // nothing.
    EXPECT_EQ(application.calls.size(), 4u);
}

} // namespace
} // namespace tessarine::test
