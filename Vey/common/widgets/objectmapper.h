#pragma once
// Keeps one object per row under a root index of an item model: rows inserted under the root
// get an object made from a registered type (through its invokable constructor), rows about to
// be removed lose theirs, a reset rebuilds all. Without a type no object is made and the
// mapper reports each row with a null object, as a watcher of the rows.
#include "common/vey_export.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPersistentModelIndex>

class QAbstractItemModel;

namespace tessarine {

class VEY_EXPORT ObjectMapper : public QObject {
    Q_OBJECT
public:
    struct MappedObject {
        QPersistentModelIndex index;
        QObject* object = nullptr;
    };

    explicit ObjectMapper(QObject* parent = nullptr);
    // Emits nothing and deletes none of the objects.
    ~ObjectMapper() override;

    const QMetaObject* objectType() const;
    // Objects made so far stay as they are.
    void setObjectType(const QMetaObject* type);
    QAbstractItemModel* model() const;
    QModelIndex root() const;

    // Drops every object, then follows the model's rows under root (an invalid root: the top
    // level) and maps them.
    void setModel(QAbstractItemModel* model, const QModelIndex& root);
    void setModel(const QModelIndex& root);
    void setRoot(const QModelIndex& root);

    void populate();
    void populate(const QModelIndex& index);
    void depopulate();
    void depopulate(const QModelIndex& index);

Q_SIGNALS:
    void objectAdded(QObject* object, const QModelIndex& idx);
    void objectRemoved(QObject* object, const QModelIndex& idx);

protected:
    virtual bool initialized();
    virtual QObject* createInstance();
    virtual void postPopulateHook(tessarine::ObjectMapper::MappedObject& entry);
    virtual void objectRemovedHook(const tessarine::ObjectMapper::MappedObject& entry);

private Q_SLOTS:
    void onModelReset();
    void onRowsInserted(const QModelIndex& parent, int first, int last);
    void onRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last);

private:
    // A root that was a row and is none any more (its row went, or the model was reset)
    // stands for nothing: the top level is not mapped in its place.
    bool rootLost() const;
    void removeEntry(const MappedObject& entry);

    const QMetaObject* type_ = nullptr;
    QPersistentModelIndex root_;
    bool rootWasRow_ = false;
    QAbstractItemModel* model_ = nullptr;
    QList<MappedObject> objects_;
};

} // namespace tessarine
