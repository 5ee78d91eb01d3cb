// The system object: properties, uptime, and machine actions that run argument vectors through
// the installed command runner (never a real one here) and give back the real result.
#include "device_test_support.h"
#include "glimvane/object/system_object.h"
#include "glimvane/pipeline/metric.h"
#include "glimvane/util/metrics.h"
#include "support/log_capture.h"

#include <prometheus/registry.h>

#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>

namespace tessarine::test {
namespace {

using Command = std::vector<std::string>;
using Commands = std::vector<Command>;
using Labels = std::map<std::string, std::string>;

// Each test gets a new scene and reaches its system object two ways: by calling members directly,
// or by scene method paths through invoke(). Machine actions go to the process-wide command
// runner. A test puts a RecordingRunner, loaded with the statuses it is to return, behind an
// InstalledRunner, then compares the argument vectors it kept; with none installed, commands are
// refused with -1. The runner, the metrics registry and the application are shared by the whole
// process, so tests count from an earlier reading, use fresh names or put back what they replaced.
class SystemObjectTest : public DeviceTypesTest {
protected:
    void SetUp() override {
        DeviceTypesTest::SetUp();
        scene = std::make_unique<Scene>();
        // The pointer is borrowed from the scene and is valid only until TearDown resets it. The
        // cast gives null for a missing object as well as for one of another type, and the fatal
        // assertion then keeps the test body from running.
        system = dynamic_cast<SystemObject*>(scene->findObject("/device/system"));
        ASSERT_NE(system, nullptr);
    }
    void TearDown() override {
        // The scene goes before the base fixture's tear-down, the reverse of the order in SetUp,
        // so it lives wholly inside what the base prepares.
        scene.reset();
        DeviceTypesTest::TearDown();
    }

    // Success of the invocation and the outcome of the action are separate: a command that exits
    // with 1 still counts as invoked, and the 1 comes back in the Variant. A refused invocation
    // fails the test here but does not stop it.
    Variant invoke(const std::string& method, const VariantMap& arguments = {}) {
        Variant result;
        EXPECT_TRUE(scene->invokeMethod("/device/system/methods/" + method, arguments, result))
            << method;
        return result;
    }

    std::unique_ptr<Scene> scene;
    SystemObject* system = nullptr;
};

double procUptime() {
    std::ifstream in("/proc/uptime");
    // Extraction from a file that did not open leaves this value alone, so -1 comes back and the
    // caller's check for a positive uptime catches it.
    double seconds = -1;
    in >> seconds;
    return seconds;
}

TEST_F(SystemObjectTest, UptimeIsTheMachinesAndReadOnly) {
    // The property is read between two readings of the kernel's own figure, which bound it. With
    // 100.4 before and 100.5 after, whole seconds from 99 to 102 pass; the extra second on either
    // side allows for rounding.
    const double before = procUptime();
    Variant uptime;
    ASSERT_TRUE(system->getProperty("uptime", uptime));
    const double after = procUptime();
    ASSERT_GT(before, 0.0);
    EXPECT_EQ(uptime.type(), VariantType::Int);
    EXPECT_GE(uptime.as<long long>(), static_cast<long long>(std::floor(before)) - 1);
    EXPECT_LE(uptime.as<long long>(), static_cast<long long>(std::ceil(after)) + 1);
    // Writing reports success, yet the value is not kept: the next read must give something other
    // than 500.
    EXPECT_TRUE(system->setProperty("uptime", Variant(500)));
    ASSERT_TRUE(system->getProperty("uptime", uptime));
    EXPECT_NE(uptime.as<long long>(), 500);
}

TEST_F(SystemObjectTest, RegisteredMethodsLeaveCacheClearingOut) {
    std::vector<std::string> names;
    for (const MethodInfo* method : TypeInfo::get("SystemObject")->getMethods())
        names.push_back(method->name);
    // Sorted because only the set of methods matters here. The properties below are compared
    // unsorted, so their order is part of the check.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"reboot", "resetMetrics", "resetOutputConfiguration",
                                               "restart", "shutdown"}));
    std::vector<std::string> properties;
    for (const PropertyInfo* p : TypeInfo::get("SystemObject")->getProperties())
        properties.push_back(p->name);
    EXPECT_EQ(properties,
              (std::vector<std::string>{"name", "hostname", "firmwareVersion", "uptime"}));
}

