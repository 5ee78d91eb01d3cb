/*
 * Converts between numbered image file names ("shot_0042.png"), patterns ("shot_%04d.png") and a
 * format value of prefix, digit count and extension, and expands a frame range into names. Both
 * parsers split the text at its last point, then read the end of the head, and give nullopt for
 * text that does not fit. They store the prefix with its percent signs doubled, which toString
 * reverses. The range's JSON form holds only start and end, so the format has to be set
 * separately.
 */
#include "glimvane/media/image_sequence_info.h"

#include "glimvane/core/json.h"
#include "glimvane/util/log.h"
#include "media/json_integers.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <string_view>

namespace tessarine {

namespace {

// Comparing ranges directly ignores the locale and is defined for negative char values, unlike
// std::isdigit.
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isAlphanumeric(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A name "<head>.<extension>" whose extension is one or more ASCII letters and digits: as the
// extension holds no point, its point is the last one of the name. Matching by hand keeps
// texts of any length linear, where a backtracking expression would not be.
struct SplitName {
    std::string_view head;
    std::string_view extension;
};

// The result views the caller's text, which must outlive it. The head may be empty, as for ".png".
std::optional<SplitName> splitExtension(std::string_view text) {
    const size_t point = text.rfind('.');
    if (point == std::string_view::npos || point + 1 == text.size())
        return std::nullopt;
    const std::string_view extension = text.substr(point + 1);
    if (!std::all_of(extension.begin(), extension.end(), isAlphanumeric))
        return std::nullopt;
    return SplitName{text.substr(0, point), extension};
}

std::string doublePercents(std::string_view text) {
    std::string doubled;
    doubled.reserve(text.size());
    for (const char c : text) {
        doubled += c;
        if (c == '%')
            doubled += '%';
    }
    return doubled;
}

std::string undoublePercents(std::string_view text) {
    std::string single;
    single.reserve(text.size());
    for (size_t at = 0; at < text.size(); ++at) {
        single += text[at];
        // Pairs collapse from the left and a lone sign stays, so "%%%" becomes "%%".
        if (text[at] == '%' && at + 1 < text.size() && text[at + 1] == '%')
            ++at;
    }
    return single;
}

} // namespace

const std::unordered_set<std::string>& ImageSequenceFormat::getSupportedImageExtensions() {
    static const std::unordered_set<std::string> extensions = {
        "tga", "dpx", "jpg", "jpeg", "gif", "tif", "bmp", "photo", "tiff", "png"};
    return extensions;
}

// Widths 1 to 9 are accepted. Unlike fromFileName, this takes extensions outside the supported
// set.
std::optional<ImageSequenceFormat> ImageSequenceFormat::fromFormatString(const std::string& text) {
    const auto name = splitExtension(text);
    if (!name)
        return std::nullopt;
    const std::string_view head = name->head;
    // "%0", one digit, "d" right before the point.
    if (head.size() < 4 || !head.ends_with('d') || head.substr(head.size() - 4, 2) != "%0" ||
        !isDigit(head[head.size() - 2]))
        return std::nullopt;
    const char digit = head[head.size() - 2];
    if (digit == '0')
        return std::nullopt;
    return ImageSequenceFormat{doublePercents(head.substr(0, head.size() - 4)),
                               std::string(name->extension), uint16_t(digit - '0')};
}

std::optional<std::pair<ImageSequenceFormat, uint32_t>>
ImageSequenceFormat::fromFileName(const std::string& text) {
    const auto name = splitExtension(text);
    if (!name)
        return std::nullopt;
    const std::string_view head = name->head;
    // The whole run of trailing digits is the frame number: "v2_0042.png" gives prefix "v2_",
    // width 4 and frame 42.
    size_t digitsStart = head.size();
    while (digitsStart > 0 && isDigit(head[digitsStart - 1]))
        --digitsStart;
    const std::string_view digits = head.substr(digitsStart);
    if (digits.empty() || digits.size() > std::numeric_limits<uint16_t>::max())
        return std::nullopt;
    uint64_t frame = 0;
    for (const char c : digits) {
        frame = frame * 10 + uint64_t(c - '0');
        // Checking after each digit keeps the 64-bit sum from overflowing however many digits
        // follow; 4294967295 is the last frame accepted.
        if (frame > std::numeric_limits<uint32_t>::max())
            return std::nullopt;
    }
    std::string extension(name->extension);
    // The lookup is case-sensitive, so "PNG" is refused.
    if (!getSupportedImageExtensions().contains(extension))
        return std::nullopt;
    return std::pair{ImageSequenceFormat{doublePercents(head.substr(0, digitsStart)),
                                         std::move(extension), uint16_t(digits.size())},
                     uint32_t(frame)};
}

std::string ImageSequenceFormat::toFileName(uint32_t frame) const {
    // The width is a minimum: with 4 digits, frame 42 gives "0042" and 12345 stays whole.
    return fmt::format("{}{:0{}}.{}", prefix, frame, digits, extension);
}

std::string ImageSequenceFormat::toString() const {
    return fmt::format("{}%0{}d.{}", undoublePercents(prefix), digits, extension);
}

std::vector<std::string> ImageSequenceInfo::getFrameFilenames() const {
    std::vector<std::string> names;
    if (end < start)
        return names;
    names.reserve(size_t(end - start) + 1);
    // The end is included. A 32-bit counter would wrap to 0 after 4294967295 and never pass an end
    // of that value.
    for (uint64_t frame = start; frame <= end; ++frame)
        names.push_back(format.toFileName(uint32_t(frame)));
    return names;
}

Json ImageSequenceInfo::toJson() const {
    Json json;
    json["start"] = start;
    json["end"] = end;
    return json;
}

bool ImageSequenceInfo::parseJson(const Json& json) {
    if (json.type() != JSON_OBJECT) {
        TLOG_WARNING("Failed to parse json. Expected an object.");
        return false;
    }
    // An absent key leaves its member as it was. The order of start and end is not checked here; a
    // reversed range yields no file names.
    if (json.hasKey("end"))
        end = truncateToUint32Bits(json["end"].asNumber());
    if (json.hasKey("start"))
        start = truncateToUint32Bits(json["start"].asNumber());
    return true;
}

} // namespace tessarine
