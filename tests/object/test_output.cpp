// Outputs: properties, taking over a driver's description, and the requests offered to the
// running application's video drivers.
#include "device_test_support.h"
#include "support/idle_video_driver.h"
#include "glimvane/edid/edid.h"
#include "glimvane/object/output.h"
#include "support/log_capture.h"

#include <fstream>
#include <iterator>

namespace tessarine::test {
namespace {

using Names = std::vector<std::string>;

// Reads a display's EDID from the test data and returns it as hex text, the form in which an
// Output keeps it.
std::string edidText(const std::string& file) {
    std::ifstream in(std::string(GLIM_TESTDATA_DIR) + "/edid/" + file, std::ios::binary);
    // Stream buffer iterators take the bytes as they are. Formatted input would skip those that
    // happen to be whitespace.
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return edidBytesToHex(bytes);
}

// Owns one named output and records every request it is offered.
class RecordingDriver : public IdleVideoDriver {
public:
    // The log is shared by reference between the drivers of a test, so their requests stand in one
    // list in the order they were made. It must outlive the drivers.
    RecordingDriver(std::string tag, std::string owned, Names& log)
        : tag_(std::move(tag)), owned_(std::move(owned)), log_(log) {
        // The name in the inherited list is what makes this connector known to the driver;
        // description() later reads the same entry back.
        DisplayOutput description;
        description.name = owned_;
        outputs.push_back(description);
    }
    // The request is written down before it is judged, so a refused one shows up in the log too.
    // An accepting driver must own the connector and have acceptModelines set.
    bool selectModeline(std::string_view output, std::string_view key, bool max) override {
        log_.push_back(tag_ + " select " + std::string(output) + " '" + std::string(key) + "'" +
                       (max ? " max" : ""));
        return output == owned_ && acceptModelines;
    }
    // Records neither the text nor the flag, and refuses connectors of other names. A test that
    // cares about the text looks at the output's edidOverride instead.
    bool setEdidOverride(std::string_view output, std::string_view, bool) override {
        log_.push_back(tag_ + " edid " + std::string(output));
        return output == owned_;
    }
    bool resetEdid(std::string_view output) override {
        log_.push_back(tag_ + " reset " + std::string(output));
        return output == owned_ && acceptResets;
    }
    // Asks through getOutputInfo, so a test sees what the driver itself holds for its connector
    // and not what the Output object holds.
    DisplayOutput description() const {
        DisplayOutput out;
        getOutputInfo(owned_, out);
        return out;
    }

    // Both switches start on. A test turns them off to get a driver that owns the connector and
    // still refuses.
    bool acceptModelines = true;
    bool acceptResets = true;

private:
    std::string tag_;
    std::string owned_;
    Names& log_;
};

// Sets up one output named DP-2 and three drivers that could serve it. The first owns another
// connector, while the second and third both own DP-2, so the tests can tell being asked from
// owning, and the first owner from a later one.
class OutputTest : public DeviceTypesTest {
protected:
    void SetUp() override {
        DeviceTypesTest::SetUp();
        scene = std::make_unique<Scene>();
        ASSERT_TRUE(scene->addObject("/device/system/gpus/0"));
        // The name ties the output to a driver: requests carry it, and the drivers compare it with
        // the connector they own.
        ASSERT_TRUE(scene->addObject("/device/system/gpus/0/outputs/0", {{"name", Variant("DP-2")}}));
        output = dynamic_cast<Output*>(scene->findObject("/device/system/gpus/0/outputs/0"));
        ASSERT_NE(output, nullptr);
        first = Ref<RecordingDriver>(new RecordingDriver("first", "HDMI-1", requests));
        second = Ref<RecordingDriver>(new RecordingDriver("second", "DP-2", requests));
        third = Ref<RecordingDriver>(new RecordingDriver("third", "DP-2", requests));
        // The order of registration is the order in which the drivers are asked, and the expected
        // request lists depend on it.
        application.registerVideoDriver(first);
        application.registerVideoDriver(second);
        application.registerVideoDriver(third);
    }

    // The scene goes while the types are still registered, so its objects never outlive them.
    void TearDown() override {
        scene.reset();
        DeviceTypesTest::TearDown();
    }

