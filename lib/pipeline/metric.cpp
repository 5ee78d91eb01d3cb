#include "glimvane/pipeline/metric.h"

#include "util/counter_family.h"
#include "util/metrics_registry.h"

#include <prometheus/family.h>
#include <prometheus/gauge.h>

#include <stdexcept>

namespace tessarine {

namespace {

using GaugeFamily = prometheus::Family<prometheus::Gauge>;

MetricsRegistry& registry() {
    MetricsRegistry* registry = MetricsRegistry::global();
    // Counters can live only in the registry the library made.
    if (!registry)
        throw std::logic_error("The process-wide metrics registry was replaced");
    return *registry;
}

GaugeFamily* registerFamily(const std::string& name, const std::string& help, GaugeFamily*) {
    return &registry().addGaugeFamily(name, help);
}

CounterFamily* registerFamily(const std::string& name, const std::string& help, CounterFamily*) {
    return &registry().addCounterFamily(name, help);
}

prometheus::Gauge* addSeries(GaugeFamily& family,
                             const std::map<std::string, std::string>& labels) {
    return &family.Add(labels);
}

CounterSeries* addSeries(CounterFamily& family, const std::map<std::string, std::string>& labels) {
    return &family.add(labels);
}

} // namespace

Metric::~Metric() = default;

template <typename T, typename F>
BaseMetric<T, F>::BaseMetric(const std::string& name, const std::string& help,
                             bool createUnlabelled) {
    family = registerFamily(name, help, static_cast<F*>(nullptr));
    if (createUnlabelled)
        metric.store(addSeries(*family, {}), std::memory_order_release);
}

template <typename T, typename F>
void BaseMetric<T, F>::setLabels(const std::map<std::string, std::string>& labels) {
    // The family locks itself while it adds; the series it returns is never removed, so a
    // thread still holding the previous pointer writes to a series that stays valid.
    metric.store(addSeries(*family, labels), std::memory_order_release);
}

template class BaseMetric<prometheus::Gauge, GaugeFamily>;
template class BaseMetric<CounterSeries, CounterFamily>;

void Gauge::set(double value) {
    if (prometheus::Gauge* series = current())
        series->Set(value);
}

void Gauge::setTimestamped(double value) { set(value); }

void Counter::increment(double amount) {
    if (CounterSeries* series = current())
        series->increment(amount);
}

} // namespace tessarine
