/*
 * Turns two signals of the connection provider into changes of the user interface. A disconnect
 * leads to one sweep over the widgets and one over the top-level windows, and a status change is
 * reduced to a single flag that goes to both overlays. The handler stores no status of its own; it
 * asks the provider afresh on each change.
 */
#include "common/session/disconnecthandler.h"

#include "common/session/connectionprovider.h"
#include "common/shell/mainwindow.h"
#include "common/shell/qmlmanager.h"

#include <QtCore/QDebug>
#include <QtCore/QMetaEnum>
#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>
#include <QtQuick/QQuickWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>

namespace tessarine {

namespace {

// The QML connect dialog's meta-object is named after its QML type, with a generated suffix.
const char* const kConnectDialogTypePrefix = "ConnectDialog";

} // namespace

DisconnectHandler::DisconnectHandler(ConnectionProvider* provider, QObject* parent)
    : QObject(parent), provider_(provider) {
    connect(provider_, &ConnectionProvider::serverDisconnected, this,
            &DisconnectHandler::onDisconnected);
    connect(provider_, &ConnectionProvider::connectionStatusChanged, this,
            &DisconnectHandler::onConnectionStatusChanged);
}

void DisconnectHandler::onDisconnected(const QString& addr) const {
    Q_UNUSED(addr)
    closeDialogs();
}

void DisconnectHandler::closeDialogs() const {
    // Hidden dialogs are closed as well: closing ends a dialog that is still running.
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(widget))
            dialog->close();
    }
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        // Takes visible QML windows only: the window Qt puts behind a widget is no QQuickWindow,
        // so this loop leaves widget windows alone.
        if (!window || !window->isVisible() || !qobject_cast<QQuickWindow*>(window))
            continue;
        // A class name such as ConnectDialog_QMLTYPE_12 starts with the prefix and is spared,
        // whatever number follows.
        if (QByteArray(window->metaObject()->className()).startsWith(kConnectDialogTypePrefix))
            continue;
        // The direct connection closes the window before the loop goes on, not at a later turn of
        // the event loop.
        QMetaObject::invokeMethod(window, "close", Qt::DirectConnection);
    }
}

void DisconnectHandler::onConnectionStatusChanged() const {
    const auto status = provider_->connectionStatus();
    // Connecting alone shows the overlay; a change to another status hides it.
    const bool visible = status == ConnectionProvider::ConnectionStatus::Connecting;
    qDebug() << "Connection status is now"
             << QMetaEnum::fromType<ConnectionProvider::ConnectionStatus>().valueToKey(
                    static_cast<int>(status))
             << "-> Overlay is" << (visible ? "visible" : "hidden");
    showOverlay(visible);
}

void DisconnectHandler::showOverlay(bool visible) const {
    // A missing main window does not keep the QML overlay from being set, as the two are checked
    // apart.
    if (MainWindow* mainWindow = MainWindow::get())
        mainWindow->setIsOverlayVisible(visible);
    // Without an engine no QML view exists to dim.
    QMLManager* const manager = QMLManager::instance();
    if (manager && manager->engine())
        manager->setIsOverlayVisible(visible);
}

} // namespace tessarine