TEST_F(SystemObjectTest, ActionsRunArgumentVectorsAndGiveBackTheirStatus) {
    // The statuses are handed out in call order: 0 to shutdown, 1 to reboot, then 0 and 2 to the
    // two removals of clearCaches(), which therefore returns 2.
    auto runner = std::make_shared<RecordingRunner>(std::vector<int>{0, 1, 0, 2});
    InstalledRunner installed(runner);
    LogCapture log(LogLevel::INFO);
    EXPECT_TRUE(invoke("shutdown").equals(Variant(0)));
    EXPECT_TRUE(invoke("reboot").equals(Variant(1))) << "a failing command is reported";
    EXPECT_EQ(system->clearCaches(), 2);
    // Both find commands remove only direct entries of the cache folder: -mindepth 1 spares the
    // folder itself and -maxdepth 1 stays out of subfolders. Dot names and directories are kept.
    // The patterns and "!" appear unquoted because each string is one argument and no shell
    // expands it.
    EXPECT_EQ(runner->commands,
              (Commands{{"shutdown", "-h", "now"},
                        {"reboot"},
                        {"find", "/moravelle/cache/metadata", "-mindepth", "1", "-maxdepth", "1",
                         "!", "-name", ".*", "!", "-type", "d", "-delete"},
                        {"find", "/moravelle/cache/thumbnails", "-mindepth", "1", "-maxdepth",
                         "1", "!", "-name", ".*", "!", "-type", "d", "-delete"}}));
    EXPECT_TRUE(log.contains(LogLevel::INFO, "Shutdown"));
    EXPECT_TRUE(log.contains(LogLevel::INFO, "Reboot"));
    EXPECT_TRUE(log.contains(LogLevel::INFO, "Clearing metadata and thumbnail caches"));

    // Emptied so that the check below sees only what the refused invocation ran. Here the
    // invocation itself returns false, unlike a failing command, which is invoked and gives its
    // status.
    runner->commands.clear();
    LogCapture refusals(LogLevel::WARNING);
    Variant result;
    EXPECT_FALSE(scene->invokeMethod("/device/system/methods/shutdown", {{"now", Variant(true)}},
                                     result));
    EXPECT_TRUE(runner->commands.empty()) << "an invocation with an argument runs nothing";
}

TEST_F(SystemObjectTest, CacheClearingReportsAFailureOfEitherRemoval) {
    // In these rows the result is the second status unless that is 0, and then the first. So {1,
    // 0} gives 1, a later success not hiding the earlier failure, and {1, 2} gives 2, which also
    // shows that the second removal runs after the first has failed.
    const struct {
        int first, second, result;
    } rows[] = {{0, 0, 0}, {1, 0, 1}, {0, 1, 1}, {1, 2, 2}, {-1, -1, -1}, {-1, 0, -1}};
    for (const auto& row : rows) {
        InstalledRunner installed(std::make_shared<RecordingRunner>(std::vector<int>{row.first, row.second}));
        EXPECT_EQ(system->clearCaches(), row.result) << row.first << " " << row.second;
    }
}

