#pragma once
// The main window's geometry given on the command line as "WIDTHxHEIGHT+X+Y".
#include <QtCore/QRect>

#include <optional>

class QString;

namespace tessarine {

// The rectangle of "1280x720" (at 0, 0) or "1280x720+100+50"; nothing for any other text. A
// number that does not fit a signed 32-bit integer counts as 0.
std::optional<QRect> parseWindowGeometry(const QString& text);

} // namespace tessarine
