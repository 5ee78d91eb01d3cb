#include "common/widgets/propertiesinspector.h"

#include "common/models/propertiesmodel.h"
#include "common/widgets/inspectordelegate.h"

#include <QtWidgets/QHeaderView>

namespace tessarine {

namespace {

constexpr int kValueColumn = 1;
constexpr int kColumnWidth = 256;

} // namespace

PropertiesInspector::PropertiesInspector(QWidget* parent) : QTableView(parent) {
    setItemDelegateForColumn(kValueColumn, new InspectorDelegate(this));
    // Selecting a cell, or clicking one already selected, must not open its editor: closing
    // an editor commits it, so a mere visit could write to the server.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    verticalHeader()->hide();
    model_ = new PropertiesModel(this);
    setModel(model_);
    setColumnWidth(0, kColumnWidth);
    setColumnWidth(kValueColumn, kColumnWidth);
}

PropertiesInspector::~PropertiesInspector() { delete model_; }

PropertiesModel* PropertiesInspector::model() const { return model_; }

} // namespace tessarine
