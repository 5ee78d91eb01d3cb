#pragma once
// The reply to one HTTP request made through an AbstractNetworkAccessManager.
#include "common/vey_export.h"

#include <QtCore/QObject>
#include <QtCore/QSharedPointer>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

namespace tessarine {

class VEY_EXPORT AbstractNetworkReply : public QObject {
    Q_OBJECT
public:
    explicit AbstractNetworkReply(QObject* parent = nullptr) : QObject(parent) {}

    virtual QByteArray readAll() const = 0;
    virtual bool isRunning() const = 0;
    virtual void abort() = 0;
    virtual QNetworkReply::NetworkError error() const = 0;
    virtual QString errorString() const = 0;
    virtual QNetworkRequest request() const = 0;
    virtual QVariant attribute(QNetworkRequest::Attribute code) const = 0;
    // Body bytes received and not read yet; readyRead tells of more.
    virtual qint64 bytesAvailable() const { return 0; }

Q_SIGNALS:
    bool readyRead();
    bool finished();
};

} // namespace tessarine

using NetworkReplyPtr = QSharedPointer<tessarine::AbstractNetworkReply>;
Q_DECLARE_METATYPE(NetworkReplyPtr)
