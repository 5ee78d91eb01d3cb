// The show configuration as a one-row table: reading and writing its seven settings, the list
// of auto-start shows with names kept as they are, and changes made on the server.
#include "scene_test_support.h"
#include "session/session_fixture.h"

#include "common/config/serverconfigurationmodel.h"
#include "common/models/objecttreemodel.h"
#include "common/session/guishowconfiguration.h"
#include "common/session/sceneobjectprovider.h"

#include "glimvane/object/scene.h"

#include <QtTest/QAbstractItemModelTester>

namespace tessarine::test {
namespace {

// Column numbers follow the model's order. The server test below also uses 4 and 5 directly, and
// its checks show them to be timecodeEnabled and timecodeSource.
constexpr int kListColumn = 3;
constexpr int kFormatColumn = 6;
const char* const kList = "/device/showConfiguration/properties/autoStartShowList";

// The model and the checks work on one scene. setServerList writes the property directly, as a
// change from the server would, while serverList reads the raw text back, so a test can compare
// the stored text with the names that list gets from the model.
class ServerConfigurationModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = makeReplica();
        configuration = std::make_shared<GUIShowConfiguration>();
        configuration->init(scene.get(), scene->findObject("/device/showConfiguration"));
        model.setShowConfiguration(configuration);
        // The tester examines the model at once and again on its signals; in Fatal mode an
        // inconsistency ends the test program instead of marking one test as failed.
        tester = std::make_unique<QAbstractItemModelTester>(
            &model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    void setServerList(const char* text) {
        // A failed assertion leaves only this helper: the failure is recorded, but the calling
        // test goes on.
        ASSERT_TRUE(scene->replaceProperty(kList, Variant(text)));
    }
    QStringList list() { return model.data(model.index(0, kListColumn)).toStringList(); }
    std::string serverList() {
        Variant value;
        scene->getProperty(kList, value);
        return value.asString();
    }

    // Members are destroyed from the last to the first, so the tester goes before the model it
    // watches, and the scene goes after the configuration that was given a plain pointer to it.
    Ref<Scene> scene;
    std::shared_ptr<GUIShowConfiguration> configuration;
    ServerConfigurationModel model;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(ServerConfigurationModelTest, HeadersAndRoles) {
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.columnCount(), 7);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Auto save");
    EXPECT_EQ(model.headerData(6, Qt::Horizontal).toString(), "Timecode format");
    EXPECT_FALSE(model.headerData(0, Qt::Vertical).isValid());
    EXPECT_TRUE(model.flags(model.index(0, 1)).testFlag(Qt::ItemIsEditable));
    // Although the cell is flagged editable, a write with the display role is refused and a read
    // with the edit role gives an invalid value.
    EXPECT_FALSE(model.setData(model.index(0, 1), "Show", Qt::DisplayRole));
    EXPECT_FALSE(model.data(model.index(0, 1), Qt::EditRole).isValid());

    // Without a configuration the model must still answer: reads are invalid, writes and additions
    // return false.
    ServerConfigurationModel empty;
    EXPECT_FALSE(empty.data(empty.index(0, 0)).isValid());
    EXPECT_FALSE(empty.setData(empty.index(0, 0), true));
    EXPECT_FALSE(empty.addShow("Show"));
}

// Names are split at commas only: the blanks in a name are its own.
TEST_F(ServerConfigurationModelTest, ShowListReadsNamesAsTheyAre) {
    struct Case {
        const char* server;
        QStringList names;
    };
    // Blank text stands for the two default entries. Otherwise the text is cut at each comma and
    // the ends of a piece are trimmed, so " My Show , Other " gives "My Show" and "Other"; an
    // empty piece between two commas stays as an empty name.
    const Case cases[] = {
        {"", {"-", "default"}},
        {"  ", {"-", "default"}},
        {" My Show , Other ", {"My Show", "Other"}},
        {"a,,b", {"a", "", "b"}},
        {"default", {"default"}},
    };
    for (const Case& c : cases) {
        setServerList(c.server);
        EXPECT_EQ(list(), c.names) << "'" << c.server << "'";
    }
}

TEST_F(ServerConfigurationModelTest, AddingAndDeletingShowsKeepsTheOtherNames) {
    EXPECT_TRUE(model.addShow("My Show"));
    // The default entries become real text with the first addition: the list read as "-" and
    // "default", so all three names are written, joined by commas without blanks.
    EXPECT_EQ(serverList(), "-,default,My Show");
    setServerList("My Show,Second Show");
    EXPECT_TRUE(model.addShow("Third Show"));
    EXPECT_EQ(serverList(), "My Show,Second Show,Third Show");

    // A name already there writes nothing; a name with a comma would read back as two.
    ModifiedRecordCount writes(scene.get());
    // Adding a name that is already listed still returns true; only the write is left out.
    EXPECT_TRUE(model.addShow("Second Show"));
    QtMessageCapture messages;
    EXPECT_FALSE(model.addShow("Left,Right"));
    EXPECT_EQ(messages.count(QtWarningMsg, "comma"), 1);
    // The counter was made before both calls, so it covers the duplicate name and the refused one.
    EXPECT_EQ(writes.count, 0);

    // Deleting takes out every occurrence, so "a,b,a" becomes "b". A name that is not in the list
    // counts as deleted and leaves the text alone.
    setServerList("a,b,a");
    EXPECT_TRUE(model.deleteShow("a"));
    EXPECT_EQ(serverList(), "b");
    EXPECT_TRUE(model.deleteShow("absent"));
    EXPECT_EQ(serverList(), "b");
}

TEST_F(ServerConfigurationModelTest, TimecodeFormatTakesOnlyItsNames) {
    EXPECT_TRUE(model.setData(model.index(0, kFormatColumn), "29.97 DF"));
    EXPECT_EQ(configuration->timecodeFormat(), TimecodeFormat::Fps29_97DF);
    EXPECT_EQ(model.data(model.index(0, kFormatColumn)).toString(), "29.97 DF");
    // The match is exact, letter case included: "29.97 df" is refused and the format set before
    // stays.
    EXPECT_FALSE(model.setData(model.index(0, kFormatColumn), "29.97 df"));
    EXPECT_EQ(configuration->timecodeFormat(), TimecodeFormat::Fps29_97DF);
}

// Every setting the server changes resets the model, the list of shows included.
TEST_F(ServerConfigurationModelTest, ChangesOnTheSceneResetTheModel) {
    // The spy is made after SetUp, so the reset count starts at zero whatever setShowConfiguration
    // emitted.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    setServerList("Show");
    EXPECT_EQ(resets.count(), 1);
    ASSERT_TRUE(scene->replaceProperty("/device/showConfiguration/properties/timecodeSource",
                                       Variant("analog0")));
    EXPECT_EQ(resets.count(), 2);
    // This property belongs to the same scene object, so the model has to tell its own columns
    // from the rest and not reset on every change there.
    ASSERT_TRUE(scene->replaceProperty("/device/showConfiguration/properties/triggeringEnabled",
                                       Variant(true)));
    EXPECT_EQ(resets.count(), 2) << "not a column of the model";
}

using ServerConfigurationOnServerTest = SessionLinkTest;

// Takes edits both ways over a real connection: the model's edits are read back by a second
// client, then that client's patches have to show up in the model.
TEST_F(ServerConfigurationOnServerTest, EditsReachTheServerAndItsChangesComeBack) {
    ObjectTreeModel tree;
    tree.setScene(scene);
    SceneObjectProvider provider(scene, &tree, nullptr, nullptr);
    ServerConfigurationModel model;
    // The model gets its configuration before the scene is loaded, so it has to follow the load
    // itself.
    model.setShowConfiguration(provider.showConfiguration());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    connectAndLoad();

    SceneReplica peer;
    ASSERT_TRUE(peer.connect(kLinkPort));
    // Brings the peer up to date first, then reads under its scene's mutex. Values are compared as
    // text, which is why the boolean below is "true".
    auto serverValue = [&](const std::string& path) {
        peer.sync();
        std::lock_guard lock(*peer.scene().getMutex());
        Variant value;
        peer.scene().getProperty("/device/showConfiguration/properties/" + path, value);
        return value.asString();
    };
    ASSERT_TRUE(model.setData(model.index(0, kFormatColumn), "25"));
    // The model's own constant for the external source is stored on the server as "analog0", as
    // the check below shows.
    ASSERT_TRUE(
        model.setData(model.index(0, 5), ServerConfigurationModel::TIMECODE_SOURCE_EXTERNAL));
    ASSERT_TRUE(model.setData(model.index(0, 4), true));
    ASSERT_TRUE(model.addShow("My Show"));
    ASSERT_TRUE(model.addShow("Late Night"));
    // Sent on the link's own thread: the server has them once it tells the last one.
    ASSERT_TRUE(waitFor([&] { return serverValue("autoStartShowList") == "-,default,My Show,Late Night"; }));
    EXPECT_EQ(serverValue("timecodeFormat"), "25");
    EXPECT_EQ(serverValue("timecodeSource"), "analog0");
    EXPECT_EQ(serverValue("timecodeEnabled"), "true");

    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    // The raw literal is split to put the path in. The blank after the comma is deliberate: the
    // model must trim it and give "Morning Show" and "Late Night".
    ASSERT_TRUE(peer.send(R"([{"op":"replace","path":")" + std::string(kList) +
                          R"(","value":"Morning Show, Late Night"}])"));
    // The patch comes back through the server at its own pace, so the model is polled instead of
    // read once.
    ASSERT_TRUE(waitFor([&] {
        return model.data(model.index(0, kListColumn)).toStringList() ==
               QStringList{"Morning Show", "Late Night"};
    }));
    // Only a lower bound, since this test does not fix how many resets one update from the server
    // causes.
    EXPECT_GE(resets.count(), 1);
    ASSERT_TRUE(peer.send(
        R"([{"op":"replace","path":"/device/showConfiguration/properties/timecodeFormat","value":"30"}])"));
    ASSERT_TRUE(
        waitFor([&] { return model.data(model.index(0, kFormatColumn)).toString() == "30"; }));
}

} // namespace
} // namespace tessarine::test
