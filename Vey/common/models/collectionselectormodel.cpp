/*
 * Adds a combined label column, roles for QML and a remembered selection to the collection table.
 * The selection is a collection number in selected_, not a row, so it stays valid when rows move.
 * The overridden handlers first let the base class change the rows, then compare or look up, and
 * announce a new selection with selectionChanged. That order matters, since tellSelection() finds
 * the row through the map the base class has just updated.
 */
#include "common/models/collectionselectormodel.h"

#include "common/media/abstractmedialibraryprovider.h"
#include "common/media/guimediacollection.h"

namespace tessarine {

CollectionSelectorModel::CollectionSelectorModel(AbstractMediaLibraryProvider* provider,
                                                 QObject* parent)
    : CollectionModel(provider, parent) {
    // The base class does not listen to the provider's reset; this connection refills the table
    // and chooses a selection again.
    if (provider)
        connect(provider, &AbstractMediaLibraryProvider::reset, this,
                &CollectionSelectorModel::reset);
}

int CollectionSelectorModel::columnCount(const QModelIndex& parent) const {
    // The base has two columns, so the combined label is column 2 of three.
    return parent.isValid() ? 0 : CollectionModel::columnCount(parent) + 1;
}

QVariant CollectionSelectorModel::data(const QModelIndex& index, int role) const {
    // One look-up of the row's collection serves every role.
    const std::shared_ptr<GuiMediaCollection> collection = getCollection(index);
    if (!collection)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        // Columns 0 and 1 show the base values, while column 2 falls through to the label:
        // collection 3 named "Intro" reads "3: Intro". The other roles do not look at the column.
        if (index.column() < 2)
            return CollectionModel::data(index, role);
        [[fallthrough]];
    case DisplayTextRole:
        return QString::number(collection->index) + QStringLiteral(": ") + collection->name;
    case EditTextRole: return collection->name;
    case CollectionNumberRole: return collection->index;
    default: return {};
    }
}

QVariant CollectionSelectorModel::headerData(int section, Qt::Orientation orientation,
                                             int role) const {
    if (section == 2 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return tr("Combined label");
    return CollectionModel::headerData(section, orientation, role);
}

QHash<int, QByteArray> CollectionSelectorModel::roleNames() const {
    // This replaces Qt's default names instead of adding to them, so QML delegates and combo boxes
    // reach the values by these three names.
    static const QHash<int, QByteArray> names{{DisplayTextRole, "displayText"},
                                              {EditTextRole, "editText"},
                                              {CollectionNumberRole, "collectionNumber"}};
    return names;
}

QModelIndex CollectionSelectorModel::getRightmostIndex(unsigned int row) const {
    // The base column count, 2, is also the index of the added column, so changes of a row reach
    // the combined label.
    return index(static_cast<int>(row), CollectionModel::columnCount());
}

void CollectionSelectorModel::setSelectedCollectionIndex(int collectionIndex) {
    selected_ = collectionIndex;
}

int CollectionSelectorModel::getSelectedCollectionIndex() const { return selected_; }

int CollectionSelectorModel::getCollectionIndexForRow(int row) const {
    // A row out of range yields an invalid index and thus an empty value, which becomes -1.
    const QVariant number = CollectionModel::data(index(row, 0), Qt::DisplayRole);
    return number.isValid() ? static_cast<int>(number.toUInt()) : -1;
}

void CollectionSelectorModel::setDefaultSelection() { selected_ = getCollectionIndexForRow(0); }

void CollectionSelectorModel::tellSelection() {
    // The negative test keeps -1 from being cast to a huge unsigned number. A remembered number
    // that has no row is announced with row -1.
    const int row =
        selected_ < 0 ? -1 : getRowForCollectionIndex(static_cast<unsigned int>(selected_));
    Q_EMIT selectionChanged(selected_, row);
}

void CollectionSelectorModel::selectFirstAndTell() {
    setDefaultSelection();
    tellSelection();
}

void CollectionSelectorModel::reset() {
    // The rows must be in place before the first one can be chosen; the selection held before the
    // reset is not restored.
    CollectionModel::reset();
    selectFirstAndTell();
}

void CollectionSelectorModel::onCollectionInserted(unsigned int collectionNumber) {
    // The base handler returns nothing, so a changed row count is the sign that it accepted the
    // collection.
    const int rows = rowCount();
    CollectionModel::onCollectionInserted(collectionNumber);
    // Only a collection that got a row is selected.
    if (rowCount() == rows)
        return;
    selected_ = static_cast<int>(collectionNumber);
    tellSelection();
}

void CollectionSelectorModel::onCollectionRemoved(unsigned int collectionNumber) {
    // The row goes first, so that the fallback picks the first of the remaining collections, or -1
    // if none is left.
    CollectionModel::onCollectionRemoved(collectionNumber);
    if (selected_ == static_cast<int>(collectionNumber))
        selectFirstAndTell();
}

void CollectionSelectorModel::onCollectionChanged(unsigned int collectionNumber) {
    const int rows = rowCount();
    CollectionModel::onCollectionChanged(collectionNumber);
    // The base drops the row itself when the provider no longer has the collection, without
    // passing through onCollectionRemoved(), so a shrunken table is noticed here.
    if (rowCount() != rows)
        selectFirstAndTell();
}

void CollectionSelectorModel::onSelectionChange(const QModelIndex& index) {
    // An invalid index has row -1 and so clears the selection, announced as -1 and -1.
    selected_ = getCollectionIndexForRow(index.row());
    Q_EMIT selectionChanged(selected_, index.row());
}

} // namespace tessarine

#include "moc_collectionselectormodel.cpp"
