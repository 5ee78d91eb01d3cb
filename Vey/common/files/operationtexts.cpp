/*
 * Formats a count of seconds and a byte rate as short display texts, with translated unit letters
 * and sizes in the default locale.
 */
#include "common/files/operationtexts.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QLocale>

#include <cmath>

namespace tessarine {

// The largest unit reached picks the form, and lower units stay even at zero: 3600 gives "1h 0m
// 0s", and the type's top value 65535 gives "18h 12m 15s".
QString remainingTimeText(unsigned short seconds) {
    const int hours = seconds / 3600;
    const int minutes = (seconds % 3600) / 60;
    const int rest = seconds % 60;
    const QString h = QCoreApplication::translate("OperationsModel", "h");
    const QString m = QCoreApplication::translate("OperationsModel", "m");
    const QString s = QCoreApplication::translate("OperationsModel", "s");
    if (seconds >= 3600)
        return QStringLiteral("%1%2 %3%4 %5%6")
            .arg(QString::number(hours), h, QString::number(minutes), m, QString::number(rest), s);
    if (seconds >= 60)
        return QStringLiteral("%1%2 %3%4")
            .arg(QString::number(minutes), m, QString::number(rest), s);
    return QStringLiteral("%1%2").arg(QString::number(rest), s);
}

QString transferSpeedText(double bytesPerSecond) {
    // Out of range speeds (none a real link reaches) read as 0 rather than overflow.
    const double whole = std::trunc(bytesPerSecond);
    // The range test must come before the cast: converting NaN, an infinity or a value beyond
    // qint64 is undefined in C++.
    const qint64 bytes =
        std::isfinite(whole) && std::abs(whole) < 9.0e18 ? static_cast<qint64>(whole) : 0;
    return QStringLiteral("%1/s").arg(
        QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeIecFormat));
}

} // namespace tessarine
