/*
 * Turns a geometry text into a rectangle: one anchored pattern accepts or refuses the text, and
 * its captured digit groups then become the numbers.
 */
#include "windowgeometry.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QString>

namespace tessarine {

namespace {

// The empty capture of an absent "+X+Y" fails in toInt() too, which puts "1280x720" at 0, 0.
int numberOrZero(const QString& digits) {
    bool ok = false;
    const int value = digits.toInt(&ok, 10);
    return ok ? value : 0;
}

} // namespace

std::optional<QRect> parseWindowGeometry(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d+)x(\\d+)(?:\\+(\\d+)\\+(\\d+))?$"));
    const QRegularExpressionMatch match = pattern.match(text);
    // "$" would let a final line feed through.
    if (!match.hasMatch() || match.capturedLength(0) != text.size())
        return std::nullopt;
    return QRect(numberOrZero(match.captured(3)), numberOrZero(match.captured(4)),
                 numberOrZero(match.captured(1)), numberOrZero(match.captured(2)));
}

} // namespace tessarine
