/*
 * Checks a model's read and write requests against its rows and roles, and accepts durations only
 * as positive numbers.
 */
#include "common/mediaimport/candidatemodelaccess.h"

#include <QtCore/QDebug>

#include <cmath>

namespace tessarine::candidates {

std::optional<int> readRole(const QModelIndex& index, int role, int firstRole, qsizetype rows) {
    if (!index.isValid())
        return std::nullopt;
    if (role == Qt::DisplayRole) {
        // Columns map to consecutive roles: with firstRole 257, column 2 reads role 259.
        role = firstRole + index.column();
    } else if (role < Qt::UserRole) {
        qWarning() << "Unable to handle role" << role << "request for row" << index.row()
                   << "and column" << index.column();
        return std::nullopt;
    }
    if (index.row() < 0 || index.row() >= rows)
        return std::nullopt;
    return role;
}

bool writable(const QModelIndex& index, const QVariant& value, int role, int firstRole,
              int roleCount, qsizetype rows) {
    if (!index.isValid() || index.row() < 0 || index.row() >= rows)
        return false;
    // roleCount is the exclusive upper bound of the role value, not a count from firstRole: with
    // 257 and 262, roles 257 to 261 are writable.
    if (role < firstRole || role >= roleCount) {
        qWarning() << "Unable to write data" << value << "to role" << role << "for row"
                   << index.row() << "and column" << index.column();
        return false;
    }
    return true;
}

std::optional<double> durationSeconds(const QVariant& value) {
    bool ok = false;
    const double seconds = value.toDouble(&ok);
    // NaN needs its own test because NaN <= 0 is false.
    if (!ok || std::isnan(seconds) || seconds <= 0)
        return std::nullopt;
    return seconds;
}

} // namespace tessarine::candidates
