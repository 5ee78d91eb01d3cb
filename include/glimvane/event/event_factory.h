#pragma once
// Process-wide registry that turns a received envelope into an object of its event class.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include <nlohmann/json_fwd.hpp>

#include "glimvane/event/event.h"
#include "glimvane/util/export.h"

namespace tessarine {

class GLIM_EXPORT EventFactory {
public:
    // Builds an event from the whole envelope; null means failure.
    using Creator = std::function<std::shared_ptr<Event>(const nlohmann::json&)>;

    // Created on first use (thread-safe) and kept until the process ends.
    static EventFactory& getInstance();

    // Replaces an earlier creator of the same (case-sensitive) type name. Not locked: register
    // everything before create is used from other threads.
    void registerCreator(const std::string& type, Creator creator);

    // Picks the creator by the envelope's "type" and returns its result unchanged; null (logged
    // unless the value is no object or lacks "type") when there is none.
    std::shared_ptr<Event> create(const nlohmann::json& envelope) const;

    // Default-constructs a T (timestamp now) and lets it read the envelope.
    template <typename T>
    static Creator createDefaultCreator() {
        return [](const nlohmann::json& envelope) -> std::shared_ptr<Event> {
            auto event = std::make_shared<T>();
            if (!event->fromJson(envelope))
                return nullptr;
            return event;
        };
    }

private:
    EventFactory() = default;

    std::unordered_map<std::string, Creator> creators;
};

} // namespace tessarine
