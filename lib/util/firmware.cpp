#include "glimvane/util/firmware.h"

#include "glimvane/core/json.h"
#include "glimvane/util/loadfile.h"

#include <optional>
#include <string_view>

namespace tessarine {

namespace {

struct VersionParts {
    std::string_view major, minor, patch, tag;
};

// Takes the ASCII digits at the front of rest; none gives an empty view.
std::string_view takeDigits(std::string_view& rest) {
    size_t end = 0;
    while (end < rest.size() && rest[end] >= '0' && rest[end] <= '9')
        ++end;
    std::string_view digits = rest.substr(0, end);
    rest.remove_prefix(end);
    return digits;
}

bool takeDot(std::string_view& rest) {
    if (rest.empty() || rest.front() != '.')
        return false;
    rest.remove_prefix(1);
    return true;
}

// The whole text as matched by the ECMAScript expression "^(\d+)\.(\d+)\.(\d+)(.*)?": its
// "." takes any byte but a line feed or a carriage return. Scanned by hand because the
// standard library's matcher recurses once per character and overflows the stack on long
// texts; the groups come out the same (each run of digits is taken whole, since the group
// after it must begin with a dot or may take the rest).
std::optional<VersionParts> matchVersion(std::string_view text) {
    std::string_view rest = text;
    VersionParts parts;
    parts.major = takeDigits(rest);
    if (parts.major.empty() || !takeDot(rest))
        return std::nullopt;
    parts.minor = takeDigits(rest);
    if (parts.minor.empty() || !takeDot(rest))
        return std::nullopt;
    parts.patch = takeDigits(rest);
    if (parts.patch.empty() || rest.find_first_of("\n\r") != std::string_view::npos)
        return std::nullopt;
    parts.tag = rest;
    return parts;
}

} // namespace

std::string getFirmwareVersion() { return LoadFile("/opt/moravelle/release.txt"); }

Json parseFirmwareVersion(const std::string& text) {
    std::string trimmed = text;
    trimmed.erase(trimmed.find_last_not_of(" \t\n\v\f\r") + 1);

    JsonObject result;
    if (const std::optional<VersionParts> parts = matchVersion(trimmed)) {
        // std::stoi throws std::out_of_range for a number beyond 32 bits.
        result["major"] = std::stoi(std::string(parts->major));
        result["minor"] = std::stoi(std::string(parts->minor));
        result["patch"] = std::stoi(std::string(parts->patch));
        if (!parts->tag.empty())
            result["tag"] = std::string(parts->tag);
    } else {
        result["major"] = 0;
        result["minor"] = 0;
        result["patch"] = 0;
        result["tag"] = trimmed;
    }
    result["isPublicRelease"] = true;
    return Json(std::move(result));
}

} // namespace tessarine
