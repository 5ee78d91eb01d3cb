#pragma once
// Thin labelled wrappers over Prometheus metric families in the process-wide registry: each
// wrapper writes to one current series of its family, chosen by setLabels.
#include "glimvane/util/export.h"

#include <atomic>
#include <map>
#include <string>

namespace prometheus {
class Counter;
class Gauge;
template <typename T>
class Family;
} // namespace prometheus

namespace tessarine {

class GLIM_EXPORT Metric {
public:
    virtual ~Metric();
    // Makes the series with exactly these labels the current one. Safe while other threads
    // update through the metric: they reach either the old series or the new one, and both
    // live as long as the registry.
    virtual void setLabels(const std::map<std::string, std::string>& labels) = 0;
};

template <typename T>
class GLIM_EXPORT BaseMetric : public Metric {
public:
    // Registers the family (or joins the one of that name); createUnlabelled: start with the
    // series without labels as the current one.
    BaseMetric(const std::string& name, const std::string& help, bool createUnlabelled);
    void setLabels(const std::map<std::string, std::string>& labels) override;
    // Null until labels are set.
    T* current() const { return metric.load(std::memory_order_acquire); }

protected:
    prometheus::Family<T>* family = nullptr;
    std::atomic<T*> metric{nullptr};
};

class GLIM_EXPORT Gauge : public BaseMetric<prometheus::Gauge> {
public:
    using BaseMetric::BaseMetric;
    // Skipped while there is no current series.
    void set(double value);
    // The sample's time in milliseconds since the Unix epoch goes with the value; the
    // exposition format of the metrics library in use does not carry it.
    void setTimestamped(double value);
};

class GLIM_EXPORT Counter : public BaseMetric<prometheus::Counter> {
public:
    using BaseMetric::BaseMetric;
    // Skipped while there is no current series.
    void increment(double amount = 1.0);
};

} // namespace tessarine
