#pragma once
// A canned reply for test programs: a fixed body and error code, completed when the test says
// so (or at once on the request, when made to). Reading does not consume the body.
#include "common/network/abstractnetworkreply.h"
#include "common/vey_export.h"

namespace tessarine {

class VEY_EXPORT MockNetworkReply : public AbstractNetworkReply {
    Q_OBJECT
public:
    MockNetworkReply(QByteArray body, QNetworkReply::NetworkError error, bool finishOnRequest,
                     QObject* parent = nullptr);

    QByteArray readAll() const override;
    bool isRunning() const override;
    // Only stops the reply running; nothing is emitted.
    void abort() override;
    QNetworkReply::NetworkError error() const override;
    QString errorString() const override;
    QNetworkRequest request() const override;
    // The HTTP status of the canned error code (200, 403, 404); nothing else is known.
    QVariant attribute(QNetworkRequest::Attribute code) const override;

    // Keeps a copy of the request this reply answered; none (null) records an empty one.
    void setRequest(const QNetworkRequest* request);
    bool finishesOnRequest() const { return finishOnRequest_; }

private:
    QByteArray body_;
    QNetworkReply::NetworkError error_;
    bool running_ = true;
    bool finishOnRequest_;
    QNetworkRequest request_;
};

} // namespace tessarine
