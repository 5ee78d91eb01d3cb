#pragma once
// Texts and frame formats shared by the timecode panel's models.
#include "glimvane/timecode/timecode_enums.h"

#include <QtCore/QString>

#include <optional>
#include <utility>

namespace tessarine::timecodetext {

inline const QString kLtcSource = QStringLiteral("analog0");
inline const QString kGeneratorSource = QStringLiteral("internal0");

// formatTimecode of frames at rate (rate 0: the placeholder).
QString format(long long frames, bool dropFrame, double rate);
// The name of a configured format, or nothing for a value without one.
std::optional<QString> formatName(TimecodeFormat format);
// The rate and drop-frame flag of a configured format; rate 0, after the warning, when the
// format has none.
std::pair<double, bool> configuredFormat(TimecodeFormat format);

} // namespace tessarine::timecodetext
