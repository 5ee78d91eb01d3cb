#pragma once
// The SDK objects the operator has picked in an object view, in the order they were picked,
// each once. It holds plain pointers: it neither keeps the objects alive nor notices when they
// go, so its owner clears or replaces it first.
#include "common/vey_export.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QStringList>

namespace tessarine {

class Object;

class VEY_EXPORT Selection : public QObject {
    Q_OBJECT
public:
    explicit Selection(QObject* parent = nullptr);

    QList<Object*> objects() const;
    bool hasObject(Object* object) const;

    // Each emits changed() once when the selection changed; null objects are warned and left
    // out.
    void addObject(Object* object);
    void addObjects(const QList<Object*>& objects);
    // An object already selected keeps the selection as it is, others selected included.
    void replace(Object* object);
    // Always emits changed() once, also when nothing changed.
    void replace(const QList<Object*>& objects);
    void removeObject(Object* object);
    void clear();

    // The selection does not merge the objects' properties: always empty.
    QStringList commonProperties() const;

Q_SIGNALS:
    void changed();

private:
    // Appends the objects not yet selected; true when any was.
    bool append(const QList<Object*>& objects);

    QList<Object*> objects_;
};

} // namespace tessarine
