#pragma once
// A small stand-in the player page builds on while the player widget is not in the tree: a
// pane that binds one player's take controls. The page takes the player widget as soon as its
// header exists; this then goes unused.
#include "common/widgets/zvframe.h"

namespace tessarine {

class Object;
class Scene;
class TakeControls;

class VEY_EXPORT PlayerPaneStandIn : public ZvFrame {
    Q_OBJECT
public:
    Q_INVOKABLE explicit PlayerPaneStandIn(QWidget* parent);
    Q_INVOKABLE PlayerPaneStandIn();

    void setObject(Object* player, Scene* scene);

private:
    TakeControls* takeControls_ = nullptr;
};

} // namespace tessarine
