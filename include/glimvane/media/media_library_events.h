#pragma once
// Server events of the media library: a media file's metadata added, changed or removed; a
// collection slot populated, changed or cleared; a timecode cue triggered.
#include "glimvane/event/event.h"
#include "glimvane/media/media_address.h"
#include "glimvane/util/export.h"

#include <optional>
#include <string>
#include <utility>

namespace tessarine {

class PatchOp;

// Body {"url": media URL}.
class GLIM_EXPORT MetadataEvent : public Event {
public:
    explicit MetadataEvent(std::string mediaUrl = {}) : m_mediaUrl(std::move(mediaUrl)) {}

    std::string getMediaUrl() const { return m_mediaUrl; }
    nlohmann::json serializeBody() const override;
    bool deserializeBody(const nlohmann::json& body) override;

private:
    std::string m_mediaUrl;
};

class GLIM_EXPORT MetadataAddedEvent : public MetadataEvent {
public:
    using MetadataEvent::MetadataEvent;
    static constexpr const char* typeName = "metadata-added";
    static std::string getClassType() { return typeName; }
    std::string getInstanceType() const override { return typeName; }
};

class GLIM_EXPORT MetadataChangedEvent : public MetadataEvent {
public:
    using MetadataEvent::MetadataEvent;
    static constexpr const char* typeName = "metadata-changed";
    static std::string getClassType() { return typeName; }
    std::string getInstanceType() const override { return typeName; }
};

class GLIM_EXPORT MetadataRemovedEvent : public MetadataEvent {
public:
    using MetadataEvent::MetadataEvent;
    static constexpr const char* typeName = "metadata-removed";
    static std::string getClassType() { return typeName; }
    std::string getInstanceType() const override { return typeName; }
};

// Body {"address": "<collection>/<slot>"}.
class GLIM_EXPORT MediaSlotEvent : public Event {
public:
    explicit MediaSlotEvent(MediaAddress address = {}) : m_address(address) {}

    MediaAddress getAddress() const { return m_address; }
    nlohmann::json serializeBody() const override;
    bool deserializeBody(const nlohmann::json& body) override;

private:
    MediaAddress m_address;
};

class GLIM_EXPORT SlotPopulatedEvent : public MediaSlotEvent {
public:
    using MediaSlotEvent::MediaSlotEvent;
    static constexpr const char* typeName = "slot-populated";
    static std::string getClassType() { return typeName; }
    std::string getInstanceType() const override { return typeName; }
};

class GLIM_EXPORT SlotChangedEvent : public MediaSlotEvent {
public:
    using MediaSlotEvent::MediaSlotEvent;
    static constexpr const char* typeName = "slot-changed";
    static std::string getClassType() { return typeName; }
    std::string getInstanceType() const override { return typeName; }
};

class GLIM_EXPORT SlotClearedEvent : public MediaSlotEvent {
public:
    using MediaSlotEvent::MediaSlotEvent;
    static constexpr const char* typeName = "slot-cleared";
    static std::string getClassType() { return typeName; }
    std::string getInstanceType() const override { return typeName; }
};

// Body {"cueUrl": "core://cuegroups/<group>/cues/<cue>"}.
class GLIM_EXPORT CueTriggerEvent : public Event {
public:
    static constexpr const char* typeName = "cueTrigger";

    explicit CueTriggerEvent(std::string cueUrl = {}) : m_cueUrl(std::move(cueUrl)) {}
    explicit CueTriggerEvent(TimePoint time) : Event(time) {}

    std::string getCueUrl() const { return m_cueUrl; }
    static std::string getClassType() { return typeName; }
    std::string getInstanceType() const override { return typeName; }
    nlohmann::json serializeBody() const override;
    // The cue URL is stored in its canonical form.
    bool deserializeBody(const nlohmann::json& body) override;

    // The event of a library patch operation that records a triggered cue: a replace of
    // /cuegroups/<group>/cues/<cue>/state with "triggered".
    static std::optional<CueTriggerEvent> fromPatchOp(const PatchOp& op);

private:
    std::string m_cueUrl;
};

// Register the creators with the process-wide event factory; registering again replaces them.
GLIM_EXPORT void registerMetadataEvents();
GLIM_EXPORT void registerMedialibraryEvents();
GLIM_EXPORT void registerCueLibraryEvents();

} // namespace tessarine
