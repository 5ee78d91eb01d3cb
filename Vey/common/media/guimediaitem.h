#pragma once
// The common base of the media library's items as the views see them (collections, slots,
// playlists, entries), and the kinds by which drag data names them.
#include "common/vey_export.h"

#include <QtCore/QObject>

class QJsonObject;

namespace tessarine {

// 0 is no kind: what drag data without one gives.
enum class MediaItemType : int32_t { Collection = 1, Slot = 2, Playlist = 3, PlaylistEntry = 4 };

class VEY_EXPORT GuiMediaItem : public QObject {
    Q_OBJECT
public:
    explicit GuiMediaItem(QObject* parent = nullptr);
    ~GuiMediaItem() override;

    // Reads the item's JSON form; false, the item unchanged, when it is not one.
    virtual bool fromJson(const QJsonObject& json);
};

} // namespace tessarine
