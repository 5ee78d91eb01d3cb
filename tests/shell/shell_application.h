#pragma once
// The application around the shell's widgets in their test programs: the program's fonts and
// style sheet, the placeholder scene types, one session and the QML manager's engine (the
// drawer, the notification popups and pills are QML).
#include "fonts.h"

#include "common/session/session.h"
#include "common/shell/qmlmanager.h"
#include "loopback/loopback_clients.h"

#include <QtCore/QFile>
#include <QtWidgets/QApplication>

namespace tessarine::test {

inline bool setUpShellApplication(QApplication& app) {
    loadFonts();
    QFile sheet(QStringLiteral(":/style/zvblue.qss"));
    if (!sheet.open(QIODevice::ReadOnly))
        return false;
    app.setStyleSheet(QString::fromUtf8(sheet.readAll()));
    registerPlaceholderTypes();
    Session::initialize();
    QMLManager::instance()->initialize();
    return true;
}

inline void tearDownShellApplication() {
    QMLManager::instance()->deinitialize();
    delete Session::instance();
}

} // namespace tessarine::test
