// The wrappers of scene objects on a replica of the test's own: their properties are the SDK's,
// reads are live, writes reach the scene only from a bound wrapper, and the job and storage
// collections follow the items of their containers.
#include "scene_test_support.h"

#include "common/session/guidiscovery.h"
#include "common/session/guifeed.h"
#include "common/session/guijob.h"
#include "common/session/guimapping.h"
#include "common/session/guioutput.h"
#include "common/session/guishowconfiguration.h"
#include "common/session/guistorage.h"
#include "common/session/guitimecodesource.h"
#include "common/session/jobs.h"
#include "common/session/storages.h"
#include "common/session/variantqt.h"

#include "glimvane/core/object.h"
#include "glimvane/core/typeinfo.h"
#include "glimvane/object/scene.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaProperty>

#include <memory>

namespace tessarine::test {
namespace {

// Every modified record the scene delivers, as "<property> <value>".
class ModifiedRecords {
public:
    // Passes its own address as the key of the callback, so that the destructor can take back
    // exactly this registration.
    explicit ModifiedRecords(Scene* scene) : scene_(scene) {
        scene->addChangeCallback(
            [this](Scene*, int count, const SceneChange* changes, void*) {
                // One call may deliver several changes, of different kinds; only modified ones are
                // written down.
                for (int i = 0; i < count; ++i)
                    if (changes[i].type == SceneChangeType::modified)
                        lines.push_back(changes[i].property->name + " " +
                                        changes[i].value.asString(2));
            },
            this);
    }
    // The callback captures this, so it must be gone from the scene before the object is.
    ~ModifiedRecords() { scene_->removeChangeCallback(this); }
    std::vector<std::string> lines;

private:
    // Not owned: the scene must outlive the recorder, which tests ensure by declaring the recorder
    // after it.
    Scene* scene_;
};

// Makes a wrapper of type W, owned by the caller, and binds it to the object at the path. The
// object has to be in the scene already, as nothing here adds it.
template <typename W>
std::unique_ptr<W> boundWrapper(Scene* scene, const char* path) {
    auto wrapper = std::make_unique<W>();
    wrapper->init(scene, scene->findObject(path));
    return wrapper;
}

TEST(SceneWrappers, PropertiesAreNamedAsTheSdkTypesName) {
    makeReplica();
    std::vector<std::unique_ptr<SceneObjectWrapper>> wrappers;
    wrappers.push_back(std::make_unique<GUIFeed>());
    wrappers.push_back(std::make_unique<GUIOutput>());
    wrappers.push_back(std::make_unique<GUIJob>());
    wrappers.push_back(std::make_unique<GUIStorage>());
    wrappers.push_back(std::make_unique<GUIShowConfiguration>());
    wrappers.push_back(std::make_unique<GUIMapping>());
    wrappers.push_back(std::make_unique<GUITimecodeSource>());
    wrappers.push_back(std::make_unique<GUIDiscovery>());
    int properties = 0;
    for (const auto& wrapper : wrappers) {
        // Without a scene a wrapper still has a placeholder object of its SDK type, and that is
        // what the names are looked up in.
        ASSERT_NE(wrapper->object(), nullptr) << wrapper->typeName().toStdString();
        const QMetaObject* meta = wrapper->metaObject();
        // Starts at propertyOffset, which leaves out properties inherited from base classes such
        // as QObject's objectName. The total runs on across the wrappers, and the continue below
        // does not skip its increment.
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i, ++properties) {
            const std::string name = meta->property(i).name();
            EXPECT_TRUE(meta->property(i).hasNotifySignal()) << name;
            if (wrapper->typeName() == "Storage" && name == "devFile")
                continue;
            EXPECT_NE(wrapper->object()->findProperty(name), nullptr)
                << wrapper->typeName().toStdString() << "." << name;
        }
    }
    // The sum over all eight wrappers, devFile included. It must be changed whenever a wrapper
    // gains or loses a property.
    EXPECT_EQ(properties, 75);
    // The SDK's storages tell no device file: the wrapper reads it as empty.
    GUIStorage storage;
    EXPECT_EQ(storage.object()->findProperty("devFile"), nullptr);
    // Read once through the getter and once by name through Qt's property system; both must cope
    // with the missing SDK property.
    EXPECT_EQ(storage.devFile(), QString());
    EXPECT_EQ(storage.property("devFile").toString(), QString());
}

TEST(SceneWrappers, UnboundWrappersAnswerWithTheTypesDefaults) {
    makeReplica();
    GUIDiscovery discovery;
    EXPECT_EQ(discovery.portNumber(), 11050);
    EXPECT_EQ(discovery.heartbeatInterval(), 3);
    GUIStorage storage;
    EXPECT_EQ(storage.deviceType(), StorageDeviceType::internal);
    GUITimecodeSource source;
    EXPECT_EQ(source.status(), GUITimecodeSource::TimecodeSourceStatus::Ok);
    Ref<Scene> scene = makeReplica();
    // Properties can be given with the new object. The status goes in as a string, and the wrapper
    // reads it as a value of its enum.
    ASSERT_TRUE(scene->addObject("/device/timecodes/sources/analog0",
                                 {{"status", Variant("intermittentSignal")}}));
    source.setObject(scene->findObject("/device/timecodes/sources/analog0"));
    EXPECT_EQ(source.status(), GUITimecodeSource::TimecodeSourceStatus::IntermittentSignal);
}

TEST(SceneWrappers, WritesOfABoundWrapperReachTheSceneOnceAndNotifyAtOnce) {
    Ref<Scene> scene = makeReplica();
    ASSERT_TRUE(scene->addObject("/device/players/0"));
    ASSERT_TRUE(scene->addObject("/device/players/0/mappings/0"));
    auto mapping = boundWrapper<GUIMapping>(scene.get(), "/device/players/0/mappings/0");
    // Made after the objects are added, and so holds only what the setters below cause.
    ModifiedRecords records(scene.get());
    QSignalSpy changed(mapping.get(), &GUIMapping::targetChanged);
    mapping->setTarget("HDMI-1");
    EXPECT_EQ(changed.count(), 1) << "before the setter returns";
    // The second call is stopped before the scene: neither a signal nor a second record follows.
    mapping->setTarget("HDMI-1");
    EXPECT_EQ(changed.count(), 1) << "an equal value is no change";
    EXPECT_EQ(records.lines, (std::vector<std::string>{"target HDMI-1"}));
    EXPECT_EQ(mapping->target(), "HDMI-1");

    // Another wrapper of the same object hears of it too.
    auto twin = boundWrapper<GUIMapping>(scene.get(), "/device/players/0/mappings/0");
    QSignalSpy twinChanged(twin.get(), &GUIMapping::targetChanged);
    // Written through the scene and not through a wrapper, so the signal must come from the
    // scene's record, and the first wrapper must read the new value live.
    ASSERT_TRUE(
        scene->replaceProperty("/device/players/0/mappings/0/properties/target", Variant("DP-1")));
    EXPECT_EQ(twinChanged.count(), 1);
    EXPECT_EQ(mapping->target(), "DP-1");
}

// A wrapper without its object in the scene has nowhere to send a write: it is refused, not
// stored in the placeholder nor announced for whatever path the placeholder has.
TEST(SceneWrappers, UnboundWrapperRefusesWrites) {
    Ref<Scene> scene = makeReplica();
    ASSERT_TRUE(scene->addObject("/device/players/0"));
    ASSERT_TRUE(scene->addObject("/device/players/0/mappings/0"));
    ModifiedRecords records(scene.get());
    // Covers all three cases below, each of which must warn once.
    QtMessageCapture messages;

    // First case: it has a scene, but only a placeholder for its object.
    GUIMapping placeholder;
    placeholder.init();
    placeholder.setScene(scene.get());
    placeholder.setTarget("HDMI-1");
    EXPECT_EQ(placeholder.target(), QString());

    // Second case: it was bound, but its object leaves the scene. Reading then gives the type's
    // default again.
    auto removed = boundWrapper<GUIMapping>(scene.get(), "/device/players/0/mappings/0");
    ASSERT_TRUE(scene->removeObject("/device/players/0/mappings/0"));
    removed->setTarget("DP-1");
    EXPECT_EQ(removed->target(), QString());

    // Third case: it was never given a scene.
    GUIMapping sceneless;
    sceneless.setTarget("DP-2");
    EXPECT_EQ(sceneless.target(), QString());

    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(records.lines.empty()) << records.lines.front();
    EXPECT_EQ(messages.count(QtWarningMsg, "Refusing to write"), 3);
}

TEST(SceneWrappers, RebindingEmitsResetAndKeepsTheObject) {
    Ref<Scene> scene = makeReplica();
    ASSERT_TRUE(scene->addObject("/device/players/0"));
    auto feed = boundWrapper<GUIFeed>(scene.get(), "/device/players/0/preview");
    // Done before the spies are made, so this change of volume is not counted.
    feed->setVolume(0.25);
    QSignalSpy resets(feed.get(), &SceneObjectWrapper::reset);
    QSignalSpy volumes(feed.get(), &GUIFeed::volumeChanged);
    // Binding the same object again still emits reset, and the value stays.
    feed->setObject(feed->object());
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(feed->volume(), 0.25);
    // Back to the placeholder: the volume reads differently now, yet only reset tells of it, not
    // volumeChanged. A listener has to read everything again on reset.
    feed->setObject(nullptr);
    EXPECT_EQ(resets.count(), 2);
    EXPECT_EQ(volumes.count(), 0);
    EXPECT_NE(feed->volume(), 0.25);
    // Only the object is let go; the scene stays set, so isBound depends on more than having a
    // scene.
    EXPECT_EQ(feed->scene(), scene.get());
    EXPECT_FALSE(feed->isBound());
}

TEST(SceneWrappers, RecordsOfOtherObjectsOrKindsEmitNothing) {
    Ref<Scene> scene = makeReplica();
    ASSERT_TRUE(scene->addObject("/device/players/0"));
    auto preview = boundWrapper<GUIFeed>(scene.get(), "/device/players/0/preview");
    QSignalSpy volumes(preview.get(), &GUIFeed::volumeChanged);
    // The right property name on the wrong object: the player's other feed must not be taken for
    // this one.
    ASSERT_TRUE(
        scene->replaceProperty("/device/players/0/program/properties/volume", Variant(0.5)));
    // The right object but the wrong kind of record: being told of the preview as added is no
    // change of its volume.
    scene->notifyObjectAdded(preview->object());
    EXPECT_EQ(volumes.count(), 0);
}

TEST(VariantQtConversions, KeepValuesAndReadOtherKindsNeutrally) {
    const QColor half = QColor::fromRgbF(0.25f, 0.5f, 0.75f, 0.5f);
    EXPECT_EQ(Variant::from<QColor>(half).as<QColor>(), half);
    // A string is not parsed as a colour name; it reads as opaque black.
    EXPECT_EQ(Variant("red").as<QColor>(), QColor::fromRgbF(0, 0, 0, 1));
    // Even an empty list keeps its type and does not become an empty value of some other kind.
    EXPECT_EQ(Variant::from<QStringList>({}).type(), VariantType::StringArray);
    EXPECT_TRUE(Variant(3).as<QStringList>().isEmpty());
    EXPECT_EQ(Variant::from<QStringList>({"a", "Ü"}).as<QStringList>(), (QStringList{"a", "Ü"}));
    EXPECT_EQ(Variant::from<QString>("My Show").as<QString>(), "My Show");
    EXPECT_EQ(Variant().as<QString>(), QString());
    // Conversion cuts towards zero: 2.9 gives 2 and -2.9 gives -2, where rounding down would give
    // -3.
    EXPECT_EQ(Variant(2.9).as<int>(), 2);
    EXPECT_EQ(Variant(-2.9).as<int>(), -2);
    EXPECT_EQ(Variant(true).as<double>(), 1.0);
}

// Gives a job and a storage collection the same replica scene and logs the job signals in order of
// arrival. The signals are connected after the scene is set, so only what a test does itself is
// logged.
class JobsTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = makeReplica();
        jobs.setScene(scene.get());
        storages.setScene(scene.get());
        QObject::connect(&jobs, &Jobs::jobAdded, &jobs,
                         [this](const QString& id) { log.push_back("added " + id.toStdString()); });
        QObject::connect(&jobs, &Jobs::jobRemoved, &jobs, [this](const QString& id) {
            log.push_back("removed " + id.toStdString());
        });
    }
    // Hands out the log and leaves it empty, so each check sees only what happened since the last
    // one.
    std::vector<std::string> take() { return std::exchange(log, {}); }

    // Declared first and so destroyed last, after the collections that were given its raw pointer.
    Ref<Scene> scene;
    Jobs jobs;
    Storages storages;
    std::vector<std::string> log;
};

