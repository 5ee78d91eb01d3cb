/*
 * Mirrors one display output as an object with properties and passes requests about it to the
 * video drivers. Data flows in through update(), which copies a driver's report into the members.
 * Requests flow out through offerToDrivers(), where the first driver to accept settles the matter.
 * Changed values are stored before changed() is called, and changed() has the current scene find
 * and announce the differences. An output that is in no scene still takes the values but announces
 * nothing.
 */
#include "glimvane/object/output.h"

#include "core/describe_method.h"
#include "glimvane/core/accessor.h"
#include "glimvane/core/application.h"
#include "glimvane/core/typeinfo.h"
#include "glimvane/core/video_driver.h"
#include "glimvane/edid/edid.h"
#include "glimvane/object/scene.h"
#include "glimvane/util/log.h"

#include <limits>

namespace tessarine {

namespace {

// Offers a request to the running application's video drivers in registration order; the
// first that accepts answers it. The list is copied: a driver's change callbacks may run
// during the request and change it.
template <typename Request>
VideoDriver* offerToDrivers(Request&& request) {
    // With no running application there is nobody to ask, and callers treat the null result as a
    // refusal.
    Application* application = Application::instance();
    if (!application)
        return nullptr;
    const std::vector<Ref<VideoDriver>> drivers = application->videoDrivers;
    for (const Ref<VideoDriver>& driver : drivers) {
        if (driver && request(*driver))
            return driver.get();
    }
    return nullptr;
}

// A list of texts is replaced only by a list of texts.
class SupportedModesAccessor : public Accessor {
public:
    void get(const Object* obj, const PropertyInfo*, Variant& out) override {
        out = Variant(static_cast<const Output*>(obj)->supportedModes);
    }
    void set(Object* obj, const PropertyInfo*, const Variant& value) override {
        // Any other kind of value leaves the old list in place, and the caller is not told.
        if (value.type() == VariantType::StringArray)
            static_cast<Output*>(obj)->supportedModes = value.asStringArray();
    }
};

} // namespace

Output::Output() = default;
Output::~Output() = default;

void Output::changed() {
    // scene_ is set only between onSceneEnter() and onSceneExit().
    if (scene_)
        scene_->checkAndNotifyChangedProperties(this);
}

void Output::onSceneEnter(Scene* scene) { scene_ = scene; }
// Cleared so that a later changed() does not reach into a scene the output has left.
void Output::onSceneExit(Scene*) { scene_ = nullptr; }

// Takes over a complete report and announces it once at the end, so that listeners do not see half
// of an old state and half of a new one. The EDID override and its filename are not part of a
// report and stay as they are.
void Output::update(const DisplayOutput& output) {
    name = output.name;
    enabled = output.enabled;
    connected = output.connected;
    maxLinkRate = output.maxLinkRate;
    error = output.error;
    errorText = output.errorText;
    // Drivers report the EDID as bytes or as hexadecimal text; the property is text.
    edid = isEdidHexText(output.edid) ? output.edid : edidBytesToHex(output.edid);
    // Written directly, because setSubconnector() would call changed() in the middle of the
    // update.
    subconnector_ = output.subconnector;
    fecSink = output.fecSink;
    dscSink = output.dscSink;

    // Without an EDID the monitor's name and serial number are cleared, or those of the previous
    // monitor would stay visible.
    if (edid.empty()) {
        product.clear();
        serialno.clear();
    } else {
        EDID decoder;
        decoder.parse(std::string_view(edid));
        product = decoder.getProductName();
        serialno = decoder.getSerialNo();
    }

    // preferredMode serves only as a yes or no here, and the first modeline is the one taken. With
    // keys "a" and "b" and a preferredMode of 2, the result is "a". The check for an empty list
    // has to stay, as front() on an empty vector is undefined.
    if (output.preferredMode != 0 && !output.modelines.empty())
        preferredModelineId = output.modelines.front().key;
    else
        preferredModelineId.clear();
    // Rebuilt from nothing on each report, in the order the driver gave, so modes that are gone do
    // not linger.
    supportedModes.clear();
    for (const DisplayModeline& mode : output.modelines)
        supportedModes.push_back(mode.key);

    // One sign of life is enough to take the signal data: an output that is neither connected nor
    // enabled but has a dot clock keeps its reported size. Only when all three are missing are the
    // values reset below.
    if (output.dotClock != 0 || output.connected || output.enabled) {
        width = int32_t(output.width);
        height = int32_t(output.height);
        hTotal = output.hTotal;
        vTotal = output.vTotal;
        hSyncPolarity = output.hSyncPolarity;
        vSyncPolarity = output.vSyncPolarity;
        interlaced = output.interlaced != 0;
        // The report is unsigned and the property signed. A value of 2^63 would turn negative in a
        // plain cast, so anything above 2^63 - 1 is held at that limit.
        dotClock = output.dotClock > uint64_t(std::numeric_limits<int64_t>::max())
                       ? std::numeric_limits<int64_t>::max()
                       : int64_t(output.dotClock);
        bpc = output.bpc;
        colorspace = output.colorspace;
        currentLaneCount = output.currentLaneCount;
        currentLinkRate = output.currentLinkRate;
        currentLinkSpread = output.currentLinkSpread;
        reportedLaneCount = output.reportedLaneCount;
        reportedLinkRate = output.reportedLinkRate;
        reportedLinkSpread = output.reportedLinkSpread;
        phyRepeaterCount = output.phyRepeaterCount;
        phyRepeaterMode = output.phyRepeaterMode;
    } else {
        // A dark output shows zeros and empty texts, not the remains of its last signal.
        width = height = hTotal = vTotal = hSyncPolarity = vSyncPolarity = bpc = 0;
        interlaced = false;
        dotClock = 0;
        colorspace.clear();
        currentLaneCount = currentLinkRate = currentLinkSpread = 0;
        reportedLaneCount = reportedLinkRate = reportedLinkSpread = 0;
        phyRepeaterCount = 0;
        phyRepeaterMode.clear();
    }
    // Copied for dark outputs too, unlike the signal data above.
    modelineId = output.modelineId;
    changed();
}

// Asks the drivers to switch to a mode and returns whether one of them accepted. The modelineId
// property is not touched here; update() sets it from a driver's report.
bool Output::selectModeline(const std::string& modeline, bool maxRate) {
    // An empty id is refused before any driver sees it.
    if (modeline.empty())
        return false;
    return offerToDrivers([&](VideoDriver& driver) {
               return driver.selectModeline(name, modeline, maxRate);
           }) != nullptr;
}

// Works in a fixed order: check the text, have a driver install it, store and announce it, then
// select the mode. If one of the first two steps fails, the properties stay unchanged.
bool Output::setEdidOverride(const std::string& text, const std::string& filename,
                             const std::string& modeline, bool maxRate) {
    // The text is installed in drivers and kept in files: only what decodes is taken.
    EDID decoder;
    // The cheap check on the form of the text comes first; parse() runs only on text that passes
    // it.
    if (!isEdidHexText(text) || !decoder.parse(std::string_view(text))) {
        TLOG_WARNING("EDID override of output '{}' does not decode; refused", name);
        return false;
    }
    VideoDriver* driver = offerToDrivers([&](VideoDriver& candidate) {
        return candidate.setEdidOverride(name, text, maxRate);
    });
    if (!driver)
        return false;
    // Stored only after a driver has accepted, so the property does not name an override that was
    // turned down.
    edidOverride = text;
    edidOverrideFilename = filename;
    changed();
    // Goes to the driver that took the EDID rather than to all of them. A failure here is only
    // logged and the method still returns true, because the override itself is in place.
    if (!driver->selectModeline(name, modeline, maxRate))
        TLOG_WARNING("Failed to set modeline");
    return true;
}

bool Output::resetEdid() {
    // The stored override is kept when no driver accepts the reset. The edid property is left
    // alone here and changes with a report passed to update().
    if (!offerToDrivers([&](VideoDriver& driver) { return driver.resetEdid(name); }))
        return false;
    edidOverride.clear();
    edidOverrideFilename.clear();
    changed();
    return true;
}

// Forgets the stored mode id only; no driver is asked to change the signal.
void Output::resetModeline() {
    modelineId.clear();
    changed();
}

bool Output::initializeOutput(int32_t newWidth, int32_t newHeight, int64_t newDotClock,
                              int32_t newHTotal, int32_t newVTotal) {
    // Refused only when the output is both enabled and connected. One that is enabled with no
    // monitor, or connected but disabled, can be initialized.
    if (!Application::instance() || (enabled && connected))
        return false;
    // Drivers take the clock as unsigned int. Where that has 32 bits, 4294967295 still passes,
    // while 4294967296 would wrap to 0 in the cast below.
    if (newDotClock < 0 || newDotClock > int64_t(std::numeric_limits<unsigned int>::max())) {
        TLOG_WARNING("Dot clock {} of output '{}' is beyond what drivers take", newDotClock, name);
        return false;
    }
    const bool known = offerToDrivers([&](VideoDriver& driver) {
                           return driver.initializeOutput(name, unsigned(newWidth),
                                                          unsigned(newHeight),
                                                          unsigned(newDotClock),
                                                          unsigned(newHTotal),
                                                          unsigned(newVTotal));
                       }) != nullptr;
    if (!known)
        return false;
    // From here on a driver has accepted, and the members follow the values it was given, without
    // waiting for a report.
    width = newWidth;
    height = newHeight;
    dotClock = newDotClock;
    hTotal = newHTotal;
    vTotal = newVTotal;
    changed();
    return true;
}

// The path for single changes from outside, such as a property write; it announces each one at
// once.
void Output::setSubconnector(OutputType type) {
    subconnector_ = type;
    changed();
}

void Output::registerType() {
    using O = Output;
    TypeInfo* type = TypeInfo::add("Output", typeid(O), TypeInfo::get(typeid(Object)));
    if (!type)
        return;
    // Used as the upper limit for the link numbers, which have no narrower range than their
    // int32_t members.
    constexpr long long intMax = std::numeric_limits<int32_t>::max();
    type->addString("name", "", new AccessorImpl<O, std::string, &O::name>,
                    "Logical name of this output, used for mapping targets");
    type->addString("product", "", new AccessorImpl<O, std::string, &O::product>,
                    "Name of the monitor connected to this output, if known");
    type->addString("serialno", "", new AccessorImpl<O, std::string, &O::serialno>,
                    "Serial number of the monitor connected to this output, if known");
    type->addBool("enabled", true, new AccessorImpl<O, bool, &O::enabled>,
                  "Set to true if this output is enabled");
    type->addBool("connected", false, new AccessorImpl<O, bool, &O::connected>,
                  "Set to true if there's a monitor connected to this output");
    type->addBool("maxLinkRate", false, new AccessorImpl<O, bool, &O::maxLinkRate>,
                  "Set to true if link rate is maximum");
    type->addBool("error", false, new AccessorImpl<O, bool, &O::error>,
                  "Set to true if there's an error");
    type->addString("errorText", "", new AccessorImpl<O, std::string, &O::errorText>,
                    "Error description text");
    type->addString("edid", "", new AccessorImpl<O, std::string, &O::edid>,
                    "EDID of this output, if known");
    type->addString("edidOverride", "", new AccessorImpl<O, std::string, &O::edidOverride>,
                    "Custom EDID for this output");
    type->addString("edidOverrideFilename", "",
                    new AccessorImpl<O, std::string, &O::edidOverrideFilename>,
                    "Filename of the custom EDID for this output");
    // The limits belong to the property's description. update() writes the members directly and
    // does not consult them.
    type->addInt("width", 0, 0, 16384, new AccessorImpl<O, int32_t, &O::width>, "");
    type->addInt("height", 0, 0, 16384, new AccessorImpl<O, int32_t, &O::height>, "");
    type->addInt("hTotal", 0, 0, 16384, new AccessorImpl<O, int32_t, &O::hTotal>, "Signal width");
    type->addInt("vTotal", 0, 0, 16384, new AccessorImpl<O, int32_t, &O::vTotal>,
                 "Signal height");
    // Besides -1 and 1 the range has to admit 0, which is the default and the value update()
    // writes for a dark output.
    type->addInt("hSyncPolarity", 0, -1, 1, new AccessorImpl<O, int32_t, &O::hSyncPolarity>,
                 "Horizontal sync polarity");
    type->addInt("vSyncPolarity", 0, -1, 1, new AccessorImpl<O, int32_t, &O::vSyncPolarity>,
                 "Vertical sync polarity");
    type->addBool("interlaced", false, new AccessorImpl<O, bool, &O::interlaced>,
                  "Signal is interlaced");
    // The upper limit is the same one at which update() holds the clock.
    type->addInt("dotClock", 0, 0, std::numeric_limits<int64_t>::max(),
                 new AccessorImpl<O, int64_t, &O::dotClock>, "Dot clock (MHz)");
    type->addInt("bpc", 0, 0, 256, new AccessorImpl<O, int32_t, &O::bpc>, "Bits per channel");
    type->addString("colorspace", "", new AccessorImpl<O, std::string, &O::colorspace>,
                    "Current colorspace");
    // Needs its own accessor, which checks that a new value really is a list of texts.
    type->addStringArray("supportedModes", {}, new SupportedModesAccessor,
                         "Supported modes of this output");
    type->addInt("currentLaneCount", 0, 0, intMax,
                 new AccessorImpl<O, int32_t, &O::currentLaneCount>,
                 "Current lane count of the link");
    type->addInt("currentLinkRate", 0, 0, intMax, new AccessorImpl<O, int32_t, &O::currentLinkRate>,
                 "Current link rate identifier of the link");
    type->addInt("currentLinkSpread", 0, 0, intMax,
                 new AccessorImpl<O, int32_t, &O::currentLinkSpread>,
                 "Current link spread spectrum");
    type->addInt("reportedLaneCount", 0, 0, intMax,
                 new AccessorImpl<O, int32_t, &O::reportedLaneCount>,
                 "Ideal lane count of the link");
    type->addInt("reportedLinkRate", 0, 0, intMax,
                 new AccessorImpl<O, int32_t, &O::reportedLinkRate>,
                 "Ideal link rate identifier of the link");
    type->addInt("reportedLinkSpread", 0, 0, intMax,
                 new AccessorImpl<O, int32_t, &O::reportedLinkSpread>,
                 "Ideal link spread spectrum");
    type->addInt("phyRepeaterCount", 0, 0, intMax,
                 new AccessorImpl<O, int32_t, &O::phyRepeaterCount>, "PHY Repeater Count");
    type->addString("phyRepeaterMode", "", new AccessorImpl<O, std::string, &O::phyRepeaterMode>,
                    "PHY Repeater Mode");
    // A plain member: writing this property asks no driver for a mode, which is what the
    // selectModeline method is for.
    type->addString("modelineId", "", new AccessorImpl<O, std::string, &O::modelineId>,
                    "The identifier of the active modeline");
    type->addString("preferredModelineId", "",
                    new AccessorImpl<O, std::string, &O::preferredModelineId>,
                    "The identifier of the preferred modeline");
    // Uses the getter and setter instead of the member, so that a property write also runs
    // changed().
    type->addEnum("subconnector", "Unknown",
                  std::vector<std::string>{"Unknown", "VGA", "DVI-D", "HDMI", "DP", "Wireless",
                                           "Native"},
                  new EnumGetSetAccessor<O, OutputType, &O::getSubconnector, &O::setSubconnector>,
                  "Type of this connector");
    // The property name is shorter than the member's: code that looks it up by name has to use
    // "fec", and "dsc" for dscSink.
    type->addBool("fec", false, new AccessorImpl<O, bool, &O::fecSink>,
                  "The display hardware implements FEC sink");
    type->addBool("dsc", false, new AccessorImpl<O, bool, &O::dscSink>,
                  "The display hardware implements DSC sink");

    // Three methods can be called by name through the type info. initializeOutput() and
    // resetModeline() are not registered and can only be called from C++.
    type->addMethod("selectModeline", new MethodImpl(&O::selectModeline));
    // The parameter names are listed in the order of the C++ signature, and a changed signature
    // needs the list changed with it.
    describeMethod(type, "selectModeline", "Sets the modeline id for this output",
                   {"modelineId", "maxLinkRate"});
    type->addMethod("setEdidOverride", new MethodImpl(&O::setEdidOverride));
    describeMethod(type, "setEdidOverride", "Sets the EDID override",
                   {"edid", "filename", "modelineId", "maxLinkRate"});
    type->addMethod("resetEdid", new MethodImpl(&O::resetEdid));
    describeMethod(type, "resetEdid", "Removes any EDID overrides and rereads EDID from the display");
    type->setFactory(new ObjectFactoryImpl<O>);
}

} // namespace tessarine
