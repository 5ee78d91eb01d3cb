/*
 * Mirrors the direct child rows of one root index as a list of index and object pairs. Model
 * signals lead to populate() or depopulate(), which announce each row by signal and then by a
 * virtual hook. The root and the mapped rows are held as persistent indexes, so they follow their
 * rows when others are inserted or removed above them. Subclasses steer the process through
 * initialized(), createInstance() and the two hooks.
 */
#include "common/widgets/objectmapper.h"

#include <QtCore/QAbstractItemModel>
#include <QtCore/QDebug>

namespace tessarine {

ObjectMapper::ObjectMapper(QObject* parent) : QObject(parent) {}

ObjectMapper::~ObjectMapper() = default;

const QMetaObject* ObjectMapper::objectType() const { return type_; }

void ObjectMapper::setObjectType(const QMetaObject* type) { type_ = type; }

QAbstractItemModel* ObjectMapper::model() const { return model_; }

QModelIndex ObjectMapper::root() const { return root_; }

void ObjectMapper::setModel(QAbstractItemModel* model, const QModelIndex& root) {
    // Runs before model_ and root_ change, so that the removals are reported against the old
    // model.
    depopulate();
    if (model_)
        disconnect(model_, nullptr, this, nullptr);
    model_ = model;
    root_ = root;
    rootWasRow_ = root.isValid();
    if (!root.isValid())
        qWarning() << "Root is not valid " << root;
    // With a null model nothing is connected, and populate() returns at initialized().
    if (model_) {
        // Rows are reported gone while their indexes still name them.
        connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, [this] { depopulate(); });
        connect(model_, &QAbstractItemModel::modelReset, this, &ObjectMapper::onModelReset);
        connect(model_, &QAbstractItemModel::rowsInserted, this, &ObjectMapper::onRowsInserted);
        connect(model_, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                &ObjectMapper::onRowsAboutToBeRemoved);
    }
    populate();
}

void ObjectMapper::setModel(const QModelIndex& root) {
    setModel(const_cast<QAbstractItemModel*>(root.model()), root);
}

void ObjectMapper::setRoot(const QModelIndex& root) {
    depopulate();
    root_ = root;
    rootWasRow_ = root.isValid();
    populate();
}

bool ObjectMapper::rootLost() const { return rootWasRow_ && !root_.isValid(); }

void ObjectMapper::populate() {
    if (!initialized())
        return;
    if (rootLost()) {
        qWarning() << "Root is not valid " << QModelIndex(root_);
        return;
    }
    const QModelIndex root = root_;
    for (int row = 0; row < model_->rowCount(root); ++row)
        populate(model_->index(row, 0, root));
}

void ObjectMapper::populate(const QModelIndex& index) {
    if (index.row() < 0 || index.column() < 0 || !index.model()) {
        qWarning() << "Invalid index " << index;
        return;
    }
    // A null object is recorded all the same, so that the removal of its row is reported later.
    QObject* object = createInstance();
    MappedObject entry{QPersistentModelIndex(index), object};
    // Listed before the signal, so a receiver that depopulates finds the entry. The hook gets the
    // local copy: what it changes there does not reach the list.
    objects_.append(entry);
    Q_EMIT objectAdded(object, index);
    postPopulateHook(entry);
}

// Signal and hook run while the object is still alive. It is deleted directly afterwards, so
// receivers must not keep the pointer.
void ObjectMapper::removeEntry(const MappedObject& entry) {
    Q_EMIT objectRemoved(entry.object, entry.index);
    objectRemovedHook(entry);
    if (entry.object) {
        entry.object->setParent(nullptr);
        delete entry.object;
    }
}

void ObjectMapper::depopulate() {
    // Receivers may map again meanwhile: the list is taken first.
    const QList<MappedObject> entries = std::exchange(objects_, {});
    for (const MappedObject& entry : entries)
        removeEntry(entry);
}

void ObjectMapper::depopulate(const QModelIndex& index) {
    QList<MappedObject> gone;
    // The position advances only when nothing was taken, because takeAt() moves the next entry
    // into the same place.
    for (qsizetype i = 0; i < objects_.size();) {
        if (objects_[i].index == index)
            gone.append(objects_.takeAt(i));
        else
            ++i;
    }
    for (const MappedObject& entry : gone)
        removeEntry(entry);
}

void ObjectMapper::onModelReset() {
    // Usually finds an empty list, as the objects went before the reset; it catches rows mapped in
    // between.
    depopulate();
    populate();
}

void ObjectMapper::onRowsInserted(const QModelIndex& parent, int first, int last) {
    if (!root_.isValid())
        qWarning() << "Root is not valid " << QModelIndex(root_);
    if (rootLost())
        return;
    // Two invalid indexes compare equal, so this also covers rows inserted at the top level. New
    // entries go to the end of the list, which is therefore in mapping order, not row order.
    if (root_ == parent) {
        for (int row = first; row <= last; ++row)
            populate(model_->index(row, 0, parent));
    } else if (parent.internalPointer() == root_.internalPointer() && parent.isValid()) {
        qWarning() << "Not equal, but internal pointer is correct";
    }
}

void ObjectMapper::onRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last) {
    if (root_ == parent && !rootLost()) {
        for (int row = first; row <= last; ++row)
            depopulate(model_->index(row, 0, parent));
        return;
    }
    // The root itself, or a row above it, is going: so are all of its rows.
    for (QModelIndex above = root_; above.isValid(); above = above.parent()) {
        // Example: the root is row 3 under some parent and rows 2 to 5 of that parent go. The
        // first pass matches and everything is dropped. Otherwise the same test is made for each
        // ancestor.
        if (above.parent() == parent && above.row() >= first && above.row() <= last) {
            depopulate();
            return;
        }
    }
}

bool ObjectMapper::initialized() { return model_ != nullptr; }

QObject* ObjectMapper::createInstance() {
    if (!type_)
        return nullptr;
    QObject* object = type_->newInstance();
    if (!object)
        qWarning() << "Could not create instance of " << type_->className()
                   << " is the constructor Q_INVOKABLE?";
    return object;
}

void ObjectMapper::postPopulateHook(MappedObject&) {}

void ObjectMapper::objectRemovedHook(const MappedObject&) {}

} // namespace tessarine

#include "moc_objectmapper.cpp"
