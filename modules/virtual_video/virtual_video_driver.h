#pragma once
// A video driver without hardware: named virtual outputs whose modes come from EDIDs decoded
// by the SDK's own decoder, a synchronizable clock over the monotonic clock, and mode and EDID
// changes kept in memory and reported to the output-changed callbacks.
#include "glimvane/core/video_driver.h"
#include "glimvane/time/synchronizable_clock.h"

#include <map>
#include <string>
#include <vector>

namespace tessarine::modules {

class VirtualVideoDriver : public VideoDriver {
public:
    VirtualVideoDriver();
    ~VirtualVideoDriver() override;

    bool init() override;
    bool start() override;
    void shutdown() override;
    void updateOutputs() override;
    void waitForVsync() override;
    void swapBuffers() override;
    // maxLinkRate runs the link at its fastest rate instead of the slowest that carries the mode.
    bool selectModeline(std::string_view output, std::string_view modelineKey,
                        bool maxLinkRate) override;
    bool setEdidOverride(std::string_view output, std::string_view edid, bool maxLinkRate) override;
    bool resetEdid(std::string_view output) override;
    SynchronizableClock* getClock() override;

    // Adds an output, connected when edid holds a display's EDID (its modes then come from
    // it, and it runs its preferred one), or replaces the output of that name. Reported to
    // the callbacks.
    void addOutput(const std::string& name, const std::vector<unsigned char>& edid);
    // Unplugs the display of an output, which then runs no mode, or plugs it back, which runs
    // its preferred mode again.
    void setConnected(const std::string& name, bool connected);
    // The names of the outputs as one text: "HDMI-1,DP-1".
    std::string outputList() const;

    static void registerType();

private:
    DisplayOutput* find(std::string_view name);
    // Modes and EDID of the output from EDID bytes; false when the decoder rejects them.
    static bool applyEdid(DisplayOutput& output, const std::string& edid);
    // The lanes and link rate the display's EDID offers (reported) and the mode in use takes
    // (current); zeros while nothing is connected.
    static void updateLink(DisplayOutput& output);
    // Sets the timing of the mode in use and the link that carries it.
    static void run(DisplayOutput& output, const DisplayModeline& mode, bool maxLinkRate);
    // The display's preferred mode (the first modeline) on a connected output with modes.
    static void runPreferredMode(DisplayOutput& output);
    // After the EDID changed: a running mode that the new EDID does not list gives way to its
    // preferred one.
    static void keepListedMode(DisplayOutput& output);
    // No mode in use: a disabled output with an empty timing.
    static void stop(DisplayOutput& output);
    void changed(const DisplayOutput& output);

    Ref<SynchronizableClock> clock_;
    // The display's own EDID of each output that has an override.
    std::map<std::string, std::string, std::less<>> displayEdids_;
};

} // namespace tessarine::modules
