#pragma once
// Binds columns of one row of a flat item model to Qt properties of any QObjects, both ways:
// a change of the model is written into the mapped properties, and a mapped property's change
// signal writes its new value into the model at once (edit role). Targets need a readable,
// writable property with a NOTIFY signal.
#include "common/vey_export.h"

#include <QtCore/QList>
#include <QtCore/QObject>

#include <memory>

class QAbstractItemModel;
class QModelIndex;

namespace tessarine {

class VEY_EXPORT ObjectModelMapper : public QObject {
    Q_OBJECT
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
public:
    // model must outlive the mapper.
    explicit ObjectModelMapper(QAbstractItemModel* model, QObject* parent = nullptr);
    ~ObjectModelMapper() override;

    // Binds the target's property to column section; writes nothing yet. Warns and adds
    // nothing for a missing property or one without NOTIFY signal.
    void addMapping(QObject* target, const QString& property, int section);
    int currentIndex() const;
    // Writes the current row into every live target.
    void updateAllMappings();

public Q_SLOTS:
    void toFirst();
    void toLast();
    void toNext();
    void toPrevious();
    void setCurrentIndex(int index);
    void setCurrentModelIndex(const QModelIndex& index);
    void onPropertyChange();
    void onModelDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                            const QList<int>& roles = {});

Q_SIGNALS:
    void currentIndexChanged();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace tessarine
