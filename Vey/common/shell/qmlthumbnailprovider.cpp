#include "common/shell/qmlthumbnailprovider.h"

#include "common/media/mediaurltext.h"

#include <QtCore/QDateTime>
#include <QtCore/QUrlQuery>

namespace tessarine {

namespace {
const char* const kThumbnailImageUrlPrefix = "image://thumbnails/";
}

QUrl QmlThumbnailProvider::generateUniqueUrl(const QUrl& mediaUrl) {
    const QByteArray file = QUrl::toPercentEncoding(encodeMediaUrl(mediaUrl), QByteArray(), "&");
    QUrl url{QString::fromLatin1(kThumbnailImageUrlPrefix)};
    url.setQuery(QStringLiteral("file=") + QString::fromLatin1(file) +
                     QStringLiteral("&time=%1").arg(QDateTime::currentMSecsSinceEpoch()),
                 QUrl::TolerantMode);
    return url;
}

bool QmlThumbnailProvider::parseIdInUrl(const QUrl& imageUrl, QString& file) {
    const QUrlQuery query(imageUrl);
    if (!query.hasQueryItem(QStringLiteral("file")))
        return false;
    file = QUrl::fromPercentEncoding(
        query.queryItemValue(QStringLiteral("file"), QUrl::FullyEncoded).toLatin1());
    return true;
}

} // namespace tessarine
