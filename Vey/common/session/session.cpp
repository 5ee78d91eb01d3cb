#include "common/session/session.h"

#include "common/config/configuration.h"
#include "common/hotkeys/hotkeys.h"

#include <QtGui/QUndoStack>

namespace tessarine {

namespace {
Session* g_session = nullptr;
}

Session::Session() = default;

Session::~Session() {
    if (g_session == this)
        g_session = nullptr;
}

Session* Session::instance() { return g_session; }

void Session::initialize() { initializeWith(new Session()); }

void Session::initializeWith(Session* session) {
    g_session = session;
    session->doInit();
}

void Session::doInit() {
    m_undoStack = new QUndoStack(this);
    m_configuration = new Configuration(this);
}

Configuration* Session::configuration() { return m_configuration; }

QUndoStack* Session::getQUndoStack() { return m_undoStack; }

Hotkeys* Session::hotkeys() const { return m_hotkeys; }

void Session::setHotkeys(Hotkeys* hotkeys) { m_hotkeys = hotkeys; }

} // namespace tessarine
