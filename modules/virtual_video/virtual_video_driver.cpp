/*
 * Keeps virtual outputs in memory and applies mode, plug and EDID changes to them. The public
 * methods that change an output follow one path: find or build it, decode its EDID into modelines
 * with applyEdid, set or clear its timing with run or stop, derive the link with updateLink, and
 * report through changed. The order matters, because updateLink reads the EDID, modelines,
 * connection and timing that the earlier steps set. While an override is in force, displayEdids_
 * holds the EDID that resetEdid brings back.
 */
#include "virtual_video_driver.h"

#include "edid_link.h"

#include "glimvane/core/accessor.h"
#include "glimvane/core/method.h"
#include "glimvane/core/typeinfo.h"
#include "glimvane/edid/edid.h"
#include "glimvane/time/clock.h"
#include "glimvane/util/log.h"

#include <algorithm>
#include <unordered_map>

namespace tessarine::modules {

namespace {

// The connector kind from the usual output names ("HDMI-1", "DP-2"...).
OutputType connectorOf(std::string_view name) {
    // The match is case-sensitive and at the start of the name, so "eDP-1" is not taken for "DP".
    const std::pair<std::string_view, OutputType> prefixes[] = {
        {"HDMI", OutputType::HDMI}, {"DP", OutputType::DP},   {"DVI", OutputType::DVI_D},
        {"VGA", OutputType::VGA},   {"eDP", OutputType::Native}};
    for (const auto& [prefix, type] : prefixes)
        if (name.substr(0, prefix.size()) == prefix)
            return type;
    return OutputType::Unknown;
}

} // namespace

VirtualVideoDriver::VirtualVideoDriver()
    : clock_(new SynchronizableClock(Ref<Clock>(Clock::get(ClockId::Monotonic)))) {}

VirtualVideoDriver::~VirtualVideoDriver() = default;

bool VirtualVideoDriver::init() { return true; }
bool VirtualVideoDriver::start() { return true; }
void VirtualVideoDriver::shutdown() { clearOutputChangedCallbacks(); }
void VirtualVideoDriver::updateOutputs() {}
// Returns at once, so a caller's loop is not paced by it.
void VirtualVideoDriver::waitForVsync() {}

void VirtualVideoDriver::swapBuffers() {
    render();
    afterSwapCallback();
}

SynchronizableClock* VirtualVideoDriver::getClock() { return clock_.get(); }

// Null when there is no such output. The pointer leads into outputs, which a callback may change,
// so the callers do not use it after changed.
DisplayOutput* VirtualVideoDriver::find(std::string_view name) {
    const int32_t index = findOutputIndex(name);
    return index < 0 ? nullptr : &outputs[size_t(index)];
}

void VirtualVideoDriver::changed(const DisplayOutput& output) {
    // The callbacks get a copy: they may change the outputs through this driver.
    const DisplayOutput snapshot = output;
    onOutputChanged(snapshot);
}

// The output is touched only after decoding succeeds, so a rejected EDID leaves its modes and
// bytes as they were. An empty EDID is accepted and clears the modes.
bool VirtualVideoDriver::applyEdid(DisplayOutput& output, const std::string& edid) {
    EdidModelines modes;
    if (!edid.empty()) {
        EDID decoder;
        if (!decoder.parse(std::vector<unsigned char>(edid.begin(), edid.end())))
            return false;
        modes = decoder.getModelines();
    }
    output.edid = edid;
    output.modelines = std::move(modes.first);
    // Must be set before the other modes are appended, while the list still holds just the
    // preferred ones.
    output.preferredMode = output.modelines.empty() ? 0 : 1;
    output.modelines.insert(output.modelines.end(), modes.second.begin(), modes.second.end());
    // Ids count from 1 over both lists: one preferred mode and three others get 1 to 4. Each
    // decode numbers them anew, so a mode in use is remembered by its key instead.
    uint64_t id = 0;
    for (DisplayModeline& mode : output.modelines)
        mode.id = ++id;
    return true;
}

// Call it after any change to the EDID, connection or timing. A DisplayPort display without a
// DisplayID block, whose fastest mode is 594 MHz, reports 4 lanes at code 20; running a 148.5 MHz
// mode it has 4 lanes at code 6 as its current link.
void VirtualVideoDriver::updateLink(DisplayOutput& output) {
    uint64_t fastest = 0;
    for (const DisplayModeline& mode : output.modelines)
        fastest = std::max(fastest, mode.clock);
    const LinkCapabilities link = linkCapabilitiesOf(output.edid, fastest);
    const bool connected = output.connected && !output.edid.empty();
    const LinkConfiguration reported = connected ? link.fastest() : LinkConfiguration{};
    // Unlike the reported values, the current ones also need a running mode, so a connected but
    // disabled output has zeros here.
    const LinkConfiguration current =
        connected && output.enabled ? link.forMode(output.dotClock, output.maxLinkRate) : LinkConfiguration{};
    output.reportedLaneCount = reported.lanes;
    output.reportedLinkRate = reported.rate;
    output.currentLaneCount = current.lanes;
    output.currentLinkRate = current.rate;
}

void VirtualVideoDriver::run(DisplayOutput& output, const DisplayModeline& mode, bool maxLinkRate) {
    output.modelineId = mode.key;
    output.enabled = true;
    output.width = mode.hdisplay;
    output.height = mode.vdisplay;
    output.dotClock = mode.clock;
    output.hTotal = int32_t(mode.htotal);
    output.vTotal = int32_t(mode.vtotal);
    output.interlaced = (mode.flags & ModeInterlace) ? 1 : 0;
    // 1 is positive, -1 negative and 0 unstated; positive wins if both flags are set.
    output.hSyncPolarity = (mode.flags & ModePHSync) ? 1 : (mode.flags & ModeNHSync) ? -1 : 0;
    output.vSyncPolarity = (mode.flags & ModePVSync) ? 1 : (mode.flags & ModeNVSync) ? -1 : 0;
    // Set before updateLink, which reads it together with dotClock to choose the current link.
    output.maxLinkRate = maxLinkRate;
    updateLink(output);
}

void VirtualVideoDriver::runPreferredMode(DisplayOutput& output) {
    if (!output.connected || output.modelines.empty())
        return;
    // The first modeline is the preferred one when the display names one; else the first the
    // display offers, as a kernel's mode setting falls back to.
    run(output, output.modelines.front(), false);
}

void VirtualVideoDriver::keepListedMode(DisplayOutput& output) {
    // An output that is switched off stays off when its EDID changes.
    if (!output.enabled || output.modelineId.empty())
        return;
    // A kernel's mode setting does the same when the display it drives changes its EDID.
    for (const DisplayModeline& mode : output.modelines)
        if (mode.key == output.modelineId)
            return;
    // The replacement mode runs with maxLinkRate false, even if the old mode had asked for the
    // fastest link.
    runPreferredMode(output);
}

// The EDID and modelines stay, so that runPreferredMode can start the output again once it is
// plugged back.
void VirtualVideoDriver::stop(DisplayOutput& output) {
    output.enabled = false;
    output.modelineId.clear();
    output.width = output.height = 0;
    output.dotClock = 0;
    output.hTotal = output.vTotal = 0;
    output.interlaced = 0;
    output.hSyncPolarity = output.vSyncPolarity = 0;
    output.maxLinkRate = false;
    updateLink(output);
}

void VirtualVideoDriver::addOutput(const std::string& name,
                                   const std::vector<unsigned char>& edid) {
    if (name.empty())
        return;
    // Built apart from outputs, so an EDID that fails to decode leaves an existing output of that
    // name in place.
    DisplayOutput output;
    output.name = name;
    output.subconnector = connectorOf(name);
    if (!applyEdid(output, std::string(edid.begin(), edid.end()))) {
        TLOG_WARNING("Virtual output {}: the EDID could not be decoded", name);
        return;
    }
    output.connected = !output.edid.empty();
    // A display that is plugged in runs its preferred mode, as on a machine whose kernel set
    // the mode at boot; the host may choose another afterwards.
    runPreferredMode(output);
    // run has done this already when a mode was started; the call here covers an output that runs
    // none.
    updateLink(output);
    // The new display replaces the old one together with its override; a leftover entry would let
    // resetEdid restore the EDID of the former display.
    displayEdids_.erase(name);
    if (DisplayOutput* present = find(name))
        *present = output;
    else
        outputs.push_back(output);
    changed(output);
}

void VirtualVideoDriver::setConnected(const std::string& name, bool connected) {
    DisplayOutput* output = find(name);
    // Setting the state it already has neither restarts the mode nor calls the callbacks.
    if (!output || output->connected == connected)
        return;
    // Comes before the mode change: runPreferredMode does nothing on an unconnected output, and
    // stop derives zero link values from this flag.
    output->connected = connected;
    // Unplugged, the output sends no signal; plugged back, the display's preferred mode runs.
    if (connected)
        runPreferredMode(*output);
    else
        stop(*output);
    updateLink(*output);
    changed(*output);
}

std::string VirtualVideoDriver::outputList() const {
    std::string list;
    for (const DisplayOutput& output : outputs)
        list += (list.empty() ? "" : ",") + output.name;
    return list;
}

bool VirtualVideoDriver::selectModeline(std::string_view name, std::string_view key, bool maxLinkRate) {
    DisplayOutput* output = find(name);
    if (!output || !output->connected)
        return false;
    const DisplayModeline mode = output->getModelineByKey(std::string(key));
    // A mode without a key counts as not found; the output then keeps its mode and nothing is
    // reported.
    if (mode.key.empty())
        return false;
    run(*output, mode, maxLinkRate);
    changed(*output);
    return true;
}

// The last argument is not used: a mode that stays keeps its own maxLinkRate, and one that
// replaces it starts without.
bool VirtualVideoDriver::setEdidOverride(std::string_view name, std::string_view edid, bool) {
    DisplayOutput* output = find(name);
    if (!output || edid.empty())
        return false;
    // Copied before applyEdid overwrites it. If overrides B and then C follow the display's own A,
    // the first emplace stores A and the second leaves it, since the key exists.
    const std::string display = output->edid;
    // Overrides come from the scene as hexadecimal text; the output keeps bytes.
    std::string bytes(edid);
    if (isEdidHexText(edid)) {
        const std::vector<unsigned char> decoded = edidHexTextToBytes(edid);
        bytes.assign(decoded.begin(), decoded.end());
    }
    if (!applyEdid(*output, bytes))
        return false;
    // The display's own EDID comes back on reset, also after several overrides.
    displayEdids_.emplace(std::string(name), display);
    // An override also connects an output that had no display. If it was disabled it runs no mode
    // until one is selected, as keepListedMode skips it.
    output->connected = true;
    keepListedMode(*output);
    updateLink(*output);
    changed(*output);
    return true;
}

bool VirtualVideoDriver::resetEdid(std::string_view name) {
    DisplayOutput* output = find(name);
    if (!output)
        return false;
    const auto display = displayEdids_.find(name);
    // Without an override there is nothing to restore: this succeeds and calls no callbacks.
    if (display == displayEdids_.end())
        return true;
    applyEdid(*output, display->second);
    // An output added without an EDID becomes unconnected again.
    output->connected = !output->edid.empty();
    keepListedMode(*output);
    updateLink(*output);
    // Erased after its last use above but before changed, because a callback may set a new
    // override, whose entry must survive.
    displayEdids_.erase(display);
    changed(*output);
    return true;
}

void VirtualVideoDriver::registerType() {
    TypeInfo* type = TypeInfo::add("VirtualVideoDriver", typeid(VirtualVideoDriver),
                                   TypeInfo::get(typeid(VideoDriver)));
    if (!type)
        return;
    type->setFactory(new ObjectFactoryImpl<VirtualVideoDriver>);
    // Has a getter and no setter; outputs are added through the addOutput method below.
    type->addString("outputs", "",
                    new GetAccessor<VirtualVideoDriver, std::string,
                                    &VirtualVideoDriver::outputList>(),
                    "Names of the virtual outputs, comma-separated");
    type->addMethod("addOutput", new MethodImpl(&VirtualVideoDriver::addOutput));
    type->addMethod("setConnected", new MethodImpl(&VirtualVideoDriver::setConnected));
}

} // namespace tessarine::modules
