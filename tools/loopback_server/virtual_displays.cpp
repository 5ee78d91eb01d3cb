/*
 * Brings up a video driver from a loadable module and links it to the scene in both directions.
 * start() registers the driver with the application, then makes sure each display has an output in
 * the scene, subscribes to that output's changes and hands the driver its EDID bytes. Changes come
 * back through report(), which updates the scene's output of the same name. The scene's mutex
 * guards the scene on both paths, and the destructor undoes the callbacks and the registration.
 */
#include "virtual_displays.h"

#include "glimvane/core/application.h"
#include "glimvane/core/method.h"
#include "glimvane/core/module_manager.h"
#include "glimvane/core/typeinfo.h"
#include "glimvane/core/video_driver.h"
#include "glimvane/object/object_array.h"
#include "glimvane/object/output.h"
#include "glimvane/object/scene.h"
#include "glimvane/util/log.h"

#include <fstream>
#include <iterator>

namespace tessarine {

namespace {

const char* const kOutputs = "/device/system/gpus/0/outputs";

bool readBytes(const std::string& path, std::vector<unsigned char>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // An empty file counts as a failure, just like one that cannot be opened.
    return !bytes.empty();
}

// Both callers hold the scene's mutex, which keeps the returned raw pointer usable while they work
// with it.
Output* findOutput(Scene& scene, const std::string& name) {
    const ObjectArray* outputs = Scene::asObjectArray(scene.findObject(std::string(kOutputs)));
    if (!outputs)
        return nullptr;
    for (size_t i = 0; i < outputs->size(); ++i) {
        auto* output = dynamic_cast<Output*>(outputs->at(i));
        if (output && output->name == name)
            return output;
    }
    return nullptr;
}

} // namespace

std::vector<VirtualDisplay> defaultDisplays(const std::string& edidFolder) {
    return {{"HDMI-1", edidFolder + "/Digital_AOC_AOC2200_21C1A349CD43.bin"},
            {"DP-1", edidFolder + "/Digital_Goldstar_GSM776F_C57E1B9521D8.bin"}};
}

VirtualDisplays::VirtualDisplays(Application& application, Scene& scene)
    : application_(application), scene_(scene) {}

VirtualDisplays::~VirtualDisplays() {
    // Null when start() was not called, or ended before it had a driver.
    if (!driver_)
        return;
    // The callbacks capture this, so they must not outlive the object.
    driver_->clearOutputChangedCallbacks();
    application_.unregisterVideoDriver(driver_.get());
}

bool VirtualDisplays::start(const std::string& moduleFolder, const std::vector<VirtualDisplay>& displays) {
    ModuleManager::get()->setSearchPaths({moduleFolder});
    if (!ModuleManager::get()->tryLoad("virtual_video"))
        return false;
    Ref<Object> made = TypeInfo::instantiate("VirtualVideoDriver");
    driver_ = Ref<VideoDriver>(dynamic_cast<VideoDriver*>(made.get()));
    // addOutput is looked up by name because the code knows the driver only as a VideoDriver. A
    // failed cast leaves driver_ null, which also ends in the error below.
    const MethodInfo* addOutput = driver_ ? driver_->getTypeInfo()->findMethod("addOutput") : nullptr;
    if (!addOutput || !driver_->init() || !driver_->start()) {
        TLOG_ERROR("The virtual video driver cannot be started");
        return false;
    }
    application_.registerVideoDriver(driver_);

    // Held until start() returns, so a report from another thread waits until the displays are set
    // up.
    std::lock_guard lock(*scene_.getMutex());
    if (!scene_.findObject(std::string("/device/system/gpus/0")))
        scene_.addObject("/device/system/gpus/0");
    for (const VirtualDisplay& display : displays) {
        std::vector<unsigned char> edid;
        // One bad file ends the whole start. Displays handled before it stay plugged in, and the
        // driver stays registered until destruction.
        if (!readBytes(display.edidFile, edid)) {
            TLOG_ERROR("No EDID in {}", display.edidFile);
            return false;
        }
        if (!findOutput(scene_, display.output))
            scene_.addObject(std::string(kOutputs) + "/-", {{"name", Variant(display.output)}});
        // Subscribed before addOutput is invoked, so that a change raised by plugging in is not
        // missed.
        driver_->addOutputChangedCallback(display.output, [this](const DisplayOutput& output) { report(output); });
        if (!addOutput->invoke(driver_.get(), std::vector<Variant>{Variant(display.output), Variant(edid)}))
            return false;
    }
    return true;
}

void VirtualDisplays::report(const DisplayOutput& displayOutput) {
    std::lock_guard lock(*scene_.getMutex());
    // A report for a name the scene does not have is dropped.
    if (Output* output = findOutput(scene_, displayOutput.name))
        output->update(displayOutput);
}

} // namespace tessarine
