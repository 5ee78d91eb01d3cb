// The item models of the file browsers on the offscreen platform, with a temporary home, in an
// English locale (data sizes in texts).
#include "support/gui_test_main.h"

#include <QtCore/QLocale>

int main(int argc, char** argv) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    return tessarine::testing::runGuiTests(argc, argv, "files_models");
}
