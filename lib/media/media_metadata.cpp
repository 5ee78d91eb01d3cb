/*
 * Converts a media item's metadata records to JSON and back: container, video, audio and image
 * details, gathered in MediaMetadata. Each parseJson reads into the record it is called on, and a
 * key that is absent leaves its member as it was. MediaMetadata passes nested values to the nested
 * records, and a failure there ends its own parse, except for a thumbnail, which is dropped.
 * Members are assigned as they are read, so a record whose parseJson returned false may be partly
 * updated. The helpers at the top hold the rules for absent, null and wrongly typed values.
 */
#include "glimvane/media/media_metadata.h"

#include "glimvane/core/json.h"
#include "glimvane/util/log.h"
#include "media/json_integers.h"
#include "media/json_key_cursor.h"
#include "media/ordered_object.h"

#include <fmt/format.h>

#include <exception>
#include <numeric>

namespace tessarine {

namespace {

// True means the value was refused and logged, and the caller must return false before it makes a
// cursor over it.
bool refuseNonObject(const Json& json) {
    if (json.type() == JSON_OBJECT)
        return false;
    TLOG_ERROR("Failed to parse json. Expected an object.");
    return true;
}

// An empty optional becomes null, which readOptionalNumber skips on the way back, so a fresh
// record stays empty instead of getting a 0.
Json optionalNumber(const std::optional<double>& value) {
    return value ? Json(*value) : Json();
}

Json caveatsJson(const MediaCaveats& caveats) {
    return Json(JsonArray(enumSetToJson(caveats)));
}

// Enumeration value 0 ("unknown") is written as null.
template <typename E>
Json namedOrNull(E value) {
    return value == E(0) ? Json() : Json(toStr(value));
}

// The readers of each kind of member; a present key of the wrong type gives the neutral value.
void readNumber(JsonKeyCursor& cursor, std::string_view key, double& out) {
    if (const Json* value = cursor.find(key))
        out = value->asNumber();
}

void readInt64(JsonKeyCursor& cursor, std::string_view key, int64_t& out) {
    if (const Json* value = cursor.find(key))
        out = truncateToInt64(value->asNumber());
}

void readInt32(JsonKeyCursor& cursor, std::string_view key, int32_t& out) {
    if (const Json* value = cursor.find(key))
        out = truncateToInt32Bits(value->asNumber());
}

void readBool(JsonKeyCursor& cursor, std::string_view key, bool& out) {
    if (const Json* value = cursor.find(key))
        out = value->asBool();
}

void readText(JsonKeyCursor& cursor, std::string_view key, std::string& out) {
    if (const Json* value = cursor.find(key))
        out = value->asString();
}

// Only an absent key keeps the old set. Null, unlike in the optional readers below, counts as a
// value that is no array and clears it.
void readCaveats(JsonKeyCursor& cursor, MediaCaveats& out) {
    const Json* value = cursor.find("caveats");
    if (!value)
        return;
    // Most records have none: an empty list reads as an empty set without a copy of it.
    if (value->type() != JSON_ARRAY || value->asArray().empty())
        out.clear();
    else
        out = jsonToEnumSet(value->asArray());
}

// Null keeps the member as it was.
void readOptionalNumber(JsonKeyCursor& cursor, std::string_view key, std::optional<double>& out) {
    const Json* value = cursor.find(key);
    if (value && value->type() != JSON_NULL)
        out = value->asNumber();
}

// Null keeps the member as it was. As namedOrNull writes E(0) as null, reading that null into a
// record that already holds another value does not reset it to E(0).
template <typename E>
void readOptionalName(JsonKeyCursor& cursor, std::string_view key, E& out, std::string_view message) {
    const Json* value = cursor.find(key);
    if (value && value->type() != JSON_NULL)
        out = fromStr(value->asString(), E(0), message);
}

// The result tells whether parsing may go on, not whether a date was found: an absent or null key
// gives true and leaves out untouched. Only text that DateTime rejects with an exception gives
// false, and out then keeps its earlier value.
bool readDate(JsonKeyCursor& cursor, std::string_view key, std::optional<DateTime>& out) {
    const Json* value = cursor.find(key);
    if (!value || value->type() == JSON_NULL)
        return true;
    try {
        out = DateTime::fromIsoString(value->asString());
        return true;
    } catch (const std::exception& error) {
        TLOG_ERROR("Could not parse '{}': {}", key, error.what());
        return false;
    }
}

Json optionalDate(const std::optional<DateTime>& date) {
    return date ? Json(date->toIsoString()) : Json();
}

// Each element parsed into a fresh record; one that fails fails the list.
template <typename Record>
bool readList(const Json& array, std::vector<Record>& out) {
    // The list is replaced, not extended. If the third element fails, out is left with the first
    // two and the earlier content is gone.
    out.clear();
    for (const Json& element : array.asArray()) {
        Record record;
        if (!record.parseJson(element))
            return false;
        out.push_back(std::move(record));
    }
    return true;
}

// Keeps the order of the records. No records give an empty array, not null.
template <typename Record>
Json listJson(const std::vector<Record>& records) {
    JsonArray array;
    array.reserve(records.size());
    for (const Record& record : records)
        array.push_back(record.toJson());
    return Json(std::move(array));
}

} // namespace

Json MediaContainerInfo::toJson() const {
    Json createdJson = optionalDate(created);
    Json modifiedJson = optionalDate(modified);
    Json caveatsList = caveatsJson(caveats);
    return OrderedObject(5)
        .add("caveats", std::move(caveatsList))
        .add("created", std::move(createdJson))
        .add("modified", std::move(modifiedJson))
        .add("size", size ? Json(*size) : Json())
        .add("supported", Json(supported))
        .done();
}

// A date that can't be parsed ends the read at that point: caveats may already be replaced, while
// size and supported still have their earlier values.
bool MediaContainerInfo::parseJson(const Json& json) {
    if (refuseNonObject(json))
        return false;
    // The keys are looked up in ascending order, here and with the other cursors below. Put a new
    // member at its sorted place, not at the end.
    JsonKeyCursor cursor(json);
    readCaveats(cursor, caveats);
    if (!readDate(cursor, "created", created) || !readDate(cursor, "modified", modified))
        return false;
    // toJson writes an unknown size as null, so null is skipped here to keep size from becoming a
    // number.
    if (const Json* value = cursor.find("size"); value && value->type() != JSON_NULL)
        size = truncateToInt64(value->asNumber());
    readBool(cursor, "supported", supported);
    return true;
}

// Adds the frame's members to an object the caller owns, so that VideoInfo and ImageInfo can put
// them beside their own members instead of in a nested object.
void FrameInfo::writeJson(Json& object) const {
    object["width"] = width;
    object["height"] = height;
    object["codec"] = codec;
    object["colorSpace"] = namedOrNull(colorSpace);
    object["pixelFormatDescription"] = pixelFormatDescription;
    object["profileDescription"] = profileDescription;
    // A denominator of 0 only comes from code that set the pair directly; JSON has no
    // infinite number, so the ratio is written as 0.
    const auto [numerator, denominator] = aspectRatio;
    object["aspectRatio"] = denominator == 0 ? 0.0 : double(numerator) / double(denominator);
    // The text keeps the exact pair, 16/9 for a parsed 1920 by 1080, where the number beside it is
    // a rounded 1.777. Neither is read back: parseJson works the pair out from width and height.
    object["aspectRatioText"] = fmt::format("{}/{}", numerator, denominator);
}

Json FrameInfo::toJson() const {
    Json json(JsonObject{});
    writeJson(json);
    return json;
}

bool FrameInfo::parseJson(const Json& json) {
    if (refuseNonObject(json))
        return false;
    JsonKeyCursor cursor(json);
    readText(cursor, "codec", codec);
    readOptionalName(cursor, "colorSpace", colorSpace, "Invalid color space");
    readInt32(cursor, "height", height);
    readText(cursor, "pixelFormatDescription", pixelFormatDescription);
    readText(cursor, "profileDescription", profileDescription);
    readInt32(cursor, "width", width);
    // With either side 0 there is no ratio to reduce, and aspectRatio keeps what it held. The
    // check also keeps the divisor from being 0, as gcd(0, 0) is.
    if (width != 0 && height != 0) {
        // 64 bits: the absolute value of the lowest 32-bit number does not fit in 32 bits.
        const int64_t divisor = std::gcd(int64_t(width), int64_t(height));
        // For 1920 by 1080 the divisor is 120, which gives 16 and 9. std::gcd is never negative,
        // so a negative side keeps its sign in the pair.
        aspectRatio = {int32_t(width / divisor), int32_t(height / divisor)};
    }
    return true;
}

Json VideoInfo::toJson() const {
    Json json(JsonObject{});
    frame.writeJson(json);
    json["bitrate"] = bitrate;
    json["framerate"] = framerate;
    json["averageFramerate"] = averageFramerate;
    json["colorRange"] = namedOrNull(colorRange);
    json["duration"] = optionalNumber(duration);
    json["supported"] = supported;
    json["caveats"] = caveatsJson(caveats);
    return json;
}

// The frame's members lie in the same object, so the frame parses the whole of it first. That also
// refuses anything but an object, which is why there is no check of its own here.
bool VideoInfo::parseJson(const Json& json) {
    if (!frame.parseJson(json))
        return false;
    // A second cursor starts again from the first key: averageFramerate and bitrate sort before
    // codec, which the frame's cursor has already passed.
    JsonKeyCursor cursor(json);
    readNumber(cursor, "averageFramerate", averageFramerate);
    readInt64(cursor, "bitrate", bitrate);
    readCaveats(cursor, caveats);
    readOptionalName(cursor, "colorRange", colorRange, "Invalid color range");
    readOptionalNumber(cursor, "duration", duration);
    readNumber(cursor, "framerate", framerate);
    readBool(cursor, "supported", supported);
    return true;
}

Json AudioInfo::toJson() const {
    Json json;
    json["sampleRate"] = sampleRate;
    json["channels"] = channels;
    json["codec"] = codec;
    json["bitrate"] = bitrate;
    json["sampleFormatDescription"] = sampleFormatDescription;
    json["duration"] = optionalNumber(duration);
    json["language"] = language ? Json(*language) : Json();
    json["supported"] = supported;
    json["caveats"] = caveatsJson(caveats);
    return json;
}

bool AudioInfo::parseJson(const Json& json) {
    if (refuseNonObject(json))
        return false;
    JsonKeyCursor cursor(json);
    readInt64(cursor, "bitrate", bitrate);
    if (const Json* value = cursor.find("duration"))
        duration = value->asNumber();
    // Null stands for no language. Reading it as text would set the optional to a string, and
    // toJson would then no longer write null.
    if (const Json* value = cursor.find("language"); value && value->type() != JSON_NULL)
        language = value->asString();
    readText(cursor, "sampleFormatDescription", sampleFormatDescription);
    readInt32(cursor, "sampleRate", sampleRate);
    readBool(cursor, "supported", supported);
    return true;
}

Json ImageInfo::toJson() const {
    Json json(JsonObject{});
    frame.writeJson(json);
    json["supported"] = supported;
    json["caveats"] = caveatsJson(caveats);
    return json;
}

// As in VideoInfo, the frame reads the shared object first and refuses a non-object for both.
bool ImageInfo::parseJson(const Json& json) {
    if (!frame.parseJson(json))
        return false;
    JsonKeyCursor cursor(json);
    readCaveats(cursor, caveats);
    readBool(cursor, "supported", supported);
    return true;
}

Json MediaMetadata::toJson() const {
    // Made in the order of the members' meaning (a name that is no enumeration value is
    // logged as it is met), placed in key order.
    Json typeName(toStr(type));
    Json caveatsList = caveatsJson(caveats);
    Json containerJson = container.toJson();
    Json videoList = listJson(video);
    Json audioList = listJson(audio);
    Json sequenceJson = imageSequence ? imageSequence->toJson() : Json();
    Json imageJson = image ? image->toJson() : Json();
    JsonObject thumbnailMembers;
    for (const auto& [size, thumbnail] : thumbnails)
        thumbnailMembers.insert_or_assign(toStr(size), thumbnail.toJson());
    // Eleven counts both optional members; without image and imageSequence nine are added. A new
    // member needs its place in key order and a higher count.
    OrderedObject json(11);
    json.add("audio", std::move(audioList));
    json.add("caveats", std::move(caveatsList));
    json.add("container", std::move(containerJson));
    json.add("contentUrl", Json(contentUrl));
    json.add("duration", optionalNumber(duration));
    // Left out instead of written as null: parseJson hands any present image to ImageInfo, which
    // refuses null, and that would fail the whole record.
    if (image)
        json.add("image", std::move(imageJson));
    if (imageSequence)
        json.add("imageSequence", std::move(sequenceJson));
    json.add("supported", Json(supported));
    json.add("thumbnails", Json(std::move(thumbnailMembers)));
    json.add("type", std::move(typeName));
    json.add("video", std::move(videoList));
    return json.done();
}

bool MediaMetadata::parseJson(const Json& json) {
    if (refuseNonObject(json))
        return false;
    JsonKeyCursor cursor(json);
    // An absent key keeps the present list, while an empty array empties it. One element that
    // fails ends the parse before any later key is read.
    if (const Json* value = cursor.find("audio"); value && !readList(*value, audio))
        return false;
    readCaveats(cursor, caveats);
    if (const Json* value = cursor.find("container")) {
        // Parsed into a fresh record and moved over only on success, so a failure leaves the old
        // container whole. It also means that a key absent from the new value gets its default,
        // not the old container's value.
        MediaContainerInfo read;
        if (!read.parseJson(*value))
            return false;
        container = std::move(read);
    }
    readText(cursor, "contentUrl", contentUrl);
    readOptionalNumber(cursor, "duration", duration);
    if (const Json* value = cursor.find("image")) {
        ImageInfo read;
        if (!read.parseJson(*value))
            return false;
        image = std::move(read);
    }
    if (const Json* value = cursor.find("imageSequence")) {
        ImageSequenceInfo read;
        if (!read.parseJson(*value))
            return false;
        imageSequence = std::move(read);
    }
    readBool(cursor, "supported", supported);
    if (const Json* value = cursor.find("thumbnails")) {
        for (const auto& [key, member] : value->asObject()) {
            ThumbnailSize size{};
            // A size name this code doesn't know costs only that entry, and the rest of the
            // metadata still loads.
            if (!fromStr(key, size)) {
                TLOG_WARNING("Invalid thumbnail size: {}", key);
                continue;
            }
            MediaThumbnail thumbnail;
            // A thumbnail that fails to parse is passed over and does not fail the record. The map
            // isn't cleared first, so sizes the JSON does not name, or whose entry fails, keep the
            // thumbnail they had.
            if (thumbnail.parseJson(member))
                thumbnails[size] = std::move(thumbnail);
        }
    }
    if (const Json* value = cursor.find("type"))
        type = fromStr(value->asString(), MediaType::unknown, "Invalid media type");
    // Last because of the key order, so a failing video list returns false after every other
    // member present has been taken over.
    if (const Json* value = cursor.find("video"); value && !readList(*value, video))
        return false;
    return true;
}

} // namespace tessarine
