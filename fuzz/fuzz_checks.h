#pragma once
// What the fuzz targets do with one input, shared with the test that replays the inputs they
// found (tests/fuzz). Besides running every parser of outside input on arbitrary bytes, each
// check states what must hold of what the parser accepted: mostly that the printed form reads
// back to the same value.
//
// A program that includes this defines glim_fuzz::failed: the fuzz targets abort, the test
// records a failure.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "glimvane/core/json.h"
#include "glimvane/core/patch.h"
#include "glimvane/core/path.h"
#include "glimvane/edid/edid.h"
#include "glimvane/filesystem/pathmapper.h"
#include "glimvane/graphics/color.h"
#include "glimvane/time/date.h"
#include "glimvane/timecode/timecode.h"
#include "glimvane/util/firmware.h"
#include "glimvane/util/log.h"
#include "glimvane/util/split_escaped.h"
#include "glimvane/util/uri.h"
#include "glimvane/util/uriutils.h"
#include "glimvane/util/uuid.h"

namespace glim_fuzz {

void failed(const char* condition, const char* file, int line);
// Ends the handling of one input: forgets the log history, as a fresh program would start.
int done();

#define GLIM_FUZZ_CHECK(condition)                                                           \
    do {                                                                                     \
        if (!(condition))                                                                    \
            ::glim_fuzz::failed(#condition, __FILE__, __LINE__);                             \
    } while (false)

inline std::string_view textOf(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// A text and the places where it is cut into the pieces in which it arrives. The input's
// first byte gives the count of cuts (0 to 15), two bytes each follow (little-endian, taken
// modulo the text's length + 1, so that empty pieces occur too); the rest is the text.
struct CutText {
    std::string_view text;
    std::vector<size_t> cuts; // ascending

    std::vector<std::string_view> pieces() const {
        std::vector<std::string_view> pieces;
        size_t start = 0;
        for (size_t cut : cuts) {
            pieces.push_back(text.substr(start, cut - start));
            start = cut;
        }
        pieces.push_back(text.substr(start));
        return pieces;
    }
};

inline std::optional<CutText> cutTextOf(const uint8_t* data, size_t size) {
    if (size < 1)
        return std::nullopt;
    const size_t count = data[0] % 16;
    if (size < 1 + 2 * count)
        return std::nullopt;
    CutText cut{textOf(data + 1 + 2 * count, size - 1 - 2 * count), {}};
    for (size_t i = 0; i < count; ++i) {
        const size_t at = data[1 + 2 * i] | size_t{data[2 + 2 * i]} << 8;
        cut.cuts.push_back(at % (cut.text.size() + 1));
    }
    std::sort(cut.cuts.begin(), cut.cuts.end());
    return cut;
}

// Collects, while it lives, the lines that the log gets from one source file (the name log
// entries carry, such as "patch"), each as its level and message. One at a time: the log has
// one callback for them, added at first use and kept.
class LogLines {
public:
    explicit LogLines(const char* source) : source_(source) {
        static std::once_flag added;
        std::call_once(added, [] { tessarine::Log::add_callback(&LogLines::record, nullptr); });
        std::lock_guard lock(mutex());
        current() = this;
    }
    ~LogLines() {
        std::lock_guard lock(mutex());
        current() = nullptr;
    }
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

    // The lines so far, forgotten here.
    std::vector<std::string> take() {
        std::lock_guard lock(mutex());
        return std::move(lines_);
    }

private:
    static std::mutex& mutex() {
        static std::mutex lock;
        return lock;
    }
    static LogLines*& current() {
        static LogLines* lines = nullptr;
        return lines;
    }
    static void record(const tessarine::LogEntry& entry, void*) {
        std::lock_guard lock(mutex());
        LogLines* lines = current();
        if (lines && entry.location.file && std::strcmp(entry.location.file, lines->source_) == 0)
            lines->lines_.push_back(std::string(tessarine::toStr(entry.level)) + " " + entry.message);
    }

    const char* source_;
    std::vector<std::string> lines_;
};

// No segment of the slash-separated text is "..", and it holds no NUL byte.
inline bool staysPut(std::string_view path) {
    if (path.find('\0') != std::string_view::npos)
        return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        if (path.substr(start, end - start) == "..")
            return false;
        start = end + 1;
    }
    return true;
}

// Below "/data" (or "/data" itself) without a way out.
inline bool insideData(std::string_view path) {
    return (path == "/data" || path.substr(0, 6) == "/data/") && staysPut(path);
}

// Numbers beyond the range of a double read as infinities, which JSON cannot print.
inline bool allFinite(const tessarine::Json& value) {
    switch (value.type()) {
    case tessarine::JSON_NUMBER: return std::isfinite(value.asNumber());
    case tessarine::JSON_ARRAY:
        for (const tessarine::Json& element : value.asArray())
            if (!allFinite(element))
                return false;
        return true;
    case tessarine::JSON_OBJECT:
        for (const auto& member : value.asObject())
            if (!allFinite(member.second))
                return false;
        return true;
    default: return true;
    }
}

// Printed compactly and indented, a parsed document reads back equal. Documents with numbers
// out of a double's range are only printed: what they print is the JSON value's own business.
inline void checkJson(std::string_view text) {
    tessarine::Json value;
    if (!tessarine::Json::parseString(text, value))
        return;
    if (!allFinite(value)) {
        (void)value.toString(true);
        return;
    }
    for (bool pretty : {false, true}) {
        const std::string printed = value.toString(pretty);
        tessarine::Json back;
        GLIM_FUZZ_CHECK(tessarine::Json::parseString(printed, back));
        GLIM_FUZZ_CHECK(back == value);
        // Equal numbers can still differ in sign (-0 and 0): the text must be a fixed point.
        GLIM_FUZZ_CHECK(back.toString(pretty) == printed);
    }
}

// A parsed patch line prints a line that parses to the same patch. Applied to a document it
// changes all or nothing.
inline void checkPatchLine(std::string_view text) {
    tessarine::Patch patch;
    if (!patch.parseString(std::string(text)))
        return;
    const std::string line = patch.toString();
    GLIM_FUZZ_CHECK(line.find('\n') == std::string::npos);
    tessarine::Patch back;
    GLIM_FUZZ_CHECK(back.parseString(line));
    GLIM_FUZZ_CHECK(back.toString() == line);
    tessarine::Json base;
    tessarine::Json::parseString(R"({"a":[1,2,{"b":"c"}],"d":{},"e":"f"})", base);
    tessarine::Json document = base;
    if (!patch.apply(document))
        GLIM_FUZZ_CHECK(document == base);
}

// Parsed paths print and read back the same; mapped paths stay below the root.
inline void checkPath(std::string_view text) {
    tessarine::Path path;
    if (path.parseString(text)) {
        const std::string printed = path.toString();
        GLIM_FUZZ_CHECK(tessarine::Path(printed) == path);
        (void)path.matches(text);
    }
    const tessarine::PathMapper mapper("/data");
    const std::string mapped = mapper.map(std::string(text));
    GLIM_FUZZ_CHECK(mapped.empty() || insideData(mapped));
    const std::string unmapped = mapper.unmap(std::string(text));
    GLIM_FUZZ_CHECK(staysPut(unmapped));
}

// Every accessor of a URI answers; file URLs become paths below the root or nothing; fixing a
// media URL twice changes nothing more; decoding undoes encoding.
inline void checkUri(std::string_view text) {
    using tessarine::URIUtils;
    const std::string owned(text);
    const tessarine::URI uri(text);
    (void)uri.getHost();
    (void)uri.getPort();
    (void)uri.getPathSegments();
    (void)uri.getPathExtension();
    (void)uri.splitQuery();
    (void)uri.splitQueryVector();
    (void)uri.getQueryField("a");
    (void)tessarine::URI::fromString(owned);

    const std::string scheme = uri.getScheme();
    const std::string path = URIUtils::fileUrlToPath(text, "/data");
    if (!scheme.empty() && scheme != "file")
        GLIM_FUZZ_CHECK(path == text);
    else
        GLIM_FUZZ_CHECK(path.empty() || insideData(path));
    try {
        const std::string url = URIUtils::filePathToUrl(text, "/data").toString();
        (void)url;
    } catch (const std::exception&) {
        // The URL library's setters may refuse a component.
    }
    if (text.substr(0, 7) == "file://") {
        const std::string fixed = URIUtils::fixMediaUrl(text);
        GLIM_FUZZ_CHECK(URIUtils::fixMediaUrl(fixed) == fixed);
    }
    GLIM_FUZZ_CHECK(URIUtils::uriDecode(URIUtils::uriEncode(text)) == text);
    (void)URIUtils::pathSegments(owned);
}

// Parsed ISO date-times print a text that reads back to the same value.
inline void checkIsoDate(std::string_view text) {
    const std::string owned(text);
    try {
        const tessarine::DateTime value = tessarine::DateTime::fromIsoString(owned);
        (void)value.toPosixTime();
        (void)value.toString();
        if (value.year >= 0 && value.year <= 9999)
            GLIM_FUZZ_CHECK(tessarine::DateTime::fromIsoString(value.toIsoString()) == value);
    } catch (const std::runtime_error&) {
    }
    try {
        const tessarine::DateTime value = tessarine::DateTime::fromString(owned);
        (void)value.toIsoString();
    } catch (const std::runtime_error&) {
    }
    try {
        tessarine::Date day = tessarine::Date::fromString(owned);
        (void)day.toPosixTime();
        ++day;
    } catch (const std::runtime_error&) {
    }
}

// The first byte picks the frame rate; the rest is the text. At whole rates a parsed timecode
// prints a text that reads back to the same position.
inline void checkTimecode(const uint8_t* data, size_t size) {
    if (size < 1)
        return;
    static constexpr double kRates[] = {24,    25,    30, 50,  60,   1000,
                                        23.976, 29.97, 59.94, 0, -25, 1e300};
    const double rate = kRates[data[0] % (sizeof kRates / sizeof kRates[0])];
    const std::string text(textOf(data + 1, size - 1));
    const tessarine::Timecode timecode = tessarine::Timecode::fromString(text, rate);
    const std::string printed = timecode.toString();
    const bool wholeRate = rate == 24 || rate == 25 || rate == 30 || rate == 50 || rate == 60 ||
                           rate == 1000;
    if (!timecode.isValid() || !wholeRate)
        return;
    const tessarine::Timecode back = tessarine::Timecode::fromString(printed, rate);
    // At rate 1000 the text has milliseconds and no drop-frame mark to carry.
    if (rate == 1000)
        GLIM_FUZZ_CHECK(back.frameCount == timecode.frameCount);
    else
        GLIM_FUZZ_CHECK(back == timecode);
}

// Whatever colour a text gives prints a whole "rgba" text. Six hexadecimal digits after "#"
// give each pair over 255 and alpha 1. Within the nominal range (channels that print 0 to
// 255), the printed text reads back as a colour that prints the same text: saved and loaded
// again and again, a colour does not drift.
inline void checkColor(std::string_view text) {
    const tessarine::Color color = tessarine::Color::fromString(std::string(text));
    const std::string printed = color.toString();
    GLIM_FUZZ_CHECK(printed.rfind("rgba(", 0) == 0 && printed.back() == ')');
    if (text.size() == 7 && text[0] == '#') {
        // Read again by a second reader, the one of EDID texts.
        const std::vector<unsigned char> pairs = tessarine::edidHexTextToBytes(text.substr(1));
        if (pairs.size() == 3)
            GLIM_FUZZ_CHECK(
                (color == tessarine::Color{float(pairs[0]) / 255.0f, float(pairs[1]) / 255.0f,
                                           float(pairs[2]) / 255.0f, 1.0f}));
    }
    int red, green, blue;
    if (std::sscanf(printed.c_str(), "rgba(%d,%d,%d,", &red, &green, &blue) != 3)
        return;
    if (std::min({red, green, blue}) >= 0 && std::max({red, green, blue}) <= 255)
        GLIM_FUZZ_CHECK(tessarine::Color::fromString(printed).toString() == printed);
}

// Identifiers that parse print as text that parses to the same identifier.
inline void checkUuid(std::string_view text) {
    tessarine::Uuid id;
    if (!id.parseHex(std::string(text)))
        return;
    tessarine::Uuid back;
    GLIM_FUZZ_CHECK(back.parseHex(id.toHex()));
    GLIM_FUZZ_CHECK(back == id);
}

// The first byte gives the count of delimiters (0 to 3) that follow it; the rest is the text.
// Pieces joined again with escapes split into the same pieces.
inline void checkSplitEscaped(const uint8_t* data, size_t size) {
    if (size < 1)
        return;
    std::string delimiters;
    size_t at = 1;
    for (int count = data[0] % 4; count > 0 && at < size; --count, ++at) {
        // A backslash is the escape itself, never a delimiter.
        if (data[at] != '\0' && data[at] != '\\')
            delimiters += static_cast<char>(data[at]);
    }
    const std::string_view text = textOf(data + at, size - at);
    std::vector<std::string> pieces;
    try {
        pieces = tessarine::splitEscaped(text, delimiters.c_str());
    } catch (const std::runtime_error&) {
        return;
    }
    GLIM_FUZZ_CHECK(!pieces.empty());
    if (delimiters.empty()) {
        GLIM_FUZZ_CHECK(pieces.size() == 1);
        return;
    }
    std::string joined;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            joined += delimiters[0];
        for (char c : pieces[i]) {
            if (c == '\\' || delimiters.find(c) != std::string::npos)
                joined += '\\';
            joined += c;
        }
    }
    GLIM_FUZZ_CHECK(tessarine::splitEscaped(joined, delimiters.c_str()) == pieces);
}

// A release text gives what the expression "(\\d+)\\.(\\d+)\\.(\\d+)(.*)?" matched against the
// whole trimmed text gives (a second reader, on texts short enough for std::regex), or the
// documented std::out_of_range. The version printed as its numbers and tag reads back the same.
inline void checkFirmwareVersion(std::string_view text) {
    tessarine::Json version;
    try {
        version = tessarine::parseFirmwareVersion(std::string(text));
    } catch (const std::out_of_range&) {
        return;
    }
    GLIM_FUZZ_CHECK(version.type() == tessarine::JSON_OBJECT);
    GLIM_FUZZ_CHECK(version["isPublicRelease"] == tessarine::Json(true));
    const std::string tag = version.hasKey("tag") ? version["tag"].asString() : std::string();
    std::string trimmed(text);
    trimmed.erase(trimmed.find_last_not_of(" \t\n\v\f\r") + 1);
    if (trimmed.size() <= 256) {
        static const std::regex expression(R"((\d+)\.(\d+)\.(\d+)(.*)?)", std::regex::ECMAScript);
        std::smatch groups;
        if (std::regex_match(trimmed, groups, expression)) {
            GLIM_FUZZ_CHECK(version["major"] == tessarine::Json(std::stoi(groups[1].str())));
            GLIM_FUZZ_CHECK(version["minor"] == tessarine::Json(std::stoi(groups[2].str())));
            GLIM_FUZZ_CHECK(version["patch"] == tessarine::Json(std::stoi(groups[3].str())));
            GLIM_FUZZ_CHECK(tag == groups[4].str());
            GLIM_FUZZ_CHECK(version.hasKey("tag") == (groups[4].length() > 0));
        } else {
            GLIM_FUZZ_CHECK(version["major"] == tessarine::Json(0));
            GLIM_FUZZ_CHECK(tag == trimmed);
        }
    }
    // A tag that is no tag of a version (a text that did not read as one) may run into the
    // numbers printed before it.
    if (tag.find_first_of("\r\n") != std::string::npos ||
        (!tag.empty() && std::isdigit(static_cast<unsigned char>(tag[0]))) ||
        (tag.empty() && version.hasKey("tag")))
        return;
    const auto number = [&](const char* key) {
        return std::to_string(static_cast<long long>(version[key].asNumber()));
    };
    const std::string printed =
        number("major") + "." + number("minor") + "." + number("patch") + tag;
    GLIM_FUZZ_CHECK(tessarine::parseFirmwareVersion(printed) == version);
}

} // namespace glim_fuzz
