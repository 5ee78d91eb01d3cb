#pragma once
// The developer window that browses the scene replica: its object tree on the left, the
// properties of the picked object on the right. It deletes itself when closed.
#include "common/vey_export.h"

#include <QtWidgets/QWidget>

namespace tessarine {

class Inspector;
class ObjectTreeView;

class VEY_EXPORT ObjectTreeWidget : public QWidget {
    Q_OBJECT
public:
    // Shows itself.
    explicit ObjectTreeWidget(QWidget* parent = nullptr);

    ObjectTreeView* treeView() const;
    Inspector* inspector() const;

private:
    ObjectTreeView* tree_;
    Inspector* inspector_;
};

} // namespace tessarine
