#pragma once
// A scene of the test's own holding one player with its two mappings and one output, with the
// program's wrappers bound to them: values the server would report are written straight into
// the scene, so the texts of the model and the panel can be checked case by case.
#include "common/session/guimapping.h"
#include "common/session/guioutput.h"
#include "common/session/guiplayer.h"
#include "loopback/loopback_clients.h"

#include "glimvane/object/scene.h"

#include <gtest/gtest.h>

#include <memory>

namespace tessarine::test {

struct LocalOutputs {
    static constexpr const char* kOutput = "/device/system/gpus/0/outputs/0";

    LocalOutputs() {
        registerPlaceholderTypes();
        scene = Ref<Scene>(new Scene);
        // Parents that the scene makes itself may already be there.
        for (const char* path : {"/device/players/0", "/device/players/0/mappings/0",
                                 "/device/players/0/mappings/1", "/device/system",
                                 "/device/system/gpus/0", kOutput})
            if (!scene->findObject(std::string(path)))
                EXPECT_TRUE(scene->addObject(std::string(path))) << path;
        output = bind<GUIOutput>(kOutput);
        player = bind<GUIPlayer>("/device/players/0");
        previewMapping = bind<GUIMapping>("/device/players/0/mappings/0");
        programMapping = bind<GUIMapping>("/device/players/0/mappings/1");
        EXPECT_TRUE(output->isBound());
        output->setName(QStringLiteral("HDMI-1"));
        previewMapping->setTarget(QStringLiteral("HDMI-1"));
        programMapping->setTarget(QStringLiteral("DP-1"));
    }

    template <typename W>
    std::shared_ptr<W> bind(const char* path) {
        auto wrapper = std::make_shared<W>();
        wrapper->init(scene.get(), scene->findObject(std::string(path)));
        return wrapper;
    }

    Ref<Scene> scene;
    std::shared_ptr<GUIOutput> output;
    std::shared_ptr<GUIPlayer> player;
    std::shared_ptr<GUIMapping> previewMapping;
    std::shared_ptr<GUIMapping> programMapping;
};

} // namespace tessarine::test
