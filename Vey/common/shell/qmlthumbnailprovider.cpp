#include "common/shell/qmlthumbnailprovider.h"

#include "common/media/mediadataaggregator.h"
#include "common/media/mediaurltext.h"
#include "common/session/session.h"

#include <QtCore/QDateTime>
#include <QtCore/QUrlQuery>
#include <QtGui/QPixmap>

namespace tessarine {

const QString QmlThumbnailProvider::kUrlPrefix = QStringLiteral("image://thumbnails/");

QmlThumbnailProvider::QmlThumbnailProvider() : QQuickImageProvider(QQmlImageProviderBase::Pixmap) {}

QmlThumbnailProvider::~QmlThumbnailProvider() = default;

// The key is encoded once more, "&" included, so that a media URL with "&" or "=" stays one
// query item.
QUrl QmlThumbnailProvider::generateUniqueUrl(const QUrl& mediaUrl) {
    const QByteArray file = QUrl::toPercentEncoding(encodeMediaUrl(mediaUrl), QByteArray(), "&");
    QUrl url(kUrlPrefix);
    // The key is put in whole: its own "%2F" would be taken for a placeholder by arg().
    url.setQuery(QStringLiteral("file=") + QString::fromLatin1(file) +
                     QStringLiteral("&time=%1").arg(QDateTime::currentMSecsSinceEpoch()),
                 QUrl::TolerantMode);
    return url;
}

bool QmlThumbnailProvider::parseIdInUrl(const QUrl& imageUrl, QString& file) {
    const QUrlQuery query(imageUrl);
    const QString key = QStringLiteral("file");
    if (!query.hasQueryItem(key))
        return false;
    file = QUrl::fromPercentEncoding(query.queryItemValue(key, QUrl::FullyEncoded).toLatin1());
    return true;
}

QPixmap QmlThumbnailProvider::requestPixmap(const QString& id, QSize*, const QSize&) {
    if (id.isEmpty())
        return {};
    QString file;
    if (!parseIdInUrl(QUrl(kUrlPrefix + id), file) || file.isEmpty())
        return {};
    Session* session = Session::instance();
    MediaDataAggregator* aggregator = session ? session->mediaDataAggregator() : nullptr;
    if (!aggregator)
        return {};
    const ThumbnailPtr picture = aggregator->thumbnail(QUrl(file));
    return picture ? *picture : QPixmap();
}

} // namespace tessarine
