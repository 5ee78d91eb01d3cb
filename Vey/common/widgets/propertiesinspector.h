#pragma once
// The object inspector's table: one row per reflected property of one object, name and value,
// the value editable in place. Only a deliberate edit (double click, the edit key or typing)
// opens an editor; moving through the cells leaves the values alone.
#include "common/vey_export.h"

#include <QtWidgets/QTableView>

namespace tessarine {

class PropertiesModel;

class VEY_EXPORT PropertiesInspector : public QTableView {
    Q_OBJECT
public:
    explicit PropertiesInspector(QWidget* parent = nullptr);
    ~PropertiesInspector() override;

    PropertiesModel* model() const;

private:
    PropertiesModel* model_;
};

} // namespace tessarine
