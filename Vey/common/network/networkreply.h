#pragma once
// A Qt network reply behind the reply interface; the Qt reply lives as long as its wrapper, or
// as long as its access manager when that goes first.
#include "common/network/abstractnetworkreply.h"
#include "common/vey_export.h"

#include <QtCore/QPointer>

namespace tessarine {

class VEY_EXPORT NetworkReply : public AbstractNetworkReply {
    Q_OBJECT
public:
    NetworkReply(QPointer<QNetworkReply> reply, QObject* parent = nullptr);
    ~NetworkReply() override;

    QByteArray readAll() const override;
    bool isRunning() const override;
    void abort() override;
    QNetworkReply::NetworkError error() const override;
    QString errorString() const override;
    QNetworkRequest request() const override;
    QVariant attribute(QNetworkRequest::Attribute code) const override;
    qint64 bytesAvailable() const override;

private:
    QPointer<QNetworkReply> m_reply;
};

} // namespace tessarine
