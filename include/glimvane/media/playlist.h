#pragma once
// A named list of entries keyed by entry address, and the choice of numbering plans for new
// entries. A plan never names an address the playlist already holds.
#include "glimvane/media/entry_address.h"
#include "glimvane/media/entry_numbering_plan.h"
#include "glimvane/media/playlist_entry.h"
#include "glimvane/util/export.h"

#include <map>
#include <optional>
#include <string>

namespace tessarine {

class Json;
class Patch;

class GLIM_EXPORT Playlist {
public:
    using Entries = std::map<EntryAddress, PlaylistEntry>;

    Playlist() = default;
    Playlist(std::string name, Entries entries);

    const std::string& getName() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    const Entries& getEntries() const { return m_entries; }

    // Null when the playlist is empty.
    PlaylistEntry* first();
    const PlaylistEntry* first() const;
    PlaylistEntry* last();
    const PlaylistEntry* last() const;
    // The entry at exactly that address, or null.
    PlaylistEntry* findEntry(EntryAddress address);
    const PlaylistEntry* findEntry(EntryAddress address) const;
    bool hasEntry(EntryAddress address) const { return m_entries.contains(address); }
    // offset entries up (positive) or down (negative) from a stored address; (-1, -1) when
    // address holds no entry or the step leaves the playlist.
    EntryAddress findAddressWithOffset(EntryAddress address, int offset) const;
    // The lowest stored address above address.
    bool getNextAddress(EntryAddress address, EntryAddress& out) const;
    // The stored address before the lowest one not below address, when that is not the first.
    bool getPreviousAddress(EntryAddress address, EntryAddress& out) const;

    // False with a WARNING when the address is taken.
    bool addEntry(EntryAddress address, const PlaylistEntry& entry);
    bool removeEntry(EntryAddress address) { return m_entries.erase(address) > 0; }
    bool moveEntry(EntryAddress from, EntryAddress to);

    // A plan that continues the minors under an entry's major steps by one near the top of
    // the 32-bit range (where the grid of hundreds runs out), and is invalid when even that
    // leaves no room for count addresses. The plan without a count gives distinct addresses
    // for as long as the range has room; advance then stays on the last one.
    EntryNumberingPlan pickAppendingNumberingPlan(EntryAddress after, int count) const;
    EntryNumberingPlan pickAppendingNumberingPlan() const;
    EntryNumberingPlan pickPrependingNumberingPlan(EntryAddress before, int count) const;
    // count entries strictly between previous and address.
    static EntryNumberingPlan pickPlanPreviousIsValid(EntryAddress address, EntryAddress previous,
                                                      int count);
    static EntryNumberingPlan pickPlanNextIsValid(EntryAddress after, EntryAddress next, int count);
    // count entries before an address with nothing before it.
    static EntryNumberingPlan pickPlanPreviousIsInvalid(EntryAddress address, int count);

    // {"name": ..., "entries": {"<major>.<minor>": entry, ...}}
    Json toJson() const;
    // All or nothing: a bad entry leaves the playlist as it was; keys that are no address are
    // skipped with an ERROR.
    bool parseJson(const Json& json);
    // Through the JSON form. False, the playlist unchanged, when the patch does not apply or its
    // result does not read as a playlist.
    bool patch(const Patch& patch);

    bool operator==(const Playlist&) const = default;

private:
    std::string m_name;
    Entries m_entries;
};

} // namespace tessarine
