// Bringing media library files of older versions up to the current one. The steps raise
// the JSON library's errors on values of an unexpected type; the public forms catch them,
// log them and leave their input as it was, and loading refuses such a file.
#include "glimvane/media/media_library_persistence.h"

#include "glimvane/util/log.h"
#include "glimvane/util/uriutils.h"
#include "media/media_library_migration.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <limits>
#include <optional>

#include <nlohmann/json.hpp>

namespace tessarine {

namespace {

using nlohmann::json;

// Writes the value on one line. Bytes that are not valid UTF-8 are replaced, where the default
// handler would throw; that matters because this also builds log messages about broken input.
std::string compact(const json& value) {
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Members are iterated only in objects and arrays; any other value is a type error.
json& container(json& value, const char* what) {
    // Without this check a range loop over a plain number or string would visit that value itself
    // as its single element. Iterating an object visits its member values, so callers treat both
    // forms alike.
    if (!value.is_structured())
        throw std::runtime_error(fmt::format("{} is neither an object nor an array", what));
    return value;
}

// Renames slot members and spellings in place. A collection without slots is logged and skipped,
// while slots of the wrong type throw and abandon the whole step.
void v2Slots(json& collection) {
    if (!collection.is_object() || !collection.contains("slots")) {
        TLOG_ERROR("Collection contains no slots: {}", compact(collection));
        return;
    }
    static constexpr std::array<std::pair<const char*, const char*>, 4> corners{{
        {"topright", "topRight"},
        {"topleft", "topLeft"},
        {"bottomright", "bottomRight"},
        {"bottomleft", "bottomLeft"},
    }};
    for (json& slot : container(collection["slots"], "slots")) {
        if (!slot.is_object())
            continue;
        // The corrected URL overwrites a contentUrl that is already there. A url that is no string
        // throws.
        if (slot.contains("url")) {
            slot["contentUrl"] = URIUtils::fixMediaUrl(slot["url"].get<std::string>());
            slot.erase("url");
        }
        // Since the old member is erased, the fallback to duration in v3Slots finds nothing in
        // slots that came through this step.
        if (slot.contains("duration")) {
            slot["playbackDuration"] = slot["duration"];
            slot.erase("duration");
        }
        if (slot.contains("scaleMode") && slot["scaleMode"].is_string()) {
            json& mode = slot["scaleMode"];
            // Only exact old spellings change: "topright" becomes "topRight", and other modes
            // stay. The loop runs on after a hit, but no new spelling equals an old one, so a
            // value changes at most once.
            for (const auto& [before, after] : corners)
                if (mode == before)
                    mode = after;
        }
    }
}

void v2Collections(json& root) {
    if (!root.is_object() || !root.contains("collections")) {
        // Returning without throwing lets v2ToV3 go on to the playlists of a file that has no
        // collections.
        TLOG_ERROR("Json contains no collections: {}", compact(root));
        return;
    }
    for (json& collection : container(root["collections"], "collections"))
        v2Slots(collection);
}

void v2Playlists(json& root) {
    if (!root.is_object() || !root.contains("playlists")) {
        TLOG_ERROR("Json contains no playlists: {}", compact(root));
        return;
    }
    for (json& playlist : container(root["playlists"], "playlists")) {
        // Entries must be an object here; a playlist with an array of them is logged and skipped,
        // and the remaining playlists are still converted.
        if (!playlist.is_object() || !playlist.contains("entries") ||
            !playlist["entries"].is_object()) {
            TLOG_ERROR("Playlist contains no entries: {}", compact(playlist));
            continue;
        }
        for (json& entry : playlist["entries"]) {
            if (!entry.is_object() || !entry.contains("transitionType"))
                continue;
            json& type = entry["transitionType"];
            // Comparing a value of another type with a string is simply false, so such a
            // transitionType passes through unchanged.
            if (type == "direct_cut")
                type = "directCut";
            else if (type == "dip_to_color")
                type = "dipToColor";
        }
    }
}

bool endsWith(const std::string& text, std::string_view end) {
    // The size test comes first because the unsigned subtraction would wrap for a text shorter
    // than the ending.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool isStillImage(const json& slot) {
    // Metadata, once present, decides alone, even when it is null or has no type; the name is
    // consulted only without it. The contains() checks are required, since operator[] on a const
    // object must not be given a missing key.
    if (slot.contains("metadata")) {
        const json& metadata = slot["metadata"];
        return metadata.is_object() && metadata.contains("type") && metadata["type"] == "imageFile";
    }
    if (!slot.contains("name"))
        return false;
    static constexpr std::array<std::string_view, 10> stillExtensions{
        ".jpg", ".jpeg", ".tga", ".dpx", ".gif", ".tif", ".bmp", ".photo", ".tiff", ".png"};
    const std::string name = slot["name"].get<std::string>();
    // Letter case counts: "logo.png" is a still image by name, "logo.PNG" is not.
    for (std::string_view extension : stillExtensions)
        if (endsWith(name, extension))
            return true;
    return false;
}

void v3Slots(json& collection) {
    if (!collection.is_object() || !collection.contains("slots")) {
        TLOG_ERROR("CollectionV3 contains no slots: {}", compact(collection));
        return;
    }
    for (json& slot : container(collection["slots"], "slots")) {
        if (!slot.is_object())
            continue;
        // operator[] adds a null member when there is none, so the slot ends up with a
        // playbackDuration in any case. The reference survives the insertions below because
        // nlohmann's default object is a std::map.
        json& playback = slot["playbackDuration"];
        if (!playback.is_null() && !playback.is_number())
            throw std::runtime_error("playbackDuration is not a number");
        // Zero counts as unset. A slot named clip.mov with playbackDuration 0 and duration 12.5
        // gets mediaDuration 12.5 and customDuration null; named logo.png, and without metadata,
        // it gets the two the other way round.
        if ((playback.is_null() || playback == 0) && slot.contains("duration"))
            playback = slot["duration"];
        const bool still = isStillImage(slot);
        slot[still ? "customDuration" : "mediaDuration"] = playback;
        slot[still ? "mediaDuration" : "customDuration"] = nullptr;
    }
}

// medialibrary://collection/{c}/{s} becomes core://collections/{c}/slots/{s}: the replacement
// of the expression "medialibrary:\/\/collection\/(\d+)\/(\d+)", scanned by hand so that it
// stays linear on a file of a hundred megabytes.
std::string v1ToV2(const std::string& text) {
    static constexpr std::string_view prefix = "medialibrary://collection/";
    if (text.find("medialibrary://") == std::string::npos)
        return text;
    const auto digitsFrom = [&text](std::size_t at) {
        std::size_t end = at;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9')
            ++end;
        return end;
    };
    std::string out;
    // Enough for the whole result: each replacement is one character shorter than what it
    // replaces.
    out.reserve(text.size());
    // Text before this index is already in the output; what follows is still to be copied. A
    // candidate that fails a check leaves it alone, so its text is later copied as it stands.
    std::size_t copied = 0;
    for (std::size_t found = text.find(prefix); found != std::string::npos;
         found = text.find(prefix, found + 1)) {
        const std::size_t collectionStart = found + prefix.size();
        const std::size_t collectionEnd = digitsFrom(collectionStart);
        if (collectionEnd == collectionStart || collectionEnd >= text.size() || text[collectionEnd] != '/')
            continue;
        const std::size_t slotStart = collectionEnd + 1;
        const std::size_t slotEnd = digitsFrom(slotStart);
        if (slotEnd == slotStart)
            continue;
        out.append(text, copied, found - copied);
        out += "core://collections/";
        out.append(text, collectionStart, collectionEnd - collectionStart);
        out += "/slots/";
        out.append(text, slotStart, slotEnd - slotStart);
        copied = slotEnd;
        // The loop searches on from found + 1, which is then the first character after the slot
        // number.
        found = slotEnd - 1;
    }
    out.append(text, copied, std::string::npos);
    return out;
}

// Neither this step nor the next rewrites the version member, so migrated text still carries its
// old number; the version read travels separately, through migrateFile.
std::string v2ToV3(const std::string& text) {
    json root = json::parse(text);
    v2Collections(root);
    v2Playlists(root);
    return compact(root);
}

std::string v3ToV4(const std::string& text) {
    json root = json::parse(text);
    // Needed before the lookup below, which would silently turn a null document into an object.
    if (!root.is_object())
        throw std::runtime_error("the file is no JSON object");
    json& collections = root["collections"];
    if (!collections.is_null())
        for (json& collection : container(collections, "collections"))
            v3Slots(collection);
    return compact(root);
}

// Runs a step; on an error the input stays as it was.
template <class Step>
bool guarded(Step&& step) {
    // std::exception is the base of the JSON library's errors and of the runtime errors thrown
    // above, so one handler takes both.
    try {
        step();
        return true;
    } catch (const std::exception& error) {
        TLOG_ERROR("Medialibrary migration failed: {}", error.what());
        return false;
    }
}

template <class Step>
void onCopy(json& value, Step&& step) {
    // A step can throw after changing some slots, so it works on a copy that replaces the value
    // only when the whole step succeeded.
    json changed = value;
    if (guarded([&] { step(changed); }))
        value = std::move(changed);
}

template <class Step>
std::string onText(const std::string& text, Step&& step) {
    std::string out;
    return guarded([&] { out = step(text); }) ? out : text;
}

} // namespace

// Reads like a lenient integer parse: leading spaces and a sign are accepted, and text after the
// digits is ignored, so " 3b" gives 3. Without digits, or out of range, the answer is 1, which
// makes migrateFile run every step.
int MediaLibraryPersistence::getVersion(const std::string& text) const {
    std::size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    const std::size_t digits = at;
    // Reading stops growing past 32 bits, so that a long run of digits cannot overflow.
    constexpr int64_t beyond = int64_t{std::numeric_limits<int32_t>::max()} + 2;
    // The cap is 2147483649: negated, it still lies below the lowest int32_t, whereas a cap one
    // smaller would pass the range check as -2147483648.
    int64_t value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
        value = std::min(beyond, value * 10 + (text[at] - '0'));
    if (at == digits) {
        TLOG_ERROR("Invalid show version: {}", text);
        return 1;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int32_t>::max() || value < std::numeric_limits<int32_t>::min()) {
        TLOG_ERROR("show version out of range: {}", text);
        return 1;
    }
    return static_cast<int>(value);
}

std::optional<std::string> migrateFile(const MediaLibraryPersistence& keeper,
                                       const std::string& text, int& version) {
    json root;
    try {
        // parse_error derives from json::exception, so its handler has to stand first to keep the
        // two outcomes apart.
        root = json::parse(text);
    } catch (const json::parse_error& error) {
        TLOG_ERROR("JSON Parse Error: {}", error.what());
        version = MediaLibraryPersistence::currentVersion;
        return text;
    } catch (const json::exception& error) {
        // A number beyond a double: JSON that the library reads (as an infinity) but whose
        // version cannot be told, so it is neither loaded as current nor migrated.
        TLOG_ERROR("JSON Parse Error: {}", error.what());
        return std::nullopt;
    }
    std::string migrated;
    const bool done = guarded([&] {
        // A file without a version counts as version 1. A version that is no string throws in
        // get(), and the function then returns no text.
        version = 1;
        if (root.is_object() && root.contains("version"))
            version = keeper.getVersion(root["version"].get<std::string>());
        // Text with a version outside 1 to 3 is handed back untouched with the number it claims,
        // for the caller to judge.
        if (version < 1 || version > 3) {
            migrated = text;
            return;
        }
        // The steps chain: version 1 passes through all three, version 2 through the last two,
        // version 3 through the last. The first works on raw text, so it rewrites matching
        // addresses anywhere in the file.
        migrated = version == 1 ? v1ToV2(text) : text;
        if (version <= 2)
            migrated = v2ToV3(migrated);
        migrated = v3ToV4(migrated);
    });
    if (!done)
        return std::nullopt;
    return migrated;
}

std::string MediaLibraryPersistence::migrateToCurrent(const std::string& text) const {
    int version = 0;
    // The version is dropped here, so a caller cannot tell a failed migration from text that
    // needed none.
    return migrateFile(*this, text, version).value_or(text);
}

std::string MediaLibraryPersistence::convertV1toV2(const std::string& text) const {
    // Needs no guard, as it scans text and parses no JSON.
    return v1ToV2(text);
}

std::string MediaLibraryPersistence::convertV2toV3(const std::string& text) const {
    return onText(text, v2ToV3);
}

std::string MediaLibraryPersistence::convertV3toV4(const std::string& text) const {
    return onText(text, v3ToV4);
}

void MediaLibraryPersistence::convertV2Collections(json& root) const { onCopy(root, v2Collections); }

void MediaLibraryPersistence::convertV2Playlists(json& root) const { onCopy(root, v2Playlists); }

void MediaLibraryPersistence::convertV2Slots(json& collection) const { onCopy(collection, v2Slots); }

void MediaLibraryPersistence::convertV3Slots(json& collection) const { onCopy(collection, v3Slots); }

} // namespace tessarine
