/*
 * Keeps playlist entries in a map ordered by address and works out which addresses new entries can
 * take. An address has a major and a minor number; between two entries the planners prefer whole
 * free majors and fall back on minors when there are too few. Planning changes nothing in the
 * playlist, so the caller still has to add the entries. Where no room is left, the plan returned
 * is an invalid one that carries the reason as text. toJson and parseJson write and read the whole
 * list, and patch runs through both.
 */
#include "glimvane/media/playlist.h"

#include "glimvane/core/json.h"
#include "glimvane/core/patch.h"
#include "glimvane/util/log.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>

namespace tessarine {

namespace {

// Whether a minor plan's count-th address still lies in the 32-bit range: past it advance
// would give the last address again.
bool holdsMinors(const EntryNumberingPlan& plan, int count) {
    // Summed in 64 bits so that the check itself cannot overflow. A first minor of 2147483600 with
    // step 100 holds one entry; a second would need 2147483700, past the limit of 2147483647.
    return int64_t(plan.getFirstAddress().minor) +
               int64_t(std::max(count, 1) - 1) * plan.getAdvanceIncrement() <=
           INT_MAX;
}

// Minors under previous's major from the next multiple of the step above it, for count new
// entries; steps of one where the hundreds leave no room for count, and no plan where even
// those do not.
EntryNumberingPlan continueAfter(EntryAddress previous, int count) {
    // Has to come first: previous.minor + 1 below would overflow.
    if (previous.minor == INT_MAX)
        return EntryNumberingPlan::invalidPlan(
            fmt::format("pickNumberingPlan, no minor left after {}", previous.toString(true)));
    EntryNumberingPlan plan =
        EntryNumberingPlan::createSingleMajorContinuePlan(previous.major, previous.minor + 1);
    if (holdsMinors(plan, count))
        return plan;
    // With a previous minor of 2147483640 this starts at 2147483641: seven entries end exactly on
    // 2147483647, and an eighth has no place.
    EntryNumberingPlan byOne({previous.major, previous.minor + 1}, false, 1, -1, {});
    if (holdsMinors(byOne, count))
        return byOne;
    return EntryNumberingPlan::invalidPlan(fmt::format(
        "pickNumberingPlan, no room for {} minors after {}", count, previous.toString(true)));
}

// count new entries after the last one.
EntryNumberingPlan appendingPlan(const Playlist::Entries& entries, int count) {
    if (entries.empty())
        return EntryNumberingPlan::createSingleFreshMajorPlan(1);
    return continueAfter(entries.rbegin()->first, count);
}

} // namespace

Playlist::Playlist(std::string name, Entries entries)
    : m_name(std::move(name)), m_entries(std::move(entries)) {}

PlaylistEntry* Playlist::first() {
    return m_entries.empty() ? nullptr : &m_entries.begin()->second;
}

const PlaylistEntry* Playlist::first() const {
    return m_entries.empty() ? nullptr : &m_entries.begin()->second;
}

PlaylistEntry* Playlist::last() {
    return m_entries.empty() ? nullptr : &m_entries.rbegin()->second;
}

const PlaylistEntry* Playlist::last() const {
    return m_entries.empty() ? nullptr : &m_entries.rbegin()->second;
}

PlaylistEntry* Playlist::findEntry(EntryAddress address) {
    const auto found = m_entries.find(address);
    return found == m_entries.end() ? nullptr : &found->second;
}

const PlaylistEntry* Playlist::findEntry(EntryAddress address) const {
    const auto found = m_entries.find(address);
    return found == m_entries.end() ? nullptr : &found->second;
}

// The offset counts entries, not numbers: with majors 1, 2 and 5, two steps on from 1 is 5. An
// unknown start or a walk off either end gives a default address.
EntryAddress Playlist::findAddressWithOffset(EntryAddress address, int offset) const {
    auto at = m_entries.find(address);
    if (at == m_entries.end())
        return {};
    for (; offset > 0; --offset) {
        if (++at == m_entries.end())
            return {};
    }
    for (; offset < 0; ++offset) {
        if (at == m_entries.begin())
            return {};
        --at;
    }
    return at->first;
}

// The address need not be in the playlist itself; out is written only on success.
bool Playlist::getNextAddress(EntryAddress address, EntryAddress& out) const {
    const auto next = m_entries.upper_bound(address);
    if (next == m_entries.end())
        return false;
    out = next->first;
    return true;
}

bool Playlist::getPreviousAddress(EntryAddress address, EntryAddress& out) const {
    const auto atOrAfter = m_entries.lower_bound(address);
    if (atOrAfter == m_entries.end() || atOrAfter == m_entries.begin())
        return false;
    out = std::prev(atOrAfter)->first;
    return true;
}

bool Playlist::addEntry(EntryAddress address, const PlaylistEntry& entry) {
    if (!m_entries.try_emplace(address, entry).second) {
        TLOG_WARNING("Entry with address '{}' already exists", address.toString(true));
        return false;
    }
    return true;
}

bool Playlist::moveEntry(EntryAddress from, EntryAddress to) {
    if (!from.isValid()) {
        TLOG_WARNING("Cannot move from invalid address '{}'", from.toString(true));
        return false;
    }
    if (!to.isValid()) {
        TLOG_WARNING("Cannot move to invalid address '{}'", to.toString(true));
        return false;
    }
    // Has to be settled before the extract: a node refused by insert would be destroyed together
    // with its entry. Moving an entry onto its own address fails here too.
    if (m_entries.contains(to)) {
        TLOG_WARNING("Entry with address '{}' already exists", to.toString(true));
        return false;
    }
    auto node = m_entries.extract(from);
    if (node.empty()) {
        TLOG_WARNING("Couldn't find entry address '{}'", from.toString(true));
        return false;
    }
    // The map node gets the new key and is linked in again, so the entry is not copied.
    node.key() = to;
    m_entries.insert(std::move(node));
    return true;
}

EntryNumberingPlan Playlist::pickPlanPreviousIsValid(EntryAddress address, EntryAddress previous,
                                                     int count) {
    if (address.major == previous.major) {
        // Free minors strictly between the two: 100 and 104 leave 101 to 103, so three entries fit
        // and four get an invalid plan.
        const int64_t minorSpace = int64_t(address.minor) - previous.minor - 1;
        if (minorSpace < count)
            return EntryNumberingPlan::invalidPlan(fmt::format(
                "pickNumberingPlan, No space before existing entry, no valid plan possible 1. "
                "requiredSpace: {} minorSpace:{} previousAddress: {}address: {}",
                count, minorSpace, previous.toString(true), address.toString(true)));
        return EntryNumberingPlan::createSingleMajorSquezeInPlan(count, address.major,
                                                                 previous.minor + 1, address.minor);
    }
    // Whole majors free between the two. From 2 to 6 there are three: three entries get majors
    // from 3 on, while four share the fresh major 3. From 2 to 3 there is none, so they go on as
    // minors under 2, which are free because the next entry lies in a later major.
    const int64_t majorSpace = int64_t(address.major) - previous.major - 1;
    if (majorSpace >= count)
        return EntryNumberingPlan::createMajorAppendPlan(previous.major + 1, address.major);
    if (majorSpace >= 1)
        return EntryNumberingPlan::createSingleFreshMajorPlan(previous.major + 1);
    return continueAfter(previous, count);
}

EntryNumberingPlan Playlist::pickPlanNextIsValid(EntryAddress after, EntryAddress next, int count) {
    return pickPlanPreviousIsValid(next, after, count);
}

// For an address with no entry below it. Before major 5, three entries start at major 2, while
// five share the fresh major 4, since 5 - 5 would start them at major 0.
EntryNumberingPlan Playlist::pickPlanPreviousIsInvalid(EntryAddress address, int count) {
    if (address.major >= 2) {
        if (count < address.major)
            return EntryNumberingPlan::createMajorAppendPlan(address.major - count, address.major);
        return EntryNumberingPlan::createSingleFreshMajorPlan(address.major - 1);
    }
    if (address.major == 1) {
        // Minors start at 0 here, so three entries fit below minor 3; under major 0 they start at
        // 1, and three need an address with minor 4 or more.
        if (address.minor >= count)
            return EntryNumberingPlan::createSingleMajorSquezeInPlan(count, 1, 0, address.minor);
        return EntryNumberingPlan::createSingleFreshMajorPlan(0);
    }
    if (address.minor > count)
        return EntryNumberingPlan::createSingleMajorSquezeInPlan(count, 0, 1, address.minor);
    return EntryNumberingPlan::invalidPlan(
        "pickNumberingPlan, No space before existing entry, no valid plan possible 2");
}

// When no entry follows after, the plan goes on from the last entry, not from after itself, so
// after may lie past the end.
EntryNumberingPlan Playlist::pickAppendingNumberingPlan(EntryAddress after, int count) const {
    const auto next = m_entries.upper_bound(after);
    if (next != m_entries.end())
        return pickPlanPreviousIsValid(next->first, after, count);
    return appendingPlan(m_entries, count);
}

EntryNumberingPlan Playlist::pickAppendingNumberingPlan() const {
    return appendingPlan(m_entries, 1);
}

EntryNumberingPlan Playlist::pickPrependingNumberingPlan(EntryAddress before, int count) const {
    // The plan must fit between before and the entry just below it. Without an entry at or
    // after before, that is the last entry: planning as if nothing preceded before would hand
    // out addresses the playlist already holds.
    const auto atOrAfter = m_entries.lower_bound(before);
    if (atOrAfter != m_entries.begin() && !m_entries.empty())
        return pickPlanPreviousIsValid(before, std::prev(atOrAfter)->first, count);
    return pickPlanPreviousIsInvalid(before, count);
}

Json Playlist::toJson() const {
    JsonObject entries;
    for (const auto& [address, entry] : m_entries)
        entries.emplace(address.toString(true), entry.toJson());
    Json json;
    json["name"] = m_name;
    json["entries"] = Json(std::move(entries));
    return json;
}

bool Playlist::parseJson(const Json& json) {
    if (json.type() != JSON_OBJECT) {
        TLOG_WARNING("Invalid source JSON type, must be an object");
        return false;
    }
    // Filled apart and moved in at the end, so a failing entry leaves both name and entries
    // untouched.
    Entries entries;
    for (const auto& [key, value] : json["entries"].asObject()) {
        PlaylistEntry entry;
        if (!entry.parseJson(value)) {
            TLOG_ERROR("Failed to parse PlaylistEntry from JSON");
            return false;
        }
        // An invalid address costs only this entry, but the entry is parsed first, so broken
        // content under such a key still fails the whole read. Of two keys for one address, the
        // later one stays.
        const EntryAddress address(key);
        if (!address.isValid()) {
            TLOG_ERROR("Invalid entry address: {}", key);
            continue;
        }
        entries.insert_or_assign(address, std::move(entry));
    }
    m_name = json["name"].asString();
    m_entries = std::move(entries);
    return true;
}

// Success replaces m_entries as a whole, so pointers from first, last or findEntry must not be
// used after a patch.
bool Playlist::patch(const Patch& patch) {
    Json json = toJson();
    return patch.apply(json) && parseJson(json);
}

} // namespace tessarine
