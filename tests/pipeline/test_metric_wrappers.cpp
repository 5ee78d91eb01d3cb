// The metric wrappers against prometheus-cpp's own families: the same operations give the same
// exposition text, series order included, and the same refusals.
#include "glimvane/pipeline/metric.h"
#include "glimvane/util/metrics.h"

#include <gtest/gtest.h>
#include <prometheus/counter.h>
#include <prometheus/gauge.h>
#include <prometheus/registry.h>
#include <prometheus/text_serializer.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tessarine::testing {
namespace {

using Labels = std::map<std::string, std::string>;

enum class Kind { Gauge, Counter };

// One operation: register the family (joining one of that name), then, with labels, make
// that series current and set the gauge to the value or add it to the counter.
struct Step {
    Kind kind;
    std::string name;
    std::string help;
    std::optional<Labels> labels;
    double value = 0;
};

// Families outlive their wrappers: a prefix of its own keeps a test's families fresh when tests
// repeat in one process.
std::string freshPrefix(const std::string& base) {
    static int next = 0;
    return base + std::to_string(next++) + "_";
}

// The families of these names, in the order the registry collects them.
std::string exposition(const prometheus::Collectable& registry, const std::string& prefix) {
    std::vector<prometheus::MetricFamily> families;
    for (prometheus::MetricFamily& family : registry.Collect()) {
        if (family.name.rfind(prefix, 0) == 0)
            families.push_back(std::move(family));
    }
    return prometheus::TextSerializer().Serialize(families);
}

// What prometheus-cpp's own families make of the steps.
std::string referenceExposition(const std::vector<Step>& steps, const std::string& prefix) {
    prometheus::Registry registry;
    for (const Step& step : steps) {
        if (step.kind == Kind::Gauge) {
            auto& family =
                prometheus::BuildGauge().Name(step.name).Help(step.help).Register(registry);
            if (step.labels)
                family.Add(*step.labels).Set(step.value);
        } else {
            auto& family =
                prometheus::BuildCounter().Name(step.name).Help(step.help).Register(registry);
            if (step.labels)
                family.Add(*step.labels).Increment(step.value);
        }
    }
    return exposition(registry, prefix);
}

// What the wrappers make of them in the process-wide registry; each step is a new wrapper, as
// every pipeline makes its own.
std::string wrapperExposition(const std::vector<Step>& steps, const std::string& prefix) {
    std::vector<std::unique_ptr<Metric>> metrics;
    for (const Step& step : steps) {
        if (step.kind == Kind::Gauge) {
            auto gauge = std::make_unique<Gauge>(step.name, step.help, false);
            if (step.labels) {
                gauge->setLabels(*step.labels);
                gauge->set(step.value);
            }
            metrics.push_back(std::move(gauge));
        } else {
            auto counter = std::make_unique<Counter>(step.name, step.help, false);
            if (step.labels) {
                counter->setLabels(*step.labels);
                counter->increment(step.value);
            }
            metrics.push_back(std::move(counter));
        }
    }
    return exposition(*globalMetrics(), prefix);
}

TEST(MetricWrappers, TheExpositionReadsAsPrometheusCppsOwnFamilies) {
    const std::string p = freshPrefix("wrapper_exposition_");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<Step> steps = {
        // Families interleaved by kind; one without help; two that never get a series.
        {Kind::Gauge, p + "gauge_seconds", "A gauge", Labels{{"pipeline", "p-0"}}, 2.5},
        {Kind::Counter, p + "first_total", "First counter", Labels{}, 3},
        {Kind::Counter, p + "second_total", "", Labels{{"feed", "preview"}}, 1e20},
        {Kind::Gauge, p + "empty_gauge", "Never set", std::nullopt},
        {Kind::Counter, p + "empty_total", "Never counted", std::nullopt},
        // Joins the first family; its help text stays.
        {Kind::Counter, p + "first_total", "Other help", Labels{{"a", "1"}, {"b", "2"}}, 0.25},
        // Ignored, as a counter only goes up.
        {Kind::Counter, p + "first_total", "First counter", Labels{}, -7},
        {Kind::Counter, p + "second_total", "", Labels{{"feed", "quote\" back\\ line\n"}}, 1},
        {Kind::Counter, p + "second_total", "", Labels{{"feed", "not a number"}}, nan},
        {Kind::Gauge, p + "gauge_seconds", "A gauge", Labels{{"pipeline", "p-1"}}, -1.5},
    };
    // Enough series to make the table grow several times: the order they come out in is that
    // of prometheus-cpp's table.
    for (int i = 0; i < 60; ++i) {
        const Labels labels{{"feed", i % 3 ? "program" : "preview"},
                            {"pipeline", "pipeline-" + std::to_string(i)}};
        steps.push_back({Kind::Counter, p + "first_total", "First counter", labels, double(i)});
        steps.push_back({Kind::Gauge, p + "gauge_seconds", "A gauge", labels, i / 8.0});
        // Existing series again: counted on, not added twice.
        if (i % 7 == 0)
            steps.push_back({Kind::Counter, p + "first_total", "", Labels{}, 1});
    }
    const std::string expected = referenceExposition(steps, p);
    ASSERT_NE(expected.find("pipeline-59"), std::string::npos);
    EXPECT_EQ(wrapperExposition(steps, p), expected);
}

TEST(MetricWrappers, NamesAndLabelsAreRefusedAsPrometheusCppRefusesThem) {
    const std::string p = freshPrefix("wrapper_refusals_");
    // A name held by a family of the other kind, either way round.
    Gauge gauge(p + "gauge", "", false);
    Counter counter(p + "counter", "", false);
    EXPECT_THROW(Counter(p + "gauge", "", false), std::invalid_argument);
    EXPECT_THROW(Gauge(p + "counter", "", false), std::invalid_argument);
    for (const char* name : {"", "1starts_with_digit", "has-dash", "has space"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(Counter(name, "", false), std::invalid_argument);
        EXPECT_THROW(Gauge(name, "", false), std::invalid_argument);
    }
    for (const char* label : {"__reserved", "has-dash", "9lives"}) {
        SCOPED_TRACE(label);
        EXPECT_THROW(counter.setLabels({{label, "x"}}), std::invalid_argument);
        EXPECT_THROW(gauge.setLabels({{label, "x"}}), std::invalid_argument);
    }
    // A refused series is not added, and the current one stays.
    counter.setLabels({{"ok", "1"}});
    EXPECT_THROW(counter.setLabels({{"bad-label", "x"}}), std::invalid_argument);
    counter.increment(2);
    EXPECT_EQ(exposition(*globalMetrics(), p + "counter"),
              "# TYPE " + p + "counter counter\n" + p + "counter{ok=\"1\"} 2\n");
}

} // namespace
} // namespace tessarine::testing
