#pragma once
// The drop-down that chooses what happens when a playlist entry ends. Each item carries its
// EndAction value as user data; "Go to" is not offered. The endAction property only stores a
// text.
#include "common/widgets/zvdropdownmenu.h"

namespace tessarine {

class VEY_EXPORT PlaylistEndActionEditor : public ZvDropdownMenu {
    Q_OBJECT
    Q_PROPERTY(QString endAction READ getEndAction WRITE setEndAction USER true)
public:
    PlaylistEndActionEditor(QAbstractItemModel* model, QWidget* parent);
    explicit PlaylistEndActionEditor(QWidget* parent);

    QString getEndAction() const;
    void setEndAction(const QString& endAction);

    void initialize();
    void populateItems();

private:
    QString endAction_;
};

} // namespace tessarine
