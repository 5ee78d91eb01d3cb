/*
 * Mirrors a scene's object tree in nodes of its own and answers Qt's calls for names, row counts
 * and parents from them, not from what the scene holds at that moment. Setting a scene builds the
 * whole mirror inside a model reset and then attaches a callback. Its change records go through
 * onChanges, which either removes one row or compares a node's rows with its object's present
 * children. Model indexes carry the node pointer, and a lookup from object to node leads from
 * scene objects back to rows.
 */
#include "common/models/objecttreemodel.h"

#include "common/session/scenecallback.h"

#include "glimvane/core/typeinfo.h"
#include "glimvane/object/object_array.h"
#include "glimvane/object/object_map.h"
#include "glimvane/object/scene.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtGui/QIcon>

#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tessarine {

namespace {

// One row of the mirror. Its address is its identity, stored in model indexes and in the lookup,
// so a node must not move while its row exists.
struct TreeNode {
    Object* object = nullptr;
    // Keeps a row's object readable until its removal has been announced; the root (the
    // scene) is not kept by its model.
    Ref<Object> keep;
    // Child name, map key, or an array item's index as it was last announced.
    std::string name;
    // Not owning: the parent owns this node and outlives it. Null only in the root, which is how
    // rowOf and onRemoved recognise it.
    TreeNode* parent = nullptr;
    // Held by pointer so that inserting or erasing shifts only the pointers; nodes stored by value
    // would move and leave the views' indexes pointing at the wrong row.
    std::vector<std::unique_ptr<TreeNode>> children;
};

struct LiveChild {
    std::string name;
    Object* object;
};

// The rows of an object as the scene holds them now.
std::vector<LiveChild> liveChildrenOf(Object* object) {
    std::vector<LiveChild> out;
    if (const ObjectArray* array = Scene::asObjectArray(object)) {
        out.reserve(static_cast<size_t>(array->size()));
        // The size before the push is the item's index, so three items are named "0", "1" and "2".
        for (Object* item : array->items())
            out.push_back({std::to_string(out.size()), item});
    } else if (const ObjectMap* map = Scene::asObjectMap(object)) {
        out.reserve(static_cast<size_t>(map->size()));
        for (const auto& [key, item] : map->items())
            out.push_back({key, item});
    } else {
        for (auto& [name, child] : object->getChildItems())
            out.push_back({std::move(name), child});
    }
    return out;
}

// Looked up by type name and then by the names of the base types, so a derived type needs an entry
// only when its icon should differ from its base's.
const std::map<std::string, QString, std::less<>>& iconTable() {
    static const std::map<std::string, QString, std::less<>> table = {
        {"SceneModel", ":/icons/view_gridlines.svg"},
        {"GpuSurface", ":/icons/surface.svg"},
        {"Output", ":/icons/output.svg"},
        {"Gpu", ":/icons/circuit.svg"},
        {"Playlist", ":/icons/list.svg"},
        {"Timeline", ":/icons/list.svg"},
        {"Pipeline", ":/icons/circuit.svg"},
        {"Material", ":/icons/modifier.svg"},
        {"GpuMapping", ":/icons/outputmapping.svg"},
        {"GpuCamera", ":/icons/projector.svg"},
        {"Projector", ":/icons/projector.svg"},
        {"ProjectedSurface", ":/icons/projector.svg"},
        {"ScriptObject", ":/icons/circuit.svg"},
        {"ObjectMap", ":/icons/tool.svg"},
        {"ObjectArray", ":/icons/tool.svg"},
        {"Player", ":/icons/output.svg"},
        {"Feed", ":/icons/output.svg"},
    };
    return table;
}

} // namespace

struct ObjectTreeModelPrivate {
    explicit ObjectTreeModelPrivate(ObjectTreeModel* model) : q(model) {}

    ObjectTreeModel* q;
    Scene* scene = nullptr;
    std::unique_ptr<TreeNode> root;
    // Points into the tree that root owns, so an entry must go before its node is freed.
    std::unordered_map<const Object*, TreeNode*> nodes;
    // Made on first use: the icons are the program's resources.
    mutable std::map<std::string, QIcon, std::less<>> icons;
    SceneCallback callback;
    // Objects whose removal has been announced while the scene still holds them (it takes
    // them out after telling): a row that comes back for them before they leave would be
    // wrong. Kept alive here so that their addresses cannot name new objects meanwhile.
    std::unordered_map<const Object*, Ref<Object>> leaving;

