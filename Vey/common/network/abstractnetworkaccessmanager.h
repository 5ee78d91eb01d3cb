#pragma once
// Issues the framework's HTTP requests, so that the code making them can run against
// canned replies.
#include "common/network/abstractnetworkreply.h"
#include "common/vey_export.h"

namespace tessarine {

class VEY_EXPORT AbstractNetworkAccessManager : public QObject {
    Q_OBJECT
public:
    explicit AbstractNetworkAccessManager(QObject* parent = nullptr) : QObject(parent) {}

    virtual NetworkReplyPtr get(const QNetworkRequest& request) = 0;
    virtual NetworkReplyPtr post(const QNetworkRequest& request, const QByteArray& data) = 0;
    virtual NetworkReplyPtr patch(const QNetworkRequest& request, const QByteArray& data) = 0;

Q_SIGNALS:
    void finished(NetworkReplyPtr reply);
};

} // namespace tessarine
