// The playlist panels of the two feeds: the session, the QML manager and the views on the
// program's one QML engine (software Qt Quick offscreen), with the loopback server in the
// program's own network namespace. The texts compared are the untranslated ones: the locale
// is fixed first.
#include "support/gui_test_main.h"
#include "support/session_qml_environment.h"

#include <QtCore/QLocale>

#include <csignal>
#include <cstdlib>

int main(int argc, char** argv) {
    // A peer that goes away mid-write must not end the test program.
    std::signal(SIGPIPE, SIG_IGN);
    setenv("LANG", "C.UTF-8", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("LANGUAGE", "C", 1);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ::testing::AddGlobalTestEnvironment(
        new tessarine::testing::SessionQmlEnvironment({.styled = true}));
    return tessarine::testing::runGuiTests(argc, argv, "playlist_widget");
}
