/*
 * Turns doubles into short decimal text and works out rounding and step sizes for number fields.
 * The functions keep no state; the formatting ones chain from choosing a precision through fixed
 * notation to trimming, and the integer step reuses the floating-point one.
 */
#include "common/widgets/editutils.h"

#include <QtCore/QDebug>

#include <cmath>
#include <limits>

namespace tessarine::EditUtils {

void trimTrailingZeroes(QString& text) {
    const qsizetype point = text.lastIndexOf(QLatin1Char('.'));
    // Without a point the zeros belong to a whole number: "100" must not become "1".
    if (point < 0)
        return;
    qsizetype end = text.size();
    while (end > point + 1 && text.at(end - 1) == QLatin1Char('0'))
        --end;
    if (end == point + 1)
        end = point;
    text.truncate(end);
}

QString formatDouble(double value, int precision) {
    QString text = QString::number(value, 'f', precision);
    trimTrailingZeroes(text);
    return text;
}

QString formatDoubleExact(double value) {
    return formatDouble(value, getRoundTripSafeFixedPrecisionForValue(value));
}

int getRoundTripSafeFixedPrecisionForValue(double value) {
    if (value == 0.0)
        return 15;
    if (!std::isfinite(value))
        return 0;
    // Gives 15 significant digits: for 1234.5 the logarithm floors to 3, so 11 decimals follow the
    // 4 whole digits. From 1e15 on the result would be negative and becomes 0.
    const double precision = 14.0 - std::floor(std::log10(std::abs(value)));
    return precision < 0.0 ? 0 : static_cast<int>(precision);
}

int getExponent(double value) {
    if (value == 0.0 || !std::isfinite(value))
        return 0;
    return static_cast<int>(std::floor(std::log10(std::abs(value)))) + 1;
}

double getMantissa(double value) {
    if (value == 0.0)
        return 0.0;
    return value * std::pow(10.0, -getExponent(value));
}

double stepSize(double min, double max) {
    double range = max - min;
    if (std::isinf(std::abs(range))) {
        qDebug() << "Calculated range is inf, using max value instead";
        range = std::numeric_limits<double>::max();
    }
    const double step = range / 200.0;
    // A range of 0 to 75 gives 0.375, exponent -1, and so a step of 0.4. A zero step has no
    // logarithm, hence the fixed exponent.
    const double exponent = step == 0.0 ? -1.0 : std::floor(std::log10(std::abs(step)));
    return step - std::remainder(step, std::pow(10.0, exponent));
}

long long stepSize(long long min, long long max) {
    // Converting before subtracting keeps the difference of two distant 64-bit limits from
    // overflowing.
    const double step = std::trunc(stepSize(static_cast<double>(min), static_cast<double>(max)));
    // The step of the whole 64-bit range is 9e16, well inside the type.
    return step < 1.0 ? 1 : static_cast<long long>(step);
}

double roundByExponent(double value, int exponent) {
    return value - std::remainder(value, std::pow(10.0, exponent));
}

double roundByUnit(double value, double unit) {
    if (unit == 0.0 || std::isnan(unit))
        return value;
    return value - std::remainder(value, unit);
}

} // namespace tessarine::EditUtils