    // Scans the siblings, as a node stores no row number that insertions and removals would have
    // to correct. The result is -1 for the root.
    static int rowOf(const TreeNode* node) {
        const TreeNode* parent = node->parent;
        if (!parent)
            return -1;
        for (size_t row = 0; row < parent->children.size(); ++row)
            if (parent->children[row].get() == node)
                return static_cast<int>(row);
        return -1;
    }
    // The row is worked out at each call, so the index fits the tree as it stands. Null and the
    // root give the invalid index, Qt's sign for the top level.
    QModelIndex indexOf(TreeNode* node) const {
        if (!node || node == root.get())
            return {};
        const int row = rowOf(node);
        return row < 0 ? QModelIndex() : q->createIndex(row, 0, node);
    }
    // An invalid index means the root, which is null while no scene is set. A valid one must come
    // from this model and its node must still exist, as the pointer is used unchecked.
    TreeNode* nodeOf(const QModelIndex& index) const {
        return index.isValid() ? static_cast<TreeNode*>(index.internalPointer()) : root.get();
    }
    TreeNode* nodeOf(const Object* object) const {
        const auto found = nodes.find(object);
        return found == nodes.end() ? nullptr : found->second;
    }

    // A node and its whole live subtree, entered in the lookup.
    std::unique_ptr<TreeNode> build(const LiveChild& child, TreeNode* parent) {
        auto node = std::make_unique<TreeNode>();
        node->object = child.object;
        if (parent)
            node->keep = Ref<Object>(child.object);
        node->name = child.name;
        node->parent = parent;
        // May overwrite the entry of an older node for the same object, as when it has changed
        // parents and its old row is still there; forget allows for this.
        nodes[child.object] = node.get();
        for (const LiveChild& grandChild : liveChildrenOf(child.object))
            node->children.push_back(build(grandChild, node.get()));
        return node;
    }
    void forget(TreeNode* node) {
        for (auto& child : node->children)
            forget(child.get());
        // The entry may by now belong to a newer node for this object; erasing it would cut that
        // row off from the lookup.
        const auto found = nodes.find(node->object);
        if (found != nodes.end() && found->second == node)
            nodes.erase(found);
    }
    // In an array of four, removing row 1 leaves the former "2" and "3" at rows 1 and 2, which are
    // then renamed "1" and "2".
    void removeRow(TreeNode* parent, int row) {
        q->beginRemoveRows(indexOf(parent), row, row);
        // Moved out first, so the node and its reference to the object last until this method
        // returns, after endRemoveRows.
        std::unique_ptr<TreeNode> gone = std::move(parent->children[static_cast<size_t>(row)]);
        parent->children.erase(parent->children.begin() + row);
        forget(gone.get());
        q->endRemoveRows();
        // The items after it have moved up: their names (their indexes) change now, told as
        // a change of data, so that the removal itself moved rows with their data.
        if (Scene::asObjectArray(parent->object))
            for (size_t later = static_cast<size_t>(row); later < parent->children.size(); ++later)
                rename(parent->children[later].get(), std::to_string(later));
    }
    void rename(TreeNode* node, std::string name) {
        if (node->name == name)
            return;
        node->name = std::move(name);
        const QModelIndex index = indexOf(node);
        Q_EMIT q->dataChanged(index, index, {Qt::DisplayRole});
    }
    // The subtree is built between the two calls, so its descendants arrive with this one row and
    // are not announced separately. A row equal to the row count appends.
    void insertRow(TreeNode* parent, int row, const LiveChild& child) {
        q->beginInsertRows(indexOf(parent), row, row);
        parent->children.insert(parent->children.begin() + row, build(child, parent));
        q->endInsertRows();
    }

