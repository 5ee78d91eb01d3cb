/*
 * Looks the scene up once, at construction; a command created without a session keeps a null
 * scene, so callers must test scene().
 */
#include "common/commands/abstractscenecommand.h"

#include "common/session/session.h"

namespace tessarine {

AbstractSceneCommand::AbstractSceneCommand(QUndoCommand* parent)
    : AbstractSessionCommand(parent),
      scene_(Session::instance() ? Session::instance()->getScene() : nullptr) {}

AbstractSceneCommand::~AbstractSceneCommand() = default;

Scene* AbstractSceneCommand::scene() const { return scene_; }

} // namespace tessarine