using Lines = std::vector<std::string>;

TEST_F(JobsTest, FollowsItsContainersItemsInKeyOrder) {
    // Added as b, a: the signals keep that order, while the table sorts it to a, b.
    ASSERT_TRUE(scene->addObject("/device/system/jobs/b"));
    ASSERT_TRUE(scene->addObject("/device/system/jobs/a"));
    EXPECT_EQ(take(), (Lines{"added b", "added a"}));
    ASSERT_EQ(jobs.count(), 2);
    EXPECT_EQ(jobs.id(0), "a");
    EXPECT_EQ(jobs.id(1), "b");
    EXPECT_EQ(jobs.at(0)->object(), scene->findObject("/device/system/jobs/a"));
    EXPECT_EQ(jobs.job("b")->object(), scene->findObject("/device/system/jobs/b"));
    // Outside 0 to count() - 1 an id is an empty string and at() gives null, on both sides of the
    // range.
    EXPECT_EQ(jobs.id(-1), QString());
    EXPECT_EQ(jobs.id(2), QString());
    EXPECT_EQ(jobs.at(2), nullptr);
    EXPECT_EQ(jobs.at(-1), nullptr);

    QSignalSpy progress(jobs.job("a").get(), &GUIJob::progressChanged);
    ASSERT_TRUE(scene->replaceProperty("/device/system/jobs/a/properties/progress", Variant(0.5)));
    EXPECT_EQ(progress.count(), 1);
    EXPECT_EQ(jobs.job("a")->progress(), 0.5);
    EXPECT_TRUE(take().empty()) << "a changed property is no new job";

    ASSERT_TRUE(scene->removeObject("/device/system/jobs/a"));
    EXPECT_EQ(take(), (Lines{"removed a"}));
    EXPECT_EQ(jobs.count(), 1);

    // Storages elsewhere are none of the jobs' business.
    QSignalSpy storageAdded(&storages, &Storages::storageAdded);
    QSignalSpy storageRemoved(&storages, &Storages::storageRemoved);
    // The same scene delivers these changes to both collections; only the storages may react.
    ASSERT_TRUE(scene->addObject("/device/system/storages/usb"));
    ASSERT_TRUE(scene->removeObject("/device/system/storages/usb"));
    EXPECT_EQ(storageAdded.count(), 1);
    EXPECT_EQ(storageRemoved.count(), 1);
    EXPECT_TRUE(take().empty());
}

