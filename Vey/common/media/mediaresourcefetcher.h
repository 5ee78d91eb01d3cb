#pragma once
// Fetches one kind of per-media data (thumbnails, metadata) from the server: the media URL's
// key percent-encoded into the query of the kind's route, one fetch per key at a time, each
// request timed out and retried by the network resource collection.
#include "common/vey_export.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <memory>

namespace tessarine {

class AbstractNetworkAccessManager;
class NetworkResourceCollection;

class VEY_EXPORT MediaResourceFetcher : public QObject {
    Q_OBJECT
public:
    static constexpr unsigned int kRetryLimit = 3;
    static constexpr int kReplyTimeoutMs = 5000;

    // path: the route ("/api/core/v1/thumbnails/"); queryItem: the name of the query item that
    // carries the key ("file").
    MediaResourceFetcher(QString path, QString queryItem, const QString& host,
                         AbstractNetworkAccessManager* manager, QObject* parent = nullptr);
    ~MediaResourceFetcher() override;

    // A new collection over manager; fetches of the old one are aborted and heard of no more.
    void setConnection(const QString& host, AbstractNetworkAccessManager* manager);
    void setPort(unsigned short port) { port_ = port; }

    QUrl requestUrl(const QUrl& mediaUrl) const;
    // Nothing new while a fetch of the same key runs.
    void fetch(const QUrl& mediaUrl);
    void terminate(const QUrl& mediaUrl);
    void terminateAll();

Q_SIGNALS:
    // mediaUrl is the URL as it was asked for.
    void received(QUrl mediaUrl, QByteArray data);
    void notFound(QUrl mediaUrl);

private:
    void onDataReceived(const QString& key, const QByteArray& data);
    void onDataNotFound(const QString& key);
    QUrl takeRequested(const QString& key);

    QString path_;
    QString queryItem_;
    std::unique_ptr<NetworkResourceCollection> collection_;
    QString host_;
    unsigned short port_ = 80;
    // The URL asked for under each running key: a URL with "[" or "]" differs from the URL
    // that its key reads back as, and the answer belongs to the one asked for.
    QHash<QString, QUrl> requested_;
};

} // namespace tessarine
