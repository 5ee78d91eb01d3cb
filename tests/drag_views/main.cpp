// The drag payload of media items, the media grid and table views and the playlist entry
// delegate: real widgets on the offscreen platform (pictures under Xvfb) with the program's
// fonts and style sheet, over the models of a session that follows the loopback server on the
// program's fixed ports, inside the test program's own network namespace. Texts are compared
// in the C locale.
#include "fonts.h"

#include "support/gui_test_main.h"

#include <QtCore/QFile>
#include <QtWidgets/QApplication>

int main(int argc, char** argv) {
    qputenv("LANG", "C.UTF-8");
    qputenv("LC_ALL", "C.UTF-8");
    qunsetenv("LANGUAGE");
    const auto setUp = [](QApplication& app) {
        tessarine::loadFonts();
        QFile sheet(QStringLiteral(":/style/zvblue.qss"));
        if (!sheet.open(QIODevice::ReadOnly))
            return false;
        app.setStyleSheet(QString::fromUtf8(sheet.readAll()));
        return true;
    };
    return tessarine::testing::runGuiTests(argc, argv, "drag_views", setUp);
}
