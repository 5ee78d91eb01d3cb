// The media panel against the loopback server on the program's fixed ports, inside the test
// program's own network namespace, with one Qt application (offscreen, or xcb under Xvfb for the
// pictures) and the program's fonts and style sheet.
#include "fonts.h"

#include "support/gui_test_main.h"

#include <QtCore/QFile>

int main(int argc, char** argv) {
    // Texts, number formats and fonts as on every machine, whatever locale the run inherits.
    qputenv("LANG", "C.UTF-8");
    qputenv("LC_ALL", "C.UTF-8");
    qunsetenv("LANGUAGE");
    return tessarine::testing::runGuiTests(argc, argv, "media_panel", [](QApplication& app) {
        tessarine::loadFonts();
        QFile sheet(QStringLiteral(":/style/zvblue.qss"));
        if (!sheet.open(QIODevice::ReadOnly))
            return false;
        app.setStyleSheet(QString::fromUtf8(sheet.readAll()));
        return true;
    });
}
