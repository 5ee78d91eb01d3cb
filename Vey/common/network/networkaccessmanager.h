#pragma once
// Requests through a Qt network access manager that its creator keeps owning.
#include "common/network/abstractnetworkaccessmanager.h"
#include "common/vey_export.h"

class QNetworkAccessManager;

namespace tessarine {

class VEY_EXPORT NetworkAccessManager : public AbstractNetworkAccessManager {
public:
    explicit NetworkAccessManager(QNetworkAccessManager* manager);

    NetworkReplyPtr get(const QNetworkRequest& request) override;
    NetworkReplyPtr post(const QNetworkRequest& request, const QByteArray& data) override;
    NetworkReplyPtr patch(const QNetworkRequest& request, const QByteArray& data) override;

    // Wraps the Qt reply and announces its completion on this manager's finished().
    NetworkReplyPtr createAndConnectReplyWrapper(QNetworkReply* reply);

private:
    QNetworkAccessManager* m_manager;
};

} // namespace tessarine
