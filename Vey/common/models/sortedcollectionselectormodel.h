#pragma once
// A collection selector model sorted by collection number, its selection announced in the
// proxy's rows.
#include "common/vey_export.h"

#include <QtCore/QSortFilterProxyModel>

namespace tessarine {

class CollectionSelectorModel;

class VEY_EXPORT SortedCollectionSelectorModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    SortedCollectionSelectorModel(CollectionSelectorModel* source, QObject* parent = nullptr);

    Q_INVOKABLE virtual void setSelectedCollectionIndex(int collectionIndex);

Q_SIGNALS:
    void selectionChanged(int collectionIndex, int row);

private:
    CollectionSelectorModel* source_ = nullptr;
};

} // namespace tessarine
