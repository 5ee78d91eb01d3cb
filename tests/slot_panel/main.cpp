// The single-media page of the preview playlist panel (the QML slot panel), the single media
// controls and the playlist widget: the session, the QML manager and the views on the program's
// one QML engine, with the loopback server in the program's own network namespace.
#include "support/gui_test_main.h"
#include "support/session_qml_environment.h"

#include <QtCore/QLocale>

#include <csignal>
#include <cstdlib>

int main(int argc, char** argv) {
    // A peer that goes away mid-write must not end the test program.
    std::signal(SIGPIPE, SIG_IGN);
    // Numbers and texts as the tests spell them, whatever the machine's language.
    setenv("LANG", "C.UTF-8", 1);
    setenv("LANGUAGE", "", 1);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ::testing::AddGlobalTestEnvironment(
        new tessarine::testing::SessionQmlEnvironment({.styled = true}));
    return tessarine::testing::runGuiTests(argc, argv, "slot_panel");
}
