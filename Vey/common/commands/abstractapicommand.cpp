/*
 * Passes the Qt parent to the QObject part and the undo parent to the command part.
 */
#include "common/commands/abstractapicommand.h"

namespace tessarine {

AbstractApiCommand::AbstractApiCommand(QObject* parent, QUndoCommand* parentCommand)
    : QObject(parent), AbstractSessionCommand(parentCommand) {}

AbstractApiCommand::~AbstractApiCommand() = default;

} // namespace tessarine
