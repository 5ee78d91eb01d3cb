/*
 * Turns row selections in a tree into signals: each change first empties the given Selection, then
 * emits objectSelected once for each newly selected row, with pointers read from the model's
 * roles.
 */
#include "common/devtools/objecttreeview.h"

#include "common/widgets/selection.h"

namespace tessarine {

namespace {

// The object tree model's roles of a row's object and of its scene.
constexpr int kObjectRole = Qt::UserRole + 1;
constexpr int kSceneRole = Qt::UserRole + 2;

// Gives null unless the role holds exactly a void*. The cast itself is unchecked, so the model
// must have stored a pointer of the requested type.
template <typename T>
T* pointerOf(const QModelIndex& index, int role) {
    const QVariant value = index.data(role);
    if (value.metaType() != QMetaType::fromType<void*>())
        return nullptr;
    return static_cast<T*>(value.value<void*>());
}

} // namespace

ObjectTreeView::ObjectTreeView(QWidget* parent) : QTreeView(parent) {
    setHeaderHidden(true);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::InternalMove);
    setDropIndicatorShown(true);
}

// Only the pointer is kept, so the selection must outlive its use here or be replaced by null.
void ObjectTreeView::select(Selection* selection) { selection_ = selection; }

void ObjectTreeView::selectionChanged(const QItemSelection& selected,
                                      const QItemSelection& deselected) {
    QTreeView::selectionChanged(selected, deselected);
    if (!selection_)
        return;
    selection_->clear();
    // Holds one index per selected column, so other columns are skipped to emit once per row. A
    // change that only deselects emits nothing.
    for (const QModelIndex& index : selected.indexes()) {
        if (index.column() != 0)
            continue;
        Q_EMIT objectSelected(pointerOf<Scene>(index, kSceneRole),
                              pointerOf<Object>(index, kObjectRole));
    }
}

} // namespace tessarine