    // Brings one node's rows in line with its object's children: removals and insertions,
    // one row at a time, each announced before it takes effect.
    void sync(TreeNode* parent) {
        std::vector<LiveChild> live = liveChildrenOf(parent->object);
        if (!leaving.empty())
            std::erase_if(
                live, [this](const LiveChild& child) { return leaving.count(child.object) != 0; });
        // Tells rows that are gone from rows that only moved: the first loop below removes the
        // former and stops at the latter.
        std::unordered_set<const Object*> liveSet;
        liveSet.reserve(live.size());
        for (const LiveChild& child : live)
            liveSet.insert(child.object);
        // Rows before this one already match. From rows A, B, C to live A, C, D: A stays, B is
        // removed at 1, C then matches at 1, and D is inserted at 2.
        size_t row = 0;
        for (const LiveChild& child : live) {
            auto& rows = parent->children;
            while (row < rows.size() && rows[row]->object != child.object &&
                   !liveSet.count(rows[row]->object))
                removeRow(parent, static_cast<int>(row));
            if (row < rows.size() && rows[row]->object == child.object) {
                rename(rows[row].get(), child.name);
                ++row;
                continue;
            }
            // Held further down (moved): that row goes, the object comes back here.
            for (size_t later = row + 1; later < rows.size(); ++later)
                if (rows[later]->object == child.object) {
                    // With rows A, B and live B, A, row 1 is removed and B inserted at 0, after
                    // which A matches. Views see a removal and an insertion, so a selection inside
                    // the moved subtree is not carried over.
                    removeRow(parent, static_cast<int>(later));
                    break;
                }
            insertRow(parent, static_cast<int>(row), child);
            ++row;
        }
        // Leftover rows have no live counterpart. Taking them from the end leaves no later rows to
        // rename.
        while (parent->children.size() > row)
            removeRow(parent, static_cast<int>(parent->children.size() - 1));
    }

    // Follows the parents up to the scene, so an object also counts as outside when the cut lies
    // further up. Null gives false.
    bool inScene(const Object* object) const {
        while (object && object != scene)
            object = object->getParent();
        return object != nullptr;
    }
    void onAdded(Object* object) {
        leaving.erase(object);
        // The nearest ancestor with a row (or the root) takes in whatever it lacks.
        Object* ancestor = object->getParent();
        while (ancestor && !nodeOf(ancestor))
            ancestor = ancestor->getParent();
        TreeNode* node = ancestor ? nodeOf(ancestor) : nullptr;
        if (!node) {
            qWarning() << "No valid index found";
            return;
        }
        // Compares all the children, so an add record for an object whose row came in with its
        // parent's subtree finds that row and adds no second one.
        sync(node);
        Path path;
        if (!scene->pathOf(object, path))
            qWarning() << "Could not resolve path";
    }
    void onRemoved(Object* object) {
        TreeNode* node = nodeOf(object);
        if (!node || !node->parent) {
            qWarning() << "No valid index found";
            return;
        }
        if (inScene(object))
            leaving.emplace(object, Ref<Object>(object));
        // The whole subtree leaves with the row, so a later remove record for a descendant finds
        // no node and ends at the warning.
        removeRow(node->parent, rowOf(node));
    }
    void onChanges(int count, const SceneChange* changes) {
        // The scene unhooks a removed item after telling of it.
        std::erase_if(leaving, [this](const auto& entry) { return !inScene(entry.first); });
        for (int i = 0; i < count; ++i) {
            const SceneChange& change = changes[i];
            if (!change.object)
                continue;
            if (change.type == SceneChangeType::add)
                onAdded(change.object);
            else if (change.type == SceneChangeType::remove)
                onRemoved(change.object);
        }
    }
};

ObjectTreeModel::ObjectTreeModel(QObject* parent)
    : QAbstractItemModel(parent), d(std::make_unique<ObjectTreeModelPrivate>(this)) {}

// Detached first, as the callback uses both this object and d.
ObjectTreeModel::~ObjectTreeModel() { d->callback.detach(); }

void ObjectTreeModel::setScene(Scene* scene) {
    if (scene == d->scene)
        return;
    // No record of the old scene may reach the tree while it is being replaced.
    d->callback.detach();
    beginResetModel();
    d->nodes.clear();
    d->leaving.clear();
    d->root.reset();
    d->scene = scene;
    if (scene) {
        d->root = d->build({{}, scene}, nullptr);
        // The scene is no row of its own.
        d->nodes.erase(scene);
    }
    endResetModel();
    // Attached last, so that records meet a finished tree and no row is announced inside the
    // reset.
    if (scene)
        d->callback.attach(scene, [this](Scene*, int count, const SceneChange* changes) {
            d->onChanges(count, changes);
        });
}

