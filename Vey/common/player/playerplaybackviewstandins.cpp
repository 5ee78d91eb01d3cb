/*
 * A pane that centres one set of take controls and passes the player and scene it is given on to
 * them.
 */
#include "common/player/playerplaybackviewstandins.h"

#include "common/player/takecontrols.h"

#include <QtWidgets/QHBoxLayout>

namespace tessarine {

PlayerPaneStandIn::PlayerPaneStandIn(QWidget* parent) : ZvFrame(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    // Equal stretches on both sides share the spare width, keeping the controls in the middle.
    layout->addStretch(1);
    takeControls_ = new TakeControls(this);
    layout->addWidget(takeControls_);
    layout->addStretch(1);
}

PlayerPaneStandIn::PlayerPaneStandIn() : PlayerPaneStandIn(nullptr) {}

void PlayerPaneStandIn::setObject(Object* player, Scene* scene) {
    // Neither pointer is kept here; null is passed on as it is.
    takeControls_->setObject(player, scene);
}

} // namespace tessarine
