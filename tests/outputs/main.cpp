// The outputs page runs in one Qt application inside a network namespace of the program's own
// (the loopback server takes the program's fixed ports of 127.0.0.1), with the program's fonts,
// icons and style sheet and one session.
#include "fonts.h"

#include "common/session/session.h"
#include "loopback/loopback_clients.h"
#include "support/gui_test_main.h"

#include <QtCore/QFile>
#include <QtWidgets/QApplication>

int main(int argc, char** argv) {
    const auto setUp = [](QApplication& app) {
        tessarine::loadFonts();
        QFile sheet(QStringLiteral(":/style/zvblue.qss"));
        if (!sheet.open(QIODevice::ReadOnly))
            return false;
        app.setStyleSheet(QString::fromUtf8(sheet.readAll()));
        tessarine::test::registerPlaceholderTypes();
        tessarine::Session::initialize();
        return true;
    };
    const auto tearDown = [] { delete tessarine::Session::instance(); };
    return tessarine::testing::runGuiTests(argc, argv, "outputs", setUp, tearDown);
}
