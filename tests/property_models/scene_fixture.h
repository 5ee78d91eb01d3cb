#pragma once
// A scene replica of the test's own, built of the placeholders the program mirrors a server
// with: one player (so its preview and program feeds) and one output, and a record of every
// property change the scene announces, which is what the scene connection would send.
#include "loopback/loopback_clients.h"

#include "glimvane/core/propertyinfo.h"
#include "glimvane/object/scene.h"
#include "glimvane/object/unknown_object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessarine::test {

inline constexpr const char* kFeedPath = "/device/players/0/program";
inline constexpr const char* kOutputPath = "/device/system/gpus/0/outputs/0";

// A placeholder whose writes the scene refuses, as for a property it cannot assign.
class RefusingObject : public UnknownObject {
public:
    using UnknownObject::UnknownObject;
    bool setProperty(PropertyInfo*, const Variant&) override { return false; }
};

class LocalSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerPlaceholderTypes();
        scene = new Scene;
        ASSERT_TRUE(scene->addObject("/device/players/0"));
        ASSERT_TRUE(scene->addObject("/device/system/gpus/0"));
        ASSERT_TRUE(scene->addObject(kOutputPath));
        feed = scene->findObject(kFeedPath);
        output = scene->findObject(kOutputPath);
        ASSERT_NE(feed, nullptr);
        ASSERT_NE(output, nullptr);
        scene->addChangeCallback(
            [this](Scene*, int count, const SceneChange* changes, void*) {
                for (int i = 0; i < count; ++i)
                    if (changes[i].type == SceneChangeType::modified)
                        announced.push_back(changes[i].property->name + "=" +
                                            changes[i].value.asString(3));
            },
            this);
    }
    void TearDown() override {
        if (scene)
            scene->removeChangeCallback(this);
    }

    Variant value(Object* object, const char* name) {
        Variant out;
        EXPECT_TRUE(object->getProperty(name, out)) << name;
        return out;
    }
    // A change as the server's patches make it: through the scene, announced.
    void serverSets(Object* object, const char* name, const Variant& v) {
        ScenePointer pointer;
        pointer.kind = ScenePointer::Kind::Property;
        pointer.object = object;
        pointer.element = PathElement(name);
        ASSERT_TRUE(scene->replaceProperty(pointer, v)) << name;
    }

    Ref<Scene> scene;
    Object* feed = nullptr;
    Object* output = nullptr;
    // "name=value" for every property change the scene announced.
    std::vector<std::string> announced;
};

} // namespace tessarine::test
