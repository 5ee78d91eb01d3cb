#pragma once
// "/" and the folders at the root of a files model, for choosing a destination folder on the
// server. The folders are taken while the files model shows "/" and kept while it shows
// another directory.
#include "common/vey_export.h"

#include <QtCore/QSortFilterProxyModel>
#include <QtCore/QStringList>

namespace tessarine {

class VEY_EXPORT DirectoryModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit DirectoryModel(QObject* parent = nullptr);
    ~DirectoryModel() override;

    void setSourceModel(QAbstractItemModel* sourceModel) override;
    void refreshCache();
    // True unless the source is a files model showing "/".
    bool ignoreSourceChanges() const;

    QModelIndex index(int row, int column,
                      const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    QModelIndex sibling(int row, int column, const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;

public Q_SLOTS:
    void onSourceRowsInserted(const QModelIndex& parent, int first, int last);
    void onSourceRowsRemoved(const QModelIndex& parent, int first, int last);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QStringList cache_;
};

} // namespace tessarine
