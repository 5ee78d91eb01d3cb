#pragma once
// One pass of the event loop, for tests of objects that answer through posted events and
// zero-delay timers.
#include <QtCore/QCoreApplication>

namespace tessarine::test {

inline void nextPass() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

} // namespace tessarine::test
