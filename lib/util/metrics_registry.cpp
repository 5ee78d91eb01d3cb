/*
 * Counter families live in a list here, while gauge families go to the base registry and leave
 * only their names behind. One mutex guards both the list and the names, so the check for a
 * clashing name and the insertion after it happen as one step.
 */
#include "util/metrics_registry.h"

#include "glimvane/util/metrics.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace tessarine {

namespace {

constexpr const char* kOtherKind = "Family name already exists with different type";

} // namespace

MetricsRegistry* MetricsRegistry::global() {
    return dynamic_cast<MetricsRegistry*>(globalMetrics().get());
}

CounterFamily& MetricsRegistry::addCounterFamily(const std::string& name, const std::string& help) {
    std::lock_guard lock(mutex_);
    if (gaugeNames_.count(name))
        throw std::invalid_argument(kOtherKind);
    for (const auto& family : counters_) {
        if (family->name() == name)
            return *family;
    }
    counters_.push_back(std::make_unique<CounterFamily>(name, help));
    // The family is held by unique_ptr, so this reference stays valid when the vector grows.
    return *counters_.back();
}

prometheus::Family<prometheus::Gauge>& MetricsRegistry::addGaugeFamily(const std::string& name,
                                                                       const std::string& help) {
    std::lock_guard lock(mutex_);
    for (const auto& family : counters_) {
        if (family->name() == name)
            throw std::invalid_argument(kOtherKind);
    }
    auto& family = prometheus::BuildGauge().Name(name).Help(help).Register(*this);
    // Recorded only after Register has returned, so a throw there leaves the name free for a
    // counter.
    gaugeNames_.insert(name);
    return family;
}

void MetricsRegistry::ResetCounters() {
    std::lock_guard lock(mutex_);
    for (const auto& family : counters_)
        family->reset();
}

std::vector<prometheus::MetricFamily> MetricsRegistry::Collect() const {
    std::vector<prometheus::MetricFamily> families;
    {
        std::lock_guard lock(mutex_);
        for (const auto& family : counters_) {
            std::vector<prometheus::MetricFamily> collected = family->Collect();
            std::move(collected.begin(), collected.end(), std::back_inserter(families));
        }
    }
    // Runs once the lock above is released, since the base registry guards its own families.
    std::vector<prometheus::MetricFamily> rest = Registry::Collect();
    std::move(rest.begin(), rest.end(), std::back_inserter(families));
    return families;
}

} // namespace tessarine
