#pragma once
// The text of a DisplayPort link rate as the server reports it: codes below 256 count in units
// of 0.27 Gbps, larger ones in units of 10 Mbit/s.
#include "common/vey_export.h"

#include <QtCore/QString>

namespace tessarine {

// "?" for a code below 256 that no link rate has.
VEY_EXPORT QString linkRateText(int code);

} // namespace tessarine