Scene* ObjectTreeModel::scene() const { return d->scene; }

QModelIndex ObjectTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (!hasIndex(row, column, parent))
        return {};
    TreeNode* node = d->nodeOf(parent);
    if (!node || row >= static_cast<int>(node->children.size()))
        return {};
    return createIndex(row, column, node->children[static_cast<size_t>(row)].get());
}

QModelIndex ObjectTreeModel::parent(const QModelIndex& index) const {
    if (!index.isValid())
        return {};
    // A top-level node's parent is the root, for which indexOf gives the invalid index that Qt
    // expects.
    return d->indexOf(static_cast<TreeNode*>(index.internalPointer())->parent);
}

int ObjectTreeModel::rowCount(const QModelIndex& parent) const {
    if (parent.column() > 0)
        return 0;
    const TreeNode* node = d->nodeOf(parent);
    return node ? static_cast<int>(node->children.size()) : 0;
}

int ObjectTreeModel::columnCount(const QModelIndex&) const { return 1; }

QVariant ObjectTreeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const TreeNode* node = static_cast<TreeNode*>(index.internalPointer());
    Object* object = node->object;
    switch (role) {
    case Qt::DisplayRole: return QString::fromStdString(node->name);
    case Qt::DecorationRole: {
        const ObjectArray* array = Scene::asObjectArray(object);
        // An array is judged by its item type, another object by its own. The walk up the base
        // types stops at the first one in the table, so the closest type wins.
        for (const TypeInfo* type = array ? array->getItemType() : object->getTypeInfo(); type;
             type = type->getBase()) {
            const auto entry = iconTable().find(type->getName());
            if (entry == iconTable().end())
                continue;
            // A missing resource is cached as an empty icon, so the file is looked for once per
            // table entry.
            auto cached = d->icons.find(entry->first);
            if (cached == d->icons.end())
                cached = d->icons
                             .emplace(entry->first,
                                      QFile::exists(entry->second) ? QIcon(entry->second) : QIcon())
                             .first;
            return cached->second;
        }
        return {};
    }
    case Qt::ToolTipRole: {
        const TypeInfo* type = object->getTypeInfo();
        return type ? QString::fromStdString(type->getName()) : QString();
    }
    case ObjectRole: return QVariant::fromValue(static_cast<void*>(object));
    case SceneRole: return QVariant::fromValue(static_cast<void*>(d->scene));
    default: return {};
    }
}

Qt::ItemFlags ObjectTreeModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return QAbstractItemModel::flags(index);
    return QAbstractItemModel::flags(index) | Qt::ItemIsSelectable;
}

QModelIndex ObjectTreeModel::index(Object* object) const {
    return object ? d->indexOf(d->nodeOf(object)) : QModelIndex();
}

QModelIndex ObjectTreeModel::index(const QString& path) const {
    if (d->scene) {
        const ScenePointer pointer = d->scene->find(path.toStdString());
        if (pointer.kind == ScenePointer::Kind::Object ||
            pointer.kind == ScenePointer::Kind::Element) {
            Object* object = pointer.deref();
            // The scene was found but has no row, so the result is invalid without the warning.
            if (object == d->scene)
                return {};
            // An object without a row, such as one announced as removed but still held by the
            // scene, goes on to the warning.
            const QModelIndex found = index(object);
            if (found.isValid())
                return found;
        }
    }
    qWarning() << "Could not find " << path;
    return {};
}

QModelIndex ObjectTreeModel::index(const QString& name, const QModelIndex& parent) const {
    Object* from = object(parent);
    if (!from)
        return {};
    // Searches the scene, not the mirror; no match, or a match without a row, gives an invalid
    // index.
    return index(from->findChildByName(name.toStdString(), true));
}

Object* ObjectTreeModel::object(const QModelIndex& index) const {
    if (!index.isValid())
        return d->scene;
    return static_cast<TreeNode*>(index.internalPointer())->object;
}

} // namespace tessarine

#include "moc_objecttreemodel.cpp"
