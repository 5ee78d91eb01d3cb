#pragma once
// The payload of media items dragged between the widget views (slots, playlists, playlist
// entries): three MIME entries, the items' JSON forms as an array, the drag's category and the
// items' kind. Senders write it with createMimeData; drop targets read it back with the other
// two and rebuild the items with GuiMediaItemFactory.
#include "common/media/guimediaitem.h"
#include "common/vey_export.h"

#include <QtCore/QJsonObject>
#include <QtCore/QList>

class QMimeData;

namespace tessarine {

// Written with every drag, read by nobody; only the number travels.
enum class MimeItemCategory : int32_t { MediaItems = 1 };

// A new payload, owned by the caller (who hands it to the drag): the items as an indented JSON
// array in their order under "application/json", the category and the type as decimal text
// under "application/category" and "application/type". An empty list gives an empty array.
VEY_EXPORT QMimeData* createMimeData(const QList<QJsonObject>& items, MimeItemCategory category,
                                     MediaItemType type);

// The dragged objects in array order. A single object reads as a list of one; elements that are
// not objects are skipped; no JSON entry, or JSON that does not parse, gives an empty list.
VEY_EXPORT QList<QJsonObject> jsonFromMimeData(const QMimeData* mime);

// The kind of the dragged items as written, not range-checked (the factory refuses kinds it
// does not know); 0 when the entry is missing or is not a decimal integer.
VEY_EXPORT MediaItemType mediaItemFromMimeData(const QMimeData* mime);

} // namespace tessarine