TEST_F(JobsTest, TableOperationsReplaceAndAnnounceUnknownRemovals) {
    auto first = std::make_shared<GUIJob>();
    auto second = std::make_shared<GUIJob>();
    // Calls the table operations directly, with no object in the scene behind them. The second add
    // under "7" replaces the first wrapper, leaves the count at 1 and is still announced.
    jobs.onObjectAdded("7", first);
    jobs.onObjectAdded("7", second);
    EXPECT_EQ(jobs.count(), 1);
    EXPECT_EQ(jobs.job("7"), second);
    // A key that is not in the table is announced as removed as well, and the table stays as it
    // is.
    jobs.onObjectRemoved("never");
    EXPECT_EQ(take(), (Lines{"added 7", "added 7", "removed never"}));
    EXPECT_EQ(jobs.count(), 1);
}

// Only an item of the container itself is a job: an object further below one (a child named
// like another job) changes nothing.
TEST_F(JobsTest, ObjectsDeeperBelowAJobAreNoJobs) {
    ASSERT_TRUE(scene->addObject("/device/system/jobs/3"));
    ASSERT_TRUE(scene->addObject("/device/system/jobs/7"));
    take();
    Ref<Object> child = TypeInfo::instantiate("Job");
    ASSERT_TRUE(child);
    // The child is attached and announced by hand, under the key of a real job. A collection that
    // looked at the key alone would replace job 7 on the first notice and drop it on the second.
    scene->findObject("/device/system/jobs/3")->addChild("7", child.get());
    child->setParent(scene->findObject("/device/system/jobs/3"));
    scene->notifyObjectAdded(child.get());
    scene->notifyObjectRemoved(child.get());
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(jobs.count(), 2);
    // Job 7 must still be the container's own item and not the child.
    EXPECT_EQ(jobs.job("7")->object(), scene->findObject("/device/system/jobs/7"));
}

