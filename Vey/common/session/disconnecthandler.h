#pragma once
// Keeps the windows in step with the server link: when the link ends, lost or closed by the
// operator, every dialog closes (widget dialogs and QML windows alike) except the connect
// dialog; while a connection is being made, the main window and the QML views show their
// overlay.
#include "common/vey_export.h"

#include <QtCore/QObject>
#include <QtCore/QString>

namespace tessarine {

class ConnectionProvider;

class VEY_EXPORT DisconnectHandler : public QObject {
    Q_OBJECT
public:
    // provider must outlive the handler.
    DisconnectHandler(ConnectionProvider* provider, QObject* parent);

    void closeDialogs() const;
    void showOverlay(bool visible) const;

private Q_SLOTS:
    void onDisconnected(const QString& addr) const;
    void onConnectionStatusChanged() const;

private:
    ConnectionProvider* provider_;
};

} // namespace tessarine
