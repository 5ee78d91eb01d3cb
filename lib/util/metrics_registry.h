#pragma once
// The registry globalMetrics() makes: prometheus-cpp's own, which keeps the gauges and whatever
// callers register on it directly, plus the SDK's counter families, which can be set back to
// zero. Collected, the SDK's counters come first, where prometheus-cpp puts counter families.
#include "util/counter_family.h"

#include <prometheus/family.h>
#include <prometheus/gauge.h>
#include <prometheus/registry.h>

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace tessarine {

class MetricsRegistry final : public prometheus::Registry {
public:
    // The registry behind globalMetrics(); null when a caller has put another one there.
    static MetricsRegistry* global();

    // Both join the family of that name when there is one (its help text stays), and throw
    // std::invalid_argument "Family name already exists with different type" when the name
    // belongs to a family of the other kind.
    CounterFamily& addCounterFamily(const std::string& name, const std::string& help);
    prometheus::Family<prometheus::Gauge>& addGaugeFamily(const std::string& name,
                                                          const std::string& help);

    // Every series of every counter family back to zero; gauges keep their values.
    void ResetCounters();

    std::vector<prometheus::MetricFamily> Collect() const override;

private:
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<CounterFamily>> counters_;
    // Gauge families live in the base registry; their names are kept to refuse a counter of
    // the same name, as the base refuses a family of another kind.
    std::set<std::string> gaugeNames_;
};

} // namespace tessarine
