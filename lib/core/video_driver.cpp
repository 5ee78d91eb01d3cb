/*
 * Keeps a list of display outputs, looks them up by name, and passes drawing on to an optional
 * renderer. Listeners register under an output's name, and onOutputChanged() calls those whose
 * name matches the changed output. Adding, clearing and dispatching callbacks take callbackMutex_;
 * the methods that work on outputs take no lock.
 */
#include "glimvane/core/video_driver.h"

#include "glimvane/core/renderer.h"
#include "glimvane/core/typeinfo.h"
#include "glimvane/util/log.h"

namespace tessarine {

VideoDriver::VideoDriver() = default;
VideoDriver::~VideoDriver() = default;

void VideoDriver::registerType() {
    TypeInfo::add("VideoDriver", typeid(VideoDriver), TypeInfo::get(typeid(Object)));
}

// The output need not exist yet, as the name is only a key. An empty name is ignored. Callbacks
// for one output run in the order they were added, and one added twice runs twice.
void VideoDriver::addOutputChangedCallback(std::string_view output,
                                           OutputChangedCallback callback) {
    if (output.empty())
        return;
    std::lock_guard guard(callbackMutex_);
    auto found = outputCallbacks_.find(output);
    if (found == outputCallbacks_.end())
        found = outputCallbacks_.emplace(std::string(output), std::vector<OutputChangedCallback>{})
                    .first;
    found->second.push_back(std::move(callback));
}

void VideoDriver::clearOutputChangedCallbacks() {
    std::lock_guard guard(callbackMutex_);
    outputCallbacks_.clear();
}

void VideoDriver::onOutputChanged(const DisplayOutput& output) {
    std::lock_guard guard(callbackMutex_);
    const auto found = outputCallbacks_.find(output.name);
    if (found == outputCallbacks_.end())
        return;
    // A copy: the callbacks may change the lists they are called from.
    const std::vector<OutputChangedCallback> callbacks = found->second;
    for (const OutputChangedCallback& callback : callbacks)
        callback(output);
}

std::vector<std::string> VideoDriver::getOutputNames() const {
    std::vector<std::string> names;
    names.reserve(outputs.size());
    for (const DisplayOutput& output : outputs)
        names.push_back(output.name);
    return names;
}

// Copies the entry, so later changes to outputs don't show in out. For an unknown name out is left
// untouched.
bool VideoDriver::getOutputInfo(std::string_view name, DisplayOutput& out) const {
    const int32_t index = findOutputIndex(name);
    if (index < 0)
        return false;
    out = outputs[size_t(index)];
    return true;
}

// With duplicate names the first entry wins; -1 means not found, so callers must test it before
// indexing.
int32_t VideoDriver::findOutputIndex(std::string_view name) const {
    for (size_t i = 0; i < outputs.size(); ++i)
        if (outputs[i].name == name)
            return int32_t(i);
    return -1;
}

// Only records the mode in the entry; connected and enabled stay as they were. An output that is
// connected but disabled therefore still takes the new values. False means the name is unknown.
bool VideoDriver::initializeOutput(std::string_view name, unsigned int width,
                                   unsigned int height, unsigned int dotClock,
                                   unsigned int hTotal, unsigned int vTotal) {
    const int32_t index = findOutputIndex(name);
    if (index < 0)
        return false;
    DisplayOutput& output = outputs[size_t(index)];
    // An output the system has already set up keeps its state.
    if (output.connected && output.enabled)
        return true;
    TLOG_INFO("Initializing output {} (c = {}, e = {}) with {} x {}", output.name,
              output.connected ? "yes" : "no", output.enabled ? "yes" : "no", width, height);
    output.width = width;
    output.height = height;
    output.dotClock = dotClock;
    output.hTotal = int32_t(hTotal);
    output.vTotal = int32_t(vTotal);
    return true;
}

void VideoDriver::render() {
    // Without a renderer the frame is skipped silently, and afterSwapCallback() does the same.
    if (renderer)
        renderer->render(this);
}

void VideoDriver::afterSwapCallback() const {
    if (renderer)
        renderer->afterSwap();
}

} // namespace tessarine
