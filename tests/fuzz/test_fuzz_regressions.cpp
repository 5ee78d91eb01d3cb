// Replays what the fuzz targets (fuzz/fuzz_<name>.cpp) found, kept in data/<name>/, and their
// seeds (fuzz/seeds/<name>/) through the same checks, so that a fault once found stays mended
// in the ordinary test run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "../../fuzz/fuzz_checks.h"
#include "../../fuzz/fuzz_checks_agent.h"
#include "../../fuzz/fuzz_checks_client.h"
#include "../../fuzz/fuzz_checks_edid.h"
#include "../../fuzz/fuzz_checks_library_client.h"
#include "../../fuzz/fuzz_checks_media.h"
#include "../../fuzz/fuzz_checks_media_files.h"
#include "../../fuzz/fuzz_checks_persistence.h"
#include "../../fuzz/fuzz_checks_preview.h"
#include "../../fuzz/fuzz_checks_program.h"
#include "../../fuzz/fuzz_checks_replica.h"
#include "../../fuzz/fuzz_checks_routes.h"
#include "../../fuzz/fuzz_checks_scene.h"
#include "../../fuzz/fuzz_checks_show.h"
#include "../../fuzz/fuzz_checks_wire.h"
#include "glimvane/util/log.h"

namespace glim_fuzz {

// ADD_FAILURE_AT records a non-fatal failure and returns, so control goes back to the check that
// called. The file and line are the caller's, which makes the report point at the broken condition
// and not at this function.
void failed(const char* condition, const char* file, int line) {
    ADD_FAILURE_AT(file, line) << "check failed: " << condition;
}

// Called after each replayed input, so that log entries one input left behind do not pile up or
// reach the next. The replay loop ignores the returned 0.
int done() {
    tessarine::Log::clear();
    return 0;
}

} // namespace glim_fuzz

