#pragma once
// The state of MediaPropertiesModel: its source, the identifier it shows, and the reactions
// to library changes (the source resolves its slot again) and to resets of the source.
#include "common/models/mediapropertiesmodel.h"

#include <QtCore/QObject>

namespace tessarine {

class MediaPropertiesModelPrivate : public QObject {
    Q_OBJECT
public:
    MediaPropertiesModelPrivate(MediaPropertiesModel* model, SingleMediaModel* source);

    MediaPropertiesModel* q;
    SingleMediaModel* source;
    MediaItemIdentifier mediaId{};

public Q_SLOTS:
    void onReset();
    void reloadSourceModel();
};

} // namespace tessarine
