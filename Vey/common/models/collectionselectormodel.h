#pragma once
// The collection table for QML combo boxes: a combined "number: name" column and roles, and
// the collection picked last, announced with selectionChanged as collections come and go.
#include "common/models/collectionmodel.h"

namespace tessarine {

class VEY_EXPORT CollectionSelectorModel : public CollectionModel {
    Q_OBJECT
public:
    enum Roles { DisplayTextRole = Qt::UserRole + 1, EditTextRole, CollectionNumberRole };
    Q_ENUM(Roles)

    CollectionSelectorModel(AbstractMediaLibraryProvider* provider, QObject* parent = nullptr);

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;
    QModelIndex getRightmostIndex(unsigned int row) const override;

    // Remembers the number; no signal, no check.
    Q_INVOKABLE void setSelectedCollectionIndex(int collectionIndex);
    Q_INVOKABLE int getSelectedCollectionIndex() const;
    // -1 when there is no such row.
    Q_INVOKABLE int getCollectionIndexForRow(int row) const;
    // The first row's collection (-1 with no rows), without a signal.
    void setDefaultSelection();

Q_SIGNALS:
    void selectionChanged(int collectionIndex, int row);

public Q_SLOTS:
    void reset() override;

protected Q_SLOTS:
    void onCollectionChanged(unsigned int collectionNumber) override;
    void onCollectionInserted(unsigned int collectionNumber) override;
    void onCollectionRemoved(unsigned int collectionNumber) override;
    void onSelectionChange(const QModelIndex& index);

private:
    void selectFirstAndTell();
    void tellSelection();

    int selected_ = -1;
};

} // namespace tessarine
