#pragma once
// A command that acts on the session's scene replica; the scene connection sends what it
// changes. The scene belongs to the session, which keeps it for the life of the program.
#include "common/commands/abstractsessioncommand.h"

namespace tessarine {

class Scene;

class VEY_EXPORT AbstractSceneCommand : public AbstractSessionCommand {
public:
    explicit AbstractSceneCommand(QUndoCommand* parent = nullptr);
    ~AbstractSceneCommand() override;

    Scene* scene() const;

private:
    Scene* scene_ = nullptr;
};

} // namespace tessarine
