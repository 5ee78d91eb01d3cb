#include "common/testagent/catagent.h"

#include "common/testagent/elementwriter.h"
#include "common/testagent/locatorresolverimpl.h"

#include <QtCore/QDataStream>
#include <QtCore/QDebug>
#include <QtCore/QJsonDocument>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QMenu>

namespace tessarine {

namespace {

constexpr qsizetype kAgentWriteSize = 4096;

} // namespace

bool isListableComponent(const QObject* object) {
    return qobject_cast<const QComboBox*>(object) || qobject_cast<const QMenu*>(object) ||
           qobject_cast<const QAbstractItemView*>(object) ||
           isInheritedFrom(object, QStringLiteral("QQuickListView")) ||
           isInheritedFrom(object, QStringLiteral("QQuickComboBox"));
}

CatAgent::CatAgent(QObject* parent, unsigned short port)
    : QObject(parent), server(new QTcpServer(this)) {
    steadyResolver_ = new LocatorResolverImpl(this);
    resolver = steadyResolver_;
    connect(server, &QTcpServer::newConnection, this, &CatAgent::onConnection);
    // Loopback only: other hosts must not read the program's state.
    if (!server->listen(QHostAddress::LocalHost, port))
        qWarning() << "Failed to listen to CatAgent port" << port;
}

void CatAgent::onConnection() {
    QTcpSocket* socket = server->nextPendingConnection();
    if (!socket)
        return;
    connect(socket, &QTcpSocket::readyRead, this, &CatAgent::onClientData);
    connect(socket, &QTcpSocket::disconnected, this, [socket] { socket->deleteLater(); });
    // The socket hands one block of its buffer to the system each time the event loop comes
    // round; a whole tree's answer is thousands of them, and a busy program's loop comes round
    // slowly. Each time, as much as the system takes.
    connect(socket, &QTcpSocket::bytesWritten, socket, [socket] { socket->flush(); });
}

void CatAgent::onClientData() const {
    auto* socket = qobject_cast<QTcpSocket*>(sender());
    if (!socket)
        return;
    // Unframed on purpose: scripts send one request and wait for its answer.
    const QByteArray request = socket->readAll();
    const QJsonDocument document = QJsonDocument::fromJson(request);
    if (document.isNull() || !document.object().contains(QStringLiteral("path"))) {
        qInfo() << "Invalid request: " << request;
        socket->write("{}");
        return;
    }
    const QString path = document.object().value(QStringLiteral("path")).toString();
    QByteArray answer;
    answer.reserve(lastAnswerSize_);
    {
        // Nothing changes the widgets while one answer is made.
        steadyResolver_->setSteady(true);
        const QList<QObject*> objects = resolver->find(path);
        qDebug() << "Answering with" << objects.size() << "objects";
        ElementWriter(*resolver).writeAnswer(objects, answer);
        steadyResolver_->setSteady(false);
    }
    lastAnswerSize_ = answer.size();
    sendChunkData(socket, answer);
}

QJsonObject CatAgent::formatElement(QObject* object) const {
    QByteArray text;
    IndentedJsonWriter json(text);
    ElementWriter(*resolver).writeElement(json, object);
    return QJsonDocument::fromJson(text).object();
}

bool CatAgent::sendSizeInfo(QTcpSocket* socket, unsigned long long size) const {
    QByteArray prefix;
    QDataStream stream(&prefix, QIODevice::WriteOnly);
    stream.setByteOrder(QDataStream::BigEndian);
    stream << quint64(size);
    return socket->write(prefix) == prefix.size();
}

void CatAgent::sendChunkData(QTcpSocket* socket, const QByteArray& data) const {
    if (!sendSizeInfo(socket, quint64(data.size()))) {
        qWarning() << "Write failed! Expected: " << 8;
        socket->abort();
        return;
    }
    qDebug() << "Starting to send data of size: " << data.size();
    for (qsizetype offset = 0; offset < data.size(); offset += kAgentWriteSize) {
        const qint64 piece = std::min(kAgentWriteSize, data.size() - offset);
        const qint64 written = socket->write(data.constData() + offset, piece);
        if (written != piece) {
            qWarning() << "Write failed! Expected: " << piece << "Wrote " << written;
            // The length already promised can no longer be met: close rather than leave the
            // client waiting for bytes that never come.
            socket->abort();
            return;
        }
    }
    socket->flush();
    qDebug() << "Finished sending " << data.size() << " bytes";
}

} // namespace tessarine
