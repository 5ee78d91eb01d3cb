#pragma once
// The scene's object tree for developers: picking rows hands each picked object, with its
// scene, to whoever listens (the property inspector), after emptying the selection it was given.
#include "common/vey_export.h"

#include <QtWidgets/QTreeView>

namespace tessarine {

class Object;
class Scene;
class Selection;

class VEY_EXPORT ObjectTreeView : public QTreeView {
    Q_OBJECT
public:
    explicit ObjectTreeView(QWidget* parent = nullptr);

    // Without one the view ignores changes of its selection.
    void select(Selection* selection);

Q_SIGNALS:
    void objectSelected(tessarine::Scene* scene, tessarine::Object* object);

protected:
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;

private:
    Selection* selection_ = nullptr;
};

} // namespace tessarine
