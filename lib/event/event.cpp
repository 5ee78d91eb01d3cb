/*
 * Keeps an event's time as seconds since the epoch in a double and converts the event to and from
 * a JSON envelope with type, timestamp and body. toJson and fromJson handle the envelope and leave
 * the body to serializeBody and deserializeBody. The versions here write a null body and accept
 * any body, which suits an event without data of its own.
 */
#include "glimvane/event/event.h"

#include <exception>

#include <nlohmann/json.hpp>

#include "glimvane/util/log.h"

namespace tessarine {

namespace {

double toSeconds(Event::TimePoint time) {
    // The count is taken as nanoseconds; a TimePoint with another tick would need another divisor.
    return static_cast<double>(time.time_since_epoch().count()) / 1e9;
}

} // namespace

Event::Event() {
    const auto now = std::chrono::time_point_cast<std::chrono::microseconds>(
        std::chrono::system_clock::now());
    timestamp = static_cast<double>(now.time_since_epoch().count()) / 1e6;
}

Event::Event(TimePoint time) : timestamp(toSeconds(time)) {}

Event::~Event() = default;

double Event::getTimestamp() const {
    return timestamp;
}

void Event::setTimestamp(TimePoint time) {
    timestamp = toSeconds(time);
}

nlohmann::json Event::serializeBody() const {
    return nullptr;
}

bool Event::deserializeBody(const nlohmann::json& body) {
    return true;
}

nlohmann::json Event::toJson() const {
    nlohmann::json envelope = nlohmann::json::object();
    envelope["type"] = getInstanceType();
    envelope["timestamp"] = getTimestamp();
    envelope["body"] = serializeBody();
    return envelope;
}

bool Event::fromJson(const nlohmann::json& envelope) {
    try {
        if (!envelope.is_object())
            return false;
        // A missing or non-numeric timestamp is no error: the event keeps the time it already has.
        const auto time = envelope.find("timestamp");
        if (time != envelope.end() && time->is_number())
            timestamp = time->get<double>();
        const auto body = envelope.find("body");
        // The key itself is required, but its value may be null, which is what toJson writes for
        // an event without data.
        if (body == envelope.end())
            return false;
        return deserializeBody(*body);
    } catch (const std::exception& error) {
        TLOG_ERROR("Couldn't parse event: {}", error.what());
        return false;
    }
}

} // namespace tessarine
