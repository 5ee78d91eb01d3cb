#pragma once
// Test helpers: what a list model shows, row by row, and fetching all of it; Qt strings read
// as text in test failures.
#include "framework/qt_printers.h"

#include <QtCore/QAbstractItemModel>
#include <QtCore/QStringList>

namespace tessarine::test {

inline QStringList columnTexts(const QAbstractItemModel& model, int role) {
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts << model.data(model.index(row, 0), role).toString();
    return texts;
}

// The row counts of each batch fetched until the model has no more.
inline QList<int> fetchAll(QAbstractItemModel& model) {
    QList<int> batches;
    while (model.canFetchMore(QModelIndex())) {
        const int before = model.rowCount();
        model.fetchMore(QModelIndex());
        batches << model.rowCount() - before;
    }
    return batches;
}

} // namespace tessarine::test
