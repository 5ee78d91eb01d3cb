#include "glimvane/pipeline/metric.h"

#include "glimvane/util/metrics.h"

#include <prometheus/counter.h>
#include <prometheus/family.h>
#include <prometheus/gauge.h>
#include <prometheus/registry.h>

namespace tessarine {

Metric::~Metric() = default;

template <typename T>
BaseMetric<T>::BaseMetric(const std::string& name, const std::string& help, bool createUnlabelled) {
    family = &prometheus::detail::Builder<T>().Name(name).Help(help).Register(*globalMetrics());
    if (createUnlabelled)
        metric.store(&family->Add({}), std::memory_order_release);
}

template <typename T>
void BaseMetric<T>::setLabels(const std::map<std::string, std::string>& labels) {
    // The family locks itself while it adds; the series it returns is never removed, so a
    // thread still holding the previous pointer writes to a series that stays valid.
    metric.store(&family->Add(labels), std::memory_order_release);
}

template class BaseMetric<prometheus::Gauge>;
template class BaseMetric<prometheus::Counter>;

void Gauge::set(double value) {
    if (prometheus::Gauge* series = current())
        series->Set(value);
}

void Gauge::setTimestamped(double value) { set(value); }

void Counter::increment(double amount) {
    if (prometheus::Counter* series = current())
        series->Increment(amount);
}

} // namespace tessarine
