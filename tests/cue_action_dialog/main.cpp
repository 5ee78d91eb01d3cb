// The cue action dialog on the session and the program's one QML engine (whose message factory
// opens it), against the loopback server in the program's own network namespace. Texts are the
// untranslated ones, numbers in one locale.
#include "support/gui_test_main.h"
#include "support/session_qml_environment.h"

#include <QtCore/QLocale>

#include <csignal>

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    qputenv("LANG", "C.UTF-8");
    qputenv("LC_ALL", "C.UTF-8");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ::testing::AddGlobalTestEnvironment(
        new tessarine::testing::SessionQmlEnvironment({.styled = true}));
    return tessarine::testing::runGuiTests(argc, argv, "cue_action_dialog");
}
