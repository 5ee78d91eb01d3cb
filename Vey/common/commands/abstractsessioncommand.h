#pragma once
// The base of every undoable command that changes the server. Its creator initialises it and
// hands it to Session::executeCommand, whose undo stack runs it at once and owns it from then on.
#include "common/vey_export.h"

#include <QtGui/QUndoCommand>

namespace tessarine {

class VEY_EXPORT AbstractSessionCommand : public QUndoCommand {
public:
    explicit AbstractSessionCommand(QUndoCommand* parent = nullptr);
    ~AbstractSessionCommand() override;

    // Set by a command's initialisation when it succeeded; the stack does not look at it.
    bool initialized() const;
    void setInitialized(bool initialized);

private:
    bool initialized_ = false;
};

} // namespace tessarine
