#pragma once
// The UI test agent: test scripts on this machine connect over TCP to 127.0.0.1 and send a
// locator; the agent answers with every matching widget, QML item, window, popup or action:
// its locator, global rectangle in device pixels, component name, Qt properties and, for
// lists, tables, combo boxes and menus, their entries. It only reports, it never changes the UI.
//
// Wire: the script writes one JSON object {"path": "<locator>"} and waits for its answer before
// it writes the next one: requests carry no framing, so every delivery of bytes is read as one
// whole request (a request split over two deliveries, or two sent together, are invalid). A
// valid request gets an 8-byte big-endian length and then that many bytes of indented JSON
// with sorted keys; an invalid one gets the two bytes "{}" without a length. Password-mode
// editors never give away their text.
#include "common/testagent/locatorresolver.h"
#include "common/vey_export.h"

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QObject>

class QTcpServer;
class QTcpSocket;

namespace tessarine {

class LocatorResolverImpl;

class VEY_EXPORT CatAgent : public QObject {
    Q_OBJECT
public:
    // Listens on 127.0.0.1 only; a port that cannot be had leaves the agent deaf (warned).
    CatAgent(QObject* parent, unsigned short port);

    // One element of an answer.
    QJsonObject formatElement(QObject* object) const;
    // The length, then the data in writes of at most 4096 bytes. A write that falls short
    // closes the connection, so the client is never left waiting for a promised length.
    void sendChunkData(QTcpSocket* socket, const QByteArray& data) const;
    bool sendSizeInfo(QTcpSocket* socket, unsigned long long size) const;

public Q_SLOTS:
    void onConnection();
    void onClientData() const;

private:
    QTcpServer* server;
    LocatorResolver* resolver;
    LocatorResolverImpl* steadyResolver_;
    // The size of the last answer, to make room for the next one at once.
    mutable qsizetype lastAnswerSize_ = 0;
};

// Combo boxes, menus, item views and QML list views and combo boxes.
VEY_EXPORT bool isListableComponent(const QObject* object);

} // namespace tessarine
