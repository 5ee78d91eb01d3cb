/*
 * Holds a flag that starts false and changes only through setInitialized, so a creator can tell
 * whether initialisation succeeded.
 */
#include "common/commands/abstractsessioncommand.h"

namespace tessarine {

AbstractSessionCommand::AbstractSessionCommand(QUndoCommand* parent) : QUndoCommand(parent) {}

AbstractSessionCommand::~AbstractSessionCommand() = default;

bool AbstractSessionCommand::initialized() const { return initialized_; }

void AbstractSessionCommand::setInitialized(bool initialized) { initialized_ = initialized; }

} // namespace tessarine
