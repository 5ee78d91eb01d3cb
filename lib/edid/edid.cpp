// The EDID front end: checks the framing of the data, runs the decoder and turns the timings
// it recorded into display modelines.
#include "glimvane/edid/edid.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "edid/edid_hex.h"
#include "edid/my_edid_state.h"
#include "glimvane/util/log.h"

namespace tessarine {

namespace {

constexpr unsigned maxEdidSize = EDID_PAGE_SIZE * EDID_MAX_BLOCKS;

// A macro rather than a function, so that __LINE__ gives the place of the call.
#define EDID_PARSE_LOG(level, ...) \
    Log::writeFormatted(level, LogLoc{"edid", __LINE__, "parse"}, std::string_view{}, __VA_ARGS__)

// The timing lists can hold thousands of entries: membership goes through hash sets.
using TimingSet = std::unordered_set<timings, timings_hash>;

// Only the timing goes into the set. The type text is dropped, so a timing listed under several
// labels counts once.
TimingSet toSet(std::initializer_list<const std::vector<timings_ext>*> lists) {
    TimingSet set;
    for (const auto* list : lists)
        for (const auto& entry : *list)
            set.insert(entry.timing);
    return set;
}

uint32_t modeFlags(const timings& t, const edid_state& state, const TimingSet& preferred,
                   const TimingSet& native) {
    uint32_t flags = t.h_sync_positive ? ModePHSync : ModeNHSync;
    // One horizontal sync flag is set in any case, but a timing whose vertical polarity is unset
    // gets neither vertical flag.
    if (!t.v_polarity_unset)
        flags |= t.v_sync_positive ? ModePVSync : ModeNVSync;
    if (t.is_interlaced)
        flags |= ModeInterlace;

    // A default-constructed timing stands for no preferred timing. Without this test, a collected
    // timing with default values would be marked as preferred.
    const bool hasPreferred = !(state.preferred_timing == timings{});
    if ((hasPreferred && t == state.preferred_timing) || preferred.count(t))
        flags |= ModePreferred;
    // Three independent ways lead to the native flag: the preferred timing when it is declared
    // native, the native list, or a match with the native size. The last compares width and height
    // alone, so modes of that size at different rates all get the flag.
    if ((state.preferred_is_native && hasPreferred && t == state.preferred_timing) ||
        native.count(t) ||
        ((state.native_width || state.native_height) && t.h_active == state.native_width &&
         t.v_active == state.native_height))
        flags |= ModeNative;
    return flags;
}

uint32_t hTotal(const timings& t) {
    // Borders lie on both sides and so count twice. Without borders, 1920 + 88 + 44 + 148 gives
    // 2200.
    return uint32_t(t.h_active + t.h_front_porch + t.h_sync_width + t.h_back_porch +
                    2 * t.h_border);
}

uint32_t vTotal(const timings& t) {
    uint32_t total = uint32_t(t.v_active + t.v_front_porch + t.v_sync_width + t.v_back_porch +
                              2 * t.v_border);
    if (t.is_interlaced && !t.even_v_total)
        total += 1;
    return total;
}

DisplayModeline toModeline(const std::string& name, const timings& t, uint32_t flags) {
    DisplayModeline mode;
    mode.name = name;
    mode.clock = uint64_t(t.pixel_clock_khz) * 1000;
    mode.hdisplay = t.h_active;
    mode.vdisplay = t.v_active;
    mode.htotal = hTotal(t);
    mode.vtotal = vTotal(t);
    mode.flags = flags;
    return mode;
}

// The four ordering keys of one collected timing, and where it came from.
struct Candidate {
    uint32_t area, total;
    uint64_t clock;
    uint32_t flags;
    size_t index;
    // The tuple compares from left to right, so clock matters only between modes of equal area and
    // total. The index is left out, which lets modes with different names count as equal.
    auto keys() const { return std::make_tuple(area, total, clock, flags); }
};

// Largest first by area, total, clock and flags; of modes equal in all four the first stays.
void sortAndDeduplicate(std::vector<Candidate>& modes) {
    // std::unique drops only neighbours, so the sort must come first to bring equal keys together.
    // It must also be stable: the candidates arrive in decoding order, and the survivor of equal
    // modes is then the one collected first.
    std::stable_sort(modes.begin(), modes.end(), [](const Candidate& a, const Candidate& b) {
        return a.keys() > b.keys();
    });
    modes.erase(std::unique(modes.begin(), modes.end(),
                            [](const Candidate& a, const Candidate& b) {
                                return a.keys() == b.keys();
                            }),
                modes.end());
}

} // namespace

const std::string EDID::emptyStr;

EDID::EDID() = default;
EDID::~EDID() = default;

// Checks the framing first and decodes only if all blocks pass. Dropping the old state at the
// start means that no result of an earlier EDID survives an early failure.
bool EDID::parse(const std::vector<unsigned char>& data) {
    state.reset();
    if (data.empty())
        return false;
    if (data.size() % EDID_PAGE_SIZE) {
        EDID_PARSE_LOG(LogLevel::ERROR, "EDID is truncated");
        return false;
    }
    for (size_t block = 0; block < data.size() / EDID_PAGE_SIZE; block++) {
        // The sum wraps at 256 by its type, and a valid block adds up to 0: bytes totalling 0x3400
        // pass, 0x3401 does not. One bad block rejects the whole EDID.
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
    // The size test above must come before this copy, as it is what bounds the length.
    std::memcpy(state->edid_data, data.data(), data.size());
    state->edid_size = unsigned(data.size());
    state->num_blocks = state->edid_size / EDID_PAGE_SIZE;
    // A conformity failure is only logged. The result is still true, and the timings collected so
    // far can be read with getModelines.
    if (!state->parse_edid())
        EDID_PARSE_LOG(LogLevel::WARNING, "EDID conformity failed");
    failure_count = state->failure_total;
    warning_count = state->warning_total;
    return true;
}

bool EDID::parse(std::string_view text) {
    return parse(edidHexToBytes(text));
}

// The reference points into the state, so a caller must copy the name to keep it beyond the next
// parse, which destroys that state.
const std::string& EDID::getProductName() const {
    return state ? state->product_name : emptyStr;
}

const std::string& EDID::getSerialNo() const {
    return state ? state->serial_no : emptyStr;
}

// Splits the collected timings into three groups, sorts and deduplicates each by itself, then puts
// preferred and detailed modes in first and the rest in second. Equal modes in different groups
// therefore both remain. Without a parsed state both lists are empty.
EdidModelines EDID::getModelines() const {
    EdidModelines result;
    if (!state)
        return result;
    const TimingSet preferredSet = toSet({&state->preferred_list, &state->displayid_preferred_list});
    const TimingSet nativeSet = toSet({&state->native_list});
    std::vector<Candidate> preferred, detailed, other;
    for (size_t i = 0; i < state->collected.size(); i++) {
        const auto& [name, t] = state->collected[i];
        const Candidate c{t.h_active * t.v_active, hTotal(t) * vTotal(t),
                          uint64_t(t.pixel_clock_khz) * 1000,
                          modeFlags(t, *state, preferredSet, nativeSet), i};
        // The flag is tested before the name, so a preferred DTD goes to the preferred group.
        if (c.flags & ModePreferred)
            preferred.push_back(c);
        else if (name.compare(0, 3, "DTD") == 0)
            detailed.push_back(c);
        else
            other.push_back(c);
    }
    sortAndDeduplicate(preferred);
    sortAndDeduplicate(detailed);
    sortAndDeduplicate(other);

    auto build = [&](std::vector<DisplayModeline>& out, const std::vector<Candidate>& group) {
        for (const Candidate& c : group) {
            const auto& [name, t] = state->collected[c.index];
            out.push_back(toModeline(name, t, c.flags));
        }
    };
    build(result.first, preferred);
    build(result.first, detailed);
    build(result.second, other);

    // One pair of maps serves both lists, so they must be declared outside the loops, and the
    // first list is numbered before the second.
    std::unordered_map<std::string, unsigned long> keyCounts, labelCounts;
    for (auto& mode : result.first)
        mode.updateIdentifiers(keyCounts, labelCounts);
    for (auto& mode : result.second)
        mode.updateIdentifiers(keyCounts, labelCounts);
    return result;
}

namespace {

size_t collectedHash(std::string_view name, const timings& t) {
    size_t h = 14695981039346656037u; // FNV-1a over the name, then the timing
    for (char c : name)
        h = (h ^ (unsigned char)c) * 1099511628211u;
    return h ^ timings_hash{}(t);
}

} // namespace

// Returns the slot holding this name and timing, or the empty slot where it belongs. The table
// must not be empty and its size must be a power of two, as the mask replaces a modulo. The search
// ends because add_timing keeps at least half of the slots free.
my_edid_state::Slot& my_edid_state::find_slot(std::string_view name, const timings& t,
                                               size_t hash) {
    const size_t mask = collected_slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        Slot& slot = collected_slots[i];
        if (!slot.index)
            return slot;
        // Comparing the stored hash first avoids most comparisons of names and timings. The slot
        // holds the position plus one, since 0 marks an empty slot.
        if (slot.hash == hash) {
            const auto& [otherName, other] = collected[slot.index - 1];
            if (other == t && otherName == name)
                return slot;
        }
    }
}

void my_edid_state::add_timing(const char* name, const timings& t) {
    // At most half the slots in use keeps the probe sequences short.
    if (2 * (collected.size() + 1) > collected_slots.size()) {
        std::vector<Slot> old(std::max<size_t>(64, 2 * collected_slots.size()));
        // After the swap, collected_slots is the new, larger and empty table, and old holds the
        // entries to move.
        old.swap(collected_slots);
        const size_t mask = collected_slots.size() - 1;
        for (const Slot& slot : old) {
            if (!slot.index)
                continue;
            size_t i = slot.hash & mask;
            // Stored entries are distinct, so moving them needs just a free slot and no
            // comparison. The saved hash spares hashing the names again.
            while (collected_slots[i].index)
                i = (i + 1) & mask;
            collected_slots[i] = slot;
        }
    }
    const std::string_view view(name);
    const size_t hash = collectedHash(view, t);
    // Look up only after any growth, since the reference would not survive replacing the table.
    Slot& slot = find_slot(view, t, hash);
    if (slot.index)
        return;
    // The append comes first, so that size() is already the position plus one that the slot
    // stores.
    collected.emplace_back(name, t);
    slot = Slot{hash, collected.size()};
}

void my_edid_state::set_product_name(std::string&& name) {
    product_name = std::move(name);
}

void my_edid_state::set_serial_no(std::string&& serial) {
    serial_no = std::move(serial);
}

// The text goes to the log as it is (the same as formatting it with "{}").
void my_edid_state::fail(const std::string& message) {
    Log::write_line(LogLevel::ERROR, LogLoc{"edid", __LINE__, "fail"}, std::string_view{},
                    message);
    failure_total++;
}

void my_edid_state::warn(const std::string& message) {
    Log::write_line(LogLevel::WARNING, LogLoc{"edid", __LINE__, "warn"}, std::string_view{},
                    message);
    warning_total++;
}

void my_edid_state::warn_once(const std::string& message) {
    Log::write_line(LogLevel::WARNING, LogLoc{"edid", __LINE__, "warn_once"},
                    std::string_view{}, message);
    warning_total++;
}

} // namespace tessarine
