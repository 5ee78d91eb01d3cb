// The scene object provider on the session's replica linked to the loopback server, with a
// second client on the server's patch link making changes: the wrappers show the server's
// values, follow its changes, send their own, keep their identity across a restart, and the
// object tree model stays sound for its views throughout.
#include "patch_ops.h"
#include "scene_test_support.h"
#include "session/session_fixture.h"

#include "common/models/objecttreemodel.h"
#include "common/session/guidiscovery.h"
#include "common/session/guifeed.h"
#include "common/session/guijob.h"
#include "common/session/guimapping.h"
#include "common/session/guioutput.h"
#include "common/session/guiplayer.h"
#include "common/session/guishowconfiguration.h"
#include "common/session/guistorage.h"
#include "common/session/guitimecodesource.h"
#include "common/session/jobs.h"
#include "common/session/sceneobjectprovider.h"
#include "common/session/storages.h"

#include <QtTest/QAbstractItemModelTester>

namespace tessarine::test {
namespace {

// Runs a SceneObjectProvider on the session's scene, which fills only when connectAndLoad brings
// the server's content. A SceneReplica then joins as a second client and sends the JSON patches
// built here; a change goes from it through the server into the session's scene, and from there to
// the wrappers, the job and storage collections and the tree model. As that takes time, tests wait
// with waitFor before they compare. Signal spies must be in place before the change is sent, or
// they miss it. Expected values come from literals, from the peer's copy or from
// differenceFromServer.
std::string patch(std::initializer_list<std::string> ops) {
    std::string text = "[";
    // The text holds more than "[" only once an operation is in it, so the comma goes between
    // operations: two give "[a,b]", none gives "[]".
    for (const std::string& op : ops)
        text += (text.size() > 1 ? "," : "") + op;
    return text + "]";
}

class SceneObjectProviderTest : public SessionLinkTest {
protected:
    void SetUp() override {
        SessionLinkTest::SetUp();
        // A fatal failure or a skip in the base SetUp returns only from that function, so it has
        // to be asked for here before the scene is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        model = std::make_unique<ObjectTreeModel>();
        model->setScene(scene);
        tester = std::make_unique<QAbstractItemModelTester>(
            model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        // Made last, as it takes both the scene and the model, and before any test connects: the
        // wrappers must bind by themselves when the scene arrives.
        provider = std::make_unique<SceneObjectProvider>(scene, model.get(), nullptr, nullptr);
    }
    void TearDown() override {
        // The reverse of SetUp: the provider was given a raw pointer to the model and the tester
        // watches it, so both go before the model, and all three before the base class ends the
        // session.
        provider.reset();
        tester.reset();
        model.reset();
        SessionLinkTest::TearDown();
    }
    // The server's value of a property, as its own scene tells it to another client.
    Variant serverValue(SceneReplica& peer, const std::string& path) {
        // Brings the peer up to date before the read. It costs one line on the link, which the
        // volume test counts on.
        peer.sync();
        Variant value;
        // Held while the property is read, and released on return.
        std::lock_guard lock(*peer.scene().getMutex());
        peer.scene().getProperty(path, value);
        return value;
    }
    // True once the five wrappers that the tests rely on have their objects. The second output is
    // left out, since the server may have only one.
    bool bound() {
        return provider->previewFeed()->isBound() && provider->programFeed()->isBound() &&
               provider->previewMapping()->isBound() && provider->programMapping()->isBound() &&
               provider->output1()->isBound();
    }

    std::unique_ptr<ObjectTreeModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
    std::unique_ptr<SceneObjectProvider> provider;
};

TEST_F(SceneObjectProviderTest, WrappersShowTheServersValuesOnceTheSceneArrives) {
    // The wrapper exists before the scene does; it only has no object of the scene yet.
    EXPECT_FALSE(provider->previewFeed()->isBound());
    connectAndLoad();
    ASSERT_TRUE(waitFor([&] { return bound(); }));
    SceneReplica peer;
    ASSERT_TRUE(peer.connect(kLinkPort));

    // Equal pointers: the wrapper works on the replica's own object, not on a copy.
    EXPECT_EQ(provider->player()->object(), scene->findObject("/device/players/0"));
    EXPECT_EQ(provider->previewFeed()->object(), scene->findObject("/device/players/0/preview"));
    // The first mapping is the preview's, and the server draws the preview through it.
    EXPECT_EQ(provider->previewMapping()->target(), "DP-1");
    EXPECT_EQ(provider->programMapping()->target(), "HDMI-1");
    EXPECT_EQ(serverValue(peer, "/device/players/0/mappings/0/properties/view").asString(),
              "preview");
    EXPECT_EQ(serverValue(peer, "/device/players/0/mappings/1/properties/view").asString(),
              "program");
    // The expected output values are read from the peer, so the test holds for whatever output the
    // server reports.
    EXPECT_EQ(provider->output1()->name().toStdString(),
              serverValue(peer, "/device/system/gpus/0/outputs/0/properties/name").asString());
    EXPECT_EQ(provider->output1()->width(),
              serverValue(peer, "/device/system/gpus/0/outputs/0/properties/width").as<int>());
    EXPECT_EQ(
        provider->output1()->supportedModes().size(),
        serverValue(peer, "/device/system/gpus/0/outputs/0/properties/supportedModes").size());
    // Without a second output both sides are false, and the check still holds.
    EXPECT_EQ(provider->output2()->isBound(),
              scene->findObject("/device/system/gpus/0/outputs/1") != nullptr);
    EXPECT_EQ(provider->previewFeed()->volume(),
              serverValue(peer, "/device/players/0/preview/properties/volume").as<double>());
    EXPECT_EQ(provider->showConfiguration()->timecodeSource().toStdString(),
              serverValue(peer, "/device/showConfiguration/properties/timecodeSource").asString());
    EXPECT_TRUE(provider->ltcTimecodeSource()->isBound());
    EXPECT_TRUE(provider->generatorTimecodeSource()->isBound());
    // An unbound wrapper would answer Ok, the type's default, so this status must come from the
    // server's object.
    EXPECT_EQ(provider->ltcTimecodeSource()->status(),
              GUITimecodeSource::TimecodeSourceStatus::NoSignal);
    EXPECT_EQ(provider->discovery()->portNumber(),
              serverValue(peer, "/device/system/discovery/properties/portNumber").as<int>());
    // The server's storage and job came with its scene.
    ASSERT_EQ(provider->storages()->count(), 1);
    EXPECT_EQ(provider->storages()->at(0)->name(), "Internal");
    EXPECT_EQ(provider->storages()->at(0)->filesystem(), "ext4");
    ASSERT_NE(provider->jobs()->job("index"), nullptr);
    // 0.25 is exact in binary, as are the other fractions used here, so comparing doubles with ==
    // is sound even after a trip through text.
    EXPECT_EQ(provider->jobs()->job("index")->progress(), 0.25);

    // The same wrapper each time.
    EXPECT_EQ(provider->output1(), provider->output1());
    EXPECT_EQ(provider->previewFeed(), provider->previewFeed());

    // A change made on the server.
    QSignalSpy volume(provider->previewFeed().data(), &GUIFeed::volumeChanged);
    // Watches a property that the patch does not touch: only the changed one may signal.
    QSignalSpy width(provider->output1().get(), &GUIOutput::widthChanged);
    ASSERT_TRUE(
        peer.send(patch({replace("/device/players/0/preview/properties/volume", "0.625")})));
    ASSERT_TRUE(waitFor([&] { return provider->previewFeed()->volume() == 0.625; }));
    EXPECT_GE(volume.count(), 1);
    EXPECT_EQ(width.count(), 0);
}

TEST_F(SceneObjectProviderTest, SettingTheFeedsVolumeSendsOneReplace) {
    connectAndLoad();
    ASSERT_TRUE(waitFor([&] { return bound(); }));
    // The same text that patch() builds for a single operation, so it can be compared with whole
    // lines of the link.
    const std::string line =
        "[" + replace("/device/players/0/preview/properties/volume", "0.375") + "]";
    QSignalSpy volume(provider->previewFeed().data(), &GUIFeed::volumeChanged);
    provider->previewFeed()->setVolume(0.375);
    // The setter signals by itself, without waiting for the value to come back from the server.
    EXPECT_EQ(volume.count(), 1) << "before the server answers";
    // Shows that the line went out; the wait further down shows that the server took the value.
    ASSERT_TRUE(waitFor([&] {
        const auto lines = linkLines();
        return std::count(lines.begin(), lines.end(), line) > 0;
    }));
    SceneReplica peer;
    ASSERT_TRUE(peer.connect(kLinkPort));
    ASSERT_TRUE(waitFor([&] {
        return serverValue(peer, "/device/players/0/preview/properties/volume").as<double>() == 0.375;
    }));
    // Taken after the peer's reads above, because each of them adds lines to the link too.
    const auto lines = linkLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 1);
    provider->previewFeed()->setVolume(0.375);
    // Adds exactly one line, so the count must grow by 1; a second replace from the setter would
    // make it 2.
    peer.sync();
    EXPECT_EQ(linkLines().size(), lines.size() + 1)
        << "an equal value sends nothing (the peer's get only)";
}

TEST_F(SceneObjectProviderTest, JobsAndStoragesFollowTheServersAddsAndRemoves) {
    connectAndLoad();
    std::shared_ptr<Jobs> jobs = provider->jobs();
    std::shared_ptr<Storages> storages = provider->storages();
    std::vector<std::string> log;
    // Connected after the load, so the job and storage that came with the scene are not in the log
    // or the spies.
    QObject::connect(jobs.get(), &Jobs::jobAdded, jobs.get(),
                     [&](const QString& id) { log.push_back("+" + id.toStdString()); });
    QObject::connect(jobs.get(), &Jobs::jobRemoved, jobs.get(),
                     [&](const QString& id) { log.push_back("-" + id.toStdString()); });
    QSignalSpy storageAdded(storages.get(), &Storages::storageAdded);
    QSignalSpy storageRemoved(storages.get(), &Storages::storageRemoved);

    SceneReplica peer;
    ASSERT_TRUE(peer.connect(kLinkPort));
    // Order matters within the patch: an object must be added before its properties can be
    // replaced.
    ASSERT_TRUE(peer.send(patch(
        {add("/device/system/jobs/7"), replace("/device/system/jobs/7/properties/progress", "0.5"),
         add("/device/system/jobs/3"), add("/device/system/storages/usb1"),
         replace("/device/system/storages/usb1/properties/name", "\"Stick\"")})));
    // Three jobs are "index", "7" and "3"; two storages are the server's own and the stick.
    ASSERT_TRUE(waitFor([&] { return jobs->count() == 3 && storages->count() == 2; }));
    // The value comes with a later operation than the job itself, so it gets its own wait.
    ASSERT_TRUE(waitFor([&] { return jobs->job("7")->progress() == 0.5; }));
    ASSERT_TRUE(waitFor([&] { return storages->at(1)->name() == "Stick"; }));
    // The table is in key order, "3" before "7" before "index", while the log below keeps the
    // order of arrival, 7 before 3.
    EXPECT_EQ(jobs->id(0), "3");
    EXPECT_EQ(jobs->id(1), "7");
    EXPECT_EQ(jobs->id(2), "index");
    EXPECT_EQ(log, (std::vector<std::string>{"+7", "+3"}));
    EXPECT_EQ(storageAdded.count(), 1);
    // Rows for them in the model too.
    EXPECT_TRUE(model->index(QStringLiteral("/device/system/jobs/7")).isValid());

    ASSERT_TRUE(peer.send(
        patch({remove("/device/system/jobs/7"), remove("/device/system/storages/usb1")})));
    ASSERT_TRUE(waitFor([&] { return jobs->count() == 2 && storages->count() == 1; }));
    EXPECT_EQ(log.back(), "-7");
    EXPECT_EQ(storageRemoved.count(), 1);
    EXPECT_FALSE(model->index(QStringLiteral("/device/system/jobs/7")).isValid());
    EXPECT_EQ(differenceFromServer(), "");
}

TEST_F(SceneObjectProviderTest, ModelStaysSoundWhileTheServerAddsAndRemovesSubtrees) {
    connectAndLoad();
    RowLog log(model.get());
    SceneReplica peer;
    ASSERT_TRUE(peer.connect(kLinkPort));
    // Each round adds the same paths again, which works only if the round before has removed them
    // completely.
    for (int round = 0; round < 3; ++round) {
        // Players 0 and 1 are the server's, so index 2 appends a third, to which the two mappings
        // are then added.
        ASSERT_TRUE(peer.send(patch(
            {add("/device/players/2"), replace("/device/players/2/properties/name", "\"Third\""),
             add("/device/players/2/mappings/0"), add("/device/players/2/mappings/1"),
             add("/device/system/storages/usb"), add("/device/system/jobs/j")})));
        ASSERT_TRUE(waitFor([&] {
            // The second mapping is the last thing added to the player, so once its row is there
            // the player and the first mapping are in as well.
            return model->index(QStringLiteral("/device/players/2/mappings/1")).isValid();
        }));
        ASSERT_TRUE(
            peer.send(patch({remove("/device/players/2"), remove("/device/system/storages/usb"),
                             remove("/device/system/jobs/j")})));
        // Back to the server's two players before the next round begins.
        ASSERT_TRUE(waitFor(
            [&] { return model->rowCount(model->index(QStringLiteral("/device/players"))) == 2; }));
    }
    EXPECT_EQ(differenceFromServer(), "");
    for (const std::string& line : log.lines) {
        // "<what> <parent> <row> <before> -> <after>": one row more or fewer each time.
        const auto arrow = line.find(" -> ");
        // In "insert players 2 2 -> 3" the search runs back from the arrow to the space before the
        // second 2, which gives 2 before; the text after the arrow gives 3, a difference of 1.
        const int before = std::stoi(line.substr(line.rfind(' ', arrow - 1) + 1));
        const int after = std::stoi(line.substr(arrow + 4));
        // rfind with position 0 can match only at the start, so it tests for the prefix "insert";
        // other lines must lose one row.
        EXPECT_EQ(after - before, line.rfind("insert", 0) == 0 ? 1 : -1) << line;
    }
    // Player 0 was never touched, so its index must still lead to the same object after all the
    // rounds.
    const QModelIndex player = model->index(QStringLiteral("/device/players/0"));
    ASSERT_TRUE(player.isValid());
    EXPECT_EQ(player.data(ObjectTreeModel::ObjectRole).value<void*>(),
              scene->findObject("/device/players/0"));
}

// A player's mappings may come after the player, or go and come back: the mappings follow, and
// the bound feeds are left alone meanwhile.
TEST_F(SceneObjectProviderTest, MappingsFollowTheirArrayAndLeaveTheFeedsAlone) {
    connectAndLoad();
    ASSERT_TRUE(waitFor([&] { return bound(); }));
    // Made once everything is bound, so the first binding does not count.
    QSignalSpy feedResets(provider->previewFeed().data(), &SceneObjectWrapper::reset);
    QSignalSpy playerResets(provider->player().get(), &SceneObjectWrapper::reset);
    SceneReplica peer;
    ASSERT_TRUE(peer.connect(kLinkPort));

    ASSERT_TRUE(peer.send(patch({remove("/device/players/0/mappings/1")})));
    ASSERT_TRUE(waitFor([&] { return !provider->programMapping()->isBound(); }));
    EXPECT_TRUE(provider->previewMapping()->isBound()) << "one mapping left is still shown";

    ASSERT_TRUE(
        peer.send(patch({add("/device/players/0/mappings/1"),
                         replace("/device/players/0/mappings/1/properties/target", "\"DP-2\"")})));
    // The target was "HDMI-1" before, so "DP-2" can only be read from the mapping that was added
    // again.
    ASSERT_TRUE(waitFor([&] { return provider->programMapping()->target() == "DP-2"; }));
    EXPECT_EQ(provider->programMapping()->object(),
              scene->findObject("/device/players/0/mappings/1"));
    // Setting an object emits reset even when it is the same one, so zero means that the feed and
    // the player were not bound again at all.
    EXPECT_EQ(feedResets.count(), 0);
    EXPECT_EQ(playerResets.count(), 0);
}

TEST_F(SceneObjectProviderTest, WrappersKeepTheirIdentityAcrossARestartAndFollowTheNewObjects) {
    connectAndLoad();
    ASSERT_TRUE(waitFor([&] { return bound(); }));
    // A QPointer turns null if the feed is destroyed, while the shared pointers keep the output
    // and the mapping alive for the comparison after the restart.
    const QPointer<GUIFeed> preview = provider->previewFeed();
    const std::shared_ptr<GUIOutput> output = provider->output1();
    const std::shared_ptr<GUIMapping> mapping = provider->programMapping();
    // Kept only to compare addresses. It must not be dereferenced after the restart, when the old
    // scene's objects may be gone.
    Object* oldPreview = preview->object();
    SceneReplica peer;
    ASSERT_TRUE(peer.connect(kLinkPort));
    // A player added by patch is gone after the restart.
    ASSERT_TRUE(peer.send(patch({add("/device/players/2"), add("/device/system/jobs/extra")})));
    // The job is the patch's last operation, so when it shows, the player added before it has
    // arrived too.
    ASSERT_TRUE(waitFor([&] { return provider->jobs()->job("extra") != nullptr; }));
    peer.disconnect();

    stopServer();
    // The client has to notice the loss before the server comes back, so that connectAndLoad
    // starts a new connection.
    ASSERT_TRUE(waitFor([&] { return events->has("reason ConnectionLost"); }));
    startServer();
    connectAndLoad();
    ASSERT_EQ(differenceFromServer(), "");
    // The reload binds the same wrappers to new objects; the checks below need that to be
    // finished.
    ASSERT_TRUE(waitFor([&] { return bound(); }));
    EXPECT_EQ(provider->previewFeed(), preview);
    EXPECT_EQ(provider->output1(), output);
    EXPECT_EQ(provider->programMapping(), mapping);
    EXPECT_EQ(preview->object(), scene->findObject("/device/players/0/preview"));
    EXPECT_NE(preview->object(), oldPreview) << "the new scene's objects are shown";
    EXPECT_EQ(mapping->target(), "HDMI-1");
    EXPECT_EQ(scene->findObject("/device/players/2"), nullptr);
    EXPECT_EQ(provider->jobs()->job("extra"), nullptr);

    QSignalSpy muted(preview.data(), &GUIFeed::mutedChanged);
    SceneReplica again;
    ASSERT_TRUE(again.connect(kLinkPort));
    // The new value is the opposite of the current one, so the patch is a real change whichever
    // way the server starts.
    const bool was = preview->muted();
    ASSERT_TRUE(again.send(
        patch({replace("/device/players/0/preview/properties/muted", was ? "false" : "true")})));
    // Proves that the wrapper kept from before the restart listens to the new object and not just
    // reads from it.
    ASSERT_TRUE(waitFor([&] { return preview->muted() != was; }));
    EXPECT_GE(muted.count(), 1);
}

} // namespace
} // namespace tessarine::test
