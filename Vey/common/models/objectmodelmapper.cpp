/*
 * Moves values between the current row and the mapped properties. Choosing a row or a dataChanged
 * signal ends in Private::write(), which sets properties; a connected notify signal ends in
 * onPropertyChange(), which sets the model. The writing counter keeps the first path from
 * triggering the second. Targets may be destroyed while mapped: their mappings stay in the list
 * and are skipped.
 */
#include "common/models/objectmodelmapper.h"

#include <QtCore/QAbstractItemModel>
#include <QtCore/QDebug>
#include <QtCore/QMetaProperty>
#include <QtCore/QPointer>
#include <QtCore/QScopedValueRollback>

#include <algorithm>
#include <vector>

namespace tessarine {

namespace {

struct Mapping {
    QPointer<QObject> target;
    int notifySignalIndex = -1;
    QMetaProperty property;
    int section = 0;
};

} // namespace

struct ObjectModelMapper::Private {
    QAbstractItemModel* model = nullptr;
    std::vector<Mapping> mappings;
    // Guarded, so that an object made where a destroyed target was is not taken for it.
    std::vector<QPointer<QObject>> connectedTargets;
    int currentIndex = 0;
    int writing = 0;

    int rowCount() const { return model->rowCount(QModelIndex()); }
    void write(const Mapping& mapping) {
        // Read under the display role although edits go back under the edit role, so the model has
        // to offer a display value that the property's type can take.
        const QVariant value = model->data(
            model->index(currentIndex, mapping.section, QModelIndex()), Qt::DisplayRole);
        // Counts the writes under way: what a target's notify signal reports meanwhile came
        // from the model and is not written back.
        const QScopedValueRollback<int> scope(writing, writing + 1);
        mapping.property.write(mapping.target, value);
    }
    bool isConnected(const QObject* target) const {
        return std::any_of(connectedTargets.begin(), connectedTargets.end(),
                           [target](const QPointer<QObject>& t) { return t == target; });
    }
};

// Only dataChanged is followed; after a reset or moved rows, updateAllMappings() brings the
// targets up to date.
ObjectModelMapper::ObjectModelMapper(QAbstractItemModel* model, QObject* parent)
    : QObject(parent), d(std::make_unique<Private>()) {
    d->model = model;
    connect(model, &QAbstractItemModel::dataChanged, this, &ObjectModelMapper::onModelDataChanged);
}

ObjectModelMapper::~ObjectModelMapper() = default;

void ObjectModelMapper::addMapping(QObject* target, const QString& property, int section) {
    if (!target)
        return;
    const QMetaObject* metaObject = target->metaObject();
    const int index = metaObject->indexOfProperty(property.toUtf8().constData());
    if (index < 0) {
        qWarning() << "Property" << property << "not found in object" << target;
        return;
    }
    const QMetaProperty metaProperty = metaObject->property(index);
    if (!metaProperty.hasNotifySignal()) {
        qWarning() << "Property" << property << "does not have a NOTIFY signal.";
        return;
    }
    d->mappings.push_back({target, metaProperty.notifySignalIndex(), metaProperty, section});
    if (d->isConnected(target))
        return;
    static const QMetaMethod slot =
        staticMetaObject.method(staticMetaObject.indexOfSlot("onPropertyChange()"));
    // The signal is known only at run time, so both ends are given as meta methods, and the slot's
    // signature text above has to match its declaration.
    connect(target, metaProperty.notifySignal(), this, slot);
    std::erase_if(d->connectedTargets, [](const QPointer<QObject>& t) { return t.isNull(); });
    d->connectedTargets.emplace_back(target);
}

int ObjectModelMapper::currentIndex() const { return d->currentIndex; }

void ObjectModelMapper::updateAllMappings() {
    // Works on a copy, since writing a property runs the target's code, which may add mappings and
    // move the vector's storage.
    for (const Mapping& mapping : std::vector<Mapping>(d->mappings))
        if (mapping.target)
            d->write(mapping);
}

void ObjectModelMapper::toFirst() {
    if (d->rowCount() > 0) {
        d->currentIndex = 0;
        updateAllMappings();
    }
    Q_EMIT currentIndexChanged();
}

void ObjectModelMapper::toLast() {
    const int rows = d->rowCount();
    if (rows > 0) {
        d->currentIndex = rows - 1;
        updateAllMappings();
    }
    Q_EMIT currentIndexChanged();
}

void ObjectModelMapper::toNext() {
    if (d->currentIndex >= d->rowCount() - 1)
        return;
    ++d->currentIndex;
    updateAllMappings();
    Q_EMIT currentIndexChanged();
}

void ObjectModelMapper::toPrevious() {
    if (d->currentIndex < 1)
        return;
    // After one of 6 rows is removed, index 5 equals the row count of 5 and can still step back to
    // 4.
    if (d->currentIndex <= d->rowCount()) {
        --d->currentIndex;
        updateAllMappings();
    }
    Q_EMIT currentIndexChanged();
}

// An index out of range keeps the current row but is still answered with the signal, after which a
// binding reads the kept value.
void ObjectModelMapper::setCurrentIndex(int index) {
    if (index >= 0 && index < d->rowCount()) {
        d->currentIndex = index;
        updateAllMappings();
    }
    Q_EMIT currentIndexChanged();
}

void ObjectModelMapper::setCurrentModelIndex(const QModelIndex& index) {
    setCurrentIndex(index.row());
}

// Works only as the receiver of a signal: in a direct call sender() is null and no mapping
// matches.
void ObjectModelMapper::onPropertyChange() {
    if (d->writing > 0)
        return;
    QObject* target = sender();
    const int signal = senderSignalIndex();
    const auto found = std::find_if(d->mappings.begin(), d->mappings.end(), [&](const Mapping& m) {
        return m.target && m.target == target && m.notifySignalIndex == signal;
    });
    if (found == d->mappings.end())
        return;
    // Copied because setData() may run target code through dataChanged, and a mapping added there
    // would invalidate the iterator.
    const Mapping mapping = *found;
    d->model->setData(d->model->index(d->currentIndex, mapping.section, QModelIndex()),
                      mapping.property.read(target), Qt::EditRole);
}

// Compares columns only: a change in columns 2 to 4 rewrites a property mapped to 3 from the
// current row, whichever row changed.
void ObjectModelMapper::onModelDataChanged(const QModelIndex& topLeft,
                                           const QModelIndex& bottomRight, const QList<int>&) {
    for (const Mapping& mapping : std::vector<Mapping>(d->mappings))
        if (mapping.target && mapping.section >= topLeft.column() &&
            mapping.section <= bottomRight.column())
            d->write(mapping);
}

} // namespace tessarine
