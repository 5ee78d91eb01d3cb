/*
 * Watches each reply of the manager as its body arrives and aborts one that breaks a limit.
 * createRequest() ties inspect() to every arrival; inspect() first weighs the unread bytes, then
 * reads the picture's size from a copy of the header, and refuse() logs and aborts. A property on
 * the reply marks the size as settled, so later arrivals are held only to the byte limit.
 */
#include "common/shell/boundedpicturenetwork.h"

#include <QtCore/QBuffer>
#include <QtCore/QDebug>
#include <QtCore/QSet>
#include <QtGui/QImageReader>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

#include <algorithm>

namespace tessarine {

namespace {

// A picture's header lies within its first bytes, after the metadata a JPEG may carry first.
constexpr qint64 kHeaderBytes = 256 * 1024;
const char* const kSizedProperty = "boundedPictureSized";

class BoundedPictureNetwork : public QNetworkAccessManager {
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request,
                                 QIODevice* data) override {
        QNetworkReply* reply = QNetworkAccessManager::createRequest(operation, request, data);
        connect(reply, &QNetworkReply::readyRead, this, [this, reply] { inspect(reply); });
        return reply;
    }

private:
    void inspect(QNetworkReply* reply) {
        // abort() finishes the reply, so a later signal from a refused one ends here.
        if (!reply->isRunning())
            return;
        const qint64 available = reply->bytesAvailable();
        // Tested before the property, so a picture whose size has passed is still held to 8388608
        // bytes.
        if (available > BoundedPictureNetworkFactory::kMaxBodyBytes) {
            refuse(reply, QStringLiteral("longer than %1 bytes")
                              .arg(BoundedPictureNetworkFactory::kMaxBodyBytes));
            return;
        }
        if (reply->property(kSizedProperty).toBool())
            return;
        // Peeking leaves the bytes in the reply for the code that decodes the picture.
        QByteArray head = reply->peek(std::min(available, kHeaderBytes));
        QBuffer buffer(&head);
        buffer.open(QIODevice::ReadOnly);
        const QSize size = QImageReader(&buffer).size();
        if (!size.isValid()) {
            // Not enough of the header yet; a body that never shows one is left to the decoder.
            if (available >= kHeaderBytes)
                reply->setProperty(kSizedProperty, true);
            return;
        }
        reply->setProperty(kSizedProperty, true);
        const int edge = BoundedPictureNetworkFactory::kMaxEdge;
        // Either side alone decides: 2048 x 2048 passes, 2049 x 10 is refused.
        if (size.width() > edge || size.height() > edge)
            refuse(reply, QStringLiteral("it announces %1 x %2 pixels, more than %3 on a side")
                              .arg(size.width())
                              .arg(size.height())
                              .arg(edge));
    }

    void refuse(QNetworkReply* reply, const QString& reason) {
        // The address without its query, which changes with each poll.
        const QString address = reply->url().adjusted(QUrl::RemoveQuery).toString();
        // Bounds the memory that changing addresses can take: once 1024 are known, a new one is
        // still aborted but not logged.
        if (!told_.contains(address) && told_.size() < kToldAddresses) {
            told_.insert(address);
            qWarning().noquote() << "Picture from" << address << "refused:" << reason;
        }
        reply->abort();
    }

    static constexpr qsizetype kToldAddresses = 1024;
    QSet<QString> told_;
};

} // namespace

QNetworkAccessManager* BoundedPictureNetworkFactory::create(QObject* parent) {
    return new BoundedPictureNetwork(parent);
}

} // namespace tessarine
