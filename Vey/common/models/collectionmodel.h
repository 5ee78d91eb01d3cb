#pragma once
// The collections of the media library as a flat table of number and name, one row per
// existing collection, for choosers that pick one collection. Rows come from the library
// provider's collection objects: a reset fills them in the provider's order and a collection
// added later is appended at the end.
#include "common/vey_export.h"

#include <QtCore/QAbstractTableModel>
#include <QtCore/QList>
#include <QtCore/QMap>

#include <memory>

namespace tessarine {

class AbstractMediaLibraryProvider;
class GuiMediaCollection;

class VEY_EXPORT CollectionModel : public QAbstractTableModel {
    Q_OBJECT
public:
    CollectionModel(AbstractMediaLibraryProvider* provider, QObject* parent = nullptr);
    ~CollectionModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // Null for an invalid index or a row outside the rows.
    std::shared_ptr<GuiMediaCollection> getCollection(const QModelIndex& index) const;
    // -1 when the collection has no row.
    int getRowForCollectionIndex(unsigned int collectionNumber) const;
    QModelIndex getLeftmostIndex(unsigned int row) const;
    virtual QModelIndex getRightmostIndex(unsigned int row) const;

    void emitDataChangedOnRow(int row);
    void emitDataChangedOnRows(int first, int last);
    void emitDataChangedOnAllRows();

public Q_SLOTS:
    virtual void reset();

protected Q_SLOTS:
    virtual void onCollectionChanged(unsigned int collectionNumber);
    virtual void onCollectionInserted(unsigned int collectionNumber);
    virtual void onCollectionRemoved(unsigned int collectionNumber);

protected:
    virtual void clearCachedData();
    virtual void populateSingleRow(unsigned int row,
                                   std::shared_ptr<GuiMediaCollection> collection);
    // Drops the row with the remove signals views need, and the collection's entry.
    virtual void removeSingleRow(unsigned int row, unsigned int collectionNumber);

    AbstractMediaLibraryProvider* provider() const { return provider_; }

private:
    void populate();
    void rebuildCollectionRowIndexes();

    QList<std::shared_ptr<GuiMediaCollection>> rows_;
    AbstractMediaLibraryProvider* provider_ = nullptr;
    QMap<unsigned int, unsigned int> rowOfCollection_;
};

} // namespace tessarine