TEST_F(SystemObjectTest, WithoutAnInstalledRunnerNothingRuns) {
    // This has to be settled before the first invocation: the fatal assertion stops the test if
    // some other runner is in place, so that "shutdown" cannot reach one that would carry it out.
    const auto refusing = std::dynamic_pointer_cast<RefusingCommandRunner>(systemCommandRunner());
    ASSERT_NE(refusing, nullptr);
    // The refusing runner keeps its list across tests, so the new entries are counted from here.
    // Four are expected: shutdown, reboot and one for each cache folder, each with its own
    // warning.
    const size_t before = refusing->refused().size();
    LogCapture log(LogLevel::WARNING);
    EXPECT_TRUE(invoke("shutdown").equals(Variant(-1)));
    EXPECT_TRUE(invoke("reboot").equals(Variant(-1)));
    EXPECT_EQ(system->clearCaches(), -1);
    const Commands refused = refusing->refused();
    ASSERT_EQ(refused.size(), before + 4);
    EXPECT_EQ(refused[before], (Command{"shutdown", "-h", "now"}));
    EXPECT_EQ(refused[before + 1], (Command{"reboot"}));
    EXPECT_EQ(log.entriesAt(LogLevel::WARNING).size(), 4u);
}

TEST_F(SystemObjectTest, RestartNeedsTheApplicationsServiceName) {
    // One status is enough because two of the three restarts below run no command. The 3 is still
    // waiting when the named restart asks for it.
    auto runner = std::make_shared<RecordingRunner>(std::vector<int>{3});
    InstalledRunner installed(runner);
    {
        LogCapture log(LogLevel::ERROR);
        EXPECT_TRUE(invoke("restart").equals(Variant(-1)));
        EXPECT_EQ(log.messagesAt(LogLevel::ERROR),
                  std::vector<std::string>{"Unable to restart (no service name)"});
    }
    TestApplication application;
    application.runWith([&] {
        LogCapture log(LogLevel::ERROR);
        // An application is running now but has no service name yet, which ends the same way as
        // having no application: -1, one error, no command.
        EXPECT_EQ(system->restart(), -1);
        EXPECT_EQ(log.messagesAt(LogLevel::ERROR).size(), 1u);
        EXPECT_TRUE(runner->commands.empty());

        // The name is one argument, whatever it holds.
        application.setServiceName("media; reboot");
        EXPECT_TRUE(invoke("restart").equals(Variant(3)));
        EXPECT_EQ(runner->commands, (Commands{{"systemctl", "restart", "media; reboot"}}));
    });
}

TEST_F(SystemObjectTest, ResetsReportWhetherTheyHappened) {
    // With no application running there is nothing to pass the reset to, and the result is false,
    // not a failed invocation.
    EXPECT_TRUE(invoke("resetOutputConfiguration").equals(Variant(false)));
    TestApplication application;
    application.runWith([&] {
        EXPECT_TRUE(invoke("resetOutputConfiguration").equals(Variant(true)));
    });
    EXPECT_EQ(application.calls, std::vector<std::string>{"resetOutputConfiguration"});
}

// The value of the series of this family with exactly these labels; none without one.
std::optional<double> seriesValue(const std::string& family, const Labels& labels) {
    for (const prometheus::MetricFamily& collected : globalMetrics()->Collect()) {
        if (collected.name != family)
            continue;
        for (const prometheus::ClientMetric& metric : collected.metric) {
            Labels found;
            for (const auto& label : metric.label)
                found[label.name] = label.value;
            // Whole maps are compared, so asking for {} finds only the unlabelled series and not
            // the one with feed=program. The order in which the labels were collected makes no
            // difference.
            if (found == labels)
                return collected.type == prometheus::MetricType::Counter ? metric.counter.value
                                                                         : metric.gauge.value;
        }
    }
    return std::nullopt;
}

// Families outlive their metrics: a name of its own per run keeps repeated tests apart.
std::string freshMetricName(const std::string& base) {
    // One count serves all base names: the first three calls in a process might give
    // reset_frames_total_0, reset_spikes_seconds_total_1 and reset_level_2.
    static int next = 0;
    return base + "_" + std::to_string(next++);
}

