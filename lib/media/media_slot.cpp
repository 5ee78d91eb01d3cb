/*
 * Keeps the description of one piece of media, with its trim points, durations, frame range,
 * adjustments, metadata and thumbnails, and converts it to and from JSON. Metadata and thumbnails
 * sit in records that allocate on the first write that needs it and rest on shared defaults until
 * then. parseJson resets the slot and hands over to readMembers, which leaves a field alone when
 * its key is absent. patch runs through toJson, the patched JSON and parseJson, so only what both
 * directions carry survives it.
 */
#include "glimvane/media/media_slot.h"

#include "glimvane/core/json.h"
#include "glimvane/core/patch.h"
#include "glimvane/media/adjustments_json.h"
#include "glimvane/util/log.h"
#include "media/json_integers.h"
#include "media/json_key_cursor.h"
#include "media/modifiers_reading.h"
#include "media/ordered_object.h"

#include <iterator>

namespace tessarine {

namespace {

Json optionalNumber(const std::optional<double>& value) {
    return value ? Json(*value) : Json();
}

// null gives none, a number that number, anything else 0.
std::optional<double> readNullableNumber(const Json& value) {
    if (value.type() == JSON_NULL)
        return std::nullopt;
    return value.asNumber();
}

} // namespace

MediaSlot::MediaSlot() = default;

void MediaSlot::resetToDefaults() {
    // Only the allocations of the name and URL are carried over by hand: the records kept apart
    // take their defaults in place, and members added to the class are reset by this assignment.
    std::string name = std::move(m_name);
    std::string url = std::move(m_url);
    // The emptied strings bring their buffers back after the reset, so the next name and URL can
    // often be stored without a new allocation.
    name.clear();
    url.clear();
    *this = MediaSlot();
    m_name = std::move(name);
    m_url = std::move(url);
}

MediaSlot::MediaSlot(std::string name, std::string url) : m_name(std::move(name)), m_url(std::move(url)) {}

MediaSlot& MediaSlot::setName(std::string name) {
    m_name = std::move(name);
    return *this;
}

MediaSlot& MediaSlot::setUrl(std::string url) {
    m_url = std::move(url);
    return *this;
}

MediaSlot& MediaSlot::setInpoint(double inpoint) {
    m_inpoint = inpoint;
    return *this;
}

MediaSlot& MediaSlot::setOutpoint(std::optional<double> outpoint) {
    m_outpoint = outpoint;
    return *this;
}

MediaSlot& MediaSlot::setCustomMediaDuration(std::optional<double> duration) {
    m_customMediaDuration = duration;
    return *this;
}

MediaSlot& MediaSlot::setInherentMediaDuration(std::optional<double> duration) {
    m_inherentMediaDuration = duration;
    return *this;
}

MediaSlot& MediaSlot::setDurationType(MediaDurationType type) {
    m_durationType = type;
    return *this;
}

MediaSlot& MediaSlot::setIsPlayable(bool playable) {
    m_isPlayable = playable;
    return *this;
}

// Frame rate, first frame and last frame count as an image sequence only together: toJson writes
// no sequence while one of the three is unset.
MediaSlot& MediaSlot::setFrameRate(double rate) {
    m_frameRate = rate;
    return *this;
}

MediaSlot& MediaSlot::setFirstFrameNum(int32_t frame) {
    m_firstFrameNum = frame;
    return *this;
}

MediaSlot& MediaSlot::setLastFrameNum(int32_t frame) {
    m_lastFrameNum = frame;
    return *this;
}

MediaSlot& MediaSlot::setMediaExists(bool exists) {
    m_mediaExists = exists;
    return *this;
}

MediaSlot& MediaSlot::setMetadata(MediaMetadata metadata) {
    m_metadata.set(std::move(metadata));
    return *this;
}

MediaSlot::MetadataRecord::MetadataRecord(const MetadataRecord& other)
    : record_(other.record_ ? std::make_unique<MediaMetadata>(*other.record_) : nullptr) {}

MediaSlot::MetadataRecord& MediaSlot::MetadataRecord::operator=(const MetadataRecord& other) {
    if (this != &other)
        set(other.get());
    return *this;
}

MediaSlot::MetadataRecord& MediaSlot::MetadataRecord::operator=(MetadataRecord&& other) noexcept {
    // A record this slot made stays its own: it takes the other's content.
    if (this == &other)
        return *this;
    // Both have a record: the content moves across. Only the other has one: its pointer is taken
    // over. Only this one does: it returns to the defaults in its own storage, which is the case
    // resetToDefaults uses. Neither does: nothing happens.
    if (record_ && other.record_)
        *record_ = std::move(*other.record_);
    else if (other.record_)
        record_ = std::move(other.record_);
    else if (record_)
        *record_ = MediaMetadata();
    return *this;
}

MediaSlot::MetadataRecord::~MetadataRecord() = default;

// Without a record, metadata equal to the defaults is dropped, since defaults() already gives the
// same answer. Once a record exists it is overwritten even with default values and not freed, so
// its address stays the same.
void MediaSlot::MetadataRecord::set(MediaMetadata metadata) {
    if (record_)
        *record_ = std::move(metadata);
    else if (!(metadata == defaults()))
        record_ = std::make_unique<MediaMetadata>(std::move(metadata));
}

const MediaMetadata& MediaSlot::MetadataRecord::defaults() {
    static const MediaMetadata record;
    return record;
}

MediaSlot::ThumbnailRecord::ThumbnailRecord(const ThumbnailRecord& other)
    : map_(other.map_ ? std::make_unique<Map>(*other.map_) : nullptr) {}

MediaSlot::ThumbnailRecord& MediaSlot::ThumbnailRecord::operator=(const ThumbnailRecord& other) {
    if (this == &other)
        return *this;
    if (map_)
        *map_ = other.get();
    else if (other.map_)
        map_ = std::make_unique<Map>(*other.map_);
    return *this;
}

MediaSlot::ThumbnailRecord& MediaSlot::ThumbnailRecord::operator=(ThumbnailRecord&& other) noexcept {
    // A map this slot made stays its own: it takes the other's entries.
    if (this == &other)
        return *this;
    if (map_ && other.map_)
        *map_ = std::move(*other.map_);
    else if (other.map_)
        map_ = std::move(other.map_);
    else if (map_)
        *map_ = defaults();
    return *this;
}

MediaSlot::ThumbnailRecord::~ThumbnailRecord() = default;

// The first write copies the defaults into a map of this slot's own, so the shared one stays
// unchanged and a slot given only a "small" thumbnail still has "medium" and "large". Call it only
// to write; reading goes through get().
MediaSlot::ThumbnailRecord::Map& MediaSlot::ThumbnailRecord::edit() {
    if (!map_)
        map_ = std::make_unique<Map>(defaults());
    return *map_;
}

const MediaSlot::ThumbnailRecord::Map& MediaSlot::ThumbnailRecord::defaults() {
    // Made once: "small", "medium" and "large", each an empty thumbnail.
    static const Map entries = {{toStr(ThumbnailSize::small), {}},
                                {toStr(ThumbnailSize::medium), {}},
                                {toStr(ThumbnailSize::large), {}}};
    return entries;
}

// The inherent duration wins over the custom one, and 0 stands for neither: inherent 12 and custom
// 5 give 12. The trim points play no part here.
double MediaSlot::getEffectiveMediaDuration() const {
    return m_inherentMediaDuration.value_or(m_customMediaDuration.value_or(0.0));
}

// None for an infinite slot. With inpoint 2, outpoint 8 and inherent duration 10 the result is 6;
// without the outpoint it is 10 - 2 = 8. A custom duration comes last and is taken whole, so
// custom 5 with inpoint 2 stays 5.
std::optional<double> MediaSlot::getEffectivePlaybackDuration() const {
    if (!isFinite())
        return std::nullopt;
    if (m_outpoint)
        return *m_outpoint - m_inpoint;
    if (m_inherentMediaDuration)
        return *m_inherentMediaDuration - m_inpoint;
    return m_customMediaDuration;
}

MediaSlot& MediaSlot::setThumbnail(ThumbnailSize size, const MediaThumbnail& thumbnail) {
    m_thumbnails.edit()[toStr(size)] = thumbnail;
    return *this;
}

// Null only when the key is absent. The pointer leads into the map behind the record, so do not
// keep it across a change to the slot.
const MediaThumbnail* MediaSlot::getThumbnail(ThumbnailSize size) const {
    const auto& thumbnails = m_thumbnails.get();
    const auto found = thumbnails.find(toStr(size));
    return found == thumbnails.end() ? nullptr : &found->second;
}

namespace {

// An entry that does not parse is skipped, and what the slot held under its key stays. edit() is
// reached only for a good entry, so input without one makes no map.
template <typename Members, typename Record>
void storeThumbnails(const Members& members, Record& into) {
    for (const auto& [key, value] : members) {
        MediaThumbnail thumbnail;
        if (thumbnail.parseJson(value))
            into.edit()[key] = std::move(thumbnail);
    }
}

} // namespace

void MediaSlot::addThumbnails(const std::map<std::string, Json>& members) {
    storeThumbnails(members, m_thumbnails);
}

void MediaSlot::addThumbnails(const JsonObject& members) {
    storeThumbnails(members, m_thumbnails);
}

// Keys are asked for in ascending order, as in readMembers; a new key belongs at its sorted place.
// An absent key leaves its field as it was, and a value that is not an object changes nothing.
void MediaSlot::addImageSequence(const Json& json) {
    if (json.type() != JSON_OBJECT)
        return;
    JsonKeyCursor cursor(json);
    if (const Json* value = cursor.find("firstFrame"))
        m_firstFrameNum = saturateToInt32(value->asNumber());
    if (const Json* value = cursor.find("framerate"))
        m_frameRate = value->asNumber();
    if (const Json* value = cursor.find("lastFrame"))
        m_lastFrameNum = saturateToInt32(value->asNumber());
}

Json MediaSlot::toJson() const {
    // The members in key order, each made once.
    OrderedObject json(14);
    json.add("contentUrl", Json(m_url));
    json.add("customDuration", optionalNumber(m_customMediaDuration));
    // Derived from the other members: readMembers does not take "duration" back, so patching it
    // has no effect.
    json.add("duration", optionalNumber(getEffectivePlaybackDuration()));
    if (m_frameRate && m_firstFrameNum && m_lastFrameNum) {
        json.add("imageSequence", OrderedObject(3)
                                      .add("firstFrame", Json(*m_firstFrameNum))
                                      .add("framerate", Json(*m_frameRate))
                                      .add("lastFrame", Json(*m_lastFrameNum))
                                      .done());
    } else {
        json.add("imageSequence", Json());
    }
    json.add("infiniteDuration", Json(!isFinite()));
    json.add("inpoint", Json(m_inpoint));
    json.add("isPlayable", Json(getIsPlayable()));
    json.add("mediaDuration", optionalNumber(m_inherentMediaDuration));
    json.add("mediaExists", Json(m_mediaExists));
    json.add("metadata", m_metadata.get().toJson());
    json.add("modifiers", modifiersJson(m_color, m_geometry, m_volume));
    json.add("name", Json(m_name));
    json.add("outpoint", optionalNumber(m_outpoint));
    JsonObject thumbnails;
    for (const auto& [key, thumbnail] : m_thumbnails.get()) {
        // A thumbnail without a URL is left out; on reading, the defaults bring the three standard
        // sizes back as empty ones.
        if (!thumbnail.getUrl().empty())
            thumbnails.insert(thumbnails.end(), JsonMember(key, thumbnail.toJson()));
    }
    json.add("thumbnails", Json(std::move(thumbnails)));
    return json.done();
}

bool MediaSlot::parseJson(const Json& json) {
    if (json.type() != JSON_OBJECT) {
        TLOG_WARNING("Invalid source JSON type, must be an object");
        return false;
    }
    // Nothing below fails, so the slot is read in place, from its defaults.
    resetToDefaults();
    readMembers(json);
    return true;
}

// Does the work of parseJson without the reset: the slot must still be at its defaults, or members
// absent from json would keep their old values.
bool MediaSlot::parseIntoDefaults(const Json& json) {
    if (json.type() != JSON_OBJECT) {
        TLOG_WARNING("Invalid source JSON type, must be an object");
        return false;
    }
    readMembers(json);
    return true;
}

void MediaSlot::readMembers(const Json& json) {
    MediaSlot& read = *this;
    JsonKeyCursor cursor(json);
    if (const Json* value = cursor.find("contentUrl"))
        read.m_url = value->asString();
    if (const Json* value = cursor.find("customDuration"))
        read.m_customMediaDuration = readNullableNumber(*value);
    if (const Json* value = cursor.find("imageSequence"))
        read.addImageSequence(*value);
    if (const Json* value = cursor.find("infiniteDuration"))
        read.m_durationType = value->asBool() ? MediaDurationType::infinite : MediaDurationType::finite;
    if (const Json* value = cursor.find("inpoint"))
        read.m_inpoint = value->asNumber();
    if (const Json* value = cursor.find("isPlayable"))
        read.m_isPlayable = value->asBool();
    if (const Json* value = cursor.find("mediaDuration"))
        read.m_inherentMediaDuration = readNullableNumber(*value);
    if (const Json* value = cursor.find("mediaExists"))
        read.m_mediaExists = value->asBool();
    if (const Json* value = cursor.find("metadata")) {
        // The slot's record is at its defaults here.
        MediaMetadata metadata;
        metadata.parseJson(*value);
        // Going through a local and set lets a slot whose metadata equals the defaults stay
        // without a record.
        read.m_metadata.set(std::move(metadata));
    }
    if (const Json* value = cursor.find("modifiers")) {
        readAllModifiers(value->asArray(), read.m_color, read.m_geometry, read.m_volume);
    }
    if (const Json* value = cursor.find("name"))
        read.m_name = value->asString();
    if (const Json* value = cursor.find("outpoint")) {
        // Null, a negative number or a value of another type leaves the outpoint as it was, while
        // 0 is accepted.
        if (value->type() == JSON_NUMBER && value->asNumber() >= 0.0)
            read.m_outpoint = value->asNumber();
    }
    if (const Json* value = cursor.find("thumbnails"))
        read.addThumbnails(value->asObject());
}

// The patch is applied to a JSON copy, so one that fails to apply, or whose result is not an
// object, leaves the slot as it was. On success the whole slot is reread from its defaults, not
// only the patched members.
bool MediaSlot::patch(const Patch& patch) {
    Json json = toJson();
    return patch.apply(json) && parseJson(json);
}

} // namespace tessarine
