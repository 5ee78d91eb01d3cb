#pragma once
// The rows of a timecode cue model: one row per item of the cue group mirror (a cue group or
// a cue), in the order the items came; the items are the provider's and are never owned.
// A row's values are read from its item; an accepted write changes the item and then asks
// the subclass to send the change.
#include "common/timecode/abstracttimecodebasemodel.h"

#include <QtCore/QDebug>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPointer>

namespace tessarine {

template <typename T>
class AbstractTimecodeListModel : public AbstractTimecodeBaseModel {
public:
    using AbstractTimecodeBaseModel::AbstractTimecodeBaseModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : static_cast<int>(order_.size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() < 0 || index.column() < 0 || !index.model())
            return {};
        if (role > Qt::UserRole)
            return data(index.row(), role);
        if (role == Qt::DisplayRole)
            return data(index.row(), Qt::UserRole + 1 + index.column());
        qWarning() << "Unable to handle role" << role << "request for row" << index.row()
                   << "and column" << index.column();
        return {};
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
            return false;
        T* item = getItemAtRow(index.row());
        if (item && setRoleValue(item, role, value)) {
            if (sendsRole(role))
                requestModification(item);
            return true;
        }
        qWarning() << "Unable to write data" << value << "to role" << role << "for row"
                   << index.row() << "and column" << index.column();
        return false;
    }

    void reload() override {
        beginResetModel();
        for (const QPointer<T>& item : std::as_const(items_))
            if (item)
                QObject::disconnect(item.data(), nullptr, this, nullptr);
        items_.clear();
        order_.clear();
        if (manager()) {
            for (T* item : getItems()) {
                const qint64 key = getItemIndex(item);
                items_.insert(key, item);
                order_.append(key);
                observeItem(item);
            }
        }
        endResetModel();
    }

    int findRow(const T* item) const {
        return item ? static_cast<int>(order_.indexOf(getItemIndex(item))) : -1;
    }

    T* getItemAtRow(int row) const {
        if (row < 0 || row >= order_.size())
            return nullptr;
        return items_.value(order_.at(row)).data();
    }

    QVariant data(int row, int role) const {
        const T* item = getItemAtRow(row);
        return item ? getRoleValue(item, role) : QVariant();
    }

protected:
    virtual void observeItem(T* item) = 0;
    virtual qint64 getItemIndex(const T* item) const = 0;
    virtual QList<T*> getItems() const = 0;
    virtual QVariant getRoleValue(const T* item, int role) const = 0;
    virtual bool setRoleValue(T* item, int role, const QVariant& value) = 0;
    virtual void requestModification(T* item) = 0;
    // A role that the view keeps for itself is written into the item and never sent.
    virtual bool sendsRole(int role) const {
        Q_UNUSED(role);
        return true;
    }

    void handleDataChange(const T* item, int role) {
        const int row = findRow(item);
        // A row of another item under the same number is not this item's.
        if (row < 0 || getItemAtRow(row) != item)
            return;
        const QModelIndex changed = index(row, 0);
        Q_EMIT dataChanged(changed, changed, {role});
    }

    void handleItemAddedToProvider(T* item) {
        if (!item)
            return;
        const qint64 key = getItemIndex(item);
        // An item that replaces one under its number takes that one's row out first.
        if (items_.contains(key))
            handleItemRemovedFromProvider(items_.value(key));
        const int row = rowCount();
        beginInsertRows(QModelIndex(), row, row);
        items_.insert(key, item);
        order_.append(key);
        observeItem(item);
        endInsertRows();
    }

    void handleItemRemovedFromProvider(T* item) {
        if (!item)
            return;
        const qint64 key = getItemIndex(item);
        const int row = static_cast<int>(order_.indexOf(key));
        if (row < 0 || items_.value(key) != item)
            return;
        beginRemoveRows(QModelIndex(), row, row);
        QObject::disconnect(item, nullptr, this, nullptr);
        items_.remove(key);
        order_.removeAt(row);
        endRemoveRows();
    }

private:
    QList<qint64> order_;
    QMap<qint64, QPointer<T>> items_;
};

} // namespace tessarine
