#include "common/testagent/catagent.h"

#include "common/testagent/locatorresolverimpl.h"

#include <QtCore/QDataStream>
#include <QtCore/QDebug>
#include <QtCore/QJsonDocument>
#include <QtCore/QMetaProperty>
#include <QtGui/QAction>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtQuick/QQuickItem>
#include <QtQuickWidgets/QQuickWidget>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QMenu>

namespace tessarine {

namespace {

constexpr qsizetype kAgentWriteSize = 4096;

QJsonObject rectToJson(const QRectF& rect) {
    return {{QStringLiteral("x"), rect.x()},
            {QStringLiteral("y"), rect.y()},
            {QStringLiteral("width"), rect.width()},
            {QStringLiteral("height"), rect.height()}};
}

// Line edits and QML text inputs whose echo mode is anything but Normal (0) hide what was
// typed; the agent must not give it away to whichever local process asks.
bool hidesTypedText(const QObject* object) {
    const QVariant echoMode = object->property("echoMode");
    return echoMode.isValid() && echoMode.toInt() != 0;
}

bool isTypedTextProperty(const char* name) {
    static const QByteArrayList names = {"text", "displayText", "selectedText", "preeditText"};
    return names.contains(QByteArray(name));
}

// For each window of a QQuickWidget: whether a hidden QQuickWidget shows it.
QHash<const QQuickWindow*, bool> hiddenQuickWindows() {
    QHash<const QQuickWindow*, bool> windows;
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* quickWidget = qobject_cast<QQuickWidget*>(widget))
            windows[quickWidget->quickWindow()] |=
                !quickWidget->testAttribute(Qt::WA_WState_Visible);
    return windows;
}

// An action in menus none of which is shown is nowhere on screen, whatever its own flag says.
// Actions in no menu (shortcuts, tool buttons) keep their flag.
bool isOnlyInHiddenMenus(const QAction* action) {
    bool inMenu = false;
    for (const QObject* associated : action->associatedObjects()) {
        if (const auto* menu = qobject_cast<const QMenu*>(associated)) {
            if (menu->isVisible())
                return false;
            inMenu = true;
        }
    }
    return inMenu;
}

} // namespace

QJsonObject listItemToJson(const LocatorResolver::ListItem& item) {
    QJsonObject entry;
    if (item.rect.width() > 0 && item.rect.height() > 0)
        entry[QStringLiteral("position")] = rectToJson(item.rect);
    if (!item.values.isEmpty()) {
        QJsonObject values;
        for (auto it = item.values.cbegin(); it != item.values.cend(); ++it)
            values[it.key()] = it.value().toString();
        entry[QStringLiteral("values")] = values;
    }
    if (!item.location.isEmpty())
        entry[QStringLiteral("location")] = item.location;
    entry[QStringLiteral("visible")] = item.visible;
    entry[QStringLiteral("selected")] = item.selected;
    entry[QStringLiteral("enabled")] = item.enabled;
    return entry;
}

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
    QJsonObject response;
    // Nothing changes the widgets while one answer is made.
    steadyResolver_->setSteady(true);
    formatResponse(resolver->find(path), response);
    steadyResolver_->setSteady(false);
    sendChunkData(socket, QJsonDocument(response).toJson(QJsonDocument::Indented));
}

void CatAgent::formatResponse(const QList<QObject*>& objects, QJsonObject& response) const {
    qDebug() << "FormatResponse called with " << objects.size() << " objects";
    response[QStringLiteral("found")] = !objects.isEmpty();
    if (objects.isEmpty())
        return;
    hiddenQuickWindows_ = hiddenQuickWindows();
    quickWindowsKnown_ = true;
    QJsonArray elements;
    for (QObject* object : objects)
        if (object)
            elements.append(formatElement(object));
    quickWindowsKnown_ = false;
    hiddenQuickWindows_.clear();
    response[QStringLiteral("elements")] = elements;
}

QJsonObject CatAgent::formatElement(QObject* object) const {
    QJsonObject element;
    element[QStringLiteral("location")] = resolver->getLocator(object);
    QRectF rect;
    if (resolver->getGlobalRect(object, rect))
        element[QStringLiteral("position")] = rectToJson(rect);
    element[QStringLiteral("type")] = resolver->getComponentName(object);

    QJsonObject metadata;
    const QMetaObject* meta = object->metaObject();
    const bool hideText = hidesTypedText(object);
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        const char* name = property.name();
        if (hideText && isTypedTextProperty(name))
            continue;
        // Read through the property at hand, not looked up by name again: a QML item has
        // scores of them. A name declared again by a subclass is read twice, the subclass's
        // value (later) winning as before.
        const QVariant value = property.read(object);
        if (value.metaType().isValid())
            metadata[QString::fromUtf8(name)] = QJsonValue::fromVariant(value);
    }
    auto* item = qobject_cast<QQuickItem*>(object);
    // A QML item on a page whose QQuickWidget is hidden says it is visible; it is not.
    if (item && metadata.contains(QStringLiteral("visible")) &&
        (quickWindowsKnown_ ? hiddenQuickWindows_ : hiddenQuickWindows()).value(item->window()))
        metadata[QStringLiteral("visible")] = false;
    auto* action = qobject_cast<QAction*>(object);
    if (action && isOnlyInHiddenMenus(action))
        metadata[QStringLiteral("visible")] = false;
    metadata[QStringLiteral("isQml")] = item != nullptr;
    element[QStringLiteral("metadata")] = metadata;

    QJsonArray items;
    if (listItemsToJson(object, metadata, &items))
        element[QStringLiteral("items")] = items;
    return element;
}

bool CatAgent::listItemsToJson(QObject* object, const QJsonObject& metadata,
                               QJsonArray* items) const {
    QList<QList<LocatorResolver::ListItem>> rows;
    if (!resolver->getListedItems(object, rows))
        return false;
    const bool hidden = metadata.value(QStringLiteral("visible")) == QJsonValue(false);
    for (const QList<LocatorResolver::ListItem>& row : rows) {
        QJsonArray entries;
        for (const LocatorResolver::ListItem& item : row) {
            QJsonObject entry = listItemToJson(item);
            if (hidden)
                entry[QStringLiteral("visible")] = false;
            entries.append(entry);
        }
        items->append(entries);
    }
    return true;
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
        const QByteArray piece = data.mid(offset, kAgentWriteSize);
        const qint64 written = socket->write(piece);
        if (written != piece.size()) {
            qWarning() << "Write failed! Expected: " << piece.size() << "Wrote " << written;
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
