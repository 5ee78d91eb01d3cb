/*
 * Sets up a scene around a recording player and ties persistence files to a temporary folder.
 * PersistenceTest registers the types before it makes the scene and drops the scene before it
 * empties the registry. A test binds a file object to the folder and a scene, and can read or
 * write the file's text directly to check or prepare it. Calls that reach a feed are kept as text
 * in order while the matching property takes the argument, so both the calls and the resulting
 * state can be checked.
 */
#pragma once
// Support for the tests of the persistence files: the device types registered for each test, a
// real temporary folder on the local filesystem, and a stand-in for the server's first player
// (program and preview feeds that record what their scene methods were asked, the take
// settings and two mappings), hung into the scene's player array.
#include "glimvane/core/accessor.h"
#include "glimvane/core/method.h"
#include "glimvane/core/typeinfo.h"
#include "glimvane/filesystem/local_filesystem.h"
#include "glimvane/object/gpu_mapping.h"
#include "glimvane/object/object_array.h"
#include "glimvane/object/register_objects.h"
#include "glimvane/object/scene.h"
#include "glimvane/object/take.h"
#include "glimvane/serialize/scene_persistence.h"
#include "glimvane/timecode/register_timecode.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tessarine::test {

// Each method notes its name and argument before it sets its field: playMedia("a.mov") adds
// "playMedia a.mov" to calls and sets media. Playing does not touch state, which stays "stop"
// until something writes it.
class StandInFeed : public Object {
public:
    std::string media;
    // These initial values repeat the defaults given in registerType. Change them together, or a
    // new feed would no longer hold its registered defaults.
    double volume = 1.0;
    bool muted = false;
    std::string audioDevice = "embedded";
    std::string state = "stop";
    std::vector<std::string> calls;

    void playMedia(const std::string& mediaUrl) {
        calls.push_back("playMedia " + mediaUrl);
        media = mediaUrl;
    }
    void selectAudioDevice(const std::string& device) {
        calls.push_back("selectAudioDevice " + device);
        audioDevice = device;
    }

    static void registerType() {
        // The base type is looked up in the registry here, so Object has to be registered first;
        // SetUp takes care of that.
        TypeInfo* type = TypeInfo::add("StandInFeed", typeid(StandInFeed), TypeInfo::get(typeid(Object)));
        type->addString("media", "", new AccessorImpl<StandInFeed, std::string, &StandInFeed::media>,
                        "Media");
        type->addDouble("volume", 1.0, new AccessorImpl<StandInFeed, double, &StandInFeed::volume>,
                        "Volume");
        type->addBool("muted", false, new AccessorImpl<StandInFeed, bool, &StandInFeed::muted>,
                      "Muted");
        type->addString("audioDevice", "embedded",
                        new AccessorImpl<StandInFeed, std::string, &StandInFeed::audioDevice>,
                        "Audio device");
        type->addString("state", "stop",
                        new AccessorImpl<StandInFeed, std::string, &StandInFeed::state>, "State");
        type->addMethod("playMedia", new MethodImpl(&StandInFeed::playMedia));
        // A pointer to a member function carries no parameter names, so the name is set by hand
        // after the method is added.
        type->findMethod("playMedia")->parameters[0].name = "mediaUrl";
        type->addMethod("selectAudioDevice", new MethodImpl(&StandInFeed::selectAudioDevice));
        type->findMethod("selectAudioDevice")->parameters[0].name = "device";
    }
};

// The plain pointers are typed shortcuts to the same objects that hang in the tree, so a test can
// look at a feed or mapping without finding it by path.
class StandInPlayer : public Object {
public:
    StandInPlayer() {
        addChild("program", program = new StandInFeed);
        addChild("preview", preview = new StandInFeed);
        addChild("take", take = new Take);
        auto* array = new TypedObjectArray<GpuMapping>;
        addChild("mappings", array);
        for (int i = 0; i < 2; ++i) {
            mappings[i] = new GpuMapping;
            // Appending is followed by setting the parent explicitly; makePersistenceScene does
            // the same when it hangs in the player.
            array->appendObject(mappings[i]);
            mappings[i]->setParent(array);
        }
    }
    static void registerType() {
        TypeInfo::add("StandInPlayer", typeid(StandInPlayer), TypeInfo::get(typeid(Object)));
    }

    StandInFeed* program = nullptr;
    StandInFeed* preview = nullptr;
    Take* take = nullptr;
    GpuMapping* mappings[2] = {};
};

// The device types with the stand-in player's.
inline void registerPersistenceTypes() {
    registerObjects();
    registerTimecode();
    StandInFeed::registerType();
    StandInPlayer::registerType();
}

// A server scene with the first player and the two standard timecode sources.
inline Ref<Scene> makePersistenceScene() {
    Ref<Scene> made = new Scene;
    // A new scene must already hold the players array. The player is the first one appended, which
    // gives it the path ending in 0 that playerOf looks up.
    auto* players = Scene::asObjectArray(made->findObject("/device/players"));
    auto* player = new StandInPlayer;
    players->appendObject(player);
    player->setParent(players);
    EXPECT_TRUE(made->addObject("/device/timecodes/sources/analog0"));
    EXPECT_TRUE(made->addObject("/device/timecodes/sources/internal0"));
    return made;
}

// Gives null when the object at that path is of another type, so it is meant for scenes made by
// makePersistenceScene.
inline StandInPlayer* playerOf(Scene& scene) {
    return dynamic_cast<StandInPlayer*>(scene.findObject("/device/players/0"));
}

// Files in a fresh temporary folder of the local filesystem.
class PersistenceFolder {
public:
    PersistenceFolder() : filesystem(new LocalFilesystem) {}

    // The scene is a parameter and not the fixture's own, so one folder can serve two scenes, such
    // as one that is saved and one that is loaded from the same file.
    void bind(ScenePersistence& file, Scene& to, const std::string& name) {
        file.setFilesystem(filesystem.get());
        file.setScene(&to);
        file.setFilePath(folder.file(name));
    }
    std::string read(const std::string& name) const { return testing::readFile(folder.file(name)); }
    void write(const std::string& name, const std::string& text) const {
        // Binary mode keeps line ends as given. The stream is a temporary, so the file is closed
        // and complete when the statement ends; earlier content is replaced.
        std::ofstream(folder.file(name), std::ios::binary) << text;
    }

    testing::TempDir folder;
    Ref<LocalFilesystem> filesystem;
};

class PersistenceTest : public ::testing::Test, public PersistenceFolder {
protected:
    void SetUp() override {
        Object::registerType();
        registerPersistenceTypes();
        scene = makeScene();
    }
    void TearDown() override {
        // The scene is released while its types are still registered, and only then is the
        // registry emptied for the next test. Scenes held in a test's local variables are already
        // gone, as the test body has ended.
        scene = nullptr;
        TypeInfo::removeAll();
    }

    Ref<Scene> makeScene() { return makePersistenceScene(); }
    StandInPlayer* player(Scene& of) { return playerOf(of); }

    Ref<Scene> scene;
};

} // namespace tessarine::test