namespace tessarine {
namespace {

namespace fs = std::filesystem;

using Check = void (*)(const uint8_t*, size_t);

// A row of the replay table. The name does double duty: it is the folder looked up under data and
// fuzz/seeds, and the suffix of the test's name, so it must be unique and hold only letters,
// digits and underscores.
struct Target {
    const char* name;
    Check check;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it the
// struct would be shown as raw bytes, which are mostly pointer values.
void PrintTo(const Target& target, std::ostream* out) { *out << target.name; }

// Adapts a check that takes text to the byte signature of Check. The check is a template argument,
// not a captured value, so each instantiation is a plain function whose address fits the table.
template <void (*TextCheck)(std::string_view)>
void onText(const uint8_t* data, size_t size) {
    TextCheck(glim_fuzz::textOf(data, size));
}

// ValuesIn keeps the order of the rows, and the tests run in it unless they are shuffled, which is
// what the notes between the rows about position rely on. A new row also needs at least one input
// file under its name, or its test fails for having replayed nothing.
const Target kTargets[] = {
    {"json", onText<glim_fuzz::checkJson>},
    {"patch_line", onText<glim_fuzz::checkPatchLine>},
    {"path", onText<glim_fuzz::checkPath>},
    {"uri", onText<glim_fuzz::checkUri>},
    {"iso_date", onText<glim_fuzz::checkIsoDate>},
    {"timecode", glim_fuzz::checkTimecode},
    {"color", onText<glim_fuzz::checkColor>},
    {"uuid", onText<glim_fuzz::checkUuid>},
    {"split_escaped", glim_fuzz::checkSplitEscaped},
    {"firmware_version", onText<glim_fuzz::checkFirmwareVersion>},
    {"edid", glim_fuzz::checkEdid},
    {"addresses", onText<glim_fuzz::checkAddresses>},
    {"media_url", onText<glim_fuzz::checkMediaUrl>},
    {"image_sequence_name", onText<glim_fuzz::checkImageSequenceName>},
    {"library_json", glim_fuzz::checkLibraryJson},
    {"library_text", onText<glim_fuzz::checkLibraryText>},
    {"library_patch_path", onText<glim_fuzz::checkLibraryPatchPath>},
    {"heartbeat", onText<glim_fuzz::checkHeartbeat>},
    {"variant_form", glim_fuzz::checkVariantForm},
    {"link_lines", glim_fuzz::checkLinkLines},
    {"http_request", glim_fuzz::checkHttpRequest},
    {"websocket_frames", glim_fuzz::checkWebsocketFrames},
    {"websocket_client", glim_fuzz::checkWebsocketClient},
    {"http_router", glim_fuzz::checkHttpRouter},
    {"y4m", glim_fuzz::checkY4m},
    {"wav", glim_fuzz::checkWav},
    {"matroska", glim_fuzz::checkMatroska},
    {"patch_line_reader", glim_fuzz::checkPatchLineReader},
    {"preview_packets", glim_fuzz::checkPreviewPackets},
    {"preview_server_input", glim_fuzz::checkPreviewServerInput},
    {"persistence_file", glim_fuzz::checkPersistenceFile},
    {"show_file", glim_fuzz::checkShowFile},
    {"scene_patch", glim_fuzz::checkScenePatch},
    {"rest_request", glim_fuzz::checkRestRequest},
    {"loopback_routes", glim_fuzz::checkRoutes},
    {"event_stream", glim_fuzz::checkEventStream},
    {"ftp_listing", onText<glim_fuzz::checkListingLine>},
    {"library_change_stream", onText<glim_fuzz::checkLibraryChangeStream>},
    // Before the FTP replies: it needs the widgets' application, which it makes first.
    {"agent_request", onText<glim_fuzz::checkAgentRequest>},
    {"edid_file", glim_fuzz::checkEdidFile},
    {"semantic_version", glim_fuzz::checkSemanticVersion},
    {"scene_replica", glim_fuzz::checkSceneReplica},
    // Last: their servers run on a thread in a network namespace of its own.
    {"system_info", glim_fuzz::checkSystemInformation},
    {"event_client", glim_fuzz::checkEventClient},
    {"ftp_reply", glim_fuzz::checkFtpReplies},
    {"ftp_listing_stream", glim_fuzz::checkListingStream},
};

// Gathers the entries of both folders of a target, recorded finds first and then seeds. Subfolders
// are not descended into, and the order within a folder is whatever the file system gives, so no
// check may count on an earlier input.
std::vector<fs::path> inputsOf(const char* name) {
    std::vector<fs::path> inputs;
    for (const fs::path& folder : {fs::path(GLIM_TEST_SOURCE_DIR) / "data" / name,
                                   fs::path(GLIM_TEST_SOURCE_DIR) / "../../fuzz/seeds" / name}) {
        // A target may lack either folder, and directory_iterator would throw on a missing one.
        if (!fs::is_directory(folder))
            continue;
        for (const auto& entry : fs::directory_iterator(folder))
            inputs.push_back(entry.path());
    }
    return inputs;
}

class FuzzRegressions : public ::testing::TestWithParam<Target> {};

// Runs once for each row of kTargets. All inputs of a target go through one test in one process,
// so a failure reported for one input does not keep the next from being replayed.
TEST_P(FuzzRegressions, RecordedInputsKeepEveryPromise) {
    const Target& target = GetParam();
    size_t replayed = 0;
    for (const fs::path& input : inputsOf(target.name)) {
        // Failures are reported at a line of the check, which is the same for every input; the
        // trace adds which file was being replayed.
        SCOPED_TRACE(input.string());
        std::ifstream in(input, std::ios::binary);
        // istreambuf_iterator copies the bytes as they are, blanks and line ends included, and the
        // empty braces are its end iterator. An empty file gives size 0, for which data() may be
        // null, so checks must accept that pair.
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        target.check(bytes.data(), bytes.size());
        glim_fuzz::done();
        ++replayed;
    }
    // The seeds alone are input enough: a target without any has lost them.
    EXPECT_GT(replayed, 0u);
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzRegressions, ::testing::ValuesIn(kTargets),
                         [](const ::testing::TestParamInfo<Target>& info) {
                             // Replaces the default numeric suffix, so a test ends in "/json"
                             // instead of "/0", and a filter naming a target still picks the same
                             // one after rows are moved.
                             return std::string(info.param.name);
                         });

// The agent check asks an element's locator to find it again only where each name of the
// locator can name its object. Qt's tab bars name their scroll buttons with an upper-case
// letter first, which a locator reads as a component name: their locators find nothing.
TEST(FuzzAgentLocators, AreAskedToFindTheirElementsWhereTheirNamesCanNameThem) {
    const glim_fuzz::AgentWindow& window = glim_fuzz::agentWindow();
    const QList<QObject*> inTabs =
        window.resolver->find(QStringLiteral("//mainWindow//QTabWidget/*"));
    QObject* scrollButton = nullptr;
    // Counts the elements really looked up, so that a filter which skipped everything cannot let
    // the test pass.
    int checked = 0;
    for (QObject* object : inTabs) {
        const QString locator = window.resolver->getLocator(object);
        if (object->objectName() == QLatin1String("ScrollLeftButton"))
            scrollButton = object;
        // The scroll buttons leave the loop here, after scrollButton has been noted above for the
        // opposite checks below.
        if (!glim_fuzz::nameableChain(object))
            continue;
        // Asks only that the element is among the results: a locator may match others as well.
        EXPECT_TRUE(window.resolver->find(locator).contains(object)) << locator.toStdString();
        ++checked;
    }
    // Fatal, because the two checks after it need a real button; a null one would prove nothing
    // about names.
    ASSERT_NE(scrollButton, nullptr);
    EXPECT_FALSE(glim_fuzz::nameableChain(scrollButton));
    // The other half of the rule: the lookup of a chain that cannot be named really finds nothing,
    // so skipping such elements hides no working locator.
    EXPECT_TRUE(window.resolver->find(window.resolver->getLocator(scrollButton)).isEmpty());
    // The pages' buttons, named "ok", among others.
    EXPECT_GE(checked, 2);
}

// The scene checks compare saves as values rather than printed texts: two saves that print
// differently must never compare the same, or a refused change could pass unseen.
TEST(FuzzSceneSaves, CompareAtLeastAsStrictlyAsTheirTexts) {
    // No expected verdict is stored with a pair; it is worked out from the printed texts when the
    // case runs.
    struct Case {
        const char* name;
        const char* a;
        const char* b;
    };
    const Case cases[] = {
        {"same", R"([{"op":"replace","path":"/a","value":[1,{"b":"c"}]}])",
         R"([{"op":"replace","path":"/a","value":[1,{"b":"c"}]}])"},
        {"zero and negative zero", R"([{"op":"replace","path":"/a","value":0}])",
         R"([{"op":"replace","path":"/a","value":-0}])"},
        {"number written two ways", R"([{"op":"replace","path":"/a","value":1}])",
         R"([{"op":"replace","path":"/a","value":1.0}])"},
        {"nearest doubles", R"([{"op":"replace","path":"/a","value":0.1}])",
         R"([{"op":"replace","path":"/a","value":0.10000000000000002}])"},
        {"number and text", R"([{"op":"replace","path":"/a","value":1}])",
         R"([{"op":"replace","path":"/a","value":"1"}])"},
        {"false and null", R"([{"op":"replace","path":"/a","value":false}])",
         R"([{"op":"replace","path":"/a","value":null}])"},
        {"operation", R"([{"op":"add","path":"/a","value":{}}])",
         R"([{"op":"replace","path":"/a","value":{}}])"},
        {"path", R"([{"op":"remove","path":"/a/0"}])", R"([{"op":"remove","path":"/a/1"}])"},
        {"source", R"([{"op":"copy","path":"/a","from":"/b"}])",
         R"([{"op":"copy","path":"/a","from":"/c"}])"},
        {"member name", R"([{"op":"add","path":"/a","value":{"b":1}}])",
         R"([{"op":"add","path":"/a","value":{"c":1}}])"},
        {"members written in another order", R"([{"op":"add","path":"/a","value":{"b":1,"c":2}}])",
         R"([{"op":"add","path":"/a","value":{"c":2,"b":1}}])"},
        {"deep element", R"([{"op":"add","path":"/a","value":[[[1,2]]]}])",
         R"([{"op":"add","path":"/a","value":[[[1,3]]]}])"},
        {"array length", R"([{"op":"add","path":"/a","value":[1]}])",
         R"([{"op":"add","path":"/a","value":[1,1]}])"},
        {"one operation more", R"([{"op":"remove","path":"/a"}])",
         R"([{"op":"remove","path":"/a"},{"op":"remove","path":"/a"}])"},
        {"order of operations", R"([{"op":"remove","path":"/a"},{"op":"remove","path":"/b"}])",
         R"([{"op":"remove","path":"/b"},{"op":"remove","path":"/a"}])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Patch a, b;
        // Fatal, since a text that did not parse would leave the comparison to run on something
        // other than the case describes.
        ASSERT_TRUE(a.parseString(c.a));
        ASSERT_TRUE(b.parseString(c.b));
        // Demands agreement both ways: a samePatch that is looser than the texts fails, and so
        // does one that is stricter on these pairs. For numbers written two ways, such as 1 and
        // 1.0, toString decides which answer is expected.
        EXPECT_EQ(glim_fuzz::samePatch(a, b), a.toString() == b.toString());
        // A patch must equal itself, which a comparison that always refused would fail.
        EXPECT_TRUE(glim_fuzz::samePatch(a, a));
    }
}

} // namespace
} // namespace tessarine
