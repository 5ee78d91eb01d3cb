#pragma once
// The engine's view of the display hardware. Concrete drivers in modules fill the output list
// and report changes; the base keeps the list, the callbacks that want to hear about changes of
// a named output, and the renderer that draws for the driver.
#include "glimvane/core/display_output.h"
#include "glimvane/core/object.h"
#include "glimvane/util/export.h"

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tessarine {

class IRenderer;
class SynchronizableClock;

class GLIM_EXPORT VideoDriver : public Object {
public:
    using OutputChangedCallback = std::function<void(const DisplayOutput&)>;

    VideoDriver();
    ~VideoDriver() override;

    // Operations of the concrete drivers. The engine calls shutdown (once, when the
    // application ends), the mode and EDID operations (for the scene's outputs, driver after
    // driver until one answers true) and getClock (for the decode pipeline).
    virtual bool init() = 0;
    virtual bool start() = 0;
    virtual void shutdown() = 0;
    virtual void updateOutputs() = 0;
    virtual void waitForVsync() = 0;
    virtual void swapBuffers() = 0;
    // Switches the output to the mode with that key; true when the driver took the request.
    virtual bool selectModeline(std::string_view output, std::string_view modelineKey,
                                bool persist) = 0;
    // Makes the output use these EDID bytes instead of the display's.
    virtual bool setEdidOverride(std::string_view output, std::string_view edid,
                                 bool persist) = 0;
    virtual bool resetEdid(std::string_view output) = 0;
    // The driver's clock, without a new reference.
    virtual SynchronizableClock* getClock() = 0;

    static void registerType();

    // An empty output name registers nothing.
    void addOutputChangedCallback(std::string_view output, OutputChangedCallback callback);
    void clearOutputChangedCallbacks();
    // Calls the callbacks of output.name in registration order. They may add or clear
    // callbacks: the change applies from the next notification on.
    void onOutputChanged(const DisplayOutput& output);

    std::vector<std::string> getOutputNames() const;
    // The first output of that exact name; false, out untouched, when there is none.
    bool getOutputInfo(std::string_view name, DisplayOutput& out) const;
    // -1 when there is none.
    int32_t findOutputIndex(std::string_view name) const;
    // Gives a not yet active output (not both connected and enabled) the mode's geometry;
    // an active output keeps its state. False only when there is no such output.
    bool initializeOutput(std::string_view name, unsigned int width, unsigned int height,
                          unsigned int dotClock, unsigned int hTotal, unsigned int vTotal);

    // The renderer's render with this driver; nothing without a renderer.
    void render();
    void afterSwapCallback() const;

protected:
    // Filled and kept up to date by the concrete driver, where no reader runs at the time.
    std::vector<DisplayOutput> outputs;
    // Not owned; set by the concrete driver.
    IRenderer* renderer = nullptr;

private:
    std::map<std::string, std::vector<OutputChangedCallback>, std::less<>> outputCallbacks_;
    std::recursive_mutex callbackMutex_;
};

} // namespace tessarine
