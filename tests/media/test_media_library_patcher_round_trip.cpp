// A replica that follows a library through the patcher alone stays equal to it: random edits
// are made to a "server" library, their difference is sent as a patch, and the patcher applies
// it to the replica.
#include "glimvane/core/json.h"
#include "glimvane/core/patch.h"
#include "glimvane/media/media_library.h"
#include "glimvane/media/media_library_patcher.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace tessarine {
namespace {

// Values as they come back from their JSON form: the library is compared through JSON, and
// a few members are written but never read.
template <class Item>
Item normalised(const Item& item) {
    // Needs an Item that can be default-constructed and has toJson and parseJson. Without this
    // step the server could hold a value that its JSON shows but that a reader drops, and the
    // replica, which gets everything through JSON, could never match it.
    Item read;
    EXPECT_TRUE(read.parseJson(item.toJson()));
    return read;
}

// Makes random but valid edits directly on a library, without the patcher. Each edit looks for an
// item that exists and does nothing when there is none, so it can be called on an empty library.
// The returned text names the edit that was drawn, even when nothing was there to change.
class LibraryEditor {
public:
    // The same seed and the same starting library give the same series of edits, which is what
    // makes a failing round repeatable.
    LibraryEditor(MediaLibrary& library, unsigned seed) : m_library(library), m_random(seed) {}

