/*
 * Keeps labelled counters that can be set back to zero and copies them into Prometheus metric
 * families. add() hands out a reference to a series, and callers increment it without the family's
 * mutex, as the value is atomic. The mutex guards the table of series for add(), reset() and
 * Collect().
 */
#include "util/counter_family.h"

#include <prometheus/check_names.h>
#include <prometheus/client_metric.h>
#include <prometheus/metric_type.h>

#include <stdexcept>

namespace tessarine {

void CounterSeries::increment(double amount) {
    if (amount < 0.0)
        return;
    double current = value_.load(std::memory_order_relaxed);
    // A failed exchange loads the value now stored into current, so the sum is redone on it: if a
    // reset from 5 to 0 comes between, adding 2 gives 2 and not 7.
    while (!value_.compare_exchange_weak(current, current + amount, std::memory_order_relaxed)) {
    }
}

void CounterSeries::reset() { value_.store(0.0, std::memory_order_relaxed); }

double CounterSeries::value() const { return value_.load(std::memory_order_relaxed); }

CounterFamily::CounterFamily(const std::string& name, const std::string& help)
    : name_(name), help_(help) {
    if (!prometheus::CheckMetricName(name))
        throw std::invalid_argument("Invalid metric name");
}

CounterSeries& CounterFamily::add(const prometheus::Labels& labels) {
    std::lock_guard lock(mutex_);
    // Insert first and take a refused series out again, as prometheus-cpp does: a growth of
    // the table on the way stays, and with it the order later series come out in.
    const auto [at, inserted] = series_.emplace(labels, std::make_unique<CounterSeries>());
    // Labels already in the table passed this check when they were added; the existing series is
    // then returned with its value kept.
    if (inserted) {
        for (const auto& label : labels) {
            if (!prometheus::CheckLabelName(label.first)) {
                series_.erase(at);
                throw std::invalid_argument("Invalid label name");
            }
        }
    }
    return *at->second;
}

void CounterFamily::reset() {
    std::lock_guard lock(mutex_);
    for (const auto& entry : series_)
        entry.second->reset();
}

std::vector<prometheus::MetricFamily> CounterFamily::Collect() const {
    std::lock_guard lock(mutex_);
    if (series_.empty())
        return {};
    prometheus::MetricFamily family;
    family.name = name_;
    family.help = help_;
    family.type = prometheus::MetricType::Counter;
    family.metric.reserve(series_.size());
    // Increments go on meanwhile, so the values need not belong to one instant.
    for (const auto& [labels, series] : series_) {
        prometheus::ClientMetric metric;
        metric.counter.value = series->value();
        metric.label.reserve(labels.size());
        for (const auto& [name, value] : labels)
            metric.label.push_back({name, value});
        family.metric.push_back(std::move(metric));
    }
    return {std::move(family)};
}

} // namespace tessarine
