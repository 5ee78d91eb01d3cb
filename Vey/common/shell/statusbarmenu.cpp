/*
 * Turns the menu's two actions into signals and leaves the acting on them to the receiver;
 * onConnected() and onDisconnected() only switch whether "Disconnect" can be chosen.
 */
#include "common/shell/statusbarmenu.h"

#include "common/widgets/zvaction.h"

namespace tessarine {

StatusBarMenu::StatusBarMenu(QWidget* parent)
    : ZvMenu(parent), management_(new ZvAction(tr("Connection management"), nullptr)),
      disconnect_(new ZvAction(tr("Disconnect"), nullptr)) {
    // The actions have no parent of their own: the menu keeps them for its life.
    management_->setParent(this);
    disconnect_->setParent(this);
    addAction(management_);
    connect(management_, &QAction::triggered, this, &StatusBarMenu::doManagement);
    addAction(disconnect_);
    connect(disconnect_, &QAction::triggered, this, &StatusBarMenu::doDisconnect);
    addSeparator();
}

void StatusBarMenu::doManagement() { Q_EMIT displayDialog(); }

// This emits the class's own signal, which hides QObject::disconnect(). Were the signal renamed
// and this call left, it would still compile and cut all connections of the menu instead.
void StatusBarMenu::doDisconnect() { Q_EMIT disconnect(); }

ZvAction* StatusBarMenu::managementAction() const { return management_; }

ZvAction* StatusBarMenu::disconnectAction() const { return disconnect_; }

void StatusBarMenu::onConnected() { disconnect_->setEnabled(true); }

void StatusBarMenu::onDisconnected() { disconnect_->setEnabled(false); }

} // namespace tessarine