    // One random add, remove, move or change of a collection, slot, playlist, entry, cue group,
    // cue or slot metadata; returns what it did.
    std::string edit() {
        using Edit = std::string (LibraryEditor::*)();
        // An edit listed more than once is drawn more often: changeSlot has 3 of the 23 places,
        // putSlot and addEntry have 2 each. New edits only need a line here to be drawn.
        static const Edit edits[] = {
            &LibraryEditor::addCollection, &LibraryEditor::removeCollection,
            &LibraryEditor::renameCollection, &LibraryEditor::putSlot, &LibraryEditor::putSlot,
            &LibraryEditor::removeSlot, &LibraryEditor::changeSlot, &LibraryEditor::changeSlot,
            &LibraryEditor::changeSlot, &LibraryEditor::addPlaylist, &LibraryEditor::removePlaylist,
            &LibraryEditor::renamePlaylist, &LibraryEditor::addEntry, &LibraryEditor::addEntry,
            &LibraryEditor::removeEntry, &LibraryEditor::moveEntry, &LibraryEditor::changeEntry,
            &LibraryEditor::addCueGroup, &LibraryEditor::removeCueGroup, &LibraryEditor::changeCueGroup,
            &LibraryEditor::addCue, &LibraryEditor::removeCue, &LibraryEditor::changeCue,
        };
        // number includes both ends, so the highest index is the size less one, here 22.
        return (this->*edits[number(0, std::size(edits) - 1)])();
    }

private:
    // Both ends can be drawn, and low must not be above high; pickKey therefore tests for an empty
    // map first.
    int number(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    bool chance() { return number(0, 1) == 1; }
    // With a thousand endings a text can come up again, so an edit may set the value that is
    // already there and leave no difference.
    std::string text(const char* stem) { return stem + std::to_string(number(0, 999)); }
    // Gives 0 to 500 in steps of an eighth. Such fractions are exact in binary, so writing and
    // reading them brings in no rounding.
    double seconds() { return number(0, 4000) / 8.0; }

    template <class Map>
    auto pickKey(const Map& map) -> std::optional<typename Map::key_type> {
        // Without this an empty map would ask number for a value between 0 and -1.
        if (map.empty())
            return std::nullopt;
        // The key is returned by value, so callers can go on using it after they have removed the
        // item.
        return std::next(map.begin(), number(0, static_cast<int>(map.size()) - 1))->first;
    }

    // Optional members are filled only some of the time, so that later differences add and remove
    // them as well as change them. The result is not normalised here; slot and changeSlot do that
    // for the slot as a whole.
    MediaMetadata metadata() {
        MediaMetadata metadata;
        metadata.contentUrl = text("file://media/clip");
        metadata.type = chance() ? MediaType::videoFile : MediaType::audioFile;
        metadata.supported = chance();
        if (chance())
            metadata.duration = seconds();
        metadata.container.supported = true;
        metadata.container.size = number(1, 1 << 30);
        // Days stop at 28, so every month drawn gives a valid date.
        if (chance())
            metadata.container.created = DateTime(2024, number(1, 12), number(1, 28), number(0, 23), 0, 0);
        for (int i = number(0, 2); i > 0; --i) {
            VideoInfo video;
            video.frame = {number(1, 4096), number(1, 2160), chance() ? "h264" : "prores",
                           ColorSpace::rec709, "yuv420p", "High", {16, 9}};
            video.bitrate = number(1, 50000000);
            // 25 is exact in binary and 30000/1001, about 29.97, is not, so a number that needs
            // all its digits also goes through the JSON form.
            video.framerate = video.averageFramerate = chance() ? 25.0 : 30000.0 / 1001.0;
            video.duration = seconds();
            video.supported = chance();
            metadata.video.push_back(video);
        }
        for (int i = number(0, 2); i > 0; --i) {
            AudioInfo audio;
            audio.sampleRate = chance() ? 48000 : 44100;
            audio.bitrate = number(64000, 320000);
            audio.sampleFormatDescription = "fltp";
            // Half of the streams have no language; the others are split evenly between the two.
            if (chance())
                audio.language = chance() ? "eng" : "deu";
            metadata.audio.push_back(audio);
        }
        return metadata;
    }

    MediaSlot slot() {
        MediaSlot slot(text("Clip "), text("file://media/clip"));
        slot.setInpoint(number(0, 10)).setInherentMediaDuration(seconds()).setIsPlayable(chance());
        if (chance())
            slot.setMetadata(metadata());
        return normalised(slot);
    }

    // Changes the slot in place and leaves it as the setters made it; changeSlot normalises it
    // afterwards.
    void changeSlotMember(MediaSlot& slot) {
        switch (number(0, 11)) {
        case 0: slot.setName(text("Clip ")); break;
        case 1: slot.setUrl(text("file://media/other")); break;
        case 2: slot.setInpoint(seconds()); break;
        // Passing nullopt as well as a value lets the member come and go instead of only changing.
        case 3: slot.setOutpoint(chance() ? std::optional<double>(seconds()) : std::nullopt); break;
        case 4: slot.setCustomMediaDuration(chance() ? std::optional<double>(seconds()) : std::nullopt); break;
        case 5: slot.setInherentMediaDuration(chance() ? std::optional<double>(seconds()) : std::nullopt); break;
        case 6: slot.setIsPlayable(chance()).setMediaExists(chance()); break;
        case 7:
            slot.setDurationType(chance() ? MediaDurationType::infinite : MediaDurationType::finite);
            break;
        case 8: {
            GeometryAdjustments geometry = slot.getGeometryAdjustments();
            geometry.scaleX = number(1, 40) / 10.0;
            geometry.fitMode = chance() ? FitMode::fill : FitMode::fit;
            slot.setGeometryAdjustments(geometry);
            VolumeAdjustments volume = slot.getVolumeAdjustments();
            volume.mute = chance();
            slot.setVolumeAdjustments(volume);
            break;
        }
        case 9: slot.setMetadata(metadata()); break;
        case 10: {
            // One stream more or fewer, or a member of one changed: array edits in the diff.
            MediaMetadata changed = slot.getMetadata();
            // Taking the first stream out moves the others down by one, so the difference touches
            // array positions and not just one member. If neither this nor the bitrate change is
            // chosen, a stream is added: the first audio stream of fresh metadata, or a default
            // one if that has none.
            if (!changed.video.empty() && chance())
                changed.video.erase(changed.video.begin());
            else if (!changed.audio.empty() && chance())
                changed.audio.back().bitrate = number(1, 999);
            else if (const MediaMetadata other = metadata(); !other.audio.empty())
                changed.audio.push_back(other.audio.front());
            else
                changed.audio.emplace_back();
            slot.setMetadata(changed);
            break;
        }
        default:
            slot.setThumbnail(chance() ? ThumbnailSize::small : ThumbnailSize::large,
                              MediaThumbnail(text("http://server/thumb"), number(1, 320), number(1, 180)));
            break;
        }
    }

    // Null when the library has no collections, so every caller tests the result; somePlaylist and
    // someCueGroup work the same way.
    MediaCollection* someCollection() {
        const auto key = pickKey(m_library.collections.getCollections());
        return key ? m_library.collections.find(*key) : nullptr;
    }
    Playlist* somePlaylist() {
        const auto key = pickKey(m_library.playlists.getPlaylists());
        return key ? m_library.playlists.find(*key) : nullptr;
    }
    CueGroup* someCueGroup() {
        const auto key = pickKey(m_library.cueGroups.getCueGroups());
        return key ? m_library.cueGroups.find(*key) : nullptr;
    }
    // The second part is 0 half of the time and otherwise 1 to 30, giving addresses such as 4.0
    // and 4.17. The same address can be drawn twice, so addEntry and moveEntry ask whether it is
    // taken.
    EntryAddress someAddress() { return EntryAddress(number(0, 9), chance() ? 0 : number(1, 30)); }

    std::string addCollection() {
        MediaCollection collection(text("Act "));
        for (int i = number(0, 3); i > 0; --i)
            collection.insertMediaSlot(number(1, 12), slot(), true);
        // With only eight numbers to draw from, a number is often in use already, and the new
        // collection then takes the place of the old one. The difference can then reach into slots
        // that both have.
        const int index = number(1, 8);
        m_library.collections.insert(index, collection);
        return "add or replace collection " + std::to_string(index);
    }
    std::string removeCollection() {
        const auto key = pickKey(m_library.collections.getCollections());
        if (key)
            m_library.collections.remove(*key);
        return "remove a collection";
    }
    std::string renameCollection() {
        if (MediaCollection* collection = someCollection())
            collection->setName(text("Act "));
        return "rename a collection";
    }
    std::string putSlot() {
        if (MediaCollection* collection = someCollection())
            collection->insertMediaSlot(number(1, 12), slot(), true);
        return "add or replace a slot";
    }
    std::string removeSlot() {
        if (MediaCollection* collection = someCollection())
            if (const auto key = pickKey(collection->slots))
                collection->removeMediaSlot(*key);
        return "remove a slot";
    }
    std::string changeSlot() {
        if (MediaCollection* collection = someCollection())
            if (const auto key = pickKey(collection->slots)) {
                MediaSlot& slot = collection->slots.at(*key);
                changeSlotMember(slot);
                // A setter may leave a state that its own JSON does not bring back, so the slot is
                // read back after each change. The assignment goes through the reference into the
                // collection.
                slot = normalised(slot);
            }
        return "change a slot";
    }

    // The enum values come from casting numbers, so the ranges must follow the enums if those
    // change. Dividing by 50 turns 0 to 500 into a transition of 0 to 10.
    PlaylistEntry entry() {
        PlaylistEntry entry(chance() ? "core://collections/1/slots/" + std::to_string(number(1, 12))
                                     : text("file://media/direct"),
                            EndAction(number(0, 4)), TransitionType(number(0, 2)), seconds() / 50);
        return normalised(entry);
    }
    std::string addPlaylist() {
        Playlist playlist(text("Show "), {});
        for (int i = number(0, 4); i > 0; --i)
            playlist.addEntry(someAddress(), entry());
        const int key = number(1, 6);
        m_library.playlists.insert(key, playlist);
        return "add or replace playlist " + std::to_string(key);
    }
    std::string removePlaylist() {
        if (const auto key = pickKey(m_library.playlists.getPlaylists()))
            m_library.playlists.remove(*key);
        return "remove a playlist";
    }
    std::string renamePlaylist() {
        if (Playlist* playlist = somePlaylist())
            playlist->setName(text("Show "));
        return "rename a playlist";
    }
    std::string addEntry() {
        if (Playlist* playlist = somePlaylist()) {
            const EntryAddress address = someAddress();
            // An address in use is left alone, so this edit never replaces an entry.
            if (!playlist->hasEntry(address))
                playlist->addEntry(address, entry());
        }
        return "add an entry";
    }
    std::string removeEntry() {
        if (Playlist* playlist = somePlaylist())
            if (const auto key = pickKey(playlist->getEntries()))
                playlist->removeEntry(*key);
        return "remove an entry";
    }
    std::string moveEntry() {
        if (Playlist* playlist = somePlaylist())
            if (const auto key = pickKey(playlist->getEntries())) {
                const EntryAddress to = someAddress();
                // This also rules out a move of an entry onto its own address, since that one is
                // taken. The list of routes in the test asks for no move operation, so it does not
                // matter how the difference expresses this edit.
                if (!playlist->hasEntry(to))
                    playlist->moveEntry(*key, to);
            }
        return "move an entry";
    }
    std::string changeEntry() {
        if (Playlist* playlist = somePlaylist())
            if (const auto key = pickKey(playlist->getEntries())) {
                // The key was just taken from this playlist's entries, so the lookup finds it and
                // the pointer can be followed at once.
                PlaylistEntry& entry = *playlist->findEntry(*key);
                switch (number(0, 3)) {
                case 0: entry.setMediaUrl(text("file://media/direct")); break;
                case 1: entry.setEndAction(EndAction(number(0, 4))); break;
                case 2: entry.setTransitionType(TransitionType(number(0, 2))); break;
                default: entry.setTransitionDuration(seconds() / 50); break;
                }
            }
        return "change an entry";
    }

    Cue cue() {
        Cue cue(chance() ? std::optional<double>(number(0, 86399)) : std::nullopt, text("Cue "),
                CueAction(number(0, 2)), chance() ? "core://playlists/1" : "");
        cue.setState(CueTriggerState(number(0, 2)));
        return normalised(cue);
    }
    std::string addCueGroup() {
        // The group is built before its number is looked at, so random numbers are used up even
        // when the number is taken. A taken number keeps its group, unlike in addCollection and
        // addPlaylist, which replace.
        CueGroup group(text("Cues "), {});
        for (int i = number(0, 3); i > 0; --i)
            group.addCue(number(1, 10), cue());
        const int key = number(1, 4);
        if (!m_library.cueGroups.find(key))
            m_library.cueGroups.insert(key, group);
        return "add cue group " + std::to_string(key);
    }
    std::string removeCueGroup() {
        if (const auto key = pickKey(m_library.cueGroups.getCueGroups()))
            m_library.cueGroups.remove(*key);
        return "remove a cue group";
    }
    std::string changeCueGroup() {
        if (CueGroup* group = someCueGroup()) {
            if (chance())
                group->setName(text("Cues "));
            else
                group->setActive(!group->isActive());
        }
        return "change a cue group";
    }
    std::string addCue() {
        if (CueGroup* group = someCueGroup()) {
            // Numbers start at 1 because 0 is refused as the number of a new cue.
            const int id = number(1, 10);
            if (!group->hasCue(id))
                group->addCue(id, cue());
        }
        return "add a cue";
    }
    std::string removeCue() {
        if (CueGroup* group = someCueGroup())
            if (const auto key = pickKey(group->getCues()))
                group->removeCue(*key);
        return "remove a cue";
    }
    std::string changeCue() {
        if (CueGroup* group = someCueGroup())
            if (const auto key = pickKey(group->getCues())) {
                Cue& cue = *group->findCue(*key);
                switch (number(0, 4)) {
                case 0: cue.setLabel(text("Cue ")); break;
                case 1: cue.setTimecode(chance() ? std::optional<double>(number(0, 86399)) : std::nullopt); break;
                case 2: cue.setState(CueTriggerState(number(0, 2))); break;
                case 3: cue.setActive(!cue.isActive()); break;
                default: cue.setAction(CueAction(number(0, 2))); break;
                }
            }
        return "change a cue";
    }

    // Held by reference: the edits show up in the caller's library, which must outlive the editor.
    MediaLibrary& m_library;
    // One engine feeds every choice, so one more or one fewer draw anywhere changes all edits that
    // follow.
    std::mt19937 m_random;
};

// "add collections/slots", "replace playlists member": the kind, and what the path names.
std::string routeOf(const PatchOp& op) {
    // Two elements name a top-level item and four an item inside it; any other length is taken as
    // a member. So /collections/4 gives "add collections", and /collections/4/slots/2/name, with
    // five elements, gives "replace collections/slots member".
    const long count = op.path.end() - op.path.begin();
    std::string route = std::string(toStr(op.op)) + " " + op.path.begin()->text;
    if (count >= 4)
        route += "/" + op.path.begin()[2].text;
    return count == 2 || count == 4 ? route : route + " member";
}

// Both libraries start empty and the replica is changed by patches alone, so whatever it holds has
// come through the patcher. It is kept over all rounds, which means that a change lost in one
// round would show at the comparison that follows it.
TEST(MediaLibraryPatcherRoundTrip, ReplicaFollowsRandomEditsThroughDiffPatches) {
    Ref<MediaLibrary> server(new MediaLibrary);
    Ref<MediaLibrary> replica(new MediaLibrary);
    // Fixed, so that a failure can be run again. Another seed gives other edits and may need more
    // rounds to reach every route asked for below.
    constexpr unsigned seed = 20261214;
    LibraryEditor editor(*server, seed);
    int edits = 0;
    std::set<std::string> routes;
    for (int round = 0; round < 1500; ++round) {
        const Json before = server->toJson();
        std::string done;
        // Rounds take 1, 2, 3 and 4 edits in turn, so some patches mix changes that depend on each
        // other. That makes 10 edits in 4 rounds and 3750 in all, counting those that found
        // nothing to change.
        for (int i = 1 + round % 4; i > 0; --i, ++edits)
            done += editor.edit() + "; ";
        const Json after = server->toJson();
        Patch patch;
        // If the edits changed nothing the patch is empty, and the patcher must accept that too.
        ASSERT_TRUE(Patch::diff(before, after, patch));
        for (const PatchOp& op : patch)
            routes.insert(routeOf(op));
        MediaLibraryPatcher patcher;
        ASSERT_EQ(patcher.patch(*replica, patch), MediaLibraryPatcher::applied)
            << "round " << round << ": " << done << "\n" << patch.toString(true);
        const Json followed = replica->toJson();
        if (followed != after) {
            // Made only for the message: the difference from the replica to the server shows
            // exactly what the patch failed to bring over.
            Patch missing;
            Patch::diff(followed, after, missing);
            FAIL() << "round " << round << ": " << done << "\n" << patch.toString(true)
                   << "the replica lacks:\n" << missing.toString(true);
        }
    }
    EXPECT_GE(edits, 3000);
    // Guards the test itself: random edits prove nothing about a handler they never reach. Only
    // these routes are required, and others may turn up as well.
    const std::set<std::string> everyRoute = {
        "add collections", "remove collections", "replace collections member",
        "add collections/slots", "remove collections/slots", "add collections/slots member",
        "remove collections/slots member", "replace collections/slots member",
        "add playlists", "remove playlists", "replace playlists member",
        "add playlists/entries", "remove playlists/entries", "replace playlists/entries member",
        "add cuegroups", "remove cuegroups", "replace cuegroups member",
        "add cuegroups/cues", "remove cuegroups/cues", "replace cuegroups/cues member",
    };
    for (const std::string& route : everyRoute)
        EXPECT_TRUE(routes.contains(route)) << route;
    // An ending with empty libraries would mean that the last comparisons had little to compare.
    EXPECT_FALSE(server->collections.getCollections().empty());
    EXPECT_FALSE(server->playlists.getPlaylists().empty());
    EXPECT_FALSE(server->cueGroups.getCueGroups().empty());
}

// A replica that missed a patch gets the next one refused, and is told which operation.
TEST(MediaLibraryPatcherRoundTrip, AReplicaThatMissedAPatchIsToldWhy) {
    Ref<MediaLibrary> server(new MediaLibrary);
    Ref<MediaLibrary> replica(new MediaLibrary);
    // Runs an edit on the server and returns the patch that describes it; the replica gets nothing
    // unless the test passes the patch on. The result of the first call is dropped, and that is
    // the patch the replica misses.
    const auto diffOf = [&](const std::function<void()>& edit) {
        const Json before = server->toJson();
        edit();
        Patch patch;
        EXPECT_TRUE(Patch::diff(before, server->toJson(), patch));
        return patch;
    };
    // Missed: collection 4 with slot 2.
    diffOf([&] { server->collections.findOrCreate(4)->insertMediaSlot(2, MediaSlot("a", "file://a"), false); });
    // Renaming from "a" to "b" gives a single replace of a member, which carries nothing from
    // which the replica could build the missing collection or slot.
    const Patch rename = diffOf([&] { server->collections.find(4)->slots.at(2).setName("b"); });
    test::LogCapture capture;
    MediaLibraryPatcher patcher;
    EXPECT_EQ(patcher.patch(*replica, rename), MediaLibraryPatcher::notFound);
    // The line holds the whole operation as JSON, so the log alone tells which item the replica
    // lacks.
    EXPECT_TRUE(capture.contains(
        LogLevel::ERROR, "Patch op names a missing library item or was refused: "
                         R"({"op":"replace","path":"/collections/4/slots/2/name","value":"b"})"));
    // Compared with a new library to show that the refused change did not leave an empty
    // collection 4 or slot 2 behind.
    EXPECT_EQ(replica->toJson(), Ref<MediaLibrary>(new MediaLibrary)->toJson());
}

} // namespace
} // namespace tessarine
