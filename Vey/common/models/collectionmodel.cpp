/*
 * Holds the collections of a media library as shared pointers in rows_, with the map
 * rowOfCollection_ leading from a collection's number to its row. Provider signals end in the
 * three handlers at the bottom, which append, replace or remove one row; a new or changed
 * collection is fetched from the provider by its number. The constructor connects but does not
 * fill, so the table is empty until reset() runs or a collection is added. The map has to agree
 * with the order of rows_, so insertion and removal rebuild it before the end signal lets views
 * read again.
 */
#include "common/models/collectionmodel.h"

#include "common/media/abstractmedialibraryprovider.h"
#include "common/media/guimediacollection.h"

#include <QtCore/QDebug>

namespace tessarine {

CollectionModel::CollectionModel(AbstractMediaLibraryProvider* provider, QObject* parent)
    : QAbstractTableModel(parent), provider_(provider) {
    // Without a provider nothing is connected, populate() returns at once, and the model stays an
    // empty table.
    if (!provider_)
        return;
    // Through the virtual slots, so that the selector model sees every change.
    connect(provider_, &AbstractMediaLibraryProvider::collectionChanged, this,
            [this](unsigned int number) { onCollectionChanged(number); });
    connect(provider_, &AbstractMediaLibraryProvider::collectionAdded, this,
            [this](unsigned int number) { onCollectionInserted(number); });
    connect(provider_, &AbstractMediaLibraryProvider::collectionRemoved, this,
            [this](unsigned int number) { onCollectionRemoved(number); });
}

CollectionModel::~CollectionModel() = default;

int CollectionModel::rowCount(const QModelIndex& parent) const {
    // A table: rows have no children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int CollectionModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 2;
}

// Other roles get an empty value here; a subclass that wants more roles has to answer them itself
// before calling this.
QVariant CollectionModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    const std::shared_ptr<GuiMediaCollection> collection = getCollection(index);
    if (!collection)
        return {};
    switch (index.column()) {
    case 0: return collection->index;
    case 1: return collection->name;
    default: qWarning() << "Unhandled column:" << index.column(); return {};
    }
}

QVariant CollectionModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    if (section == 0)
        return tr("#");
    if (section == 1)
        return tr("Name");
    return {};
}

std::shared_ptr<GuiMediaCollection> CollectionModel::getCollection(const QModelIndex& index) const {
    // An index of another model, such as a proxy's, is refused even if its row number would fit,
    // because its rows may be ordered differently.
    if (!index.isValid() || index.model() != this || index.row() < 0 || index.row() >= rows_.size())
        return nullptr;
    return rows_.at(index.row());
}

// The map stores unsigned rows, so "not found" needs the signed result: with collections 1, 3 and
// 7 in that order, 7 gives 2 and 4 gives -1.
int CollectionModel::getRowForCollectionIndex(unsigned int collectionNumber) const {
    const auto found = rowOfCollection_.constFind(collectionNumber);
    return found == rowOfCollection_.constEnd() ? -1 : static_cast<int>(found.value());
}

QModelIndex CollectionModel::getLeftmostIndex(unsigned int row) const {
    return index(static_cast<int>(row), 0);
}

// The last column of this table is fixed here, so a subclass that adds a column has to override
// this, or row changes are signalled without that column.
QModelIndex CollectionModel::getRightmostIndex(unsigned int row) const {
    return index(static_cast<int>(row), 1);
}

void CollectionModel::emitDataChangedOnRow(int row) { emitDataChangedOnRows(row, row); }

void CollectionModel::emitDataChangedOnRows(int first, int last) {
    // A range that does not fit is dropped whole, not cut to size: with three rows, 0 to 2 is
    // signalled and 1 to 3 is not.
    if (first < 0 || last < first || last >= rows_.size())
        return;
    // The virtual right edge lets the signal cover columns a subclass adds. The empty role list
    // tells views that any role may have changed.
    Q_EMIT dataChanged(index(first, 0), getRightmostIndex(static_cast<unsigned int>(last)), {});
}

void CollectionModel::emitDataChangedOnAllRows() {
    // With no rows the last row would be -1, so nothing is signalled for an empty table.
    if (!rows_.isEmpty())
        emitDataChangedOnRows(0, static_cast<int>(rows_.size()) - 1);
}

