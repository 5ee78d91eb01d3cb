#pragma once
// What the fuzz target of the desktop program's media library client does with one input (see
// fuzz_checks.h): the server's change stream applied to the client's replica, with its
// rollback and its change report. The client's sources are compiled in from the framework
// library (Qt's core and network parts).
#include "fuzz_checks.h"

#include "common/medialibrary/medialibraryapi.h"

#include "glimvane/core/json.h"
#include "glimvane/core/patch.h"
#include "glimvane/core/refcounted.h"
// The SDK's media collection has a member named "slots", which Qt's keyword macro would eat.
#undef slots
#include "glimvane/media/media_library.h"
#include "glimvane/media/media_library_patcher.h"

#include <QtCore/QObject>

#include <map>
#include <set>
#include <string>
#include <tuple>

namespace glim_fuzz {

// The replica the changes go to: items of every kind at the small numbers that changes name
// (collections 1 and 2 with slots, playlists 1 and 2 with entries, cue groups 1 and 2 with
// cues), so that most changes find what they change.
inline tessarine::Ref<tessarine::MediaLibrary> clientReplica() {
    static const std::string text = [] {
        tessarine::Json document;
        tessarine::Json::parseString(
            R"({"collections":{"1":{"name":"Clips","slots":{"1":{"name":"a","contentUrl":"file:///a.y4m"},)"
            R"("2":{"name":"b","contentUrl":"file:///b.y4m"},"3":{"name":"c","contentUrl":"file:///c.y4m"}}},)"
            R"("2":{"name":"More","slots":{"1":{"name":"d","contentUrl":"file:///d.y4m"}}}},)"
            R"("playlists":{"1":{"name":"Show","entries":{"1.0":{"mediaUrl":"core://collections/1/slots/1"},)"
            R"("2.0":{},"2.5":{}}},"2":{"name":"Other","entries":{"1.0":{}}}},)"
            R"("cuegroups":{"1":{"name":"Cues","cues":{"1":{"label":"go"},"2":{"label":"stop"}}},)"
            R"("2":{"name":"More","cues":{"1":{}}}}})",
            document);
        return document.toString(false);
    }();
    tessarine::Json document;
    tessarine::Json::parseString(text, document);
    tessarine::Ref<tessarine::MediaLibrary> library(new tessarine::MediaLibrary);
    GLIM_FUZZ_CHECK(library->parseJson(document));
    return library;
}

// A library's items (from its JSON form), each as the text of its own JSON form, the items
// inside an item (a collection's slots, a playlist's entries, a cue group's cues) apart from it.
struct LibraryItems {
    std::map<uint32_t, std::string> playlists;
    std::map<std::tuple<uint32_t, tessarine::EntryAddress>, std::string> entries;
    std::map<uint32_t, std::string> collections;
    std::map<std::tuple<int32_t, int32_t>, std::string> slots;
    std::map<uint32_t, std::string> cueGroups;
    std::map<std::tuple<uint32_t, uint32_t>, std::string> cues;
};

inline LibraryItems libraryItemsOf(const tessarine::Json& document) {
    using tessarine::Json;
    LibraryItems items;
    // Each item of one kind: its own members as text, and its inner items under inner.
    const auto each = [&](const char* kind, const char* inner, auto&& item, auto&& innerItem) {
        if (!document.hasKey(kind))
            return;
        for (const auto& [key, value] : document[kind].asObject()) {
            const auto number = static_cast<uint32_t>(std::stoll(key));
            std::string own;
            for (const auto& [member, memberValue] : value.asObject()) {
                if (member == inner) {
                    for (const auto& [innerKey, innerValue] : memberValue.asObject())
                        innerItem(number, innerKey, innerValue.toString(false));
                    continue;
                }
                own += member + "=" + memberValue.toString(false) + ";";
            }
            item(number, own);
        }
    };
    each(
        "playlists", "entries",
        [&](uint32_t n, const std::string& own) { items.playlists[n] = own; },
        [&](uint32_t n, const std::string& key, const std::string& text) {
            items.entries[{n, tessarine::EntryAddress(key)}] = text;
        });
    each(
        "collections", "slots",
        [&](uint32_t n, const std::string& own) { items.collections[n] = own; },
        [&](uint32_t n, const std::string& key, const std::string& text) {
            items.slots[{static_cast<int32_t>(n), std::stoi(key)}] = text;
        });
    each(
        "cuegroups", "cues", [&](uint32_t n, const std::string& own) { items.cueGroups[n] = own; },
        [&](uint32_t n, const std::string& key, const std::string& text) {
            items.cues[{n, static_cast<uint32_t>(std::stoll(key))}] = text;
        });
    return items;
}

// The items of one kind that differ between two libraries are each reported: one that came
// as added, one that went as removed, one that changed in any way; an item inside another is
// also reported when the item that holds it is.
template <class Key, class Holder>
void checkReported(const std::map<Key, std::string>& before,
                   const std::map<Key, std::string>& after,
                   const std::map<Key, std::set<tessarine::ModificationType>>& reported,
                   Holder&& holderReported) {
    using tessarine::ModificationType;
    std::set<Key> keys;
    for (const auto& [key, text] : before)
        keys.insert(key);
    for (const auto& [key, text] : after)
        keys.insert(key);
    for (const Key& key : keys) {
        const auto was = before.find(key);
        const auto is = after.find(key);
        const bool held = was != before.end();
        const bool holds = is != after.end();
        if (held && holds && was->second == is->second)
            continue;
        if (holderReported(key))
            continue;
        const auto types = reported.find(key);
        GLIM_FUZZ_CHECK(types != reported.end());
        if (types == reported.end())
            continue;
        if (!held)
            GLIM_FUZZ_CHECK(types->second.count(ModificationType::Added));
        if (!holds)
            GLIM_FUZZ_CHECK(types->second.count(ModificationType::Removed));
    }
}

// Each line of the input is one change of the server's change stream (a patch), applied to
// the client's replica in turn (the first kMaxChanges lines). A change applies whole or not at
// all: the replica is afterwards the replica before it with the whole change applied (as the
// library patcher applies it to a copy), or, when the patcher refuses it, the replica before
// it, and the client says which. A refused change reports nothing; an applied one reports, in
// one report, every item it changed.
inline void checkLibraryChangeStream(std::string_view text) {
    using namespace tessarine;
    // Enough for changes to build on each other; each costs a few prints of the library.
    constexpr int kMaxChanges = 32;
    const Ref<MediaLibrary> replica = clientReplica();
    MediaLibraryApi client(QString(), nullptr, replica.get());
    std::vector<LibraryModifications> reports;
    QObject::connect(&client, &MediaLibraryApi::libraryModified,
                     [&](const LibraryModifications& m) { reports.push_back(m); });
    size_t start = 0;
    for (int changes = 0; start < text.size() && changes < kMaxChanges; ++changes) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        Patch patch;
        const bool read = patch.parseString(std::string(text.substr(start, end - start)));
        start = end + 1;
        if (!read)
            continue;
        const Json before = replica->toJson();
        // A copy of the items themselves: the JSON form leaves out slots without content.
        Ref<MediaLibrary> whole(new MediaLibrary);
        whole->collections = replica->collections;
        whole->playlists = replica->playlists;
        whole->cueGroups = replica->cueGroups;
        MediaLibraryPatcher patcher;
        const bool applies = patcher.patch(*whole, patch) == MediaLibraryPatcher::applied;

        reports.clear();
        GLIM_FUZZ_CHECK(client.applyMediaLibraryPatch(patch) == applies);
        const Json after = replica->toJson();
        GLIM_FUZZ_CHECK(after == (applies ? whole->toJson() : before));
        GLIM_FUZZ_CHECK(reports.size() <= 1);
        if (!applies) {
            GLIM_FUZZ_CHECK(reports.empty());
            continue;
        }
        const LibraryItems itemsBefore = libraryItemsOf(before);
        const LibraryItems itemsAfter = libraryItemsOf(after);
        const LibraryModifications report = reports.empty() ? LibraryModifications() : reports[0];
        std::map<uint32_t, std::set<ModificationType>> playlists, collections, cueGroups;
        std::map<std::tuple<uint32_t, EntryAddress>, std::set<ModificationType>> entries;
        std::map<std::tuple<int32_t, int32_t>, std::set<ModificationType>> slots;
        std::map<std::tuple<uint32_t, uint32_t>, std::set<ModificationType>> cues;
        for (const PlaylistModification& m : report.playlistModifications)
            playlists[m.playlist].insert(m.type);
        for (const EntryModification& m : report.entryModifications)
            entries[{static_cast<uint32_t>(m.entry.playlist), m.entry.address}].insert(m.type);
        for (const CollectionModification& m : report.collectionModifications)
            collections[m.collection].insert(m.type);
        for (const MediaModification& m : report.mediaModifications)
            slots[{m.slot.collection, m.slot.slot}].insert(m.type);
        for (const CueGroupModification& m : report.cueGroupModifications)
            cueGroups[static_cast<uint32_t>(m.cueGroup)].insert(m.type);
        for (const CueModification& m : report.cueModifications)
            cues[{static_cast<uint32_t>(m.cueGroup), static_cast<uint32_t>(m.cue)}].insert(m.type);

        const auto none = [](const auto&) {
            return false;
        };
        checkReported(itemsBefore.playlists, itemsAfter.playlists, playlists, none);
        checkReported(itemsBefore.collections, itemsAfter.collections, collections, none);
        checkReported(itemsBefore.cueGroups, itemsAfter.cueGroups, cueGroups, none);
        checkReported(itemsBefore.entries, itemsAfter.entries, entries,
                      [&](const auto& key) { return playlists.count(std::get<0>(key)) > 0; });
        checkReported(itemsBefore.slots, itemsAfter.slots, slots, [&](const auto& key) {
            return collections.count(static_cast<uint32_t>(std::get<0>(key))) > 0;
        });
        checkReported(itemsBefore.cues, itemsAfter.cues, cues,
                      [&](const auto& key) { return cueGroups.count(std::get<0>(key)) > 0; });
    }
}

} // namespace glim_fuzz
