/*
 * Turns JSON envelopes into events by looking up their "type" in a map of creators held by one
 * shared instance. A type has to be registered before create can make it; otherwise create logs an
 * error and returns null.
 */
#include "glimvane/event/event_factory.h"

#include <nlohmann/json.hpp>

#include "glimvane/util/log.h"

namespace tessarine {

EventFactory& EventFactory::getInstance() {
    // Never destroyed, so events can still be made while other statics are torn down.
    static EventFactory* const instance = new EventFactory;
    return *instance;
}

void EventFactory::registerCreator(const std::string& type, Creator creator) {
    // Registering a type again replaces its earlier creator.
    creators[type] = std::move(creator);
}

std::shared_ptr<Event> EventFactory::create(const nlohmann::json& envelope) const {
    if (!envelope.is_object() || !envelope.contains("type"))
        return nullptr;
    std::string type;
    try {
        // A "type" that is not a string makes get throw, which is turned into a null result here.
        type = envelope.at("type").get<std::string>();
    } catch (const nlohmann::json::exception& error) {
        TLOG_ERROR("Couldn't parse event type: {}", error.what());
        return nullptr;
    }
    const auto creator = creators.find(type);
    if (creator == creators.end()) {
        TLOG_ERROR("No registered creator for type: {}", type);
        return nullptr;
    }
    // The creator receives the whole envelope, not just the body.
    return creator->second(envelope);
}

} // namespace tessarine
