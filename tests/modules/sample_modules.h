#pragma once
// Where the sample modules of extra/ are built, and a fixture that points the process-wide
// module manager at them and leaves it empty afterwards.
#include "glimvane/core/module_manager.h"
#include "glimvane/core/typeinfo.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tessarine::testing {

inline std::string sampleModuleDir() { return GLIM_TEST_BINARY_DIR "/modules/sample_modules"; }

inline std::string sampleModule(const std::string& name) {
    return sampleModuleDir() + "/" + name + ".so";
}

// The temporary folder's own path, without a trailing slash.
inline std::string folderOf(const TempDir& dir) {
    const std::string inside = dir.file("x");
    return inside.substr(0, inside.size() - 2);
}

class ModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        Object::registerType();
        manager->setSearchPaths({sampleModuleDir()});
    }
    void TearDown() override {
        manager->unloadAll();
        manager->setSearchPaths({});
        TypeInfo::removeAll();
    }

    size_t count(const std::string& message) const {
        auto all = log.messages();
        return static_cast<size_t>(std::count(all.begin(), all.end(), message));
    }
    // Position of the first entry with that text, or the number of entries.
    size_t position(const std::string& message) const {
        auto all = log.messages();
        return static_cast<size_t>(std::find(all.begin(), all.end(), message) - all.begin());
    }

    ModuleManager* manager = ModuleManager::get();
    test::LogCapture log;
    TempDir temp;
};

} // namespace tessarine::testing
