#pragma once
// Header data shared by the notification tables: vertical sections are numbered from 1
// whatever the role; horizontal ones are named by the titles for the display role; a
// negative section gives an empty text and is reported through warnNegative.
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <functional>

namespace tessarine {

inline QVariant notificationHeaderData(int section, Qt::Orientation orientation, int role,
                                       const QStringList& titles, const std::function<void()>& warnNegative) {
    if (orientation == Qt::Vertical)
        return QString::number(section + 1);
    if (role != Qt::DisplayRole)
        return {};
    if (section < 0) {
        warnNegative();
        return QString();
    }
    if (section >= titles.size())
        return {};
    return titles[section];
}

} // namespace tessarine
