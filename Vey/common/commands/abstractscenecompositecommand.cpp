/*
 * Leaves the work to QUndoCommand, which walks the children; a subclass overriding redo or undo
 * must call these to keep them running.
 */
#include "common/commands/abstractscenecompositecommand.h"

namespace tessarine {

AbstractSceneCompositeCommand::AbstractSceneCompositeCommand(QUndoCommand* parent)
    : AbstractSceneCommand(parent) {}

AbstractSceneCompositeCommand::~AbstractSceneCompositeCommand() = default;

void AbstractSceneCompositeCommand::redo() { QUndoCommand::redo(); }

void AbstractSceneCompositeCommand::undo() { QUndoCommand::undo(); }

} // namespace tessarine
