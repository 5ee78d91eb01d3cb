#pragma once
// Support for the tests of the device objects: the SDK's scene types registered for each test,
// an application whose main() runs a test body (so that Application::instance() is set while
// the body runs) and records its hooks, a command runner that records instead of running, and
// a change listener.
#include "glimvane/core/application.h"
#include "glimvane/core/typeinfo.h"
#include "glimvane/object/register_objects.h"
#include "glimvane/object/scene.h"
#include "glimvane/object/system_command_runner.h"
#include "glimvane/timecode/register_timecode.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tessarine::test {

class DeviceTypesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Object::registerType();
        registerObjects();
        registerTimecode();
    }
    void TearDown() override { TypeInfo::removeAll(); }
};

class TestApplication : public Application {
public:
    TestApplication() : Application("test") {}

    // Runs body as the application's main(), with this as the running application.
    void runWith(std::function<void()> body) {
        body_ = std::move(body);
        // A real executable path: the frame resolves its folders from it.
        const char* argv[] = {"/proc/self/exe"};
        run(1, argv);
        body_ = nullptr;
    }
    void setServiceName(const std::string& name) { serviceName = name; }

    void main() override {
        if (body_)
            body_();
    }
    void resetOutputConfiguration() override { calls.push_back("resetOutputConfiguration"); }
    void clearShow(const std::string& name) override { calls.push_back("clearShow " + name); }
    void revertShow(const std::string& name) override { calls.push_back("revertShow " + name); }
    void saveShow(const std::string& name) override { calls.push_back("saveShow " + name); }

    std::vector<std::string> calls;

private:
    std::function<void()> body_;
};

// Records every command and answers with the next of the given statuses (0 when none is left).
class RecordingRunner : public SystemCommandRunner {
public:
    explicit RecordingRunner(std::vector<int> statuses = {}) : statuses_(std::move(statuses)) {}
    int run(const std::vector<std::string>& command) override {
        commands.push_back(command);
        if (next_ < statuses_.size())
            return statuses_[next_++];
        return 0;
    }
    std::vector<std::vector<std::string>> commands;

private:
    std::vector<int> statuses_;
    size_t next_ = 0;
};

// Installs a runner for the life of the test and removes it afterwards.
class InstalledRunner {
public:
    explicit InstalledRunner(std::shared_ptr<SystemCommandRunner> runner) {
        setSystemCommandRunner(std::move(runner));
    }
    ~InstalledRunner() { setSystemCommandRunner(nullptr); }
};

// The names of the properties of the modified records the scene delivers, in order.
class ChangeListener {
public:
    explicit ChangeListener(Scene& scene) : scene_(scene) {
        scene.addChangeCallback(
            [this](Scene*, int count, const SceneChange* changes, void*) {
                for (int i = 0; i < count; ++i)
                    records.push_back(changes[i]);
            },
            this);
    }
    ~ChangeListener() { scene_.removeChangeCallback(this); }

    std::vector<std::string> modified(const Object* object) const {
        std::vector<std::string> names;
        for (const SceneChange& change : records)
            if (change.type == SceneChangeType::modified && change.object == object &&
                change.property)
                names.push_back(change.property->name);
        return names;
    }

    std::vector<SceneChange> records;

private:
    Scene& scene_;
};

} // namespace tessarine::test
