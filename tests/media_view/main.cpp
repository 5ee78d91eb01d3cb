// The MEDIA page's tests: the session, the QML manager and the media view on the program's one
// QML engine, with the server side in the program's own network namespace.
#include "support/gui_test_main.h"
#include "support/session_qml_environment.h"

#include <QtCore/QLocale>

#include <csignal>

int main(int argc, char** argv) {
    // A peer that goes away mid-write must not end the test program.
    std::signal(SIGPIPE, SIG_IGN);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ::testing::AddGlobalTestEnvironment(
        new tessarine::testing::SessionQmlEnvironment({.styled = true}));
    return tessarine::testing::runGuiTests(argc, argv, "media_view");
}
