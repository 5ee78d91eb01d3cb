#pragma once
// One display connector of a GPU ("/device/system/gpus/<n>/outputs/<m>"): what the video
// driver reports about it (state, monitor, signal timing, link) and the operator's requests to
// the drivers (modeline, EDID override). Requests are offered to the running application's
// video drivers in registration order until one owns the connector.
#include "glimvane/core/display_output.h"
#include "glimvane/core/object.h"
#include "glimvane/util/export.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tessarine {

class GLIM_EXPORT Output : public Object {
public:
    Output();
    ~Output() override;

    static void registerType();

    // Takes over a driver's description of the connector and, in a scene, queues the changed
    // properties. The EDID may come as raw bytes or as hexadecimal text; it is kept as text.
    void update(const DisplayOutput& output);

    // True when a driver accepted; an empty identifier asks no driver.
    bool selectModeline(const std::string& modelineId, bool maxLinkRate);
    // Refuses (false, WARNING) an EDID text that the EDID decoder does not accept. Otherwise
    // installs it through the first driver that takes it, then asks that driver for the
    // modeline; true when the override was installed.
    bool setEdidOverride(const std::string& edid, const std::string& filename,
                         const std::string& modelineId, bool maxLinkRate);
    // True when a driver removed the override.
    bool resetEdid();
    void resetModeline();
    // Gives a connector that is not both enabled and connected this timing; true when a
    // driver knows the connector.
    bool initializeOutput(int32_t width, int32_t height, int64_t dotClock, int32_t hTotal,
                          int32_t vTotal);
    void setSubconnector(OutputType type);

    const std::string& getName() const { return name; }
    const std::string& getEdid() const { return edid; }
    const std::string& getEdidOverride() const { return edidOverride; }
    const std::string& getModelineId() const { return modelineId; }
    const std::vector<std::string>& getSupportedModes() const { return supportedModes; }
    bool getEnabled() const { return enabled; }
    bool getConnected() const { return connected; }
    OutputType getSubconnector() const { return subconnector_; }

    void onSceneEnter(Scene* scene) override;
    void onSceneExit(Scene* scene) override;

    std::string name;
    std::string product;
    std::string serialno;
    bool enabled = true;
    bool connected = false;
    bool maxLinkRate = false;
    bool error = false;
    std::string errorText;
    int32_t width = 0;
    int32_t height = 0;
    int32_t hTotal = 0;
    int32_t vTotal = 0;
    int32_t hSyncPolarity = 0;
    int32_t vSyncPolarity = 0;
    // Hz, in 64 bits: pixel clocks above 2.147 GHz (8K at 60 Hz) exist.
    int64_t dotClock = 0;
    bool interlaced = false;
    int32_t bpc = 0;
    std::string colorspace;
    std::string modelineId;
    std::string preferredModelineId;
    std::string edid;
    std::string edidOverrideFilename;
    std::string edidOverride;
    int32_t currentLaneCount = 0;
    int32_t currentLinkRate = 0;
    int32_t currentLinkSpread = 0;
    int32_t reportedLaneCount = 0;
    int32_t reportedLinkRate = 0;
    int32_t reportedLinkSpread = 0;
    int32_t phyRepeaterCount = 0;
    std::string phyRepeaterMode;
    bool fecSink = false;
    bool dscSink = false;
    std::vector<std::string> supportedModes;

private:
    void changed();

    OutputType subconnector_ = OutputType::Unknown;
    Scene* scene_ = nullptr;
};

} // namespace tessarine
