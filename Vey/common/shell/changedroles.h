#pragma once
// Merging a record into a list model's row field by field: each field that differs is copied
// and its role collected for the row's dataChanged.
#include <QtCore/QList>

namespace tessarine {

template <typename T>
void copyIfChanged(T& current, const T& value, int role, QList<int>& roles) {
    if (current == value)
        return;
    current = value;
    roles.append(role);
}

} // namespace tessarine
