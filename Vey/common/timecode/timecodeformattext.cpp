/*
 * Turns frame counts and configured formats into the texts and rates the panel shows, with rate 0
 * standing for no known format throughout.
 */
#include "common/timecode/timecodeformattext.h"

#include "glimvane/timecode/timecode.h"

#include <QtCore/QDebug>

namespace tessarine::timecodetext {

QString format(long long frames, bool dropFrame, double rate) {
    return QString::fromStdString(formatTimecode(frames, dropFrame, rate != 0.0, rate));
}

std::optional<QString> formatName(TimecodeFormat format) {
    // The length comes from the table row, so the name is not searched for an end mark.
    for (const auto& row : EnumNames<TimecodeFormat>::table)
        if (row.value == format)
            return QString::fromUtf8(row.name, static_cast<qsizetype>(row.length));
    return std::nullopt;
}

std::pair<double, bool> configuredFormat(TimecodeFormat format) {
    std::pair<double, bool> pair{0.0, false};
    if (!toPair(format, pair)) {
        qWarning() << "Unable to read FPS and drop-frame from the user configuration of "
                      "timecode format:"
                   << static_cast<int>(format);
        // A fresh pair is returned, so nothing that toPair may have half written gets out.
        return {0.0, false};
    }
    return pair;
}

} // namespace tessarine::timecodetext
