// One server patch that changes every property of a video output, as the outputs page takes it:
// the output model resets once per changed property, and each reset refreshes the video output
// panel and re-reads the display's EDID (what the modeline dialog does on every refresh). Beside
// it, the same patch with the refresh coalesced into one zero-delay pass. Both end with the same
// texts on the panel; the counters tell the refreshes and EDID parses per patch.
#include "common/outputs/outputmodel.h"
#include "common/outputs/videooutputconfiguration.h"
#include "common/session/guimapping.h"
#include "common/session/guioutput.h"
#include "common/session/guiplayer.h"
#include "common/session/session.h"
#include "common/widgets/zvlabel.h"

#include "glimvane/core/patch.h"
#include "glimvane/edid/edid.h"
#include "glimvane/object/scene.h"
#include "loopback/loopback_clients.h"
#include "offscreen_application.h"

#include <QtCore/QFile>
#include <QtCore/QTimer>

#include <benchmark/benchmark.h>

using namespace tessarine;

namespace {

// Used both to create the object in the scene and to build the patch paths, so patch and object
// always meet.
constexpr const char* kOutput = "/device/system/gpus/0/outputs/0";

// The library may enter a benchmark function several times while it settles the iteration count.
// The types and the session are set up only on a call where startOffscreenApplication() returns
// true.
void ensureApplication() {
    if (!bench::startOffscreenApplication("bench_output_refresh"))
        return;
    test::registerPlaceholderTypes();
    Session::initialize();
}

// Two upper-case hex digits per byte, so 128 bytes become 256 characters. A file that cannot be
// opened gives an empty string.
std::string edidHex(const char* file) {
    QFile bytes(QStringLiteral(GLIM_TESTDATA_DIR "/edid/") + QString::fromLatin1(file));
    if (!bytes.open(QIODevice::ReadOnly))
        return {};
    return bytes.readAll().toHex().toUpper().toStdString();
}

// Every property of the output but its name, at one of two states.
Patch everyProperty(bool second) {
    const auto pick = [second](const std::string& a, const std::string& b) {
        return second ? b : a;
    };
    static const std::string edidA = edidHex("Digital_AOC_AOC2200_21C1A349CD43.bin");
    static const std::string edidB = edidHex("Digital_Goldstar_GSM776F_C57E1B9521D8.bin");
    // The values are raw JSON text pasted into the patch: strings bring their own quotes, numbers
    // and booleans have none. The two states differ in each property, so going from one to the
    // other leaves nothing unchanged.
    const std::pair<const char*, std::string> values[] = {
        {"width", pick("1920", "3840")},
        {"height", pick("1080", "2160")},
        {"hTotal", pick("2200", "4400")},
        {"vTotal", pick("1125", "2250")},
        {"hSyncPolarity", pick("1", "-1")},
        {"vSyncPolarity", pick("1", "-1")},
        {"interlaced", pick("false", "true")},
        {"dotClock", pick("148500000", "594000000")},
        {"bpc", pick("8", "10")},
        {"colorspace", pick("\"RGB\"", "\"YCbCr444\"")},
        {"currentLaneCount", pick("4", "2")},
        {"currentLinkRate", pick("30", "20")},
        {"reportedLaneCount", pick("4", "2")},
        {"reportedLinkRate", pick("30", "1350")},
        {"connected", pick("true", "false")},
        {"error", pick("false", "true")},
        {"errorText", pick("\"\"", "\"Link lost\"")},
        {"product", pick("\"AOC 2200\"", "\"LG TV\"")},
        {"modelineId", pick("\"1920x1080p@60\"", "\"3840x2160p@60\"")},
        {"preferredModelineId", pick("\"1920x1080p@60\"", "\"3840x2160p@30\"")},
        {"edid", "\"" + pick(edidA, edidB) + "\""},
        {"edidOverride", "\"" + pick("", edidA) + "\""},
        {"edidOverrideFilename", pick("\"\"", "\"aoc.bin\"")},
        {"maxLinkRate", pick("false", "true")},
        {"phyRepeaterCount", pick("0", "2")},
        {"phyRepeaterMode", pick("\"\"", "\"transparent\"")},
        {"subconnector", pick("\"DisplayPort\"", "\"HDMI\"")},
        {"fec", pick("false", "true")},
        {"dsc", pick("false", "true")},
        {"supportedModes", pick("[\"1920x1080p@60\"]", "[\"3840x2160p@60\",\"3840x2160p@30\"]")},
    };
    std::string text = "[";
    // The text starts as "[" with size 1, so the first operation gets no comma and the later ones
    // do. The first one replaces /device/system/gpus/0/outputs/0/properties/width with 1920.
    for (const auto& [property, value] : values)
        text += std::string(text.size() > 1 ? "," : "") + R"({"op":"replace","path":")" +
                kOutput + "/properties/" + property + R"(","value":)" + value + "}";
    Patch patch;
    patch.parseString(text + "]");
    return patch;
}

// A change travels from the scene through the GUI objects to the model, whose signals drive the
// panel and refresh(). The connections capture this, so a Page must stay where it was built. The
// panel is declared after the model and is therefore destroyed before it.
struct Page {
    Ref<Scene> scene{new Scene};
    std::shared_ptr<GUIOutput> output = std::make_shared<GUIOutput>();
    std::shared_ptr<GUIPlayer> player = std::make_shared<GUIPlayer>();
    std::shared_ptr<GUIMapping> preview = std::make_shared<GUIMapping>();
    std::shared_ptr<GUIMapping> program = std::make_shared<GUIMapping>();
    OutputModel model;
    VideoOutputConfiguration panel{1};
    QTimer pass;
    long refreshes = 0;
    long parses = 0;
    long panelUpdates = 0;

