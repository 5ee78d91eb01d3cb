#pragma once
// A fixture that registers the engine's types, points the module manager at the stand-in
// driver modules and leaves everything unregistered and unloaded afterwards.
#include "glimvane/core/engine_registration.h"
#include "glimvane/core/audio_driver.h"
#include "glimvane/core/module_manager.h"
#include "glimvane/core/typeinfo.h"
#include "glimvane/time/clock.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tessarine::testing {

class DriverModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        Object::registerType();
        registerTime();
        registerVideo();
        registerEngine();
        AudioDriver::registerType();
        ModuleManager::get()->setSearchPaths({GLIM_MODULE_DIR});
    }
    void TearDown() override {
        // Objects made from module code go before the code does.
        ModuleManager::get()->unloadAll();
        ModuleManager::get()->setSearchPaths({});
        TypeInfo::removeAll();
    }

    // A new object of a type that a module registers, loading the module first.
    template <typename Base>
    Ref<Base> make(const std::string& module, const std::string& type) {
        EXPECT_NE(ModuleManager::get()->tryLoad(module), nullptr) << module;
        Ref<Object> object = TypeInfo::instantiate(type);
        return Ref<Base>(dynamic_cast<Base*>(object.get()));
    }
};

inline std::vector<unsigned char> edidFile(const std::string& name) {
    std::ifstream in(std::string(GLIM_TESTDATA_DIR) + "/edid/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace tessarine::testing
