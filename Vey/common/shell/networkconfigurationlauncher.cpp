/*
 * Opens the network configuration dialog filled from the session, and writes the values back when
 * it is accepted. open() replaces an earlier dialog, so dialog_ names one at most; while it is
 * set, connection changes switch the dialog's server part on or off. The client port goes to the
 * configuration and the heartbeat listener, the server's port and interval to the discovery
 * provider.
 */
#include "common/shell/networkconfigurationlauncher.h"

#include "common/config/configuration.h"
#include "common/session/connectionprovider.h"
#include "common/session/session.h"
#include "common/shell/discoveryheartbeatlistener.h"
#include "common/shell/discoveryprovider.h"
#include "common/shell/networkconfigurationdialog.h"

#include <QtCore/QDebug>
#include <QtWidgets/QWidget>

namespace tessarine {

NetworkConfigurationLauncher::NetworkConfigurationLauncher(QWidget* dialogParent)
    : QObject(dialogParent), dialogParent_(dialogParent) {
    // The session must exist by now for connection changes to be followed; open() looks it up
    // afresh.
    if (Session* session = Session::instance()) {
        ConnectionProvider* provider = session->connectionProvider();
        connect(provider, &ConnectionProvider::serverConnected, this,
                &NetworkConfigurationLauncher::onServerConnected);
        connect(provider, &ConnectionProvider::serverDisconnected, this,
                &NetworkConfigurationLauncher::onServerDisconnected);
    }
}

// The dialog is a child of dialogParent_, not of the launcher, so it would otherwise outlive it.
NetworkConfigurationLauncher::~NetworkConfigurationLauncher() { delete dialog_.data(); }

NetworkConfigurationDialog* NetworkConfigurationLauncher::dialog() const { return dialog_; }

void NetworkConfigurationLauncher::open() {
    Session* session = Session::instance();
    if (!session) {
        qWarning() << "No session for the network configuration";
        return;
    }
    delete dialog_.data();
    auto* dialog = new NetworkConfigurationDialog(dialogParent_);
    dialog_ = dialog;
    connect(dialog, &NetworkConfigurationDialog::accepted, this,
            &NetworkConfigurationLauncher::applyAcceptedValues);
    // Queued: the dialog is still inside its own signal when it closes.
    connect(
        dialog, &NetworkConfigurationDialog::closed, this,
        [this, dialog] {
            // open() may have put a newer dialog here since, which must stay.
            if (dialog_ == dialog)
                dialog_ = nullptr;
            dialog->deleteLater();
        },
        Qt::QueuedConnection);

    bool isNumber = false;
    const int clientPort = session->configuration()->value(NETWORK_DISCOVERY_PORT).toInt(&isNumber);
    // A configured value that is not a number leaves the wrapper's initial 0.
    if (isNumber)
        dialog->setClientDiscoveryPort(clientPort);
    if (DiscoveryProvider* discovery = session->discoveryProvider()) {
        dialog->setHeartbeatInterval(discovery->heartbeatInterval());
        dialog->setServerDiscoveryPort(discovery->portNumber());
    }
    dialog->setIsServerEnabled(session->connectionProvider()->isServerConnected());
    dialog->show();
}

void NetworkConfigurationLauncher::applyAcceptedValues() const {
    Session* session = Session::instance();
    if (!session || !dialog_)
        return;
    qDebug() << "Network configuration dialog accepted. Applying values";
    const int clientPort = dialog_->clientDiscoveryPort();
    session->configuration()->setValue(NETWORK_DISCOVERY_PORT, clientPort);
    // The listener takes 16 bits, so the port must lie within 0 to 65535: 70000 would arrive as
    // 4464.
    if (DiscoveryHeartbeatListener* listener = session->heartbeatListener())
        listener->changePort(static_cast<quint16>(clientPort));
    if (DiscoveryProvider* discovery = session->discoveryProvider()) {
        discovery->setHeartbeatInterval(dialog_->heartbeatInterval());
        discovery->setPortNumber(dialog_->serverDiscoveryPort());
    }
}

void NetworkConfigurationLauncher::onServerConnected() const {
    // The setter pushes all four values, but edits were already copied into the wrapper: a port
    // the user has just changed to 7000 is written back as 7000.
    if (dialog_)
        dialog_->setIsServerEnabled(true);
}

void NetworkConfigurationLauncher::onServerDisconnected() const {
    if (dialog_)
        dialog_->setIsServerEnabled(false);
}

} // namespace tessarine
