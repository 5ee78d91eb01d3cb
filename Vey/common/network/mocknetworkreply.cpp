/*
 * Holds a fixed answer whose state changes in just two ways: abort() clears the running flag and
 * setRequest() replaces the stored request.
 */
#include "common/network/mocknetworkreply.h"

namespace tessarine {

MockNetworkReply::MockNetworkReply(QByteArray body, QNetworkReply::NetworkError error,
                                   bool finishOnRequest, QObject* parent)
    : AbstractNetworkReply(parent), body_(std::move(body)), error_(error),
      finishOnRequest_(finishOnRequest) {}

QByteArray MockNetworkReply::readAll() const { return body_; }

bool MockNetworkReply::isRunning() const { return running_; }

void MockNetworkReply::abort() { running_ = false; }

QNetworkReply::NetworkError MockNetworkReply::error() const { return error_; }

QString MockNetworkReply::errorString() const { return QString(); }

QNetworkRequest MockNetworkReply::request() const { return request_; }

// The status is derived from the error code: NoError gives 200, ContentNotFoundError 404. An error
// outside the three cases gives an invalid value, which a caller has to tell apart from a real
// status.
QVariant MockNetworkReply::attribute(QNetworkRequest::Attribute code) const {
    if (code != QNetworkRequest::HttpStatusCodeAttribute)
        return {};
    switch (error_) {
    case QNetworkReply::NoError: return 200;
    case QNetworkReply::ContentAccessDenied: return 403;
    case QNetworkReply::ContentNotFoundError: return 404;
    default: return {};
    }
}

void MockNetworkReply::setRequest(const QNetworkRequest* request) {
    // Copied, so the caller's request may go away afterwards.
    request_ = request ? *request : QNetworkRequest();
}

} // namespace tessarine
