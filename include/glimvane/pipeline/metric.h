#pragma once
// Thin labelled wrappers over metric families in the process-wide registry: each wrapper
// writes to one current series of its family, chosen by setLabels. Gauges are prometheus-cpp's
// own; counters are the SDK's, which the server can set back to zero (prometheus-cpp's
// counters cannot be) and which read the same in the exposition.
#include "glimvane/util/export.h"

#include <atomic>
#include <map>
#include <string>

namespace prometheus {
class Gauge;
template <typename T>
class Family;
} // namespace prometheus

namespace tessarine {

class CounterFamily;
class CounterSeries;

class GLIM_EXPORT Metric {
public:
    virtual ~Metric();
    // Makes the series with exactly these labels the current one. Safe while other threads
    // update through the metric: they reach either the old series or the new one, and both
    // live as long as the registry.
    virtual void setLabels(const std::map<std::string, std::string>& labels) = 0;
};

// T is the type of one series, F that of the family holding every series of the name.
template <typename T, typename F>
class GLIM_EXPORT BaseMetric : public Metric {
public:
    // Registers the family (or joins the one of that name); createUnlabelled: start with the
    // series without labels as the current one. Throws std::invalid_argument for a name that
    // Prometheus does not accept or that a family of the other kind holds.
    BaseMetric(const std::string& name, const std::string& help, bool createUnlabelled);
    void setLabels(const std::map<std::string, std::string>& labels) override;
    // Null until labels are set.
    T* current() const { return metric.load(std::memory_order_acquire); }

protected:
    F* family = nullptr;
    std::atomic<T*> metric{nullptr};
};

class GLIM_EXPORT Gauge
    : public BaseMetric<prometheus::Gauge, prometheus::Family<prometheus::Gauge>> {
public:
    using BaseMetric::BaseMetric;
    // Skipped while there is no current series.
    void set(double value);
    // The sample's time in milliseconds since the Unix epoch goes with the value; the
    // exposition format of the metrics library in use does not carry it.
    void setTimestamped(double value);
};

// Marked here as well: an instantiation over types the library keeps hidden would be hidden.
extern template class GLIM_EXPORT BaseMetric<CounterSeries, CounterFamily>;

class GLIM_EXPORT Counter : public BaseMetric<CounterSeries, CounterFamily> {
public:
    using BaseMetric::BaseMetric;
    // Skipped while there is no current series; a negative amount is ignored.
    void increment(double amount = 1.0);
};

} // namespace tessarine
