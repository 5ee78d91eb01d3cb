#pragma once
// A named bank of up to 255 numbered media slots; slot indices run from 1 to 255.
#include "glimvane/media/media_slot.h"
#include "glimvane/util/export.h"

#include <map>
#include <string>
#include <vector>

namespace tessarine {

class Json;
class JsonObject;
class Patch;

class GLIM_EXPORT MediaCollection {
public:
    explicit MediaCollection(std::string name = {});
    // The slots are stored under 1, 2, 3 ... in list order, without a range test.
    MediaCollection(std::string name, const std::vector<MediaSlot>& slots);

    static int getSlotIndexMin() { return 1; }
    static int getSlotIndexMax() { return 255; }

    void setName(std::string name) { m_name = std::move(name); }
    const std::string& getName() const { return m_name; }

    // An index outside 1..255, or an occupied one without replace, is refused with a WARNING.
    bool insertMediaSlot(int index, const MediaSlot& slot, bool replace);
    bool hasMediaSlot(int index) const { return slots.contains(index); }
    bool removeMediaSlot(int index) { return slots.erase(index) > 0; }
    // Null for a free index; null with a WARNING for one outside 1..255.
    MediaSlot* findMediaSlot(int index);
    const MediaSlot* findMediaSlot(int index) const;
    // A free index in 1..255 first gets a default slot.
    MediaSlot* findOrCreateMediaSlot(int index);

    // {"name": ..., "slots": {"<index>": slot, ...}}; slots without a URL are left out.
    Json toJson() const;
    // All or nothing: a value that is not an object or a bad slot leaves the collection as it
    // was and gives false.
    bool parseJson(const Json& json);
    // Replaces the slots with those of a "slots" object only when every member reads.
    bool parseNewSlots(const std::map<std::string, Json>& members);
    bool parseNewSlots(const JsonObject& members);
    // Through the JSON form. False, the collection unchanged, when the patch does not apply or
    // its result does not read as a collection.
    bool patch(const Patch& patch);

    bool operator==(const MediaCollection&) const = default;

    // Occupied slots by index; walked by the library's utilities and service.
    std::map<int, MediaSlot> slots;

private:
    // The members of a "slots" object, in key order, into read.
    template <typename Members>
    static bool readSlots(const Members& members, std::map<int, MediaSlot>& read);

    std::string m_name;
};

} // namespace tessarine
