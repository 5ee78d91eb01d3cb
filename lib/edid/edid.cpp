// The EDID front end: checks the framing of the data, runs the decoder and turns the timings
// it recorded into display modelines.
#include "glimvane/edid/edid.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "edid/edid_hex.h"
#include "glimvane/edid/my_edid_state.h"
#include "glimvane/util/log.h"

namespace tessarine {

namespace {

constexpr unsigned maxEdidSize = EDID_PAGE_SIZE * EDID_MAX_BLOCKS;

#define EDID_PARSE_LOG(level, ...) \
    Log::writeFormatted(level, LogLoc{"edid", __LINE__, "parse"}, std::string_view{}, __VA_ARGS__)

bool contains(const std::vector<timings_ext>& list, const timings& t) {
    return std::any_of(list.begin(), list.end(),
                       [&](const timings_ext& entry) { return entry.timing == t; });
}

DisplayModeline toModeline(const std::string& name, const timings& t, const edid_state& state) {
    DisplayModeline mode;
    mode.name = name;
    mode.clock = uint64_t(t.pixel_clock_khz) * 1000;
    mode.hdisplay = t.h_active;
    mode.vdisplay = t.v_active;
    mode.htotal = uint32_t(t.h_active + t.h_front_porch + t.h_sync_width + t.h_back_porch +
                           2 * t.h_border);
    mode.vtotal = uint32_t(t.v_active + t.v_front_porch + t.v_sync_width + t.v_back_porch +
                           2 * t.v_border);
    if (t.is_interlaced && !t.even_v_total)
        mode.vtotal += 1;
    mode.flags = t.h_sync_positive ? ModePHSync : ModeNHSync;
    if (!t.v_polarity_unset)
        mode.flags |= t.v_sync_positive ? ModePVSync : ModeNVSync;
    if (t.is_interlaced)
        mode.flags |= ModeInterlace;

    const bool hasPreferred = !(state.preferred_timing == timings{});
    if ((hasPreferred && t == state.preferred_timing) || contains(state.preferred_list, t) ||
        contains(state.displayid_preferred_list, t))
        mode.flags |= ModePreferred;
    if ((state.preferred_is_native && hasPreferred && t == state.preferred_timing) ||
        contains(state.native_list, t) ||
        ((state.native_width || state.native_height) && t.h_active == state.native_width &&
         t.v_active == state.native_height))
        mode.flags |= ModeNative;
    return mode;
}

// Largest first by area, total, clock and flags; of modes equal in all four the first stays.
void sortAndDeduplicate(std::vector<DisplayModeline>& modes) {
    auto keys = [](const DisplayModeline& m) {
        return std::make_tuple(uint32_t(m.hdisplay * m.vdisplay), uint32_t(m.htotal * m.vtotal),
                               m.clock, m.flags);
    };
    std::stable_sort(modes.begin(), modes.end(), [&](const DisplayModeline& a,
                                                     const DisplayModeline& b) {
        return keys(a) > keys(b);
    });
    modes.erase(std::unique(modes.begin(), modes.end(),
                            [&](const DisplayModeline& a, const DisplayModeline& b) {
                                return keys(a) == keys(b);
                            }),
                modes.end());
}

} // namespace

const std::string EDID::emptyStr;

EDID::EDID() = default;
EDID::~EDID() = default;

bool EDID::parse(const std::vector<unsigned char>& data) {
    state.reset();
    if (data.empty())
        return false;
    if (data.size() % EDID_PAGE_SIZE) {
        EDID_PARSE_LOG(LogLevel::ERROR, "EDID is truncated");
        return false;
    }
    for (size_t block = 0; block < data.size() / EDID_PAGE_SIZE; block++) {
        unsigned char sum = 0;
        for (size_t i = 0; i < EDID_PAGE_SIZE; i++)
            sum += data[block * EDID_PAGE_SIZE + i];
        if (sum) {
            EDID_PARSE_LOG(LogLevel::ERROR, "Block {} has a checksum error", block);
            return false;
        }
    }
    state = std::make_unique<my_edid_state>(); // value-initialised: the data area starts zeroed
    if (data.size() > maxEdidSize) {
        EDID_PARSE_LOG(LogLevel::ERROR, "Binary EDID length {} is greater than {}", data.size(),
                       maxEdidSize);
        return false;
    }
    std::memcpy(state->edid_data, data.data(), data.size());
    state->edid_size = unsigned(data.size());
    state->num_blocks = state->edid_size / EDID_PAGE_SIZE;
    if (!state->parse_edid())
        EDID_PARSE_LOG(LogLevel::WARNING, "EDID conformity failed");
    failure_count = state->failure_total;
    warning_count = state->warning_total;
    return true;
}

bool EDID::parse(std::string_view text) {
    return parse(edidHexToBytes(text));
}

const std::string& EDID::getProductName() const {
    return state ? state->product_name : emptyStr;
}

const std::string& EDID::getSerialNo() const {
    return state ? state->serial_no : emptyStr;
}

EdidModelines EDID::getModelines() const {
    EdidModelines result;
    if (!state)
        return result;
    std::vector<DisplayModeline> preferred, detailed, other;
    for (const auto& [name, t] : state->collected) {
        DisplayModeline mode = toModeline(name, t, *state);
        if (mode.flags & ModePreferred)
            preferred.push_back(std::move(mode));
        else if (name.compare(0, 3, "DTD") == 0)
            detailed.push_back(std::move(mode));
        else
            other.push_back(std::move(mode));
    }
    sortAndDeduplicate(preferred);
    sortAndDeduplicate(detailed);
    sortAndDeduplicate(other);

    result.first = std::move(preferred);
    result.first.insert(result.first.end(), std::make_move_iterator(detailed.begin()),
                        std::make_move_iterator(detailed.end()));
    result.second = std::move(other);

    std::unordered_map<std::string, unsigned long> keyCounts, labelCounts;
    for (auto& mode : result.first)
        mode.updateIdentifiers(keyCounts, labelCounts);
    for (auto& mode : result.second)
        mode.updateIdentifiers(keyCounts, labelCounts);
    return result;
}

void my_edid_state::add_timing(const char* name, const timings& t) {
    collected.emplace_back(name, t);
}

void my_edid_state::set_product_name(std::string&& name) {
    product_name = std::move(name);
}

void my_edid_state::set_serial_no(std::string&& serial) {
    serial_no = std::move(serial);
}

void my_edid_state::fail(const std::string& message) {
    Log::writeFormatted(LogLevel::ERROR, LogLoc{"edid", __LINE__, "fail"}, std::string_view{},
                        "{}", message);
    failure_total++;
}

void my_edid_state::warn(const std::string& message) {
    Log::writeFormatted(LogLevel::WARNING, LogLoc{"edid", __LINE__, "warn"}, std::string_view{},
                        "{}", message);
    warning_total++;
}

void my_edid_state::warn_once(const std::string& message) {
    Log::writeFormatted(LogLevel::WARNING, LogLoc{"edid", __LINE__, "warn_once"},
                        std::string_view{}, "{}", message);
    warning_total++;
}

} // namespace tessarine
