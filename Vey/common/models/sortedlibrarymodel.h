#pragma once
// The media library model as the media view reads it: the base proxy's sorting, rows whose
// number (column 0) is positive.
#include "common/vey_export.h"

#include <QtCore/QSortFilterProxyModel>

namespace tessarine {

class VEY_EXPORT SortedLibraryModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit SortedLibraryModel(QObject* parent = nullptr);

    Q_INVOKABLE bool hasMedias(const QModelIndex& index) const;
    // Collections are the only parents. A collection index kept by a script across a reset
    // or a removal is refused here instead of being followed into freed mappings.
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
};

} // namespace tessarine
