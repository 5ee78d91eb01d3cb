#pragma once
// A media file as the media server sees it: codec, duration, thumbnail and playability.
#include "common/config/sdkmetatypes.h"
#include "common/vey_export.h"
#include "util/mediastate.h"

#include "glimvane/media/media_type.h"

#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QUrl>

namespace tessarine {

struct VEY_EXPORT FileMetadata {
    Q_GADGET
    // Written through the meta-object, a member is assigned only when the value differs.
    Q_PROPERTY(QString videoCodec MEMBER videoCodec)
    Q_PROPERTY(quint64 durationMs MEMBER durationMs)
    Q_PROPERTY(bool isPlayable MEMBER isPlayable)
    Q_PROPERTY(QSet<QString> mediaCaveats MEMBER mediaCaveats)
    Q_PROPERTY(tessarine::MediaState mediaState MEMBER mediaState)
    Q_PROPERTY(QUrl thumbnail MEMBER thumbnail)
    Q_PROPERTY(tessarine::MediaType mediaType MEMBER mediaType)
public:
    QString videoCodec;
    quint64 durationMs = 0;
    QUrl thumbnail;
    bool isPlayable = false;
    QSet<QString> mediaCaveats;
    MediaState mediaState = MediaState::UnknownState;
    MediaType mediaType = MediaType::unknown;
};

} // namespace tessarine
