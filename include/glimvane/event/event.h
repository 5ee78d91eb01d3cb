#pragma once
// Base of the typed events the server sends its clients. On the wire an event is the envelope
// {"body": ..., "timestamp": seconds, "type": name}; events use nlohmann json, not the SDK Json.
#include "glimvane/util/export.h"

#include <chrono>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace tessarine {

class GLIM_EXPORT Event {
public:
    // System-clock instant with nanosecond resolution.
    using TimePoint = std::chrono::time_point<std::chrono::system_clock, std::chrono::nanoseconds>;

    // Timestamp: now, at microsecond resolution.
    Event();
    explicit Event(TimePoint time);
    virtual ~Event();

    virtual std::string getInstanceType() const = 0;
    // Seconds since the Unix epoch.
    virtual double getTimestamp() const;
    virtual void setTimestamp(TimePoint time);
    // The event-specific body; null here.
    virtual nlohmann::json serializeBody() const;
    // Reads the body; the base accepts anything.
    virtual bool deserializeBody(const nlohmann::json& body);

    // Type name without an instance; every event class hides this with its own.
    static std::string getClassType() { return {}; }

    nlohmann::json toJson() const;
    // Reads an envelope: "timestamp" when it is a number, then the required "body". "type" is
    // the factory's business and is not read. Errors while reading are logged and give false.
    bool fromJson(const nlohmann::json& envelope);

protected:
    double timestamp = 0.0;
};

} // namespace tessarine
