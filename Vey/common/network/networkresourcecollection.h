#pragma once
// Fetches small named resources (thumbnails, metadata) over HTTP GET: one fetch per name
// at a time, a time-out per request and a bounded number of retries. An answer longer than
// kMaxBodyBytes is dropped while it comes, as one that was not found.
#include "common/network/abstractnetworkaccessmanager.h"
#include "common/vey_export.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QUrl>

class QTimer;

namespace tessarine {

class VEY_EXPORT NetworkResourceCollection : public QObject {
    Q_OBJECT
public:
    struct FetchContext {
        QString resource;
        QUrl url;
        NetworkReplyPtr reply;
        QTimer* timer = nullptr;
        unsigned int retryCount = 0;
    };

    // Far above any thumbnail or metadata record.
    static constexpr qint64 kMaxBodyBytes = 16 << 20;

    NetworkResourceCollection(AbstractNetworkAccessManager* manager, unsigned int maxRetries, int timeoutMs,
                              QObject* parent = nullptr);
    ~NetworkResourceCollection() override;

    Q_INVOKABLE void fetch(const QString& resource, const QUrl& url);
    void terminateFetch(QString resource);
    void terminateAll();

Q_SIGNALS:
    void dataReceived(QString resource, QByteArray data);
    // The server has no such resource, or no answer came after every retry.
    void dataNotFound(QString resource);

public Q_SLOTS:
    void onReplyTimeout(const QString& resource);

private Q_SLOTS:
    void onReplyFinished(QString resource);
    void onReplyData(const QString& resource);

private:
    void startFetchProcess(const QString& resource, const QNetworkRequest& request);
    FetchContext* createFetchContext(const QString& resource);
    FetchContext* getFetchContext(const QString& resource);
    void removeFetchContext(const QString& resource);
    void createAndStartTimeoutTimer(const QString& resource);
    void retryFetch(FetchContext* context);
    void sendRequest(FetchContext* context);
    void handleSuccessfulReply(const QString& resource, const QByteArray& data);
    void handleNotFound(const QString& resource, const NetworkReplyPtr& reply);
    void handleFailure(const QString& resource, const NetworkReplyPtr& reply);

    QPointer<AbstractNetworkAccessManager> m_manager;
    int m_timeoutMs;
    unsigned int m_maxRetries;
    QHash<QString, FetchContext> m_fetchContexts;
};

} // namespace tessarine