    // Made once the types are registered: containers take their item types when made.
    std::unique_ptr<Scene> scene;
    Output* output = nullptr;
    // Declared before the drivers and therefore destroyed after them, as they hold a reference to
    // it.
    Names requests;
    Ref<RecordingDriver> first, second, third;
    TestApplication application;
};

// Turns a type's properties into lines of name, type, default and, where a minimum is set, the
// range, such as "hSyncPolarity Int 0 [-1, 1]". An empty default leaves a space at the end of the
// line, which the expected texts must keep.
Names propertyRows(const TypeInfo* type) {
    Names rows;
    for (const PropertyInfo* p : type->getProperties()) {
        std::string row = p->name + " " + toStr(p->type) + " " + p->def.asString(-1);
        if (p->min.type() != VariantType::Undefined)
            row += " [" + p->min.asString(-1) + ", " + p->max.asString(-1) + "]";
        rows.push_back(row);
    }
    return rows;
}

TEST_F(OutputTest, Registration) {
    const TypeInfo* type = TypeInfo::get("Output");
    const Names rows = propertyRows(type);
    // The rows below are addressed by position, so a property added in the middle shifts them. The
    // total of 35 is also expected by the tests that count the first report of an output.
    ASSERT_EQ(rows.size(), 35u);
    EXPECT_EQ(Names(rows.begin(), rows.begin() + 12),
              (Names{"name String ", "product String ", "serialno String ", "enabled Bool true",
                     "connected Bool false", "maxLinkRate Bool false", "error Bool false",
                     "errorText String ", "edid String ", "edidOverride String ",
                     "edidOverrideFilename String ", "width Int 0 [0, 16384]"}));
    EXPECT_EQ(rows[14], "vTotal Int 0 [0, 16384]");
    EXPECT_EQ(rows[15], "hSyncPolarity Int 0 [-1, 1]");
    // The dot clock is counted in Hz and held in 64 bits.
    EXPECT_EQ(rows[18], "dotClock Int 0 [0, 9223372036854775807]");
    EXPECT_EQ(rows[21], "supportedModes StringArray ");
    EXPECT_EQ(rows[22], "currentLaneCount Int 0 [0, 2147483647]");
    // Rows 30 to 34, the last five of the 35.
    EXPECT_EQ(Names(rows.begin() + 30, rows.end()),
              (Names{"modelineId String ", "preferredModelineId String ",
                     "subconnector String Unknown", "fec Bool false", "dsc Bool false"}));
    const PropertyInfo* subconnector = type->findProperty("subconnector");
    Names names;
    for (const Enum& row : subconnector->enums)
        names.push_back(row.name + "=" + std::to_string(row.value));
    // The names and numbers are both fixed here, since a write may use either one.
    EXPECT_EQ(names, (Names{"Unknown=0", "VGA=1", "DVI-D=2", "HDMI=3", "DP=4", "Wireless=5",
                            "Native=6"}));
    EXPECT_EQ(type->findProperty("width")->description, "");
    // The parameters are looked up by name when the method is invoked through the scene, so their
    // names matter as much as their number.
    EXPECT_EQ(type->findMethod("setEdidOverride")->parameters.size(), 4u);
    EXPECT_EQ(type->findMethod("setEdidOverride")->parameters[2].name, "modelineId");
}

TEST_F(OutputTest, PropertyWritesConvertTheirValues) {
    // The rows run in order on the same output, so some depend on earlier ones. Writing "c" to
    // supportedModes leaves the list from the row before, while the text "1920" written to width
    // gives 0 and does not keep the earlier 1.
    const struct {
        const char* property;
        Variant written;
        Variant read;
    } rows[] = {
        {"subconnector", Variant("HDMI"), Variant("HDMI")},
        {"subconnector", Variant("hdmi"), Variant("HDMI")},
        {"subconnector", Variant(9), Variant(9)},
        {"width", Variant(1.9), Variant(1)},
        {"width", Variant("1920"), Variant(0)},
        {"height", Variant(true), Variant(1)},
        {"dotClock", Variant(2376000000LL), Variant(2376000000LL)},
        {"supportedModes", Variant(std::vector<std::string>{"a", "b"}),
         Variant(std::vector<std::string>{"a", "b"})},
        {"supportedModes", Variant("c"), Variant(std::vector<std::string>{"a", "b"})},
        {"enabled", Variant(0), Variant(false)},
    };
    for (const auto& row : rows) {
        // The write reports success even where the value could not be converted, so only reading
        // it back shows what was stored.
        EXPECT_TRUE(output->setProperty(row.property, row.written)) << row.property;
        Variant value;
        ASSERT_TRUE(output->getProperty(row.property, value));
        EXPECT_TRUE(value.equals(row.read))
            << row.property << " <- " << row.written.asString(-1) << ": " << value.asString(-1);
    }
    // 9 is not among the named values, which end at 6. It is kept as a number and comes back
    // unchanged through the typed getter.
    EXPECT_EQ(int32_t(output->getSubconnector()), 9);
}

// Describes a connector that is not connected and has no dot clock, yet carries a size, a lane
// count and a colorspace. That contradiction is intended: it shows which fields an update drops
// for an inactive output.
DisplayOutput describedOutput() {
    DisplayOutput out;
    out.name = "DP-2";
    out.enabled = false;
    out.connected = false;
    out.error = true;
    out.errorText = "link training failed";
    out.edid = edidText("Digital_AOC_AOC2200_21C1A349CD43.bin");
    out.subconnector = OutputType::DP;
    out.fecSink = true;
    out.width = 1920;
    out.height = 1080;
    out.dotClock = 0;
    out.hTotal = 2200;
    out.colorspace = "RGB";
    out.phyRepeaterMode = "transparent";
    out.currentLaneCount = 4;
    out.modelineId = "1920x1080p@60";
    for (const char* key : {"1920x1080p@60", "1280x720p@60"}) {
        DisplayModeline mode;
        mode.key = key;
        mode.label = std::string(key) + " label";
        out.modelines.push_back(mode);
    }
    // Counts from 1, so this means the first entry of modelines, "1920x1080p@60"; 0 means that
    // none is preferred.
    out.preferredMode = 1;
    return out;
}

TEST_F(OutputTest, AnInactiveDescriptionLeavesTheTimingAtZero) {
    output->update(describedOutput());
    EXPECT_EQ(output->name, "DP-2");
    EXPECT_TRUE(output->error);
    EXPECT_EQ(output->errorText, "link training failed");
    // Product and serial number are not set in the description. The update reads them out of the
    // EDID.
    EXPECT_EQ(output->product, "2200W");
    EXPECT_EQ(output->serialno, "MFGI6JA001695");
    EXPECT_EQ(output->getSubconnector(), OutputType::DP);
    EXPECT_TRUE(output->fecSink);
    EXPECT_EQ(output->supportedModes, (Names{"1920x1080p@60", "1280x720p@60"}));
    EXPECT_EQ(output->preferredModelineId, "1920x1080p@60");
    EXPECT_EQ(output->modelineId, "1920x1080p@60");
    // The description said 1920, 2200, 4 lanes and "RGB". For an inactive connector these are
    // dropped, while name, error, modes and EDID data are taken over.
    EXPECT_EQ(output->width, 0);
    EXPECT_EQ(output->hTotal, 0);
    EXPECT_EQ(output->currentLaneCount, 0);
    EXPECT_EQ(output->colorspace, "");
    EXPECT_EQ(output->phyRepeaterMode, "");

    DisplayOutput active = describedOutput();
    // enabled stays false, so being connected with a dot clock is enough for the timing to be
    // taken over.
    active.connected = true;
    active.dotClock = 2376000000ULL; // 8K at 60 Hz: beyond a 32-bit int
    output->update(active);
    EXPECT_EQ(output->width, 1920);
    EXPECT_EQ(output->hTotal, 2200);
    EXPECT_EQ(output->dotClock, 2376000000LL);
    EXPECT_EQ(output->currentLaneCount, 4);
    EXPECT_EQ(output->colorspace, "RGB");
}

TEST_F(OutputTest, PreferredModeAndEdidEdges) {
    DisplayOutput description = describedOutput();
    description.preferredMode = 0;
    output->update(description);
    EXPECT_EQ(output->preferredModelineId, "");
    // A preferred mode that points past the end of the list, here 1 with no modes at all, gives an
    // empty id.
    description.preferredMode = 1;
    description.modelines.clear();
    output->update(description);
    EXPECT_EQ(output->preferredModelineId, "");
    EXPECT_TRUE(output->supportedModes.empty());

    // Raw bytes are kept as text too.
    std::ifstream in(std::string(GLIM_TESTDATA_DIR) + "/edid/Digital_Goldstar_GSM776F_C57E1B9521D8.bin",
                     std::ios::binary);
    // describedOutput gives the EDID as hex text, this one as raw bytes. Either way the output
    // stores hex text and can read the product and serial number.
    description.edid.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // The override fields record what was requested through this output. Updates from a driver
    // must not touch them, not even the later one with an empty EDID.
    output->edidOverride = "kept";
    output->edidOverrideFilename = "kept.bin";
    output->update(description);
    EXPECT_EQ(output->edid, edidText("Digital_Goldstar_GSM776F_C57E1B9521D8.bin"));
    EXPECT_EQ(output->product, "LG ULTRAGEAR");
    EXPECT_EQ(output->serialno, "211NTWG27569");

    // Without an EDID the names read from the previous one must go, or the output would still
    // claim to be the old display.
    description.edid.clear();
    output->update(description);
    EXPECT_EQ(output->product, "");
    EXPECT_EQ(output->serialno, "");
    EXPECT_EQ(output->edidOverride, "kept");
    EXPECT_EQ(output->edidOverrideFilename, "kept.bin");
}

TEST_F(OutputTest, UpdatesQueueOnlyWhatChanged) {
    ChangeListener listener(*scene);
    // Reports whatever building the scene left pending, so that the records looked at below come
    // from the output's updates alone.
    scene->update();
    listener.records.clear();
    output->update(describedOutput());
    scene->update();
    // Nothing had been reported for this output: the first report names every property.
    EXPECT_EQ(listener.modified(output).size(), 35u);
    listener.records.clear();
    // The same values again: an update compares before it queues, so the next tick has nothing to
    // report.
    output->update(describedOutput());
    scene->update();
    EXPECT_TRUE(listener.modified(output).empty());
    DisplayOutput changed = describedOutput();
    changed.errorText = "cable";
    changed.modelineId = "1280x720p@60";
    output->update(changed);
    EXPECT_TRUE(listener.modified(output).empty()) << "queued for the next tick";
    // Changes are delivered by the scene's tick, not by the update of the output. Just the two
    // fields that differ are named.
    scene->update();
    EXPECT_EQ(listener.modified(output), (Names{"errorText", "modelineId"}));
}

TEST_F(OutputTest, RequestsGoToTheFirstDriverThatOwnsTheConnector) {
    // Requests find their drivers through the running application, so they are made inside
    // runWith.
    application.runWith([&] {
        EXPECT_TRUE(output->selectModeline("1920x1080p@60", true));
        // The first driver is asked and declines because it owns HDMI-1. The second accepts, and
        // so the third is never asked.
        EXPECT_EQ(requests, (Names{"first select DP-2 '1920x1080p@60' max",
                                   "second select DP-2 '1920x1080p@60' max"}));
        requests.clear();
        // An empty id is turned down before any driver is asked.
        EXPECT_FALSE(output->selectModeline("", false));
        EXPECT_TRUE(requests.empty());

        // The result reaches whoever invoked the method through the scene.
        Variant result;
        // Two answers are kept apart here: the return value says whether the method could be
        // called, and result holds what the method returned. Below, a refusal by the drivers is a
        // successful call with a false result.
        ASSERT_TRUE(scene->invokeMethod("/device/system/gpus/0/outputs/0/methods/selectModeline",
                                       {{"modelineId", Variant("1280x720p@60")},
                                        {"maxLinkRate", Variant(false)}},
                                       result));
        EXPECT_TRUE(result.equals(Variant(true)));
        // Both owners of DP-2 have to refuse, or the request could still succeed.
        second->acceptModelines = third->acceptModelines = false;
        ASSERT_TRUE(scene->invokeMethod("/device/system/gpus/0/outputs/0/methods/selectModeline",
                                       {{"modelineId", Variant("1280x720p@60")},
                                        {"maxLinkRate", Variant(false)}},
                                       result));
        EXPECT_TRUE(result.equals(Variant(false)));
        requests.clear();
        LogCapture log(LogLevel::WARNING);
        // maxLinkRate is missing, so the call itself fails and the method never gets as far as a
        // driver.
        EXPECT_FALSE(scene->invokeMethod("/device/system/gpus/0/outputs/0/methods/selectModeline",
                                        {{"modelineId", Variant("x")}}));
        EXPECT_TRUE(requests.empty());
    });
    // Without a running application nothing is asked.
    EXPECT_FALSE(output->selectModeline("1920x1080p@60", false));
    EXPECT_FALSE(output->resetEdid());
    EXPECT_TRUE(requests.empty());
}

TEST_F(OutputTest, EdidOverridesMustDecode) {
    const std::string good = edidText("Digital_AOC_AOC2200_21C1A349CD43.bin");
    std::string damaged = good;
    // Character 20 is half of byte 10. The condition makes sure that the digit really changes,
    // whatever the file holds there.
    damaged[20] = damaged[20] == '0' ? '1' : '0'; // breaks the checksum of the base block
    application.runWith([&] {
        LogCapture log(LogLevel::WARNING);
        // In order: no text, text that is not hex, a wrong checksum, an odd number of digits, and
        // a valid EDID with other characters after it.
        for (const std::string& text : {std::string(), std::string("not an edid"), damaged,
                                        good.substr(0, good.size() - 1), good + "zz"}) {
            EXPECT_FALSE(output->setEdidOverride(text, "custom.bin", "", false));
        }
        EXPECT_TRUE(requests.empty()) << "no driver hears of a text that does not decode";
        EXPECT_EQ(output->edidOverride, "");

        second->acceptModelines = false;
        // Started after the refused texts, so that the warnings counted below belong to the
        // accepted override.
        LogCapture accepted(LogLevel::WARNING);
        EXPECT_TRUE(output->setEdidOverride(good, "custom.bin", "", true));
        // The driver that took the override is also the one asked for the mode, so the first is
        // not asked again. The empty id is passed on here, although selectModeline on the output
        // refuses one.
        EXPECT_EQ(requests, (Names{"first edid DP-2", "second edid DP-2", "second select DP-2 '' max"}));
        const Names warnings = accepted.messagesAt(LogLevel::WARNING);
        // The override counts as set even though the mode was refused. The refusal shows up as
        // this one warning, matched by its exact text.
        EXPECT_EQ(std::count(warnings.begin(), warnings.end(), "Failed to set modeline"), 1);
        EXPECT_EQ(output->edidOverride, good);
        EXPECT_EQ(output->edidOverrideFilename, "custom.bin");

        // With both owners refusing, the reset fails and the stored override stays, since it is
        // still in force. Once a driver accepts, the text and the file name are cleared together.
        second->acceptResets = third->acceptResets = false;
        EXPECT_FALSE(output->resetEdid());
        EXPECT_EQ(output->edidOverride, good);
        second->acceptResets = true;
        EXPECT_TRUE(output->resetEdid());
        EXPECT_EQ(output->edidOverride, "");
        EXPECT_EQ(output->edidOverrideFilename, "");
    });
}

TEST_F(OutputTest, InitializingATimingReachesOnlyInactiveConnectors) {
    application.runWith([&] {
        output->enabled = true;
        output->connected = true;
        // A connected output is refused, and neither the output nor the driver's own entry
        // changes.
        EXPECT_FALSE(output->initializeOutput(1920, 1080, 148500000, 2200, 1125));
        EXPECT_EQ(output->width, 0);
        EXPECT_EQ(second->description().width, 0u);

        // enabled is still true, so it is the connection that decides.
        output->connected = false;
        EXPECT_TRUE(output->initializeOutput(1920, 1080, 148500000, 2200, 1125));
        EXPECT_EQ(output->width, 1920);
        EXPECT_EQ(output->height, 1080);
        EXPECT_EQ(output->dotClock, 148500000);
        EXPECT_EQ(output->hTotal, 2200);
        EXPECT_EQ(output->vTotal, 1125);
        // The timing must arrive in two places, the output's properties and the driver's entry for
        // the connector.
        const DisplayOutput given = second->description();
        EXPECT_EQ(given.width, 1920u);
        EXPECT_EQ(given.dotClock, 148500000u);
        EXPECT_EQ(given.hTotal, 2200);
        EXPECT_EQ(given.vTotal, 1125);
        EXPECT_EQ(third->description().width, 0u) << "the first driver that knows it answers";
    });
    // The connector is still inactive, but no application is running here, so there is no driver
    // to take the timing. The output then keeps the earlier one instead of showing values that no
    // driver has.
    EXPECT_FALSE(output->initializeOutput(1280, 720, 74250000, 1650, 750));
    EXPECT_EQ(output->width, 1920);
}

} // namespace
} // namespace tessarine::test
