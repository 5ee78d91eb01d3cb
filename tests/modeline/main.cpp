// The modeline tests run in a network namespace of their own (the loopback server takes the
// program's fixed ports), in one Qt application with the program's fonts and style sheet and a
// session whose settings live in the run's temporary home.
#include "fonts.h"

#include "common/session/session.h"
#include "scene_types.h"

#include "support/gui_test_main.h"

#include <QtCore/QFile>

int main(int argc, char** argv) {
    return tessarine::testing::runGuiTests(
        argc, argv, "modeline",
        [](QApplication& app) {
            tessarine::loadFonts();
            QFile sheet(QStringLiteral(":/style/zvblue.qss"));
            if (!sheet.open(QIODevice::ReadOnly))
                return false;
            app.setStyleSheet(QString::fromUtf8(sheet.readAll()));
            // The scene types with placeholders, as the program registers them.
            tessarine::registerLoopbackPlaceholderTypes();
            tessarine::Session::initialize();
            return true;
        },
        [] { delete tessarine::Session::instance(); });
}
