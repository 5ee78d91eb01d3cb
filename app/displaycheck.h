#pragma once
// Whether the program has a display to show its window on, found out before the application
// object is made: without one Qt ends the process with an abort and a hint about reinstalling.
#include <QtCore/QString>

#include <functional>

namespace tessarine {

// Whether an X display server answers at the display name given (":0", "host:1.0").
bool xDisplayAnswers(const QString& name);

// Empty when a display is there to try (or a platform of Qt's that needs none was asked for,
// by "-platform NAME" or QT_QPA_PLATFORM); otherwise what to tell the operator. The variables
// are read through environment and X displays tried through answers, so that tests can give
// their own.
QString missingDisplayMessage(int argc, char** argv,
                              const std::function<QString(const char*)>& environment,
                              const std::function<bool(const QString&)>& answers = xDisplayAnswers);

} // namespace tessarine
