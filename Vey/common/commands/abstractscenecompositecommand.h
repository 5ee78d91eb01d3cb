#pragma once
// A scene command made of child commands: redo runs them in the order they were added, undo
// in reverse order.
#include "common/commands/abstractscenecommand.h"

namespace tessarine {

class VEY_EXPORT AbstractSceneCompositeCommand : public AbstractSceneCommand {
public:
    explicit AbstractSceneCompositeCommand(QUndoCommand* parent = nullptr);
    ~AbstractSceneCompositeCommand() override;

    void redo() override;
    void undo() override;
};

} // namespace tessarine
