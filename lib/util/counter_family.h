#pragma once
// The SDK's counters: prometheus-cpp's own only ever go up, and the server must be able to
// set its counters back to zero. A family collects in the form and the series order of
// prometheus-cpp's counter families, so that the exposition reads the same.
#include <prometheus/collectable.h>
#include <prometheus/detail/utils.h>
#include <prometheus/labels.h>
#include <prometheus/metric_family.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace tessarine {

// One labelled series of a counter family.
class CounterSeries {
public:
    // A negative amount is ignored, as prometheus-cpp's counters ignore it.
    void increment(double amount);
    void reset();
    double value() const;

private:
    std::atomic<double> value_{0.0};
};

class CounterFamily final : public prometheus::Collectable {
public:
    // Throws std::invalid_argument "Invalid metric name" for a name Prometheus does not accept.
    CounterFamily(const std::string& name, const std::string& help);

    const std::string& name() const { return name_; }
    // The series with exactly these labels, added when new; series are never removed, so the
    // reference stays valid as long as the family. Throws std::invalid_argument "Invalid label
    // name" for a label name Prometheus does not accept.
    CounterSeries& add(const prometheus::Labels& labels);
    // Every series back to zero; the series stay.
    void reset();

    // Nothing while the family has no series.
    std::vector<prometheus::MetricFamily> Collect() const override;

private:
    const std::string name_;
    const std::string help_;
    mutable std::mutex mutex_;
    // The container prometheus-cpp's families use: the same insertions give the same order.
    std::unordered_map<prometheus::Labels, std::unique_ptr<CounterSeries>,
                       prometheus::detail::LabelHasher>
        series_;
};

} // namespace tessarine
