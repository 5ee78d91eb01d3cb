#pragma once
// The display texts of a transfer's estimates: the remaining time ("1h 2m 5s", "2m 5s", "0s")
// and the speed ("1.5 MiB/s").
#include "common/vey_export.h"

#include <QtCore/QString>

namespace tessarine {

VEY_EXPORT QString remainingTimeText(unsigned short seconds);
// Bytes per second, cut to whole bytes, in binary units with one decimal.
VEY_EXPORT QString transferSpeedText(double bytesPerSecond);

} // namespace tessarine
