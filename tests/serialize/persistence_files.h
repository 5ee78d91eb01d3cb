#pragma once
// Every persistence file of the server together, and the server scene they keep: the stand-in
// player with both mappings aimed at the first GPU's two outputs.
#include "glimvane/serialize/audio_persistence.h"
#include "glimvane/serialize/configuration_persistence.h"
#include "glimvane/serialize/discovery_persistence.h"
#include "glimvane/serialize/output_persistence.h"
#include "glimvane/serialize/player_persistence.h"
#include "glimvane/serialize/timecode_persistence.h"
#include "persistence_test_support.h"

#include <string>
#include <utility>
#include <vector>

namespace tessarine::test {

// Every persistence file of the server, bound to one folder.
struct AllFiles {
    ConfigurationPersistence configuration;
    DiscoveryPersistence discovery;
    TimecodePersistence timecode;
    PlayerPersistence player;
    OutputPersistence output;
    AudioPersistence audio;

    std::vector<std::pair<ScenePersistence*, const char*>> each() {
        return {{&configuration, "configuration.json"}, {&discovery, "discovery.json"},
                {&timecode, "timecode.json"},           {&player, "player.json"},
                {&output, "output.json"},               {&audio, "audio.json"}};
    }
    void bind(Filesystem* filesystem, Scene& scene, const std::string& folder) {
        for (auto [file, name] : each()) {
            file->setFilesystem(filesystem);
            file->setScene(&scene);
            file->setFilePath(folder + "/" + name);
        }
    }
    void listen() {
        configuration.listenToChanges();
        discovery.listenToChanges();
        timecode.listenToChanges();
        player.listenToChanges();
        output.listenToChanges();
        audio.listenToChanges();
    }
};

// The server's scene with two outputs, each the target of one mapping.
inline Ref<Scene> makeServerScene() {
    Ref<Scene> scene = makePersistenceScene();
    EXPECT_TRUE(scene->addObject("/device/system/gpus/0"));
    EXPECT_TRUE(scene->addObject("/device/system/gpus/0/outputs/0", {{"name", Variant("HDMI-1")}}));
    EXPECT_TRUE(scene->addObject("/device/system/gpus/0/outputs/1", {{"name", Variant("DP-1")}}));
    playerOf(*scene)->mappings[0]->setTarget("HDMI-1");
    playerOf(*scene)->mappings[1]->setTarget("DP-1");
    return scene;
}

} // namespace tessarine::test
