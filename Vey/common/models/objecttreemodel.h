#pragma once
// The scene replica as a one-column tree: one row per object under its parent's row (array
// items by index, map entries by key, other objects by child list). It is the program's one
// way from a scene path to a model index. Rows follow the scene's add and remove records; the
// model keeps the tree's shape (not its values) as it last told its views, so that every row
// is announced before it is counted and counted until its removal has been announced, whatever
// order the scene reports in.
#include "common/vey_export.h"

#include <QtCore/QAbstractItemModel>

#include <memory>

namespace tessarine {

class Object;
class Scene;
struct ObjectTreeModelPrivate;

class VEY_EXPORT ObjectTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Roles { ObjectRole = Qt::UserRole + 1, SceneRole, RoleCount };

    explicit ObjectTreeModel(QObject* parent = nullptr);
    ~ObjectTreeModel() override;

    // Follows another scene (null: none) with a model reset; the same scene changes nothing.
    // The scene must outlive the model or be replaced first.
    void setScene(Scene* scene);
    Scene* scene() const;

    QModelIndex index(int row, int column,
                      const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The row of a scene object; invalid for the root and for objects that are no rows.
    QModelIndex index(Object* object) const;
    // The row of the object at a scene path ("/device/players/0"); invalid, with the warning
    // "Could not find ", for paths that name no object.
    QModelIndex index(const QString& path) const;
    // The first descendant of parent's object (the root for an invalid parent) with that child
    // name: direct children first, then each child's subtree.
    QModelIndex index(const QString& name, const QModelIndex& parent) const;
    // The index's object; the scene for an invalid index.
    Object* object(const QModelIndex& index) const;

private:
    friend struct ObjectTreeModelPrivate;
    std::unique_ptr<ObjectTreeModelPrivate> d;
};

} // namespace tessarine
