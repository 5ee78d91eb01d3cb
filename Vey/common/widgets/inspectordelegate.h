#pragma once
// The value column of the object inspector: an editor chosen from the property's type
// information (a drop-down for enumerations, a check box, 64-bit number fields, a text field),
// filled and read back through the editor's user property. Values are drawn as plain text.
#include "common/vey_export.h"

#include <QtWidgets/QStyledItemDelegate>

namespace tessarine {

class VEY_EXPORT InspectorDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    // Null for kinds that have no editor (timecodes, vectors, maps, pointers).
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    // Hands the editor's value to the model only when it differs from what the editor was last
    // filled with: leaving an editor untouched writes nothing.
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
};

} // namespace tessarine
