#pragma once
// The network of the QML engine, which fetches the live pictures of players from any server
// that sends heartbeats: an answer longer than kMaxBodyBytes, or a picture that announces more
// than kMaxEdge pixels on a side, is aborted before it is decoded. Each refused address is
// logged once.
#include "common/vey_export.h"

#include <QtQml/QQmlNetworkAccessManagerFactory>

namespace tessarine {

class VEY_EXPORT BoundedPictureNetworkFactory : public QQmlNetworkAccessManagerFactory {
public:
    static constexpr qint64 kMaxBodyBytes = 8 << 20;
    static constexpr int kMaxEdge = 2048;

    QNetworkAccessManager* create(QObject* parent) override;
};

} // namespace tessarine
