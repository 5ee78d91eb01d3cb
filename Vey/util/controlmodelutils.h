#pragma once
// Distinct colours for controls that need one per item: nine presets and a random one.
#include "common/vey_export.h"

#include <QtCore/QList>
#include <QtGui/QColor>

namespace tessarine {

class VEY_EXPORT ControlModelUtils {
public:
    ControlModelUtils() = delete;

    static const QList<QColor> presetColors;
    // Opaque, each channel from 0 to 254.
    static QColor getRandomColor();
};

} // namespace tessarine
