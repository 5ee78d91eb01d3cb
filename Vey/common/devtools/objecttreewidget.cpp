/*
 * Builds a two-pane window in the constructor: the tree view and the inspector get the same
 * Selection object, and each objectSelected signal of the tree is passed on to the inspector's
 * inspect().
 */
#include "common/devtools/objecttreewidget.h"

#include "common/devtools/objecttreeview.h"
#include "common/models/objecttreemodel.h"
#include "common/session/session.h"
#include "common/widgets/inspector.h"
#include "common/widgets/selection.h"

#include <QtWidgets/QSplitter>
#include <QtWidgets/QVBoxLayout>

namespace tessarine {

namespace {

constexpr int kMinimumWidth = 1000;
constexpr int kMinimumHeight = 500;
constexpr int kTreeWidth = 300;
constexpr int kInspectorWidth = 700;

} // namespace

ObjectTreeWidget::ObjectTreeWidget(QWidget* parent) : QWidget(parent) {
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* splitter = new QSplitter(Qt::Horizontal);
    auto* selection = new Selection(this);
    tree_ = new ObjectTreeView;
    // Without a session the tree gets no model, and the window still opens.
    if (Session* session = Session::instance())
        tree_->setModel(session->objectTreeModel());
    tree_->select(selection);
    inspector_ = new Inspector;
    inspector_->setSelection(selection);
    connect(tree_, &ObjectTreeView::objectSelected, this,
            [this](Scene* scene, Object* object) { inspector_->inspect(scene, object); });
    // The splitter becomes the parent of both panes, and the layout makes this widget the parent
    // of the splitter, so closing the window frees them all.
    splitter->addWidget(tree_);
    splitter->addWidget(inspector_);
    // 300 and 700 add up to the minimum width of 1000.
    splitter->setSizes({kTreeWidth, kInspectorWidth});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter);
    show();
}

ObjectTreeView* ObjectTreeWidget::treeView() const { return tree_; }

Inspector* ObjectTreeWidget::inspector() const { return inspector_; }

} // namespace tessarine