void CollectionModel::reset() {
    // A reset tells views everything; no layout signal belongs inside it.
    beginResetModel();
    // Both containers change between the begin and end calls, so no view reads rows while the map
    // and the list disagree.
    clearCachedData();
    populate();
    endResetModel();
    emitDataChangedOnAllRows();
}

void CollectionModel::clearCachedData() {
    rows_.clear();
    rowOfCollection_.clear();
}

void CollectionModel::populate() {
    if (!provider_)
        return;
    const QList<std::shared_ptr<GuiMediaCollection>> collections = provider_->collections();
    // The rows are made first, as null pointers, because populateSingleRow() writes into existing
    // rows and does not append.
    rows_.resize(collections.size());
    for (int i = 0; i < collections.size(); ++i)
        populateSingleRow(static_cast<unsigned int>(i), collections.at(i));
}

void CollectionModel::populateSingleRow(unsigned int row,
                                        std::shared_ptr<GuiMediaCollection> collection) {
    // A null collection is turned away like a row out of range, and the row keeps what it had.
    // During populate() that is a null pointer, for which getCollection() returns null and data()
    // an empty value.
    if (row >= static_cast<unsigned int>(rows_.size()) || !collection) {
        qDebug() << "Invalid row index on populate";
        return;
    }
    rows_[row] = collection;
    rowOfCollection_.insert(collection->index, row);
}

void CollectionModel::removeSingleRow(unsigned int row, unsigned int collectionNumber) {
    if (row >= static_cast<unsigned int>(rows_.size()))
        return;
    beginRemoveRows(QModelIndex(), static_cast<int>(row), static_cast<int>(row));
    rows_.removeAt(row);
    rowOfCollection_.remove(collectionNumber);
    // The rows behind the removed one move up, so their map entries are out of date: with 1, 3 and
    // 7, removing 3 takes 7 from row 2 to row 1.
    rebuildCollectionRowIndexes();
    endRemoveRows();
}

// Rows without a collection get no entry. If two rows had the same number, the later one would
// win.
void CollectionModel::rebuildCollectionRowIndexes() {
    rowOfCollection_.clear();
    for (int row = 0; row < rows_.size(); ++row)
        if (rows_.at(row))
            rowOfCollection_.insert(rows_.at(row)->index, static_cast<unsigned int>(row));
}

void CollectionModel::onCollectionInserted(unsigned int collectionNumber) {
    qDebug() << "Collection" << collectionNumber << "added";
    // The test comes before any begin signal, so a collection announced twice keeps its one row
    // and views hear nothing.
    if (rowOfCollection_.contains(collectionNumber)) {
        qWarning() << "Collection" << collectionNumber
                   << "was added when it already existed in a model";
        return;
    }
    const std::shared_ptr<GuiMediaCollection> collection =
        provider_ ? provider_->collection(static_cast<int>(collectionNumber)) : nullptr;
    if (!collection) {
        qWarning() << "Collection" << collectionNumber
                   << "was added but it wasn't found in a library";
        return;
    }
    const int row = static_cast<int>(rows_.size());
    beginInsertRows(QModelIndex(), row, row);
    rows_.append(collection);
    rebuildCollectionRowIndexes();
    endInsertRows();
}

void CollectionModel::onCollectionRemoved(unsigned int collectionNumber) {
    // The provider names a collection, not a row, so the row is looked up while the map still has
    // it.
    const int row = getRowForCollectionIndex(collectionNumber);
    if (row < 0) {
        qWarning() << "Collection" << collectionNumber
                   << "war removed, but it wasn't part of the model";
        return;
    }
    qDebug() << "Collection" << collectionNumber << "removed";
    removeSingleRow(static_cast<unsigned int>(row), collectionNumber);
}

void CollectionModel::onCollectionChanged(unsigned int collectionNumber) {
    qDebug() << "Collection" << collectionNumber << "changed";
    const int row = getRowForCollectionIndex(collectionNumber);
    if (row < 0)
        return;
    const std::shared_ptr<GuiMediaCollection> collection =
        provider_ ? provider_->collection(static_cast<int>(collectionNumber)) : nullptr;
    if (collection) {
        // The row takes the object the provider returns now, before the signal makes views read
        // it; the number of rows stays the same.
        populateSingleRow(static_cast<unsigned int>(row), collection);
        emitDataChangedOnRow(row);
        return;
    }
    // The provider no longer has it: the row goes, with the signals of a removal.
    removeSingleRow(static_cast<unsigned int>(row), collectionNumber);
}

} // namespace tessarine

#include "moc_collectionmodel.cpp"
