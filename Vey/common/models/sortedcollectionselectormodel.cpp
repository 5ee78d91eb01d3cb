/*
 * Wraps a collection selector so that its rows come out sorted, and republishes its selection in
 * sorted rows. The source keeps the selection; this class only passes requests down and maps the
 * answers back up.
 */
#include "common/models/sortedcollectionselectormodel.h"

#include "common/models/collectionselectormodel.h"

namespace tessarine {

SortedCollectionSelectorModel::SortedCollectionSelectorModel(CollectionSelectorModel* source,
                                                             QObject* parent)
    : QSortFilterProxyModel(parent), source_(source) {
    setSourceModel(source);
    sort(0, Qt::AscendingOrder);
    connect(source, &CollectionSelectorModel::selectionChanged, this,
            [this](int collection, int row) {
                // With source numbers 7, 2, 5 the proxy shows 2, 5, 7, so source row 0 is
                // announced as row 2; a negative or unmapped row becomes -1.
                const QModelIndex proxy =
                    row < 0 ? QModelIndex() : mapFromSource(source_->index(row, 0));
                Q_EMIT selectionChanged(collection, proxy.isValid() ? proxy.row() : -1);
            });
}

void SortedCollectionSelectorModel::setSelectedCollectionIndex(int collectionIndex) {
    source_->setSelectedCollectionIndex(collectionIndex);
}

} // namespace tessarine

#include "moc_sortedcollectionselectormodel.cpp"
