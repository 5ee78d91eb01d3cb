#pragma once
// The process-wide service locator of the framework: the shared objects of the client are
// reached through Session::instance(). This is its foundation: the configuration, the undo
// stack and the hotkeys; the server link joins it later.
#include "common/vey_export.h"

#include <QtCore/QObject>

class QUndoStack;

namespace tessarine {

class Configuration;
class Hotkeys;

class VEY_EXPORT Session : public QObject {
    Q_OBJECT
    Q_PROPERTY(tessarine::Configuration* configuration READ configuration CONSTANT FINAL)
public:
    Session();
    ~Session() override;

    // Null before initialize() or initializeWith().
    static Session* instance();
    static void initialize();
    // Installs a session made by the caller (possibly of a derived class) and initialises it.
    static void initializeWith(Session* session);

    virtual Configuration* configuration();
    virtual QUndoStack* getQUndoStack();

    Hotkeys* hotkeys() const;
    void setHotkeys(Hotkeys* hotkeys);

protected:
    // Makes the per-process objects.
    virtual void doInit();

private:
    Configuration* m_configuration = nullptr;
    QUndoStack* m_undoStack = nullptr;
    Hotkeys* m_hotkeys = nullptr;
};

} // namespace tessarine
