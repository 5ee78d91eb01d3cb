#pragma once
// Small stand-ins the player page builds on while the player widget and the timecode view are
// not in the tree: a pane that binds one player's take controls, and an empty timecode pane.
// The page takes the real classes as soon as their headers exist; these then go unused.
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

class VEY_EXPORT TimecodePaneStandIn : public ZvFrame {
    Q_OBJECT
public:
    explicit TimecodePaneStandIn(QWidget* parent = nullptr);
    int minimizedHeight() const { return 32; }
};

} // namespace tessarine
