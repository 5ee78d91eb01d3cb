#pragma once
// The property panel of the developer tools: the scene path of the inspected object as its
// title, above a table of the object's properties. Each inspect() replaces the table.
#include "common/widgets/zvframe.h"

namespace tessarine {

class Object;
class PropertiesInspector;
class Scene;
class Selection;
class ZvLabel;

class VEY_EXPORT Inspector : public ZvFrame {
    Q_OBJECT
public:
    explicit Inspector(QWidget* parent = nullptr);

    // Kept for the owner; the panel itself shows what inspect() is given.
    void setSelection(Selection* selection);
    Selection* selection() const;
    // Null until the first inspect().
    PropertiesInspector* table() const;
    ZvLabel* titleLabel() const;

public Q_SLOTS:
    void inspect(tessarine::Scene* scene, tessarine::Object* object);

Q_SIGNALS:
    void contentUpdated();

private:
    Selection* selection_ = nullptr;
    ZvLabel* title_;
    PropertiesInspector* table_ = nullptr;
};

} // namespace tessarine
