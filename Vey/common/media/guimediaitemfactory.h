#pragma once
// Rebuilds a media item dropped on a view from its kind and its JSON form.
#include "common/media/guimediaitem.h"

#include <functional>
#include <memory>
#include <unordered_map>

namespace tessarine {

class VEY_EXPORT GuiMediaItemFactory {
public:
    using Creator = std::function<std::shared_ptr<GuiMediaItem>()>;

    // Registers the creators of the four kinds.
    GuiMediaItemFactory();

    // Null for a kind without a creator, and for JSON that is not an item of that kind, so that
    // a drop can refuse it.
    static std::shared_ptr<GuiMediaItem> createObject(MediaItemType type, const QJsonObject& json);

private:
    static std::unordered_map<MediaItemType, Creator>& creators();
};

} // namespace tessarine
