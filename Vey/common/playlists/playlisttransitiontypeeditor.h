#pragma once
// The drop-down that chooses the transition into a playlist entry. Each item carries its
// TransitionType value as user data; the transitionType property only stores a text.
#include "common/widgets/zvdropdownmenu.h"

namespace tessarine {

class VEY_EXPORT PlaylistTransitionTypeEditor : public ZvDropdownMenu {
    Q_OBJECT
    Q_PROPERTY(QString transitionType READ getTransitionType WRITE setTransitionType USER true)
public:
    PlaylistTransitionTypeEditor(QAbstractItemModel* model, QWidget* parent);
    explicit PlaylistTransitionTypeEditor(QWidget* parent);

    QString getTransitionType() const;
    void setTransitionType(const QString& transitionType);

    void initialize();
    void populateItems();

private:
    QString transitionType_;
};

} // namespace tessarine
