/*
 * Makes an empty item of the requested kind and lets that item read its own JSON. The creators sit
 * in one map shared by the whole program, which the constructor fills and the static createObject
 * reads. A factory must therefore have been constructed once before createObject can return
 * anything but null; constructing another just writes the same four keys again.
 */
#include "common/media/guimediaitemfactory.h"

#include "common/media/guimediacollection.h"
#include "common/media/guimediaslot.h"
#include "common/media/guiplaylist.h"
#include "common/media/guiplaylistentry.h"

namespace tessarine {

std::unordered_map<MediaItemType, GuiMediaItemFactory::Creator>& GuiMediaItemFactory::creators() {
    // Built on first use, so it is ready even for a factory constructed during static
    // initialisation.
    static std::unordered_map<MediaItemType, Creator> map;
    return map;
}

GuiMediaItemFactory::GuiMediaItemFactory() {
    auto& map = creators();
    map[MediaItemType::Collection] = [] {
        return std::make_shared<GuiMediaCollection>();
    };
    map[MediaItemType::Slot] = [] {
        return std::make_shared<GuiMediaSlot>();
    };
    map[MediaItemType::Playlist] = [] {
        return std::make_shared<GuiPlaylist>();
    };
    map[MediaItemType::PlaylistEntry] = [] {
        return std::make_shared<GuiPlaylistEntry>();
    };
}

std::shared_ptr<GuiMediaItem> GuiMediaItemFactory::createObject(MediaItemType type,
                                                                const QJsonObject& json) {
    const auto& map = creators();
    const auto found = map.find(type);
    if (found == map.end())
        return nullptr;
    // Each call makes a fresh item, so one that fails to read its JSON is simply dropped.
    std::shared_ptr<GuiMediaItem> item = found->second();
    if (!item || !item->fromJson(json))
        return nullptr;
    return item;
}

} // namespace tessarine
