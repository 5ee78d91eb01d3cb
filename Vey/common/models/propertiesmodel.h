#pragma once
// One reflected object of the scene replica as a two-column table (name, value), editable in
// place. An edit changes the replica with Scene::replaceProperty, which the scene connection
// sends to the server as one "replace"; changes from the server come back through the scene's
// change callback. The object inspector builds its editors from PropertyRole.
#include "common/vey_export.h"

#include <QtCore/QAbstractTableModel>

#include <cstdint>
#include <memory>

namespace tessarine {

class Object;
class PropertyInfo;
class Scene;
class Variant;
enum class VariantType : int32_t;

class VEY_EXPORT PropertiesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Roles { PropertyRole = Qt::UserRole };

    explicit PropertiesModel(QObject* parent = nullptr);
    ~PropertiesModel() override;

    // Shows object (null: nothing), which lives in scene; holds a reference on it. Setting the
    // object already shown changes nothing, whatever the scene.
    void setObject(Object* object, Scene* scene);
    Object* object() const;
    Scene* scene() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // True only when the scene took the value; false for no change, a value that does not
    // convert to the property's kind, and a write the scene refused (warned).
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    PropertyInfo* property(const QModelIndex& index) const;
    // The row of the property of that name (compared as UTF-8, byte for byte), or -1.
    int indexOf(const QString& name) const;
    int indexOf(const PropertyInfo* property) const;

    // Bool, Int (64 bits), Double and String as their Qt kinds; every other kind as its text.
    static QVariant toQVariant(const Variant& value);
    // Bool, Int, Double and String from any Qt value that converts without loss of meaning
    // (an Int from a whole number of up to 64 bits); false, out untouched, otherwise.
    static bool fromQVariant(const QVariant& value, VariantType type, Variant& out);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace tessarine
