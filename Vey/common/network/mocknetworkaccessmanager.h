#pragma once
// Answers GET, POST and PATCH requests with replies a test program registered per method and
// URL, counting and keeping every request. Nothing goes to a network; a reply completes when
// the test calls its trigger, or inside the request when the reply finishes on request.
#include "common/network/abstractnetworkaccessmanager.h"
#include "common/network/mocknetworkreply.h"
#include "common/vey_export.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QUrl>

#include <array>
#include <functional>
#include <utility>

namespace tessarine {

class VEY_EXPORT MockNetworkAccessManager : public AbstractNetworkAccessManager {
    Q_OBJECT
public:
    using MockReplyPtr = QSharedPointer<MockNetworkReply>;
    // Completes its reply on the manager; does nothing once the manager is gone.
    using Trigger = std::function<void()>;
    using CannedReply = std::pair<MockReplyPtr, Trigger>;
    enum class Method { Get, Post, Patch };

    explicit MockNetworkAccessManager(QObject* parent = nullptr);
    ~MockNetworkAccessManager() override;

    NetworkReplyPtr get(const QNetworkRequest& request) override;
    // The bodies of POST and PATCH are not looked at.
    NetworkReplyPtr post(const QNetworkRequest& request, const QByteArray& data) override;
    NetworkReplyPtr patch(const QNetworkRequest& request, const QByteArray& data) override;

    // Registers a reply for the URL as given, in place of an earlier one for the same URL.
    CannedReply addGetReply(const QUrl& url, const QByteArray& body,
                            QNetworkReply::NetworkError error, bool finishOnRequest);
    CannedReply addGetReply(const QUrl& url, MockReplyPtr reply);
    CannedReply addPostReply(const QUrl& url, const QByteArray& body,
                             QNetworkReply::NetworkError error, bool finishOnRequest);
    CannedReply addPostReply(const QUrl& url, MockReplyPtr reply);
    CannedReply addPatchReply(const QUrl& url, const QByteArray& body,
                              QNetworkReply::NetworkError error, bool finishOnRequest);
    CannedReply addPatchReply(const QUrl& url, MockReplyPtr reply);

    // The manager's finished(), then the reply's own; any number of times.
    void emitFinished(MockReplyPtr reply);

    int callCount(Method method) const;
    QList<QNetworkRequest> requests(Method method) const;

private:
    struct MethodTable {
        int calls = 0;
        QList<QNetworkRequest> requests;
        QHash<QUrl, MockReplyPtr> replies;
    };

    NetworkReplyPtr answer(Method method, const QNetworkRequest& request);
    CannedReply add(Method method, const QUrl& url, MockReplyPtr reply);

    std::array<MethodTable, 3> tables_;
};

} // namespace tessarine
