#pragma once
// A command that talks to the server over HTTP and hears its replies as Qt signals. The QObject
// part comes first; the session is handed the command part, and deleting that deletes the whole.
#include "common/commands/abstractsessioncommand.h"

#include <QtCore/QObject>

namespace tessarine {

class VEY_EXPORT AbstractApiCommand : public QObject, public AbstractSessionCommand {
    Q_OBJECT
public:
    explicit AbstractApiCommand(QObject* parent = nullptr, QUndoCommand* parentCommand = nullptr);
    ~AbstractApiCommand() override;
};

} // namespace tessarine
