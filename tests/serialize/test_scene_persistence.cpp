// The common base of the persistence files: bindings, value typing, versions, the change
// filter and the reset to defaults.
#include "glimvane/core/json.h"
#include "glimvane/object/discovery.h"
#include "glimvane/object/show_configuration.h"
#include "glimvane/serialize/configuration_persistence.h"
#include "glimvane/serialize/discovery_persistence.h"
#include "persistence_test_support.h"
#include "support/log_capture.h"

namespace tessarine::test {
namespace {

using tessarine::test::LogCapture;

// Scene and path are set but the filesystem is not. Loading, saving and clearing must each refuse
// and log one error, and clearing refuses too although it only changes the scene.
TEST_F(PersistenceTest, EveryOperationNeedsAFilesystemAndAScene) {
    ConfigurationPersistence file;
    file.setScene(scene.get());
    file.setFilePath(folder.file("configuration.json"));
    LogCapture log(LogLevel::WARNING);
    EXPECT_FALSE(file.loadFile());
    EXPECT_FALSE(file.saveFile());
    EXPECT_FALSE(file.clearFile());
    EXPECT_EQ(log.messagesAt(LogLevel::ERROR),
              (std::vector<std::string>{"Not initialized", "Not initialized", "Not initialized"}));
}

TEST_F(PersistenceTest, AMissingFileIsAFirstStart) {
    ConfigurationPersistence file;
    bind(file, *scene, "configuration.json");
    LogCapture log(LogLevel::INFO);
    // The load reports false because nothing was read, but the message is mere information: a
    // caller cannot tell a first start from a broken file by the result alone.
    EXPECT_FALSE(file.loadFile());
    EXPECT_EQ(log.messages(),
              std::vector<std::string>{"Scene file does not exist: " + folder.file("configuration.json")});
    // Guards the access to the first entry below, which would be out of bounds on an empty log.
    ASSERT_FALSE(log.entries().empty());
    EXPECT_EQ(log.entries()[0].level, LogLevel::INFO);
}

// A text counts as a double only if it is digits with exactly one dot: "1.5.2" has two, "1e3" has
// none and "2.5x" has a trailing letter. Digits before the dot may be missing, as in ".5".
TEST(ScenePersistenceValues, NumbersAreTypedByTheirPrintedForm) {
    ConfigurationPersistence file;
    const struct {
        const char* text;
        bool isDouble;
    } doubles[] = {{"12", false}, {"1.5.2", false}, {"", false}, {"12.0", true}, {".5", true},
                   {"25.5", true}, {"1e3", false},  {"2.5x", false}};
    for (const auto& row : doubles)
        EXPECT_EQ(file.isDouble(row.text), row.isDouble) << row.text;

    const struct {
        const char* json;
        VariantType type;
        const char* value;
    } conversions[] = {
        {"3", VariantType::Int, "3"},         {"3.25", VariantType::Double, "3.25"},
        {"true", VariantType::Bool, "true"},  {"\"x\"", VariantType::String, "x"},
        {"2.0", VariantType::Int, "2"},
    };
    for (const auto& row : conversions) {
        Json json;
        ASSERT_TRUE(Json::parseString(row.json, json)) << row.json;
        // The type follows from how the number prints, not from how the file spelled it: 2.0
        // prints as "2", has no dot and becomes an Int, while 3.25 stays a Double.
        const Variant value = file.convertJsonToVariant(json);
        EXPECT_EQ(value.type(), row.type) << row.json;
        // Compares only as many characters as the row gives, so decimals added by the formatting
        // do not matter.
        EXPECT_EQ(value.asString(2).substr(0, std::string(row.value).size()), row.value) << row.json;
    }
}

// Leading blanks and a sign are accepted, and reading stops at the first character that is no
// digit, so "3rc" gives 3. Text without a number, or with one too large for an int such as
// 99999999999, logs an error and gives 1, so it counts as the oldest version.
TEST(ScenePersistenceValues, VersionsReadLikeStoi) {
    ConfigurationPersistence file;
    LogCapture log(LogLevel::WARNING);
    EXPECT_EQ(file.getVersion(" 4"), 4);
    EXPECT_EQ(file.getVersion("3rc"), 3);
    EXPECT_EQ(file.getVersion("-2"), -2);
    // Checked before the bad inputs, to show that trailing text alone is accepted silently.
    EXPECT_TRUE(log.messages().empty());
    EXPECT_EQ(file.getVersion("x"), 1);
    EXPECT_EQ(file.getVersion("99999999999"), 1);
    EXPECT_EQ(file.getVersion(""), 1);
    EXPECT_EQ(log.messagesAt(LogLevel::ERROR),
              (std::vector<std::string>{"Invalid file version: x",
                                        "file version out of range: 99999999999",
                                        "Invalid file version: "}));
}

TEST_F(PersistenceTest, OnlyModifiedKeptPropertiesOfKeptObjectsCount) {
    DiscoveryPersistence file;
    bind(file, *scene, "discovery.json");
    Object* discovery = scene->findObject("/device/system/discovery");
    Object* configuration = scene->findObject("/device/showConfiguration");
    // Builds a change record by hand. Adding and removing concern the whole object, so they pass
    // no property name and the record's property stays null.
    auto change = [](SceneChangeType type, Object* object, const char* property) {
        SceneChange record;
        record.type = type;
        record.object = object;
        record.property = property ? object->findProperty(property) : nullptr;
        return record;
    };
    const std::vector<SceneChange> addAndRemove = {
        change(SceneChangeType::add, discovery, nullptr),
        change(SceneChangeType::remove, discovery, nullptr)};
    // Even for the object this file keeps, being added or removed is no reason to save.
    EXPECT_FALSE(file.isObjectPropertiesChanged(2, addAndRemove.data()));
    // The right kind of change, but on an object that belongs to another file.
    const std::vector<SceneChange> otherObject = {
        change(SceneChangeType::modified, configuration, "autoSave")};
    EXPECT_FALSE(file.isObjectPropertiesChanged(1, otherObject.data()));
    const std::vector<SceneChange> kept = {
        change(SceneChangeType::modified, configuration, "autoSave"),
        change(SceneChangeType::modified, discovery, "portNumber")};
    // One matching record is enough, wherever it stands: the first is passed over and the second
    // decides.
    EXPECT_TRUE(file.isObjectPropertiesChanged(2, kept.data()));
    // The count rules, not the array: with zero records the same data holds no change.
    EXPECT_FALSE(file.isObjectPropertiesChanged(0, kept.data()));

    // A batch touching both kept properties saves once.
    file.listenToChanges();
    int saves = 0;
    // Runs once per notification, however many records it carries, so the two changes sent
    // together below count as one. The address of the counter serves as the key for removal.
    scene->addChangeCallback([&](Scene*, int, const SceneChange*, void*) { ++saves; }, &saves);
    scene->notifyChange(2, std::vector<SceneChange>{
                               change(SceneChangeType::modified, discovery, "portNumber"),
                               change(SceneChangeType::modified, discovery, "heartbeatInterval")}
                               .data());
    EXPECT_EQ(saves, 1);
    EXPECT_FALSE(read("discovery.json").empty());
    // The callback refers to a local counter while the scene belongs to the fixture, so it must be
    // removed before the test returns.
    scene->removeChangeCallback(&saves);
}

TEST_F(PersistenceTest, ClearingResetsKeptPropertiesToTheirDefaults) {
    ConfigurationPersistence file;
    bind(file, *scene, "configuration.json");
    // Both values are moved off their defaults first; otherwise a clear that does nothing would
    // pass too.
    ASSERT_TRUE(scene->replaceProperty("/device/showConfiguration/properties/timecodeSource",
                                       Variant("analog0")));
    ASSERT_TRUE(scene->replaceProperty("/device/showConfiguration/properties/autoSave",
                                       Variant(false)));
    // Nobody listens for changes here, so the reset cannot write a file by way of a save either.
    EXPECT_TRUE(file.clearFile());
    Variant value;
    ASSERT_TRUE(scene->getProperty("/device/showConfiguration/properties/timecodeSource", value));
    EXPECT_EQ(value.asString(), "internal0");
    ASSERT_TRUE(scene->getProperty("/device/showConfiguration/properties/autoSave", value));
    EXPECT_TRUE(value.asBool());
    EXPECT_FALSE(std::filesystem::exists(folder.file("configuration.json")))
        << "clearing touches the scene only";
}

TEST_F(PersistenceTest, ShowSettingsFallBackWithoutAShowConfiguration) {
    ConfigurationPersistence file;
    // This scene has no show configuration object, so the three settings have to come from fixed
    // fallbacks: loading stays on, while saving stays off.
    Ref<Scene> bare = new Scene(nullptr);
    bind(file, *bare, "configuration.json");
    LogCapture log;
    EXPECT_EQ(file.autoStartShow(), "default");
    EXPECT_FALSE(file.isAutoSave());
    EXPECT_TRUE(file.isAutoLoad());

    ConfigurationPersistence bound;
    bind(bound, *scene, "configuration.json");
    // The same question with the object present gives its own default, which is true, so the false
    // above comes from the missing object and not from the setting.
    EXPECT_TRUE(bound.isAutoSave());
    ASSERT_TRUE(scene->replaceProperty("/device/showConfiguration/properties/autoStartShow",
                                       Variant("evening")));
    EXPECT_EQ(bound.autoStartShow(), "evening");
}

} // namespace
} // namespace tessarine::test
