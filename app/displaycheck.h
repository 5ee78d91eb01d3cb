#pragma once
// Whether the program has a display to show its window on, found out before the application
// object is made: without one Qt ends the process with an abort and a hint about reinstalling.
#include <QtCore/QString>

#include <functional>

namespace tessarine {

// Empty when a display is there to try (or a platform of Qt's that needs none was asked for,
// by "-platform NAME" or QT_QPA_PLATFORM); otherwise what to tell the operator. The variables
// are read through environment, so that tests can give their own.
QString missingDisplayMessage(int argc, char** argv,
                              const std::function<QString(const char*)>& environment);

} // namespace tessarine
