#pragma once
// Media thumbnails for QML Image elements: "image://thumbnails/?file=<media URL>&time=<ms>"
// shows the media data aggregator's thumbnail of the media (or its placeholder). Models hand
// out a new URL each time a row is read, so that QML's own cache never serves an older picture.
#include "common/vey_export.h"

#include <QtQuick/QQuickImageProvider>

namespace tessarine {

class VEY_EXPORT QmlThumbnailProvider : public QQuickImageProvider {
public:
    static constexpr const char* kProviderId = "thumbnails";
    static const QString kUrlPrefix;

    QmlThumbnailProvider();
    ~QmlThumbnailProvider() override;

    static QUrl generateUniqueUrl(const QUrl& mediaUrl);
    // The media URL's key text from an image URL; false, file untouched, without a "file" item.
    static bool parseIdInUrl(const QUrl& imageUrl, QString& file);

    // A null pixmap for an id without a media URL, or while no session or aggregator exists.
    QPixmap requestPixmap(const QString& id, QSize* size, const QSize& requestedSize) override;
};

} // namespace tessarine
