#include "demo_library.h"

#include "glimvane/core/variant.h"
#include "glimvane/media/media_library.h"

#include <algorithm>

namespace tessarine {

namespace {

// A slot of a file in the media folder (written by writeDemoMedia); entries and cues play slots.
MediaSlot clip(const std::string& name, const std::string& file) {
    return MediaSlot(name, "file:///" + file);
}

} // namespace

Ref<MediaLibrary> makeDemoLibrary(int extraSlots) {
    Ref<MediaLibrary> library(new MediaLibrary);
    MediaCollection clips("Demo clips");
    clips.insertMediaSlot(1, clip("Countdown", "countdown.y4m"), true);
    clips.insertMediaSlot(2, clip("Colour bars", "bars.y4m"), true);
    clips.insertMediaSlot(3, clip("Tone 1 kHz", "tone.wav"), true);
    clips.insertMediaSlot(4, clip("Loop", "loop.y4m"), true);
    library->collections.insert(1, std::move(clips));
    MediaCollection stills("Stills");
    stills.insertMediaSlot(1, clip("Logo", "logo.png"), true);
    stills.insertMediaSlot(2, clip("Black", "black.png"), true);
    library->collections.insert(2, std::move(stills));

    // The bulk collections end at the last number; as many as 255 of them take the demo
    // collections' numbers too.
    const int maxIndex = CollectionLibrary::getCollectionIndexMax();
    const int perCollection = MediaCollection::getSlotIndexMax();
    const int needed = std::min(maxIndex, (extraSlots + perCollection - 1) / perCollection);
    for (int collection = std::max(1, maxIndex + 1 - needed); extraSlots > 0 && collection <= maxIndex; ++collection) {
        MediaCollection filled("Bulk " + std::to_string(collection));
        const int count = std::min(extraSlots, perCollection);
        for (int slot = 1; slot <= count; ++slot) {
            // Their files are never written: made missing from the start, as the first look at
            // the media folder would find them, so that no start reports each of them going.
            MediaSlot bulk = clip("Clip " + std::to_string(slot),
                                  "bulk/" + std::to_string(collection) + "_" + std::to_string(slot) + ".y4m");
            bulk.setMediaExists(false);
            filled.insertMediaSlot(slot, bulk, true);
        }
        library->collections.remove(collection);
        library->collections.insert(collection, std::move(filled));
        extraSlots -= count;
    }

    Playlist::Entries show;
    show.emplace(EntryAddress(1, 0), PlaylistEntry("core://collections/1/slots/1", EndAction::next,
                                                    TransitionType::crossfade, 1.0));
    show.emplace(EntryAddress(2, 0), PlaylistEntry("core://collections/1/slots/2", EndAction::pause,
                                                    TransitionType::directCut, 0.0));
    show.emplace(EntryAddress(3, 0), PlaylistEntry("core://collections/1/slots/4", EndAction::repeat,
                                                    TransitionType::dipToColor, 0.5));
    library->playlists.insert(1, Playlist("Show", std::move(show)));
    Playlist::Entries stillsOnly;
    stillsOnly.emplace(EntryAddress(1, 0), PlaylistEntry("core://collections/2/slots/1", EndAction::stop,
                                                          TransitionType::crossfade, 2.0));
    library->playlists.insert(2, Playlist("Stills", std::move(stillsOnly)));

    CueGroup evening;
    evening.setName("Evening");
    evening.addCue(1, Cue(19 * 3600.0, "Doors", CueAction::play, "core://collections/1/slots/1"));
    evening.addCue(2, Cue(22 * 3600.0, "Close", CueAction::stop, ""));
    library->cueGroups.insert(1, std::move(evening));
    return library;
}

} // namespace tessarine