    // coalesced: every change of the model only asks for the one pass.
    explicit Page(bool coalesced) {
        // The objects have to be in the scene before the init() calls below look them up.
        for (const char* path : {"/device/players/0", "/device/players/0/mappings/0",
                                 "/device/players/0/mappings/1", "/device/system",
                                 "/device/system/gpus/0", kOutput})
            scene->addObject(std::string(path));
        output->init(scene.get(), scene->findObject(std::string(kOutput)));
        player->init(scene.get(), scene->findObject(std::string("/device/players/0")));
        preview->init(scene.get(), scene->findObject(std::string("/device/players/0/mappings/0")));
        program->init(scene.get(), scene->findObject(std::string("/device/players/0/mappings/1")));
        // The preview mapping targets this output's name and the program mapping another one. The
        // patches leave the name alone, so this holds for the whole run.
        output->setName(QStringLiteral("HDMI-1"));
        preview->setTarget(QStringLiteral("HDMI-1"));
        program->setTarget(QStringLiteral("DP-1"));
        model.setOutput(output);
        model.setPlayer(player);
        model.setPreviewMapping(preview);
        model.setProgramMapping(program);
        if (!coalesced) {
            // The panel follows both of the model's signals, the dialog's refresh the changes.
            panel.setModel(&model);
            QObject::connect(&model, &QAbstractItemModel::dataChanged, [this] { refresh(); });
            QObject::connect(&model, &QAbstractItemModel::dataChanged, [this] { ++panelUpdates; });
            QObject::connect(&model, &QAbstractItemModel::modelReset, [this] { ++panelUpdates; });
            return;
        }
        // Zero delay and single shot: the pass fires once, when control next returns to the event
        // loop, after the whole patch has been applied.
        pass.setSingleShot(true);
        pass.setInterval(0);
        QObject::connect(&pass, &QTimer::timeout, [this] {
            panel.updateData();
            ++panelUpdates;
            refresh();
        });
        // Starting a timer that is already active only restarts it, so thirty changes in one patch
        // still end in one timeout. Only dataChanged asks for the pass.
        QObject::connect(&model, &QAbstractItemModel::dataChanged, &pass,
                         [this] { pass.start(); });
        panel.setModel(&model);
        // setModel() has just connected the panel to the model; cutting that leaves the pass as
        // the one thing that updates the panel. It must come after setModel(), or there would be
        // nothing to cut. The timer's connection has pass as its receiver and survives.
        QObject::disconnect(&model, nullptr, &panel, nullptr);
    }
    // What the modeline dialog does at each refresh: the shown EDID decoded anew.
    void refresh() {
        ++refreshes;
        // Column 24 is used when it has text, column 23 otherwise.
        QString shown = model.index(0, 24).data().toString();
        if (shown.isEmpty())
            shown = model.index(0, 23).data().toString();
        EDID edid;
        // The temporary string lives until the end of this statement, so the view is valid for the
        // parse call only.
        edid.parse(std::string_view(shown.toStdString()));
        benchmark::DoNotOptimize(edid.getModelines());
        ++parses;
    }
    void apply(const Patch& patch) { scene->apply(patch, false); }
    // Runs the event loop until the pending pass has fired. On a page that is not coalesced the
    // timer is never started, so this returns at once.
    void settle() {
        while (pass.isActive())
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    // Joins the labels in child order, which is the same for two panels built alike, so equal
    // strings mean equal panels.
    QString texts() const {
        QStringList all;
        for (const ZvLabel* label : panel.findChildren<ZvLabel*>())
            all << label->text();
        return all.join('|');
    }
};

void run(benchmark::State& state, bool coalesced) {
    ensureApplication();
    const Patch patches[] = {everyProperty(false), everyProperty(true)};
    Page page(coalesced);
    // Both ways end on the same panel.
    Page other(!coalesced);
    // Checked for both states before timing starts. It also leaves the page in the second state,
    // so the first timed patch, patches[0], again changes every property.
    for (const Patch& patch : patches) {
        page.apply(patch);
        other.apply(patch);
        page.settle();
        other.settle();
        if (page.texts() != other.texts()) {
            state.SkipWithError("the coalesced refresh shows other texts");
            return;
        }
    }
    // Clears what setup and the check have counted.
    page.refreshes = page.parses = page.panelUpdates = 0;
    size_t at = 0;
    long resets = 0;
    QObject::connect(&page.model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    for (auto _ : state) {
        // The two states alternate because the same patch applied twice in a row would find
        // nothing left to change.
        page.apply(patches[at++ % 2]);
        page.settle();
    }
    // The counters are totals over the run, divided here into averages: 500 passes over 500
    // patches give 1 per patch.
    const double patchCount = double(state.iterations());
    state.counters["panel_refreshes_per_patch"] = page.panelUpdates / patchCount;
    state.counters["edid_parses_per_patch"] = page.parses / patchCount;
    state.counters["model_resets_per_patch"] = resets / patchCount;
}

// Both cases build the same two pages and differ only in which one is timed.
void BM_OutputPatchRefreshEachChange(benchmark::State& state) { run(state, false); }
void BM_OutputPatchRefreshCoalesced(benchmark::State& state) { run(state, true); }

} // namespace

BENCHMARK(BM_OutputPatchRefreshEachChange)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OutputPatchRefreshCoalesced)->Unit(benchmark::kMicrosecond);