TEST_F(SystemObjectTest, ResetMetricsZeroesEveryCounterAndLeavesGauges) {
    const std::string frames = freshMetricName("reset_frames_total");
    const std::string spikes = freshMetricName("reset_spikes_seconds_total");
    const std::string level = freshMetricName("reset_level");
    Counter unlabelled(frames, "Frames", true);
    // This shares its family with the unlabelled counter, so the reset has to reach each series in
    // a family and not just the first.
    Counter program(frames, "Frames", false);
    program.setLabels({{"feed", "program"}});
    Counter other(spikes, "Spikes", false);
    other.setLabels({{"feed", "preview"}});
    Gauge gauge(level, "Level", true);
    unlabelled.increment(4);
    program.increment(2.5);
    other.increment(0.02);
    gauge.set(7);

    LogCapture log(LogLevel::DEBUG);
    EXPECT_TRUE(invoke("resetMetrics").equals(Variant(true)));
    EXPECT_TRUE(log.messagesAt(LogLevel::WARNING).empty());
    // The series stay, at zero, and count on from there.
    EXPECT_EQ(seriesValue(frames, {}), 0.0);
    EXPECT_EQ(seriesValue(frames, {{"feed", "program"}}), 0.0);
    EXPECT_EQ(seriesValue(spikes, {{"feed", "preview"}}), 0.0);
    EXPECT_EQ(seriesValue(level, {}), 7.0);
    // The counter object still feeds the same series after the reset: 0 + 1 gives 1, where a lost
    // reset would give 3.5. Its unlabelled neighbour must not move.
    program.increment();
    EXPECT_EQ(seriesValue(frames, {{"feed", "program"}}), 1.0);
    EXPECT_EQ(seriesValue(frames, {}), 0.0);
}

// Counters live only in the registry the library made: one put in its place cannot reset them,
// and says so.
TEST_F(SystemObjectTest, ResetMetricsReportsAReplacedRegistry) {
    // This reference keeps the library's registry alive while another stands in its place. The
    // checks in between are non-fatal, so a failing one still reaches the line that puts it back
    // for later tests.
    const std::shared_ptr<prometheus::Registry> made = globalMetrics();
    globalMetrics() = std::make_shared<prometheus::Registry>();
    {
        LogCapture log(LogLevel::WARNING);
        EXPECT_TRUE(invoke("resetMetrics").equals(Variant(false)));
        EXPECT_TRUE(log.contains(LogLevel::WARNING, "Metrics counters cannot be reset"));
        EXPECT_THROW(Counter(freshMetricName("replaced_total"), "", true), std::logic_error);
    }
    globalMetrics() = made;
    EXPECT_TRUE(invoke("resetMetrics").equals(Variant(true)));
}

TEST_F(SystemObjectTest, MembersWrittenDirectlyReachListenersOnTheNextTick) {
    ChangeListener listener(*scene);
    // This tick delivers whatever building the scene left pending. Clearing the records afterwards
    // leaves only the changes made below.
    scene->update();
    listener.records.clear();
    system->hostname = "server-7";
    system->firmwareVersion = "4.2.0";
    scene->update();
    std::vector<std::string> changed = listener.modified(system);
    // Uptime may or may not have moved on between the two ticks, so it is taken out before the
    // exact comparison.
    changed.erase(std::remove(changed.begin(), changed.end(), "uptime"), changed.end());
    EXPECT_EQ(changed, (std::vector<std::string>{"hostname", "firmwareVersion"}));
}

TEST(ProcessCommandRunner, RunsProgramsWithoutAShell) {
    // The real runner is used directly, not installed, and only with harmless programs. It returns
    // the exit status, and -1 when no program could be started, including for an empty vector.
    ProcessCommandRunner runner;
    EXPECT_EQ(runner.run({"true"}), 0);
    EXPECT_EQ(runner.run({"false"}), 1);
    // A shell would split the text at ";" and fail the comparison.
    EXPECT_EQ(runner.run({"test", "a; exit 7", "=", "a; exit 7"}), 0);
    LogCapture log(LogLevel::WARNING);
    EXPECT_EQ(runner.run({"/nonexistent/program"}), -1);
    EXPECT_EQ(runner.run({}), -1);
}

} // namespace
} // namespace tessarine::test
