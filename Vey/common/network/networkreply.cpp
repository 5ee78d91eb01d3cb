#include "common/network/networkreply.h"

namespace tessarine {

NetworkReply::NetworkReply(QPointer<QNetworkReply> reply, QObject* parent)
    : AbstractNetworkReply(parent), m_reply(reply) {
    if (!m_reply)
        return;
    connect(m_reply, &QNetworkReply::finished, this, &AbstractNetworkReply::finished);
    connect(m_reply, &QNetworkReply::readyRead, this, &AbstractNetworkReply::readyRead);
}

// The Qt reply stays a child of its access manager, which it calls into when it finishes: a
// manager that goes first takes its replies along, and the wrapper then reads as cancelled.
NetworkReply::~NetworkReply() {
    if (m_reply)
        m_reply->deleteLater();
}

QByteArray NetworkReply::readAll() const { return m_reply ? m_reply->readAll() : QByteArray(); }

bool NetworkReply::isRunning() const { return m_reply && m_reply->isRunning(); }

void NetworkReply::abort() {
    if (m_reply)
        m_reply->abort();
}

QNetworkReply::NetworkError NetworkReply::error() const {
    return m_reply ? m_reply->error() : QNetworkReply::OperationCanceledError;
}

QString NetworkReply::errorString() const { return m_reply ? m_reply->errorString() : QString(); }

QNetworkRequest NetworkReply::request() const { return m_reply ? m_reply->request() : QNetworkRequest(); }

QVariant NetworkReply::attribute(QNetworkRequest::Attribute code) const {
    return m_reply ? m_reply->attribute(code) : QVariant();
}

qint64 NetworkReply::bytesAvailable() const { return m_reply ? m_reply->bytesAvailable() : 0; }

} // namespace tessarine
