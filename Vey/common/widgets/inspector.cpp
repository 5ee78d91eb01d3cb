/*
 * Builds a panel with a title row and puts a fresh property table below it on each inspect(). The
 * title label is created once and only its text changes, while the table is deleted and recreated,
 * so a pointer from table() is valid only until the next inspect().
 */
#include "common/widgets/inspector.h"

#include "common/models/propertiesmodel.h"
#include "common/widgets/propertiesinspector.h"
#include "common/widgets/zvlabel.h"

#include "glimvane/core/path.h"
#include "glimvane/object/scene.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace tessarine {

namespace {

constexpr int kMinimumWidth = 400;

} // namespace

Inspector::Inspector(QWidget* parent) : ZvFrame(parent) {
    auto* layout = new QVBoxLayout(this);
    title_ = new ZvLabel(tr("Properties"));
    title_->setProperty("title", true);
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(title_);
    layout->addLayout(titleRow);
    setMinimumWidth(kMinimumWidth);
}

void Inspector::setSelection(Selection* selection) { selection_ = selection; }

Selection* Inspector::selection() const { return selection_; }

PropertiesInspector* Inspector::table() const { return table_; }

ZvLabel* Inspector::titleLabel() const { return title_; }

void Inspector::inspect(Scene* scene, Object* object) {
    // Deleting the widget also takes it out of the layout; on the first call the pointer is null
    // and delete does nothing.
    delete table_;
    table_ = nullptr;
    Path path;
    if (scene && object && scene->pathOf(object, path))
        title_->setText(QString::fromStdString(path.toString()));
    else
        title_->clear();
    table_ = new PropertiesInspector;
    table_->model()->setObject(object, scene);
    layout()->addWidget(table_);
}

} // namespace tessarine
