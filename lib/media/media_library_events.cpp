/*
 * Turns media library events into JSON bodies and back, and enters their concrete types in the
 * EventFactory singleton. A deserializer answers false for a body it cannot use and does not let
 * the JSON library's exception out. A cue trigger can also be made straight from a patch operation
 * that sets a cue's state, without passing through a body.
 */
#include "glimvane/media/media_library_events.h"

#include "glimvane/core/json.h"
#include "glimvane/core/patch_op.h"
#include "glimvane/event/event_factory.h"
#include "glimvane/media/media_identifiers.h"
#include "glimvane/util/log.h"

#include <nlohmann/json.hpp>

namespace tessarine {

nlohmann::json MetadataEvent::serializeBody() const {
    // The inner pair starts with a string, so nlohmann reads it as key and value: the result is an
    // object with one member, not an array.
    return {{"url", m_mediaUrl}};
}

bool MetadataEvent::deserializeBody(const nlohmann::json& body) {
    try {
        // One handler covers a body that is no object, a missing key and a value that is no
        // string, since at() and get() throw for these. The member is assigned last and keeps its
        // old value on failure.
        m_mediaUrl = body.at("url").get<std::string>();
        return true;
    } catch (const nlohmann::json::exception& error) {
        TLOG_ERROR("Couldn't parse metadata event: {}", error.what());
        return false;
    }
}

nlohmann::json MediaSlotEvent::serializeBody() const {
    return {{"address", m_address.toString()}};
}

bool MediaSlotEvent::deserializeBody(const nlohmann::json& body) {
    std::string text;
    try {
        text = body.at("address").get<std::string>();
    } catch (const nlohmann::json::exception& error) {
        TLOG_ERROR("Couldn't parse MediaSlot event: {}", error.what());
        return false;
    }
    // Text that is a string but no address fails here, through the return value and not through an
    // exception.
    return m_address.parseString(text);
}

nlohmann::json CueTriggerEvent::serializeBody() const {
    return {{"cueUrl", m_cueUrl}};
}

bool CueTriggerEvent::deserializeBody(const nlohmann::json& body) {
    // A missing member is answered quietly; only a cueUrl of the wrong type reaches the log below.
    if (!body.is_object() || !body.contains("cueUrl"))
        return false;
    std::string text;
    try {
        text = body.at("cueUrl").get<std::string>();
    } catch (const nlohmann::json::exception& error) {
        TLOG_ERROR("Couldn't parse CueTrigger event: {}", error.what());
        return false;
    }
    const auto cue = CueIdentifier::fromUrl(text);
    if (!cue)
        return false;
    // Stores the URL as the identifier writes it, not the received text. A rejected URL leaves the
    // old one in place.
    m_cueUrl = cue->url();
    return true;
}

std::optional<CueTriggerEvent> CueTriggerEvent::fromPatchOp(const PatchOp& op) {
    if (op.op != PatchOpType::replace || !op.path.matches("/cuegroups/*/cues/*/state") ||
        op.value != Json("triggered"))
        return std::nullopt;
    // Cuts off the last element, so /cuegroups/2/cues/7/state is read as the cue
    // /cuegroups/2/cues/7. The match above guarantees that there is an element to drop.
    const auto cue = CueIdentifier::fromPath(Path(PathView(op.path.begin(), op.path.end() - 1)));
    if (!cue)
        return std::nullopt;
    return CueTriggerEvent(cue->url());
}

void registerMetadataEvents() {
    EventFactory& factory = EventFactory::getInstance();
    // Each concrete type needs its own registration under its own typeName; the base class is not
    // registered.
    factory.registerCreator(MetadataAddedEvent::typeName,
                            EventFactory::createDefaultCreator<MetadataAddedEvent>());
    factory.registerCreator(MetadataChangedEvent::typeName,
                            EventFactory::createDefaultCreator<MetadataChangedEvent>());
    factory.registerCreator(MetadataRemovedEvent::typeName,
                            EventFactory::createDefaultCreator<MetadataRemovedEvent>());
}

void registerMedialibraryEvents() {
    EventFactory& factory = EventFactory::getInstance();
    factory.registerCreator(SlotPopulatedEvent::typeName,
                            EventFactory::createDefaultCreator<SlotPopulatedEvent>());
    factory.registerCreator(SlotChangedEvent::typeName,
                            EventFactory::createDefaultCreator<SlotChangedEvent>());
    factory.registerCreator(SlotClearedEvent::typeName,
                            EventFactory::createDefaultCreator<SlotClearedEvent>());
}

void registerCueLibraryEvents() {
    EventFactory::getInstance().registerCreator(CueTriggerEvent::typeName,
                                                EventFactory::createDefaultCreator<CueTriggerEvent>());
}

} // namespace tessarine