TEST_F(JobsTest, DetachedCollectionKeepsItsTable) {
    ASSERT_TRUE(scene->addObject("/device/system/jobs/1"));
    // From here the collection hears nothing: job 2 is not added and job 1 is not dropped, so the
    // count stays 1.
    jobs.setScene(nullptr);
    ASSERT_TRUE(scene->addObject("/device/system/jobs/2"));
    ASSERT_TRUE(scene->removeObject("/device/system/jobs/1"));
    EXPECT_EQ(take(), (Lines{"added 1"}));
    EXPECT_EQ(jobs.count(), 1);
}

// The scene goes on delivering a removal to the wrappers after the collection has let go of
// one: the wrapper must outlive that delivery, and only that.
TEST_F(JobsTest, DroppedWrapperLivesUntilTheDeliveryEnds) {
    ASSERT_TRUE(scene->addObject("/device/system/jobs/3"));
    // A weak pointer does not keep the wrapper alive, so expired() tells whether anything else
    // still holds it.
    std::weak_ptr<GUIJob> wrapper = jobs.job("3");
    bool aliveThroughout = false;
    // Only its address is used, as the key for adding and removing the callback.
    int listener = 0;
    // Added after SetUp gave the collection its scene. The flag starts as false, so the test also
    // fails if no removal is delivered.
    scene->addChangeCallback(
        [&](Scene*, int count, const SceneChange* changes, void*) {
            for (int i = 0; i < count; ++i)
                if (changes[i].type == SceneChangeType::remove)
                    aliveThroughout = !wrapper.expired();
        },
        &listener);
    ASSERT_TRUE(scene->removeObject("/device/system/jobs/3"));
    // The callback refers to local variables of this test, so it is taken out before they go.
    scene->removeChangeCallback(&listener);
    EXPECT_TRUE(aliveThroughout);
    // Runs what is still queued in the event loop; after that nothing may hold the wrapper any
    // more.
    QCoreApplication::processEvents();
    EXPECT_TRUE(wrapper.expired()) << "let go once the delivery is over";
}

} // namespace
} // namespace tessarine::test
