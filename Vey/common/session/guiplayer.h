#pragma once
// The player: no properties of its own; used for its object and its reset() signal.
#include "common/session/sceneobjectwrapper.h"

namespace tessarine {

class VEY_EXPORT GUIPlayer : public SceneObjectWrapper {
public:
    explicit GUIPlayer(QObject* parent = nullptr)
        : SceneObjectWrapper(QStringLiteral("Player"), parent) {}
};

} // namespace tessarine
