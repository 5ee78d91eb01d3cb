#include "glimvane/media/media_collection.h"

#include "glimvane/core/json.h"
#include "glimvane/core/patch.h"
#include "glimvane/util/log.h"
#include "media/key_number.h"

#include <utility>

namespace tessarine {

namespace {

bool inSlotRange(int index) {
    if (index >= MediaCollection::getSlotIndexMin() && index <= MediaCollection::getSlotIndexMax())
        return true;
    TLOG_WARNING("Invalid slot index");
    return false;
}

} // namespace

MediaCollection::MediaCollection(std::string name) : m_name(std::move(name)) {}

MediaCollection::MediaCollection(std::string name, const std::vector<MediaSlot>& list)
    : m_name(std::move(name)) {
    int index = 1;
    for (const MediaSlot& slot : list)
        slots.emplace(index++, slot);
}

bool MediaCollection::insertMediaSlot(int index, const MediaSlot& slot, bool replace) {
    if (!inSlotRange(index))
        return false;
    if (slots.contains(index) && !replace) {
        TLOG_WARNING("Media slot {} already in use", index);
        return false;
    }
    slots.insert_or_assign(index, slot);
    return true;
}

MediaSlot* MediaCollection::findMediaSlot(int index) {
    return const_cast<MediaSlot*>(std::as_const(*this).findMediaSlot(index));
}

const MediaSlot* MediaCollection::findMediaSlot(int index) const {
    if (!inSlotRange(index))
        return nullptr;
    const auto found = slots.find(index);
    return found == slots.end() ? nullptr : &found->second;
}

MediaSlot* MediaCollection::findOrCreateMediaSlot(int index) {
    if (!inSlotRange(index))
        return nullptr;
    return &slots.try_emplace(index).first->second;
}

Json MediaCollection::toJson() const {
    JsonObject slotMembers;
    for (const auto& [index, slot] : slots) {
        if (!slot.getUrl().empty())
            slotMembers.emplace(std::to_string(index), slot.toJson());
    }
    Json json;
    json["name"] = m_name;
    json["slots"] = Json(std::move(slotMembers));
    return json;
}

bool MediaCollection::parseJson(const Json& json) {
    if (json.type() != JSON_OBJECT) {
        TLOG_WARNING("Invalid source JSON type, must be an object");
        return false;
    }
    // Read into a new collection so that a bad slot leaves this one as it was.
    MediaCollection read;
    if (json.hasKey("name"))
        read.m_name = json["name"].asString();
    if (json.hasKey("slots") && !read.parseNewSlots(json["slots"].asObject()))
        return false;
    *this = std::move(read);
    return true;
}

// From a JSON object or a map of them.
template <typename Members>
bool MediaCollection::readSlots(const Members& members, std::map<int, MediaSlot>& read) {
    for (const auto& [key, value] : members) {
        std::string reason;
        const auto index = readKeyNumber(key, reason);
        if (!index) {
            TLOG_ERROR("Failed to parse MediaSlot from JSON: {}", reason);
            return false;
        }
        // Keys such as 1 and 01 name one index: the earlier key as text keeps it. The later
        // one is still read, and fails the collection when it is no slot.
        // A slot just made is at its defaults: it is read without setting them again.
        const auto [place, added] = read.try_emplace(*index);
        if (!(added ? place->second.parseIntoDefaults(value) : MediaSlot().parseJson(value))) {
            TLOG_ERROR("Failed to parse MediaSlot from JSON");
            return false;
        }
    }
    return true;
}

bool MediaCollection::parseNewSlots(const std::map<std::string, Json>& members) {
    std::map<int, MediaSlot> read;
    if (!readSlots(members, read))
        return false;
    slots = std::move(read);
    return true;
}

bool MediaCollection::parseNewSlots(const JsonObject& members) {
    std::map<int, MediaSlot> read;
    if (!readSlots(members, read))
        return false;
    slots = std::move(read);
    return true;
}

bool MediaCollection::patch(const Patch& patch) {
    Json json = toJson();
    return patch.apply(json) && parseJson(json);
}

} // namespace tessarine
