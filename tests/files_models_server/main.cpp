// The file browsers' models against the loopback server and pure-ftpd on the program's fixed
// ports, inside the test program's own network namespace.
#include "support/gui_test_main.h"

#include <QtCore/QLocale>

#include <csignal>

int main(int argc, char** argv) {
    // A peer that goes away mid-write must not end the test program.
    std::signal(SIGPIPE, SIG_IGN);
    // Data sizes and speeds read in English.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    return tessarine::testing::runGuiTests(argc, argv, "files_models_server");
}
